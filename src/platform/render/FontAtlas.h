#pragma once
// A TrueType font baked into a single-channel glyph atlas in memory (no GL): printable
// ASCII, Latin-1 (accented letters, ñ, ü, ¿, ¡, «», °), the typographic dashes, quotes, the
// ellipsis, the euro sign and U+FFFD. Text is read as UTF-8: a code point the atlas lacks,
// and every malformed byte, is drawn as the replacement glyph (U+FFFD, or '?' when the font
// has none), so no text can stop the drawing.

#include "platform/core/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

class FontAtlas {
public:
    // One glyph of a laid-out line: its quad in pixels of the baked size, from the line's
    // start on the baseline (y up), and its corners in the atlas (0..1, v down).
    struct GlyphQuad {
        Vec2 min, max;
        Vec2 uvMin, uvMax;
    };

    FontAtlas();
    ~FontAtlas();
    FontAtlas(FontAtlas&&) noexcept;
    FontAtlas& operator=(FontAtlas&&) noexcept;

    // Bakes the glyph set from the bytes of a TrueType file at `pixelHeight` (clamped to
    // 6..96). False with `problem` set when the bytes are no font or the set does not fit.
    bool bake(const std::vector<unsigned char>& font, float pixelHeight, std::string& problem);
    bool ready() const { return m_ready; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Coverage 0..255, width() * height() bytes, rows from the top.
    const std::vector<unsigned char>& pixels() const { return m_pixels; }
    float pixelHeight() const { return m_pixelHeight; }
    // From the baseline up to the font's top, and down (negative) to its bottom.
    float ascent() const { return m_ascent; }
    float descent() const { return m_descent; }

    // Whether the atlas holds a glyph of its own for the code point.
    bool has(char32_t codePoint) const;
    // The glyph drawn for the code point: its own, else the replacement glyph.
    int glyphFor(char32_t codePoint) const;

    // Width in pixels of a line of UTF-8 text.
    float measure(std::string_view text) const;
    // Lays out one line: at most `capacity` quads (spaces have none) into `out`. Returns how
    // many; `advance` gets the line's width. A line never has more glyphs than bytes.
    int layout(std::string_view text, GlyphQuad* out, int capacity, float& advance) const;

    // The code points baked, in glyph order.
    static const std::vector<char32_t>& glyphSet();

private:
    struct Packed;
    int indexOf(char32_t codePoint) const;

    std::unique_ptr<Packed> m_packed;
    std::vector<unsigned char> m_pixels;
    std::vector<bool> m_present;  // per glyph: the font has it (else its box is the font's blank)
    int m_width = 0, m_height = 0;
    int m_replacement = 0;
    float m_pixelHeight = 0, m_ascent = 0, m_descent = 0;
    bool m_ready = false;
};

}  // namespace gloam
