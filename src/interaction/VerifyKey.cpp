/*
 * Turns the label's text into a number, spends one key on the door and writes the rest back. The
 * label holds the count between visits; Llaves is only a working copy, refreshed on each entry.
 */
#include "interaction/VerifyKey.h"

#include "interaction/AutomaticDoor.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/TextLabel.h"

#include <charconv>

namespace gloam {

int parseCount(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    // std::from_chars accepts a minus sign but not a plus, so the plus is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "7" gives 7, while "7 keys" stops early and gives 0.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

void VerifyKey::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    Llaves = parseCount(m_text->text());
    ChecarLLaves();
}

void VerifyKey::ChecarLLaves() {
    if (Llaves < 1) return;
    m_puerta->Unlock();
    m_audioSource->setEnabled(true);
    Llaves -= 1;
    char digits[16];
    // std::to_chars adds no terminator, so the length comes from the end pointer.
    const auto end = std::to_chars(digits, digits + sizeof digits, Llaves).ptr;
    m_text->setText(std::string_view(digits, static_cast<size_t>(end - digits)));
}

GLOAM_COMPONENT_BEGIN(VerifyKey)
    t.field("m_text", &VerifyKey::m_text);
    t.state("Llaves", &VerifyKey::Llaves);
    t.field("m_puerta", &VerifyKey::m_puerta);
    t.field("m_audioSource", &VerifyKey::m_audioSource);
    t.op("ChecarLLaves", &VerifyKey::ChecarLLaves);
    t.op("Restar", &VerifyKey::Restar);
GLOAM_COMPONENT_END

}  // namespace gloam
