/*
 * Translates between layer numbers and names through one table indexed by layer number.
 */
#include "platform/core/Layers.h"

#include <charconv>

namespace gloam::layers {
namespace {
// Entries 16 to 31 are not listed and so are empty.
constexpr std::string_view kNames[32] = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
    "Player",  "Enemy",         "Interact",       "Obstacle", "HeldPicture", "Props", "Trigger", "Walls",
};
}

std::string_view name(int layer) { return layer >= 0 && layer < 32 ? kNames[layer] : std::string_view{}; }

int fromName(std::string_view n) {
    // Unnamed layers are skipped, so "" gives -1 rather than 3.
    for (int i = 0; i < 32; ++i)
        if (!kNames[i].empty() && kNames[i] == n) return i;
    int value = -1;
    auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
    // The whole text must be the number: "8" gives 8, "8x" gives -1.
    if (ec == std::errc() && ptr == n.data() + n.size() && value >= 0 && value < 32) return value;
    return -1;
}

}  // namespace gloam::layers
