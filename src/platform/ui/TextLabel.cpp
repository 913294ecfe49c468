/*
 * Keeps a label's font size within bounds and its text behind a single comparison: setNumber goes
 * through setText, which bumps the revision only when the characters differ.
 */
#include "platform/ui/TextLabel.h"

#include "platform/core/Log.h"
#include "platform/scene/FieldCodecs.h"

#include <algorithm>
#include <charconv>

namespace gloam {

void TextLabel::awake() {
    if (fontSize < kMinFontSize || fontSize > kMaxFontSize) {
        const int clamped = std::clamp(fontSize, kMinFontSize, kMaxFontSize);
        log::warn("ui", "TextLabel on '{}': fontSize {} is outside {}..{}; {} is used", sceneObject().path(), fontSize,
                  kMinFontSize, kMaxFontSize, clamped);
        fontSize = clamped;
    }
}

bool TextLabel::setText(std::string_view text) {
    if (m_text == text) return false;
    m_text.assign(text);
    ++m_revision;
    return true;
}

bool TextLabel::setNumber(long long value) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion fits and its
    // error code needs no check.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return setText(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

GLOAM_COMPONENT_BEGIN(TextLabel)
t.field("text", &TextLabel::m_text);
// This range is wider than kMaxFontSize: 600 lies within it, and awake then lowers it to 512 with
// a warning.
t.field("fontSize", &TextLabel::fontSize, FieldRange::within(1, 4096));
describeGraphic(t);
t.field("alignment", &TextLabel::alignment);
GLOAM_COMPONENT_END

}  // namespace gloam
