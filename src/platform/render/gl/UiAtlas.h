#pragma once
// The picture atlas of the interface drawing: one RGBA texture holding a white block (plain
// rectangles and shapes sample it) and the textures of sprites up to kMaxPacked pixels a
// side, packed on shelves with a one-pixel border copied from each picture's edge, so every
// image of a canvas draws from one texture. A texture whose version changes is copied
// again in place. Needs a current GL 3.3 context for its whole life.

#include "platform/core/Types.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <unordered_map>

namespace gloam {
class Texture;
}

namespace gloam::gl {

class UiAtlas {
public:
    static constexpr int kSize = 1024;
    static constexpr int kMaxPacked = 256;

    struct Region {
        Vec2 uvMin{0.0f}, uvMax{0.0f};
    };

    UiAtlas() = default;
    ~UiAtlas();
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;

    bool init();
    GLuint texture() const { return m_texture; }
    // A point inside the white block.
    Vec2 white() const { return m_white; }

    // The texture's place, copying it in on first use or when it changed. False when it is
    // larger than kMaxPacked or no shelf has room (full() then tells which).
    bool place(const Texture& texture, Region& out);
    bool full() const { return m_full; }
    // Forgets every packed picture (the next place() copies them in again).
    void clear();
    int packedCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        int x = 0, y = 0, width = 0, height = 0;
        uint64_t version = 0;
    };
    struct Shelf {
        int y = 0, height = 0, used = 0;
    };
    static constexpr int kMaxShelves = 64;

    bool allocate(int width, int height, int& x, int& y);
    void upload(const Entry& e, const uint8_t* pixels);
    Region regionOf(const Entry& e) const;

    GLuint m_texture = 0;
    Vec2 m_white{0.0f};
    std::array<Shelf, kMaxShelves> m_shelves{};
    int m_shelfCount = 0;
    int m_nextY = 0;
    bool m_full = false;
    std::unordered_map<uint64_t, Entry> m_entries;
};

}  // namespace gloam::gl
