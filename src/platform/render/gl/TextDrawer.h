#pragma once
// Screen text from a TrueType font found at run time (DejaVu Sans), baked once into a
// glyph atlas (FontAtlas: ASCII, Latin-1 and a few signs, read as UTF-8). Without the font
// file it logs one error and draws nothing; the game runs on. Drawing builds its quads in
// buffers made at load, so a frame's text allocates nothing.

#include "platform/core/Types.h"
#include "platform/render/FontAtlas.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gloam::gl {

class Program;

class TextDrawer {
public:
    static constexpr int kMaxGlyphsPerDraw = 512;

    TextDrawer();
    ~TextDrawer();
    TextDrawer(const TextDrawer&) = delete;
    TextDrawer& operator=(const TextDrawer&) = delete;

    // One glyph of a laid-out line: its quad in pixels of the baked size, from the line's
    // start on the baseline (y up), and its corners in atlas().
    using GlyphQuad = FontAtlas::GlyphQuad;

    // Bakes the glyph set at `pixelHeight`. False (with a log line) when the font file is
    // missing or unreadable or the GL objects cannot be made. A mipmapped atlas suits text
    // drawn smaller than it was baked.
    bool load(const std::string& fontPath, float pixelHeight, bool mipmaps = false);
    bool ready() const { return m_ready; }
    float lineHeight() const { return m_font.pixelHeight(); }
    // From the baseline up to the font's top, and down (negative) to its bottom, in pixels
    // of the baked size; ascent() - descent() is lineHeight().
    float ascent() const { return m_font.ascent(); }
    float descent() const { return m_font.descent(); }
    // The single-channel glyph atlas (coverage in red).
    GLuint atlas() const { return m_atlas; }

    // Draws one line with its baseline starting at `baseline` (pixels, origin bottom-left)
    // into the bound framebuffer of `screen` pixels. Code points the atlas lacks and bytes
    // that are no UTF-8 show as the replacement glyph; text beyond kMaxGlyphsPerDraw is cut.
    void draw(std::string_view text, Vec2 baseline, Color color, Vec2 screen);
    // Width in pixels of a line as draw() would set it.
    float measure(std::string_view text) const;
    // Lays out one line as draw() would, without drawing: at most `capacity` quads (spaces
    // have none) into `out`. Returns how many; `advance` gets the line's width.
    int layout(std::string_view text, GlyphQuad* out, int capacity, float& advance) const;

    // The DejaVu Sans file of fonts-dejavu-core, or "" when none of the known places has it.
    static std::string findDefaultFont();

private:
    FontAtlas m_font;
    std::unique_ptr<Program> m_program;
    std::vector<float> m_vertices;  // capacity for kMaxGlyphsPerDraw quads
    GLuint m_atlas = 0, m_vao = 0, m_vbo = 0;
    GLint m_uScreen = -1, m_uColor = -1, m_uAtlas = -1;
    bool m_ready = false;
};

}  // namespace gloam::gl
