/*
 * Registers two sources of textures with the asset store at static initialisation: a handler for
 * declarations in a scene's "textures" section and a provider for the names in a fixed table. Both
 * end in a Texture that holds only a recipe and its clamped size. The first call that needs the
 * bytes runs the generator and clears the pending flag; setting pixels directly clears it too, so
 * the recipe is then never drawn. Ids come from one counter shared by both constructors.
 */
#include "platform/render/Texture.h"

#include "platform/core/Log.h"
#include "platform/render/AssetDeclaration.h"
#include "platform/render/GpuCopies.h"
#include "platform/render/TextureGenerators.h"
#include "platform/scene/FieldCodecs.h"

#include <atomic>

namespace gloam {
namespace {

std::atomic<uint64_t> g_nextTextureId{1};

struct Builtin {
    const char* name;
    TextureRecipe recipe;
};

// The four pictures differ only in their seed, which picks the motif as (seed - 1) % 10: seed 3
// gives case 2, the house at dusk.
const Builtin kBuiltins[] = {
    {"white", {TextureGenerator::Flat, 8, 1, {1, 1, 1, 1}}},
    {"noise", {TextureGenerator::Noise, 256, 1, {1, 1, 1, 1}}},
    {"plaster", {TextureGenerator::Plaster, 256, 1, {1, 1, 1, 1}}},
    {"brick", {TextureGenerator::Brick, 256, 1, {1, 1, 1, 1}}},
    {"wood_floor", {TextureGenerator::WoodFloor, 256, 1, {1, 1, 1, 1}}},
    {"concrete_floor", {TextureGenerator::ConcreteFloor, 256, 1, {1, 1, 1, 1}}},
    {"tiles", {TextureGenerator::Tiles, 256, 1, {1, 1, 1, 1}}},
    {"ceiling", {TextureGenerator::Ceiling, 256, 1, {1, 1, 1, 1}}},
    {"picture_1", {TextureGenerator::Picture, 256, 1, {1, 1, 1, 1}}},
    {"picture_2", {TextureGenerator::Picture, 256, 2, {1, 1, 1, 1}}},
    {"picture_3", {TextureGenerator::Picture, 256, 3, {1, 1, 1, 1}}},
    {"picture_4", {TextureGenerator::Picture, 256, 4, {1, 1, 1, 1}}},
};

std::unique_ptr<Texture> makeTexture(std::string name, const TextureRecipe& recipe) {
    return std::make_unique<Texture>(std::move(name), recipe);
}

//   - {name: HallWall, generator: brick, size: 256, seed: 7, tint: [0.9, 0.8, 0.8]}
void loadTextureDeclaration(const DocNode& decl, LoadContext& ctx) {
    // The error count is compared again before the texture is added, because the results of
    // reading the seed and tint are not kept in `ok`.
    const size_t errorsBefore = ctx.errors().size();
    std::string name;
    if (!render::readDeclarationName(decl, ctx, "texture", {"name", "generator", "size", "seed", "tint"}, name)) return;
    TextureRecipe recipe;
    bool ok = true;
    if (const DocNode* g = decl.get("generator")) {
        int value = 0;
        ok = codec::readEnum(*g, ctx, textureGeneratorNames(), "texture generator", value) && ok;
        recipe.generator = static_cast<TextureGenerator>(value);
    } else {
        ctx.error(decl, "texture '" + name + "' needs a generator");
        ok = false;
    }
    if (const DocNode* s = decl.get("size")) {
        if (codec::readInt(*s, ctx, recipe.size) && (recipe.size < kMinTextureSize || recipe.size > kMaxTextureSize)) {
            ctx.error(*s, "a texture size is " + std::to_string(kMinTextureSize) + " to " + std::to_string(kMaxTextureSize) +
                              " pixels, not " + s->scalar());
            ok = false;
        }
    }
    if (const DocNode* s = decl.get("seed")) {
        int seed = 0;
        // A negative seed wraps around: -1 becomes 4294967295.
        if (codec::readInt(*s, ctx, seed)) recipe.seed = static_cast<uint32_t>(seed);
    }
    if (const DocNode* t = decl.get("tint")) codec::readColor(*t, ctx, recipe.tint);
    if (!ok || ctx.errors().size() != errorsBefore) return;
    ctx.assets().add(makeTexture(name, recipe));
}

// The bool exists only so that its initialiser runs the registrations before anything asks the
// store for a texture.
const bool g_registered = [] {
    AssetStore::registerSection("textures", loadTextureDeclaration);
    AssetStore::registerProvider<Texture>([](std::string_view name) -> std::unique_ptr<Asset> {
        for (const Builtin& b : kBuiltins)
            if (name == b.name) return makeTexture(b.name, b.recipe);
        return nullptr;
    });
    return true;
}();

}  // namespace

Texture::Texture(std::string name, int width, int height, std::vector<uint8_t> rgba)
    : Asset(std::move(name)), m_id(g_nextTextureId.fetch_add(1)) {
    // On success this also raises the version, so such a texture starts at version 2.
    if (!setPixels(width, height, std::move(rgba))) {
        // Keep the asset usable: a 1x1 white image in place of the broken one.
        m_width = m_height = 1;
        m_pixels.assign(4, 255);
    }
}

Texture::Texture(std::string name, const TextureRecipe& recipe)
    : Asset(std::move(name)), m_pending(true), m_recipe(recipe), m_id(g_nextTextureId.fetch_add(1)) {
    // The generator clamps the size the same way, so width and height match the buffer before it
    // has been drawn.
    m_recipe.size = std::clamp(recipe.size, kMinTextureSize, kMaxTextureSize);
    m_width = m_height = m_recipe.size;
}

Texture::~Texture() {
    if (m_copiedToGpu) gpu_copies::noteDestroyed(gpu_copies::Kind::Texture, m_id);
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (m_pending) {
        m_pixels = generateTexture(m_recipe);
        m_pending = false;
    }
    return m_pixels;
}

Color Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    // Called for its side effect: until then `m_pixels` may be empty and the indexing below would
    // run past it.
    pixels();
    // At width 256, pixel (3, 2) starts at byte (2 * 256 + 3) * 4 = 2060.
    const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Texture::setPixels(int width, int height, std::vector<uint8_t> rgba) {
    // The sign checks come first, so the casts to size_t only see positive values, and the product
    // is computed in size_t rather than int.
    if (width <= 0 || height <= 0 || width > kMaxTextureSize * 2 || height > kMaxTextureSize * 2 ||
        rgba.size() != static_cast<size_t>(width) * height * 4) {
        log::error("render", "texture '{}': {}x{} pixels do not fit {} bytes; the image stays as it was", name(), width,
                   height, rgba.size());
        return false;
    }
    m_width = width;
    m_height = height;
    m_pixels = std::move(rgba);
    // Left set, the flag would make the next read overwrite this image with the recipe's.
    m_pending = false;
    ++m_version;
    return true;
}

const std::vector<std::string>& Texture::builtinNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Builtin& b : kBuiltins) n.emplace_back(b.name);
        return n;
    }();
    return names;
}

}  // namespace gloam
