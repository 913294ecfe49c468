#pragma once
// An interface text label. The text changes only through setText, and only when it
// differs, so a label fed the same value every frame neither copies nor rebuilds anything;
// revision() tells the drawing when the glyphs must be laid out again. Labels do not catch
// pointers unless raycastTarget is set.

#include "platform/scene/Registry.h"
#include "platform/ui/Graphic.h"

#include <string>
#include <string_view>

namespace gloam {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
GLOAM_ENUM_NAMES(TextAlignment, {"TopLeft", 0}, {"Top", 1}, {"TopRight", 2}, {"Left", 3}, {"Center", 4},
                 {"Right", 5}, {"BottomLeft", 6}, {"Bottom", 7}, {"BottomRight", 8})

class TextLabel : public Graphic {
    GLOAM_COMPONENT(TextLabel)
public:
    static constexpr int kMinFontSize = 1;
    static constexpr int kMaxFontSize = 512;

    int fontSize = 24;  // reference units
    TextAlignment alignment = TextAlignment::Left;

    TextLabel() { raycastTarget = false; }
    void awake() override;

    const std::string& text() const { return m_text; }
    // True when the text changed.
    bool setText(std::string_view text);
    // The number in decimal, without building a string when it is already shown.
    bool setNumber(long long value);
    // Bumped by every change of the text.
    uint64_t revision() const { return m_revision; }

private:
    std::string m_text;
    uint64_t m_revision = 1;
};

}  // namespace gloam
