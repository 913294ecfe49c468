#include "platform/render/gl/TextDrawer.h"

#include "platform/core/Log.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/Shaders.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace gloam::gl {
namespace {
constexpr int kAtlasSize = 512;
constexpr int kFirstChar = 32;
constexpr int kCharCount = 95;  // ' ' .. '~'
constexpr int kFloatsPerGlyph = 6 * 4;  // two triangles of (x, y, u, v)
}  // namespace

struct TextDrawer::Baked {
    stbtt_bakedchar chars[kCharCount];
};

TextDrawer::TextDrawer() = default;

TextDrawer::~TextDrawer() {
    if (m_atlas) glDeleteTextures(1, &m_atlas);
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
}

std::string TextDrawer::findDefaultFont() {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
                             "/usr/local/share/fonts/DejaVuSans.ttf"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

bool TextDrawer::load(const std::string& fontPath, float pixelHeight, bool mipmaps) {
    m_ready = false;
    if (fontPath.empty()) {
        log::error("render", "no DejaVu Sans font found (install fonts-dejavu-core); the game runs without text");
        return false;
    }
    std::ifstream in(fontPath, std::ios::binary);
    std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) data.clear();
    if (data.size() < 64 || stbtt_GetNumberOfFonts(data.data()) < 1) {
        log::error("render", "the font file {} is missing or no TrueType font; the game runs without text", fontPath);
        return false;
    }
    if (!std::isfinite(pixelHeight)) pixelHeight = 16.0f;
    pixelHeight = std::clamp(pixelHeight, 6.0f, 96.0f);
    auto baked = std::make_unique<Baked>();
    std::vector<unsigned char> bitmap(static_cast<size_t>(kAtlasSize) * kAtlasSize);
    if (stbtt_BakeFontBitmap(data.data(), 0, pixelHeight, bitmap.data(), kAtlasSize, kAtlasSize, kFirstChar, kCharCount,
                             baked->chars) == 0) {
        log::error("render", "the font {} could not be prepared for drawing; the game runs without text", fontPath);
        return false;
    }
    stbtt_fontinfo info;
    int ascent = 0, descent = 0, lineGap = 0;
    float fontScale = 0;
    if (stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        fontScale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    }
    auto program = std::make_unique<Program>();
    if (!program->build("text", shaders::kTextVertex, shaders::kTextFragment)) return false;

    if (!m_atlas) glGenTextures(1, &m_atlas);
    glBindTexture(GL_TEXTURE_2D, m_atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, bitmap.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    m_vertices.assign(static_cast<size_t>(kMaxGlyphsPerDraw) * kFloatsPerGlyph, 0.0f);
    if (!m_vao) glGenVertexArrays(1, &m_vao);
    if (!m_vbo) glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(float)), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);

    m_uScreen = program->uniform("uScreen");
    m_uColor = program->uniform("uColor");
    m_uAtlas = program->uniform("uAtlas");
    m_program = std::move(program);
    m_baked = std::move(baked);
    m_pixelHeight = pixelHeight;
    // Without the font's metrics, the usual share of a Latin font above the baseline.
    m_ascent = fontScale > 0 ? static_cast<float>(ascent) * fontScale : pixelHeight * 0.8f;
    m_descent = m_ascent - pixelHeight;
    m_ready = true;
    checkErrors("text setup");
    return true;
}

float TextDrawer::measure(std::string_view text) const {
    if (!m_ready) return 0;
    float x = 0, y = 0;
    for (char ch : text) {
        int c = static_cast<unsigned char>(ch);
        if (c < kFirstChar || c >= kFirstChar + kCharCount) c = '?';
        stbtt_aligned_quad q;
        stbtt_GetBakedQuad(m_baked->chars, kAtlasSize, kAtlasSize, c - kFirstChar, &x, &y, &q, 1);
    }
    return x;
}

int TextDrawer::layout(std::string_view text, GlyphQuad* out, int capacity, float& advance) const {
    advance = 0;
    if (!m_ready) return 0;
    float x = 0, y = 0;
    int count = 0;
    for (char ch : text) {
        int c = static_cast<unsigned char>(ch);
        if (c < kFirstChar || c >= kFirstChar + kCharCount) c = '?';
        stbtt_aligned_quad q;
        stbtt_GetBakedQuad(m_baked->chars, kAtlasSize, kAtlasSize, c - kFirstChar, &x, &y, &q, 1);
        if (c == ' ' || count >= capacity) continue;
        // The baked quads run y-down from the baseline; the screen runs y-up.
        out[count++] = {Vec2(q.x0, -q.y1), Vec2(q.x1, -q.y0), Vec2(q.s0, q.t1), Vec2(q.s1, q.t0)};
    }
    advance = x;
    return count;
}

void TextDrawer::draw(std::string_view text, Vec2 baseline, Color color, Vec2 screen) {
    if (!m_ready || text.empty() || screen.x < 1 || screen.y < 1) return;
    float x = 0, y = 0;
    size_t glyphs = 0;
    float* v = m_vertices.data();
    for (char ch : text) {
        if (glyphs >= static_cast<size_t>(kMaxGlyphsPerDraw)) break;
        int c = static_cast<unsigned char>(ch);
        if (c < kFirstChar || c >= kFirstChar + kCharCount) c = '?';
        stbtt_aligned_quad q;
        stbtt_GetBakedQuad(m_baked->chars, kAtlasSize, kAtlasSize, c - kFirstChar, &x, &y, &q, 1);
        if (c == ' ') continue;
        // The baked quads run y-down from the baseline; the screen runs y-up.
        const float x0 = baseline.x + q.x0, x1 = baseline.x + q.x1;
        const float y0 = baseline.y - q.y1, y1 = baseline.y - q.y0;
        const float quad[kFloatsPerGlyph] = {x0, y0, q.s0, q.t1, x1, y0, q.s1, q.t1, x1, y1, q.s1, q.t0,
                                             x0, y0, q.s0, q.t1, x1, y1, q.s1, q.t0, x0, y1, q.s0, q.t0};
        std::copy(std::begin(quad), std::end(quad), v + glyphs * kFloatsPerGlyph);
        ++glyphs;
    }
    if (glyphs == 0) return;
    m_program->use();
    setUniform(m_uScreen, screen);
    setUniform(m_uColor, Vec4(color.r, color.g, color.b, color.a));
    setUniform(m_uAtlas, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_atlas);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(glyphs * kFloatsPerGlyph * sizeof(float)), v);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(glyphs * 6));
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace gloam::gl
