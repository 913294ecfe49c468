/*
 * Draws the interface of the running scene over the frame, as triangles in screen pixels.
 * drawOverlay() sets the GL state once and walks each active canvas's object tree through
 * drawObject(), parents before children, so later elements cover earlier ones. Images and labels
 * turn into vertices that reserve() hands out from one fixed buffer; flush() draws them when the
 * texture changes, the buffer is full or the walk ends. Pictures come from the atlas or from a
 * texture of their own, and laid-out text is kept per label between frames.
 */
#include "platform/render/gl/UiPass.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Texture.h"
#include "platform/render/UiGeometry.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ComponentLookup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace gloam::gl {
namespace {

// How each vertex is coloured; the fragment shader branches on it.
enum Mode : int { kTextured = 0, kGlyph = 1, kRoundedRect = 2, kEllipse = 3, kRing = 4 };

// The look of an element that is not interactable, multiplied into it and its children.
constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
// Text runs not drawn for this many frames are dropped.
constexpr uint64_t kRunIdleFrames = 300;
// Labels drawn larger than this many pixels are drawn at it.
constexpr float kMaxTextPixels = 2048.0f;

// Positions are pixels from the bottom-left corner: on a screen 1920 wide, x 960 becomes 0 in clip
// space. The mode travels as a float, so half is added before the cut to an integer.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in float aMode;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
flat out int vMode;
void main() {
    vUV = aUV;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vMode = int(aMode + 0.5);
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes are measured per pixel, so their edges stay one pixel soft at every size.
const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D uAtlas;
uniform sampler2D uGlyphs;
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;   // half size xy, corner radius, ring thickness
flat in int vMode;
out vec4 fragColor;

float insideEllipse(vec2 p, vec2 halfSize) {
    float f = length(p / max(halfSize, vec2(1e-3))) - 1.0;
    return clamp(0.5 - f / max(fwidth(f), 1e-6), 0.0, 1.0);
}

void main() {
    vec4 c = vColor;
    if (vMode == 0) {
        c *= texture(uAtlas, vUV);
    } else if (vMode == 1) {
        c.a *= texture(uGlyphs, vUV).r;
    } else if (vMode == 2) {
        vec2 q = abs(vLocal) - vShape.xy + vShape.z;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    } else {
        float a = insideEllipse(vLocal, vShape.xy);
        if (vMode == 4) {
            vec2 inner = vShape.xy - vec2(vShape.w);
            if (inner.x > 0.0 && inner.y > 0.0) a *= 1.0 - insideEllipse(vLocal, inner);
        }
        c.a *= a;
    }
    fragColor = c;
}
)";

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool finite(Color c) { return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a); }

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. Values from 1 up are caught first, as
// a float too large for a byte has no defined conversion.
uint8_t byteOf(float v) {
    if (!(v > 0.0f)) return 0;  // NaN too
    return v >= 1.0f ? 255 : static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// Index above, generation below: the same index with another generation gives a different key, and
// so its own text run and its own warning.
uint64_t keyOf(Handle h) { return (static_cast<uint64_t>(h.index) << 32) | h.generation; }

// A quad's or polygon's corner from its place in the element's unit square.
struct Corner {
    ScreenRect rect;
    Vec2 uvMin, uvMax;
    Vec2 half;
    float radius, thickness;
    int mode;
    uint8_t rgba[4];
};

}  // namespace

UiPass::UiPass() = default;

UiPass::~UiPass() {
    for (auto& [id, t] : m_ownTextures) glDeleteTextures(1, &t.id);
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
}

std::unique_ptr<UiPass> UiPass::create() {
    std::unique_ptr<UiPass> pass(new UiPass());
    if (!pass->init()) return nullptr;
    return pass;
}

bool UiPass::init() {
    auto program = std::make_unique<Program>();
    if (!program->build("interface", kVertexShader, kFragmentShader)) return false;
    m_uScreen = program->uniform("uScreen");
    m_uAtlas = program->uniform("uAtlas");
    m_uGlyphs = program->uniform("uGlyphs");
    m_program = std::move(program);
    if (!m_atlas.init()) return false;

    // Sized once and not resized later, so the pointers reserve() hands out stay valid while an
    // element is filled in.
    m_vertices.assign(kMaxVertices, Vertex{});
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxVertices * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    auto attribute = [&](GLuint index, GLint size, GLenum type, bool normalized, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, type, normalized ? GL_TRUE : GL_FALSE, stride,
                              reinterpret_cast<void*>(offset));
    };
    attribute(0, 2, GL_FLOAT, false, offsetof(Vertex, x));
    attribute(1, 2, GL_FLOAT, false, offsetof(Vertex, u));
    attribute(2, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, r));
    attribute(3, 2, GL_FLOAT, false, offsetof(Vertex, lx));
    attribute(4, 4, GL_FLOAT, false, offsetof(Vertex, hx));
    attribute(5, 1, GL_FLOAT, false, offsetof(Vertex, mode));
    glBindVertexArray(0);

    m_ownTextures.reserve(16);
    m_runs.reserve(128);
    m_reported.reserve(16);
    // A failed load does not fail the pass: drawLabel() returns early while the font is not ready,
    // and pictures still draw. Mipmaps serve labels smaller than the baked size.
    m_text.load(TextDrawer::findDefaultFont(), kBakedTextPixels, true);
    checkErrors("interface setup");
    return true;
}

void UiPass::drawOverlay(Runtime& runtime, Vec2 screen, float) {
    m_stats = {};
    ++m_frame;
    // Allows textureSource() one atlas restart a frame; without the limit, pictures that together
    // exceed the atlas could push each other out over and over.
    m_atlasClearedThisFrame = false;
    if (m_hidden) return;
    Scene* scene = runtime.scene();
    UIEventSystem* events = scene ? UIEventSystem::of(*scene) : nullptr;
    if (!events || !finite(screen) || screen.x < 1 || screen.y < 1) return;
    // Children added or removed after the frame's layout pass are arranged before they are seen.
    events->arrangeLayoutGroups();

    m_program->use();
    setUniform(m_uScreen, screen);
    setUniform(m_uAtlas, 0);
    setUniform(m_uGlyphs, 1);
    glActiveTexture(GL_TEXTURE1);
    // Unit 1 keeps the glyph atlas for the whole pass while unit 0 changes with the batches.
    // Without a font the picture atlas stands in, so the sampler still has a complete texture.
    glBindTexture(GL_TEXTURE_2D, m_text.ready() ? m_text.atlas() : m_atlas.texture());
    // Unit 0 stays active from here: flush() and the texture uploads bind to whichever unit is
    // active, and would otherwise replace the glyph atlas.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glEnable(GL_BLEND);
    // Colour blends by source alpha, while alpha adds up as coverage: 0.5 over an empty 0 gives
    // 0.5, where the colour's factor would give 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_count = 0;
    m_batchTexture = m_atlas.texture();

    for (Canvas* canvas : events->canvases()) {
        if (!canvas->isActiveAndEnabled() || canvas->sceneObject().isPendingDestroy()) continue;
        ++m_stats.canvases;
        drawObject(canvas->sceneObject(), canvas->frame(), Color{});
    }
    flush();

    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);

    // Checked once every 300 frames. At frame 600 a run last drawn at 250 goes, since 550 < 600,
    // and one from 350 stays, since 650 is not.
    if (m_frame % kRunIdleFrames == 0)
        std::erase_if(m_runs, [&](const auto& entry) { return entry.second.lastFrame + kRunIdleFrames < m_frame; });
}

void UiPass::drawObject(SceneObject& object, const UIFrame& frame, Color tint) {
    const Image* image = nullptr;
    const TextLabel* label = nullptr;
    bool dimmed = false;
    for (const auto& c : object.components()) {
        const ComponentType& type = c->type();
        // The first image and the first label of an object are drawn, subclasses included; a
        // button or slider that is not interactable dims both, wherever it stands in the list.
        if (!image && Image::staticType().isBaseOf(type)) image = static_cast<const Image*>(c.get());
        else if (!label && TextLabel::staticType().isBaseOf(type)) label = static_cast<const TextLabel*>(c.get());
        else if (Button::staticType().isBaseOf(type)) dimmed |= !static_cast<const Button*>(c.get())->interactable;
        else if (Slider::staticType().isBaseOf(type)) dimmed |= !static_cast<const Slider*>(c.get())->interactable;
    }
    // Goes down with the recursion and multiplies: a disabled element inside another has its alpha
    // halved twice, to 0.25.
    if (dimmed) tint = multiply(tint, kDisabledTint);
    if (image && image->enabled()) drawImage(*image, frame, tint);
    if (label && label->enabled()) drawLabel(*label, frame, tint);

    const auto& children = object.transform().children();
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject& child = children[i]->sceneObject();
        if (!child.activeInHierarchy() || child.isPendingDestroy()) continue;
        // A nested canvas is skipped with its subtree: drawOverlay() draws the listed canvases
        // each with its own frame, and following one here would draw it again.
        if (ui::componentOf<Canvas>(child)) continue;
        UIRect* rect = ui::componentOf<UIRect>(child);
        drawObject(child, rect ? rect->layoutIn(frame) : frame, tint);
    }
}

void UiPass::drawImage(const Image& image, const UIFrame& frame, Color tint) {
    ScreenRect r = frame.toScreen();
    if (!finite(r.min) || !finite(r.size) || !(r.size.x > 0.0f) || !(r.size.y > 0.0f)) return;
    const Sprite* sprite = image.sprite;
    Color color = multiply(image.color, tint);
    if (sprite) color = multiply(color, sprite->color);
    if (!finite(color)) {
        reportOnce(image, "its colour (or its sprite's) is not finite; it is not drawn");
        return;
    }
    if (!(color.a > 0.0f)) return;

    Corner k{};
    k.mode = kTextured;
    // Both corners at the white point, so a plain rectangle samples white and keeps its vertex
    // colour, yet shares the atlas and its batch with pictures.
    k.uvMin = k.uvMax = m_atlas.white();
    GLuint texture = m_atlas.texture();
    float aspect = 0;
    if (sprite && sprite->texture) {
        if (!textureSource(*sprite->texture, texture, k.uvMin, k.uvMax)) {
            reportOnce(image, "its sprite's texture has no usable pixels; it is not drawn");
            return;
        }
        aspect = static_cast<float>(sprite->texture->width()) / static_cast<float>(sprite->texture->height());
    } else if (sprite) {
        aspect = sprite->size.x / sprite->size.y;
        if (sprite->shape == SpriteShape::RoundedRect) k.mode = kRoundedRect;
        else if (sprite->shape == SpriteShape::Circle) k.mode = kEllipse;
        else if (sprite->shape == SpriteShape::Ring) k.mode = kRing;
    }
    // Fitted before the half size, radius and thickness are taken, which all describe the
    // rectangle that is really drawn.
    if (image.preserveAspect) r = ui::fitAspect(r, aspect);
    k.rect = r;
    k.half = r.size * 0.5f;
    if (sprite && k.mode == kRoundedRect) {
        // Corners keep their radius in reference units however the panel is stretched.
        const float radius = std::isfinite(sprite->cornerRadius) ? sprite->cornerRadius * frame.scale : 0.0f;
        // A radius of 30 pixels on a panel of 100 by 40 is held to 20, the smaller half side,
        // where the ends are round.
        k.radius = std::clamp(radius, 0.0f, std::min(k.half.x, k.half.y));
    } else if (sprite && k.mode == kRing) {
        // A ring is a picture: its thickness grows with the image.
        const float stretch = std::min(r.size.x / sprite->size.x, r.size.y / sprite->size.y);
        // A ring sprite of 100 by 100 with thickness 10, drawn at 200 by 300, stretches by 2 and
        // gets 20 pixels.
        k.thickness = std::isfinite(stretch * sprite->thickness) ? std::max(stretch * sprite->thickness, 0.0f) : 0.0f;
    }
    k.rgba[0] = byteOf(color.r);
    k.rgba[1] = byteOf(color.g);
    k.rgba[2] = byteOf(color.b);
    k.rgba[3] = byteOf(color.a);

    // Maps a point of the unit square to pixels, texture coordinates and an offset from the
    // centre, so (0, 0) gives minus half and (1, 1) plus half. A part of a shape carries the
    // offsets it has in the whole, so a partly filled circle keeps its outline.
    auto corner = [&k](Vertex& v, Vec2 unit) {
        const Vec2 p = k.rect.min + unit * k.rect.size;
        const Vec2 uv = k.uvMin + unit * (k.uvMax - k.uvMin);
        const Vec2 local = (unit - 0.5f) * k.rect.size;
        v = {p.x, p.y, uv.x, uv.y, k.rgba[0], k.rgba[1], k.rgba[2], k.rgba[3], local.x, local.y,
             k.half.x, k.half.y, k.radius, k.thickness, static_cast<float>(k.mode)};
    };
    if (image.imageType != ImageType::Filled) {
        Vertex* v = reserve(6, texture);
        const Vec2 quad[6] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 0), Vec2(1, 1), Vec2(0, 1)};
        for (int i = 0; i < 6; ++i) corner(v[i], quad[i]);
        return;
    }
    const ui::FillShape fill =
        ui::fillShape(image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount());
    // Each polygon is drawn as a fan around its first corner: five corners give 5 - 2 = 3
    // triangles and 9 vertices. Space is reserved for each polygon by itself, as reserve() may
    // flush and its pointer holds only until the next call.
    for (int p = 0; p < fill.polygons; ++p) {
        const int n = fill.corners[p];
        Vertex* v = reserve((n - 2) * 3, texture);
        for (int i = 1; i + 1 < n; ++i, v += 3) {
            corner(v[0], fill.points[p][0]);
            corner(v[1], fill.points[p][i]);
            corner(v[2], fill.points[p][i + 1]);
        }
    }
}

bool UiPass::textureSource(const Texture& texture, GLuint& id, Vec2& uvMin, Vec2& uvMax) {
    if (texture.width() < 1 || texture.height() < 1 ||
        texture.pixels().size() != static_cast<size_t>(texture.width()) * static_cast<size_t>(texture.height()) * 4)
        return false;
    UiAtlas::Region region;
    bool placed = m_atlas.place(texture, region);
    // A full atlas starts again once a frame: the pictures of this frame come back in as
    // they are drawn. What still does not fit gets a texture of its own.
    if (!placed && m_atlas.full() && !m_atlasClearedThisFrame) {
        // Queued vertices hold coordinates of the old packing, so they must be drawn before new
        // pictures are copied over it.
        flush();
        m_atlas.clear();
        m_atlasClearedThisFrame = true;
        placed = m_atlas.place(texture, region);
    }
    if (placed) {
        id = m_atlas.texture();
        uvMin = region.uvMin;
        uvMax = region.uvMax;
        return true;
    }
    // Reached by pictures above the atlas's size limit and by those left over after the restart;
    // switching to such a texture ends the current batch.
    id = ownTexture(texture);
    uvMin = Vec2(0.0f);
    uvMax = Vec2(1.0f);
    return id != 0;
}

GLuint UiPass::ownTexture(const Texture& texture) {
    auto it = m_ownTextures.find(texture.id());
    if (it != m_ownTextures.end() && it->second.version == texture.version()) return it->second.id;
    OwnTexture& t = m_ownTextures[texture.id()];
    if (!t.id) glGenTextures(1, &t.id);
    t.version = texture.version();
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Binds the current batch's texture again, as the upload used the same unit.
    glBindTexture(GL_TEXTURE_2D, m_batchTexture);
    return t.id;
}

void UiPass::drawLabel(const TextLabel& label, const UIFrame& frame, Color tint) {
    if (!m_text.ready() || label.text().empty()) return;
    const Color color = multiply(label.color, tint);
    if (!finite(color)) {
        reportOnce(label, "its colour is not finite; it is not drawn");
        return;
    }
    if (!(color.a > 0.0f)) return;
    const ScreenRect r = frame.toScreen();
    // Text below one pixel is skipped, which also rules out a font size of zero before the
    // division by it below.
    const float pixels = static_cast<float>(label.fontSize) * frame.scale;
    if (!finite(r.min) || !finite(r.size) || !std::isfinite(pixels) || pixels < 1.0f) return;

    const float baked = m_text.lineHeight();
    // The wrap width in baked pixels, from reference units, so a change of screen size alone
    // does not lay the text out again.
    const float wrap = frame.size.x > 0.0f ? frame.size.x * baked / static_cast<float>(label.fontSize) : 0.0f;
    TextRun& run = runFor(label, wrap);
    if (run.lines.empty()) return;

    // The run is stored in baked pixels and only scaled here: size 20 at scale 1.5 gives 30
    // pixels, so an atlas baked at 60 would be drawn with k = 0.5.
    const float k = std::min(pixels, kMaxTextPixels) / baked;
    const float lineHeight = baked * k;
    const float ascent = m_text.ascent() * k;
    // Nine values in rows of three, top to bottom and left to right: 5 gives row 1 and column 2,
    // the middle of the right edge. The clamp brings stray values into range.
    const int alignment = std::clamp(static_cast<int>(label.alignment), 0, 8);
    const int row = alignment / 3, column = alignment % 3;
    const float block = lineHeight * static_cast<float>(run.lines.size());
    const float top = row == 0 ? r.max().y : row == 1 ? r.center().y + block * 0.5f : r.min.y + block;
    const uint8_t rgba[4] = {byteOf(color.r), byteOf(color.g), byteOf(color.b), byteOf(color.a)};

    for (size_t l = 0; l < run.lines.size(); ++l) {
        const TextLine& line = run.lines[l];
        const float width = line.width * k;
        const float x = column == 0 ? r.min.x : column == 1 ? r.center().x - width * 0.5f : r.max().x - width;
        // Whole pixels keep the glyphs as sharp as the atlas allows.
        const Vec2 origin(std::round(x), std::round(top - ascent - lineHeight * static_cast<float>(l)));
        for (int g = line.first; g < line.first + line.count; ++g) {
            const TextDrawer::GlyphQuad& q = run.glyphs[static_cast<size_t>(g)];
            const Vec2 p0 = origin + q.min * k, p1 = origin + q.max * k;
            // Glyphs sample unit 1, so whatever texture the batch has on unit 0 will do. Passing
            // it back avoids a flush for a texture change, and text shares a draw call with the
            // pictures around it.
            Vertex* v = reserve(6, m_batchTexture);
            auto corner = [&](Vertex& out, Vec2 p, Vec2 uv) {
                out = {p.x, p.y, uv.x, uv.y, rgba[0], rgba[1], rgba[2], rgba[3], 0, 0, 0, 0, 0, 0,
                       static_cast<float>(kGlyph)};
            };
            corner(v[0], p0, q.uvMin);
            corner(v[1], Vec2(p1.x, p0.y), Vec2(q.uvMax.x, q.uvMin.y));
            corner(v[2], p1, q.uvMax);
            corner(v[3], p0, q.uvMin);
            corner(v[4], p1, q.uvMax);
            corner(v[5], Vec2(p0.x, p1.y), Vec2(q.uvMin.x, q.uvMax.y));
        }
    }
}

void UiPass::reportOnce(const Component& element, const char* problem) {
    // insert() says whether the key is new. Each element warns once for the life of the pass, so a
    // second problem on it stays unlogged.
    if (!m_reported.insert(keyOf(element.handle())).second) return;
    log::warn("ui", "{} on '{}': {}", element.type().name(), element.sceneObject().path(), problem);
}

UiPass::TextRun& UiPass::runFor(const TextLabel& label, float wrap) {
    TextRun& run = m_runs[keyOf(label.handle())];
    run.lastFrame = m_frame;
    // The stored layout is redone only when text revision, font size or wrap width differ, so
    // colour, alignment and position can change without a new one.
    if (run.revision == label.revision() && run.fontSize == label.fontSize && run.wrap == wrap) return run;
    run.revision = label.revision();
    run.fontSize = label.fontSize;
    run.wrap = wrap;
    run.glyphs.clear();
    run.lines.clear();
    ++m_stats.textLayouts;
    std::string_view text = label.text();
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? end : end - start);
        // Lines ended by a carriage return and newline leave the return behind; it is cut here so
        // that it is not laid out as a character.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        layoutParagraph(run, paragraph, wrap);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return run;
}

void UiPass::layoutParagraph(TextRun& run, std::string_view paragraph, float wrap) {
    if (!(wrap > 0.0f) || m_text.measure(paragraph) <= wrap) {
        addLine(run, paragraph);
        return;
    }
    // Greedy: as many whole words a line as fit; a word wider than the line stands alone.
    size_t lineStart = 0, lineEnd = 0;
    float lineWidth = 0;
    const float space = m_text.measure(" ");
    for (size_t word = 0; word < paragraph.size();) {
        size_t wordEnd = paragraph.find(' ', word);
        if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
        const float wordWidth = m_text.measure(paragraph.substr(word, wordEnd - word));
        // Counts the spaces really between the words. With wrap 100, a space of 5 and words of 40,
        // 50 and 30: 40 + 5 + 50 = 95 fits, 95 + 5 + 30 = 130 does not, so the third word opens a
        // new line.
        const float joined = lineEnd > lineStart ? lineWidth + space * static_cast<float>(word - lineEnd) + wordWidth
                                                 : wordWidth;
        if (lineEnd > lineStart && joined > wrap) {
            addLine(run, paragraph.substr(lineStart, lineEnd - lineStart));
            lineStart = word;
            lineWidth = wordWidth;
        } else {
            // An empty line takes its start from the word, which drops leading spaces from a
            // wrapped paragraph.
            if (lineEnd <= lineStart) lineStart = word;
            lineWidth = joined;
        }
        lineEnd = wordEnd;
        word = wordEnd;
        while (word < paragraph.size() && paragraph[word] == ' ') ++word;
    }
    if (lineEnd > lineStart) addLine(run, paragraph.substr(lineStart, lineEnd - lineStart));
}

void UiPass::addLine(TextRun& run, std::string_view line) {
    const size_t first = run.glyphs.size();
    // Room for one glyph a byte, the most a UTF-8 line can need; shrunk to the real count after
    // the layout.
    run.glyphs.resize(first + line.size());
    float advance = 0;
    const int count = m_text.layout(line, run.glyphs.data() + first, static_cast<int>(line.size()), advance);
    run.glyphs.resize(first + static_cast<size_t>(count));
    // Stores an index, not a pointer, as the glyph vector may move when it grows.
    run.lines.push_back({static_cast<int>(first), count, advance});
}

UiPass::Vertex* UiPass::reserve(int count, GLuint texture) {
    // One draw call has one texture on unit 0 and at most kMaxVertices vertices, so either limit
    // ends the batch. A single request must not exceed kMaxVertices, and the caller must fill all
    // it asked for before the next call.
    if (texture != m_batchTexture || m_count + count > kMaxVertices) flush();
    m_batchTexture = texture;
    Vertex* v = m_vertices.data() + m_count;
    m_count += count;
    return v;
}

void UiPass::flush() {
    if (m_count == 0) return;
    glBindTexture(GL_TEXTURE_2D, m_batchTexture);
    // A fresh store each time, so the driver never waits for the previous draw to finish reading.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxVertices * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(static_cast<size_t>(m_count) * sizeof(Vertex)),
                    m_vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, m_count);
    ++m_stats.drawCalls;
    m_stats.vertices += m_count;
    m_count = 0;
}

}  // namespace gloam::gl
