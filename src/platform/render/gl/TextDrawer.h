#pragma once
// Screen text from a TrueType font found at run time (DejaVu Sans), baked once into a
// glyph atlas. Without the font file it logs one error and draws nothing; the game runs on.
// Drawing builds its quads in buffers made at load, so a frame's text allocates nothing.

#include "platform/core/Types.h"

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

    // Bakes printable ASCII at `pixelHeight`. False (with a log line) when the font file is
    // missing or unreadable or the GL objects cannot be made.
    bool load(const std::string& fontPath, float pixelHeight);
    bool ready() const { return m_ready; }
    float lineHeight() const { return m_pixelHeight; }

    // Draws one line with its baseline starting at `baseline` (pixels, origin bottom-left)
    // into the bound framebuffer of `screen` pixels. Characters outside printable ASCII
    // show as '?'; text beyond kMaxGlyphsPerDraw is cut.
    void draw(std::string_view text, Vec2 baseline, Color color, Vec2 screen);
    // Width in pixels of a line as draw() would set it.
    float measure(std::string_view text) const;

    // The DejaVu Sans file of fonts-dejavu-core, or "" when none of the known places has it.
    static std::string findDefaultFont();

private:
    struct Baked;
    std::unique_ptr<Baked> m_baked;
    std::unique_ptr<Program> m_program;
    std::vector<float> m_vertices;  // capacity for kMaxGlyphsPerDraw quads
    GLuint m_atlas = 0, m_vao = 0, m_vbo = 0;
    GLint m_uScreen = -1, m_uColor = -1, m_uAtlas = -1;
    float m_pixelHeight = 0;
    bool m_ready = false;
};

}  // namespace gloam::gl
