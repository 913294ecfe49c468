/*
 * Checks the size and name, copies the pixels with their rows reversed and has stb_image_write
 * store them as a PNG, logging the outcome either way.
 */
#include "platform/app/Screenshot.h"

#include "platform/core/Log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <vector>

namespace gloam {

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    if (!rgba || width <= 0 || height <= 0 || width > 32768 || height > 32768) {
        log::error("screenshot", "no image of {}x{} pixels to write to {}", width, height, path);
        return false;
    }
    // A zero byte inside the name would cut c_str() short and write to a different file.
    if (path.empty() || path.find('\0') != std::string::npos) {
        log::error("screenshot", "'{}' is no file name for a screenshot", path);
        return false;
    }
    // Widened before multiplying, since the largest image takes 4294967296 bytes, too many for an
    // int.
    const size_t row = static_cast<size_t>(width) * 4;
    // With a height of 3, output row 0 is copied from input row 2.
    std::vector<uint8_t> flipped(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy(rgba + static_cast<size_t>(height - 1 - y) * row, rgba + static_cast<size_t>(height - y) * row,
                  flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
    if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
        log::error("screenshot", "cannot write {}", path);
        return false;
    }
    log::info("screenshot", "wrote {} ({}x{})", path, width, height);
    return true;
}

}  // namespace gloam
