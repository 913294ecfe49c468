/*
 * Packs a fixed set of glyphs from a TrueType font into one coverage bitmap with stb_truetype,
 * then turns UTF-8 text into quads over that bitmap. A glyph's number is its place in the glyph
 * set, and the packed boxes, the presence flags and indexOf all rely on that one order. bake has
 * to succeed before layout gives anything; layout maps each code point to a glyph or the
 * replacement and moves a pen along the baseline. measure is the same walk with no room for quads.
 */
#include "platform/render/FontAtlas.h"

#include "platform/core/Utf8.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

constexpr int kPadding = 2;  // pixels between glyphs, so mipmapped text does not bleed
constexpr int kMaxAtlasSide = 4096;
constexpr char32_t kAsciiFirst = 0x20, kAsciiLast = 0x7E;
constexpr char32_t kLatin1First = 0xA0, kLatin1Last = 0xFF;
// Glyph numbers follow the set's order: 95 ASCII from 0, 96 Latin-1 from 95, and the extras from
// 191.
constexpr int kLatin1Index = static_cast<int>(kAsciiLast - kAsciiFirst + 1);
constexpr int kExtrasIndex = kLatin1Index + static_cast<int>(kLatin1Last - kLatin1First + 1);

std::vector<char32_t> makeGlyphSet() {
    std::vector<char32_t> set;
    for (char32_t c = kAsciiFirst; c <= kAsciiLast; ++c) set.push_back(c);
    for (char32_t c = kLatin1First; c <= kLatin1Last; ++c) set.push_back(c);
    // Dashes, curly quotes, bullet, ellipsis, euro, replacement; sorted for the search.
    for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0xFFFD})
        set.push_back(c);
    return set;
}

}  // namespace

struct FontAtlas::Packed {
    std::vector<stbtt_packedchar> chars;
};

// These are defaulted here because deleting the Packed behind the unique_ptr needs its full
// definition, which the header does not give.
FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;
FontAtlas::FontAtlas(FontAtlas&&) noexcept = default;
FontAtlas& FontAtlas::operator=(FontAtlas&&) noexcept = default;

const std::vector<char32_t>& FontAtlas::glyphSet() {
    static const std::vector<char32_t> set = makeGlyphSet();
    return set;
}

bool FontAtlas::bake(const std::vector<unsigned char>& font, float pixelHeight, std::string& problem) {
    // A failed bake leaves the atlas not ready, even when an earlier one had succeeded.
    m_ready = false;
    stbtt_fontinfo info;
    if (font.size() < 64 || stbtt_GetNumberOfFonts(font.data()) < 1 ||
        !stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0))) {
        problem = "no TrueType font";
        return false;
    }
    if (!std::isfinite(pixelHeight)) pixelHeight = 16.0f;
    pixelHeight = std::clamp(pixelHeight, 6.0f, 96.0f);
    const std::vector<char32_t>& set = glyphSet();
    std::vector<int> codePoints(set.begin(), set.end());
    auto packed = std::make_unique<Packed>();
    packed->chars.resize(set.size());

    // The smallest atlas the set fits in, doubling one side at a time.
    std::vector<unsigned char> pixels;
    // Width grows first, then height catches up: 512x512, 1024x512, 1024x1024, and so on to
    // 4096x4096.
    int width = 512, height = 512;
    for (bool fitted = false; !fitted;) {
        pixels.assign(static_cast<size_t>(width) * height, 0);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, pixels.data(), width, height, 0, kPadding, nullptr)) {
            problem = "the glyph atlas could not be prepared";
            return false;
        }
        // stb_truetype fills chardata in the order of the code point array, so packed box i
        // belongs to set[i].
        stbtt_pack_range range{};
        range.font_size = pixelHeight;
        range.array_of_unicode_codepoints = codePoints.data();
        range.num_chars = static_cast<int>(codePoints.size());
        range.chardata_for_range = packed->chars.data();
        fitted = stbtt_PackFontRanges(&pack, font.data(), 0, &range, 1) != 0;
        stbtt_PackEnd(&pack);
        if (fitted) break;
        if (width == kMaxAtlasSide && height == kMaxAtlasSide) {
            problem = "the glyphs do not fit a " + std::to_string(kMaxAtlasSide) + " pixel atlas";
            return false;
        }
        if (height < width) height *= 2;
        else width *= 2;
    }

    // Index 0 is the font's missing-glyph shape, so a code point that maps to it counts as absent.
    // The replacement is chosen afterwards because it depends on these flags.
    m_present.assign(set.size(), false);
    for (size_t i = 0; i < set.size(); ++i)
        m_present[i] = stbtt_FindGlyphIndex(&info, static_cast<int>(set[i])) != 0;
    const int replacement = indexOf(utf8::kReplacement);
    m_replacement = replacement >= 0 && m_present[static_cast<size_t>(replacement)] ? replacement : indexOf('?');

    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    // The scale fits ascent minus descent to the height: 1500 and -500 units at 20 pixels give
    // 0.01, so an ascent of 15 and a descent of -5.
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    m_packed = std::move(packed);
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
    m_pixelHeight = pixelHeight;
    // Without the font's metrics, the usual share of a Latin font above the baseline.
    m_ascent = scale > 0 && ascent > 0 ? static_cast<float>(ascent) * scale : pixelHeight * 0.8f;
    m_descent = m_ascent - pixelHeight;
    m_ready = true;
    return true;
}

// Place in the glyph set, or -1. 'A' (0x41) gives 33, 0xE9 gives 95 + 73 = 168, and 0x2014 is
// found by binary search at 192.
int FontAtlas::indexOf(char32_t cp) const {
    if (cp >= kAsciiFirst && cp <= kAsciiLast) return static_cast<int>(cp - kAsciiFirst);
    if (cp >= kLatin1First && cp <= kLatin1Last) return kLatin1Index + static_cast<int>(cp - kLatin1First);
    const std::vector<char32_t>& set = glyphSet();
    const auto it = std::lower_bound(set.begin() + kExtrasIndex, set.end(), cp);
    return it != set.end() && *it == cp ? static_cast<int>(it - set.begin()) : -1;
}

bool FontAtlas::has(char32_t cp) const {
    const int i = indexOf(cp);
    return m_ready && i >= 0 && m_present[static_cast<size_t>(i)];
}

int FontAtlas::glyphFor(char32_t cp) const {
    const int i = indexOf(cp);
    return i >= 0 && m_present[static_cast<size_t>(i)] ? i : m_replacement;
}

float FontAtlas::measure(std::string_view text) const {
    float advance = 0;
    layout(text, nullptr, 0, advance);
    return advance;
}

int FontAtlas::layout(std::string_view text, GlyphQuad* out, int capacity, float& advance) const {
    advance = 0;
    if (!m_ready) return 0;
    float x = 0, y = 0;
    int count = 0;
    for (size_t pos = 0; pos < text.size();) {
        const char32_t cp = utf8::next(text, pos);
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(m_packed->chars.data(), m_width, m_height, glyphFor(cp), &x, &y, &q, 0);
        // The pen has already moved, so spaces and glyphs past the capacity still count in the
        // width; measure relies on this with a null buffer and capacity 0.
        if (cp == ' ' || count >= capacity) continue;
        // The packed quads run y-down from the baseline; the screen runs y-up.
        out[count++] = {Vec2(q.x0, -q.y1), Vec2(q.x1, -q.y0), Vec2(q.s0, q.t1), Vec2(q.s1, q.t0)};
    }
    advance = x;
    return count;
}

}  // namespace gloam
