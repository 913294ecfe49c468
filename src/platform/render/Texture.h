#pragma once
// An image asset: RGBA8 pixels in memory, rows from the bottom up (as the GPU samples
// them). Textures are made by the procedural generators (TextureGenerators.h), either
// under a built-in name ("plaster", "wood_floor", "picture_1" ...) or declared in a scene
// file's `textures:` section:
//
//   textures:
//     - {name: HallWall, generator: brick, size: 256, seed: 7, tint: [0.9, 0.8, 0.8]}
//
// A generated texture draws its pixels the first time something reads them (the renderer
// uploading it, usually), not when a scene declares or names it: a headless run, which
// never draws, never spends the time. Assets outlast scenes, so each is drawn once per
// process. The renderer uploads a texture the first time it draws it and again whenever
// its version changes.

#include "platform/core/Types.h"
#include "platform/render/TextureGenerators.h"
#include "platform/scene/Assets.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gloam {

class Texture : public Asset {
public:
    Texture(std::string name, int width, int height, std::vector<uint8_t> rgba);
    // Square, of the recipe's size (clamped to the generator's limits); the pixels are
    // generated on first read.
    Texture(std::string name, const TextureRecipe& recipe);
    ~Texture() override;

    static const char* assetKind() { return "texture"; }
    const char* kind() const override { return assetKind(); }

    int width() const { return m_width; }
    int height() const { return m_height; }
    // width * height * 4 bytes, row 0 at the bottom; generated now if still pending.
    const std::vector<uint8_t>& pixels() const;
    Color pixel(int x, int y) const;
    // Replaces the image; refused (with a log line) when the size and the data disagree.
    bool setPixels(int width, int height, std::vector<uint8_t> rgba);
    // False while a generated texture's pixels have not been needed yet.
    bool isGenerated() const { return !m_pending; }

    // Unique within the process, so caches never confuse a freed texture with a new one.
    uint64_t id() const { return m_id; }
    uint64_t version() const { return m_version; }
    // A renderer holds a copy of it: its destruction is told to the renderer (GpuCopies.h).
    void markCopiedToGpu() const { m_copiedToGpu = true; }

    // The names the built-in provider answers to, for messages.
    static const std::vector<std::string>& builtinNames();

private:
    int m_width = 0;
    int m_height = 0;
    mutable std::vector<uint8_t> m_pixels;
    mutable bool m_pending = false;
    TextureRecipe m_recipe;
    uint64_t m_id;
    uint64_t m_version = 1;
    mutable bool m_copiedToGpu = false;
};

}  // namespace gloam
