#pragma once
// Draws the interface over the finished frame. Every active Canvas of the playing scene is
// drawn, lowest sortOrder first (the event system's order, so what shows on top is what a
// touch hits); inside a canvas, elements go in hierarchy order, each object's own graphics
// before its children, so children cover their parent and later siblings earlier ones. A
// canvas below another canvas is drawn by its own sortOrder, not inside its parent's.
//
//   Image      its sprite's shape (rectangle, rounded rectangle, ellipse, ring: smooth edges
//              at any size) or texture, tinted by the image's and the sprite's colours;
//              filled images show the part their fill amount gives (UiGeometry.h)
//   TextLabel  DejaVu Sans at fontSize reference units, one line per '\n', words wrapped
//              at the rectangle's width, placed by the alignment
//   Button, Slider  not interactable: the object and everything below it drawn dimmed
//
// Sliders and on-screen sticks need nothing of their own: they are images and labels.
// Everything goes into one dynamic vertex buffer; shapes, glyphs and packed sprite pictures
// share a draw call, so a canvas costs a few. Laid-out text is kept per label and laid out
// again only when the label's revision, font size or wrap width changes; a steady frame
// allocates nothing. Needs a current GL 3.3 core context for its whole life.

#include "platform/core/Types.h"
#include "platform/render/gl/OverlayPass.h"
#include "platform/render/gl/TextDrawer.h"
#include "platform/render/gl/UiAtlas.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gloam {
class Component;
class Image;
class SceneObject;
class Texture;
class TextLabel;
struct ScreenRect;
struct UIFrame;
}  // namespace gloam

namespace gloam::gl {

class Program;

struct UiStats {
    int canvases = 0;
    int drawCalls = 0;
    int vertices = 0;
    int textLayouts = 0;  // labels laid out again this frame
};

class UiPass : public OverlayPass {
public:
    // The size glyphs are baked at; labels of other sizes scale them.
    static constexpr float kBakedTextPixels = 48.0f;
    static constexpr int kMaxVertices = 6 * 4096;

    // Null (after a log line) when the shader does not build. Without the font file it
    // draws everything but text.
    static std::unique_ptr<UiPass> create();
    ~UiPass() override;
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    void drawOverlay(Runtime& runtime, Vec2 screen, float dpiScale) override;
    const UiStats& stats() const { return m_stats; }
    // While hidden no canvas is drawn (a replay watched without the game's interface).
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool hidden() const { return m_hidden; }

private:
    struct Vertex {
        float x, y;    // screen pixels, origin bottom-left
        float u, v;    // atlas or glyph atlas
        uint8_t r, g, b, a;
        float lx, ly;  // pixels from the shape's centre
        float hx, hy;  // the shape's half size in pixels
        float radius, thickness;
        float mode;
    };
    struct TextLine {
        int first = 0, count = 0;
        float width = 0;
    };
    struct TextRun {
        uint64_t revision = 0;
        int fontSize = 0;
        float wrap = -1;
        uint64_t lastFrame = 0;
        std::vector<TextDrawer::GlyphQuad> glyphs;
        std::vector<TextLine> lines;
    };

    UiPass();
    bool init();

    void drawObject(SceneObject& object, const UIFrame& frame, Color tint);
    void drawImage(const Image& image, const UIFrame& frame, Color tint);
    void drawLabel(const TextLabel& label, const UIFrame& frame, Color tint);
    // Where a sprite's texture is drawn from: the atlas, or a texture of its own.
    bool textureSource(const Texture& texture, GLuint& id, Vec2& uvMin, Vec2& uvMax);
    GLuint ownTexture(const Texture& texture);

    // One log line per element with unusable values, not one a frame.
    void reportOnce(const Component& element, const char* problem);

    TextRun& runFor(const TextLabel& label, float wrap);
    void layoutParagraph(TextRun& run, std::string_view paragraph, float wrap);
    void addLine(TextRun& run, std::string_view line);

    // Room for `count` vertices drawn with `texture` on unit 0; flushes when either changes.
    Vertex* reserve(int count, GLuint texture);
    void flush();

    std::unique_ptr<Program> m_program;
    GLint m_uScreen = -1, m_uAtlas = -1, m_uGlyphs = -1;
    GLuint m_vao = 0, m_vbo = 0;
    std::vector<Vertex> m_vertices;  // kMaxVertices, made once
    int m_count = 0;
    GLuint m_batchTexture = 0;

    UiAtlas m_atlas;
    bool m_atlasClearedThisFrame = false;
    struct OwnTexture {
        GLuint id = 0;
        uint64_t version = 0;
    };
    std::unordered_map<uint64_t, OwnTexture> m_ownTextures;

    TextDrawer m_text;
    std::unordered_map<uint64_t, TextRun> m_runs;  // by the label's handle
    uint64_t m_frame = 0;
    std::unordered_set<uint64_t> m_reported;  // handles of elements already logged

    UiStats m_stats;
    bool m_hidden = false;
};

}  // namespace gloam::gl
