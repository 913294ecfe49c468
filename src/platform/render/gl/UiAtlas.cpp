/*
 * Packs small RGBA pictures into one square texture and hands out their texture coordinates.
 * place() looks a picture up by id, uploads it again when its version changed, or gets it a spot
 * from allocate(); upload() then writes the pixels with a border and regionOf() gives the
 * coordinates without it. init() must run first, and clear() invalidates the regions handed out
 * before it, so quads that use them must be drawn by then.
 */
#include "platform/render/gl/UiAtlas.h"

#include "platform/render/Texture.h"
#include "platform/render/gl/GlProgram.h"

#include <vector>

namespace gloam::gl {
namespace {
constexpr int kWhiteSide = 4;
constexpr int kBorder = 1;  // copied edge pixels around each picture, so filtering never reads a neighbour
}  // namespace

UiAtlas::~UiAtlas() {
    if (m_texture) glDeleteTextures(1, &m_texture);
}

bool UiAtlas::init() {
    if (!m_texture) glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Transparent until pictures arrive; made once, never per frame.
    std::vector<uint8_t> blank(static_cast<size_t>(kSize) * kSize * 4, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, blank.data());
    const std::vector<uint8_t> white(kWhiteSide * kWhiteSide * 4, 255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhiteSide, kWhiteSide, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The middle of the 4 by 4 block, 2 / 1024 on both axes, so linear filtering reads white
    // texels only.
    m_white = Vec2(kWhiteSide * 0.5f / kSize);
    m_entries.reserve(64);
    clear();
    checkErrors("interface atlas setup");
    return m_texture != 0;
}

void UiAtlas::clear() {
    m_entries.clear();
    // The first shelf is the white block's own, marked used for its 4 pixels, so later pictures
    // cannot overwrite it. The texture's pixels stay as they are.
    m_shelves[0] = {0, kWhiteSide, kWhiteSide};
    m_shelfCount = 1;
    m_nextY = kWhiteSide;
    m_full = false;
}

bool UiAtlas::place(const Texture& texture, Region& out) {
    const int w = texture.width(), h = texture.height();
    if (w < 1 || h < 1 || w > kMaxPacked || h > kMaxPacked ||
        texture.pixels().size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
        return false;
    auto it = m_entries.find(texture.id());
    if (it != m_entries.end() && it->second.width == w && it->second.height == h) {
        if (it->second.version != texture.version()) {
            it->second.version = texture.version();
            upload(it->second, texture.pixels().data());
        }
        out = regionOf(it->second);
        return true;
    }
    // A texture that changed its size gets a new place; the old one stays unused until a clear.
    if (it != m_entries.end()) m_entries.erase(it);
    Entry e;
    // A 30 by 20 picture takes a 32 by 22 cell. As the first one after a clear it opens a shelf at
    // y 4, and its region runs from pixel (1, 5) to (31, 25).
    if (!allocate(w + 2 * kBorder, h + 2 * kBorder, e.x, e.y)) {
        m_full = true;
        return false;
    }
    e.width = w;
    e.height = h;
    e.version = texture.version();
    upload(e, texture.pixels().data());
    m_entries.emplace(texture.id(), e);
    out = regionOf(e);
    return true;
}

bool UiAtlas::allocate(int width, int height, int& x, int& y) {
    // The lowest shelf that takes it, so tall shelves are not used up by small pictures.
    Shelf* best = nullptr;
    for (int i = 0; i < m_shelfCount; ++i) {
        Shelf& s = m_shelves[i];
        if (s.height >= height && kSize - s.used >= width && (!best || s.height < best->height)) best = &s;
    }
    if (!best) {
        // Fails when the shelf table is used up or too little height is left from m_nextY on.
        // Shelves are not merged or resized, so free space on low ones cannot serve a tall
        // picture.
        if (m_shelfCount == kMaxShelves || m_nextY + height > kSize || width > kSize) return false;
        best = &m_shelves[m_shelfCount++];
        *best = {m_nextY, height, 0};
        m_nextY += height;
    }
    x = best->used;
    y = best->y;
    best->used += width;
    return true;
}

void UiAtlas::upload(const Entry& e, const uint8_t* pixels) {
    const int w = e.width, h = e.height;
    // Leaves the atlas bound on the active texture unit; whoever draws next must bind its own
    // texture.
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
    // Pieces of the source picture, read in place through the unpack offsets.
    auto copy = [&](int toX, int toY, int fromX, int fromY, int cw, int ch) {
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, fromX);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, fromY);
        glTexSubImage2D(GL_TEXTURE_2D, 0, toX, toY, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    };
    // x1 and y1 are the border column and row just past the picture: width 30 at x 0 gives x1 =
    // 31.
    const int x0 = e.x, y0 = e.y, x1 = e.x + kBorder + w, y1 = e.y + kBorder + h;
    copy(x0 + kBorder, y0 + kBorder, 0, 0, w, h);
    copy(x0 + kBorder, y0, 0, 0, w, 1);
    copy(x0 + kBorder, y1, 0, h - 1, w, 1);
    copy(x0, y0 + kBorder, 0, 0, 1, h);
    copy(x1, y0 + kBorder, w - 1, 0, 1, h);
    copy(x0, y0, 0, 0, 1, 1);
    copy(x1, y0, w - 1, 0, 1, 1);
    copy(x0, y1, 0, h - 1, 1, 1);
    copy(x1, y1, w - 1, h - 1, 1, 1);
    // Other uploads count on these defaults; a row length left behind would make them read from
    // wrong offsets.
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

UiAtlas::Region UiAtlas::regionOf(const Entry& e) const {
    const float s = 1.0f / kSize;
    return {Vec2(static_cast<float>(e.x + kBorder), static_cast<float>(e.y + kBorder)) * s,
            Vec2(static_cast<float>(e.x + kBorder + e.width), static_cast<float>(e.y + kBorder + e.height)) * s};
}

}  // namespace gloam::gl
