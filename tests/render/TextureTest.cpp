// Generated textures: drawn when first read, never by a run that does not draw, the same
// pixels as the recipe gives, and every row filled whatever the size.

#include "platform/core/Runtime.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureGenerators.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace gloam {
namespace {

// Checks when a generated texture's pixels come into being, first through a Runtime without a
// window and then by calling generateTexture directly. The scene tests find textures by name in
// the runtime's assets and ask isGenerated before they touch pixels, because reading the pixels is
// itself what draws the recipe. The last test needs no runtime and compares raw bytes.
TEST(Texture, AHeadlessLevelNamesItsTexturesWithoutGeneratingThemAndAReadDrawsTheRecipe) {
    Runtime runtime;
    ASSERT_TRUE(runtime.scenes().loadNow("Floor1"));
    for (int i = 0; i < 30; ++i) runtime.step(1.0f / 60);
    for (const char* name : {"plaster", "tiles", "wood_floor", "picture_1"}) {
        SCOPED_TRACE(name);
        Texture* t = runtime.assets().find<Texture>(name);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->isGenerated()) << "nothing drew it";
        EXPECT_EQ(t->width(), 256);
        EXPECT_EQ(t->height(), 256);
    }
    Texture* plaster = runtime.assets().find<Texture>("plaster");
    // Taken before pixels() is first called, so the comparison below shows that drawing the recipe
    // left the version alone.
    const uint64_t version = plaster->version();
    EXPECT_EQ(plaster->pixels(), generateTexture({TextureGenerator::Plaster, 256, 1, {1, 1, 1, 1}}));
    EXPECT_TRUE(plaster->isGenerated());
    EXPECT_EQ(plaster->version(), version) << "the texture is what it was declared, not a new image";
    EXPECT_EQ(plaster->pixel(0, 0).a, 1.0f);
}

TEST(Texture, ADeclaredTextureWaitsAndNewPixelsReplaceTheRecipe) {
    Runtime runtime;
    ASSERT_TRUE(runtime.scenes().loadFromText("textures:\n  - {name: Wall, generator: brick, size: 64, seed: 3}\n", "T"));
    Texture* t = runtime.assets().find<Texture>("Wall");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isGenerated());
    EXPECT_EQ(t->width(), 64);
    // Two pixels by one, four bytes each, make the 8 bytes; the size need not match the declared
    // 64.
    ASSERT_TRUE(t->setPixels(2, 1, std::vector<uint8_t>(8, 7)));
    EXPECT_TRUE(t->isGenerated());
    EXPECT_EQ(t->pixels(), std::vector<uint8_t>(8, 7)) << "set pixels stand; the recipe is not drawn over them";
}

TEST(TextureGenerators, EveryRowIsDrawnAtSizesThatSplitUnevenly) {
    for (int size : {8, 33, 100, 257, 300}) {
        const std::vector<uint8_t> px = generateTexture({TextureGenerator::Flat, size, 1, {0.2f, 0.4f, 0.6f, 1}});
        ASSERT_EQ(px.size(), static_cast<size_t>(size) * size * 4);
        // The colour times 255 gives 51, 102, 153 and 255, so a row left unfilled shows at its
        // first pixel. ASSERT stops there instead of reporting every later pixel.
        for (size_t i = 0; i < px.size(); i += 4)
            ASSERT_TRUE(px[i] == 51 && px[i + 1] == 102 && px[i + 2] == 153 && px[i + 3] == 255)
                << "size " << size << ", pixel " << i / 4;
    }
}

}  // namespace
}  // namespace gloam
