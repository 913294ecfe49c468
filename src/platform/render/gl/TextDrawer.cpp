/*
 * Draws lines of text as textured quads cut from a glyph atlas that load() bakes from a font file.
 * load() must succeed first: until then m_ready is false, measure() and layout() return zero and
 * draw() returns at once. draw() lays the text out chunk by chunk through FontAtlas, gathers the
 * quads in m_vertices, copies the used part into one vertex buffer and makes a single draw call.
 * The GL calls need a current context, in the destructor too.
 */
#include "platform/render/gl/TextDrawer.h"

#include "platform/core/Log.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/Shaders.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace gloam::gl {
namespace {
constexpr int kFloatsPerGlyph = 6 * 4;  // two triangles of (x, y, u, v)
}  // namespace

TextDrawer::TextDrawer() = default;

TextDrawer::~TextDrawer() {
    if (m_atlas) glDeleteTextures(1, &m_atlas);
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
}

std::string TextDrawer::findDefaultFont() {
    // The first path that is a regular file wins. The error code form keeps a failed lookup from
    // throwing; with no match the empty string leads load() to its own message.
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
                             "/usr/local/share/fonts/DejaVuSans.ttf"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

bool TextDrawer::load(const std::string& fontPath, float pixelHeight, bool mipmaps) {
    // Cleared first, so a load that fails half-way leaves the object drawing nothing, even if an
    // earlier load had succeeded.
    m_ready = false;
    if (fontPath.empty()) {
        log::error("render", "no DejaVu Sans font found (install fonts-dejavu-core); the game runs without text");
        return false;
    }
    std::ifstream in(fontPath, std::ios::binary);
    std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) data.clear();
    FontAtlas font;
    std::string problem;
    if (!font.bake(data, pixelHeight, problem)) {
        // The wording must match the text bake() writes, or the more general message below is
        // logged instead.
        if (problem == "no TrueType font")
            log::error("render", "the font file {} is missing or no TrueType font; the game runs without text", fontPath);
        else
            log::error("render", "the font {} could not be prepared for drawing ({}); the game runs without text",
                       fontPath, problem);
        return false;
    }
    // Built in a local and moved into the member near the end, so a failed build leaves m_program
    // as it was.
    auto program = std::make_unique<Program>();
    if (!program->build("text", shaders::kTextVertex, shaders::kTextFragment)) return false;

    if (!m_atlas) glGenTextures(1, &m_atlas);
    glBindTexture(GL_TEXTURE_2D, m_atlas);
    // Rows are one byte a pixel and tightly packed; under the default alignment of 4, a width such
    // as 510 would be read as 512 and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.width(), font.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.pixels().data());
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
    // Each vertex is four floats, 16 bytes: position at 0, atlas coordinates at 8.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);

    m_uScreen = program->uniform("uScreen");
    m_uColor = program->uniform("uColor");
    m_uAtlas = program->uniform("uAtlas");
    m_program = std::move(program);
    m_font = std::move(font);
    m_ready = true;
    checkErrors("text setup");
    return true;
}

float TextDrawer::measure(std::string_view text) const { return m_ready ? m_font.measure(text) : 0.0f; }

int TextDrawer::layout(std::string_view text, GlyphQuad* out, int capacity, float& advance) const {
    // Set before the test, so the caller gets a width of zero when no font is loaded.
    advance = 0;
    return m_ready ? m_font.layout(text, out, capacity, advance) : 0;
}

void TextDrawer::draw(std::string_view text, Vec2 baseline, Color color, Vec2 screen) {
    if (!m_ready || text.empty() || screen.x < 1 || screen.y < 1) return;
    GlyphQuad quads[64];
    float* v = m_vertices.data();
    size_t glyphs = 0;
    float pen = 0;
    // In chunks that end between code points, so a line of any length is laid out through
    // the small array on the stack (a chunk of n bytes has at most n glyphs).
    for (size_t start = 0; start < text.size() && glyphs < static_cast<size_t>(kMaxGlyphsPerDraw);) {
        // The end then steps back off UTF-8 continuation bytes (10xxxxxx). If a two-byte character
        // fills bytes 63 and 64, the end moves from 64 to 63 and the whole character opens the
        // next chunk. Stopping at start + 1 keeps the loop advancing on malformed input.
        size_t end = std::min(text.size(), start + std::size(quads));
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80 && end > start + 1) --end;
        float advance = 0;
        const int count = m_font.layout(text.substr(start, end - start), quads, static_cast<int>(std::size(quads)), advance);
        for (int i = 0; i < count && glyphs < static_cast<size_t>(kMaxGlyphsPerDraw); ++i) {
            const GlyphQuad& q = quads[i];
            const float x0 = baseline.x + pen + q.min.x, x1 = baseline.x + pen + q.max.x;
            const float y0 = baseline.y + q.min.y, y1 = baseline.y + q.max.y;
            // Two counterclockwise triangles with y up, sharing the diagonal from (x0, y0) to (x1,
            // y1).
            const float quad[kFloatsPerGlyph] = {x0, y0, q.uvMin.x, q.uvMin.y, x1, y0, q.uvMax.x, q.uvMin.y,
                                                 x1, y1, q.uvMax.x, q.uvMax.y, x0, y0, q.uvMin.x, q.uvMin.y,
                                                 x1, y1, q.uvMax.x, q.uvMax.y, x0, y1, q.uvMin.x, q.uvMax.y};
            std::copy(std::begin(quad), std::end(quad), v + glyphs * kFloatsPerGlyph);
            ++glyphs;
        }
        pen += advance;
        start = end;
    }
    // A line of spaces alone ends here, since spaces have no quads.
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
