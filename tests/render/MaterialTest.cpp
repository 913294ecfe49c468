// Materials and textures as scene-file assets: declaration, sharing, keyword state across
// scene loads, refused declarations, and the procedural images.

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureGenerators.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace gloam {
namespace {

// Scenes loaded within one test go into the same runtime, so its assets can outlive a scene. The
// test of keyword state is built on that.
class MaterialTest : public ::testing::Test {
protected:
    // Returns whether the scene was accepted. Pass a vector to receive the reasons for a refusal;
    // tests that expect success can leave it out.
    bool load(const std::string& yaml, std::vector<DocError>* errors = nullptr) {
        return runtime.scenes().loadFromText(yaml, "MaterialTest", errors);
    }
    // The path must name an object of the scene now loaded, because the result of the lookup is
    // used without a check. Fetch it anew after each load instead of keeping the pointer.
    MeshRenderer* renderer(const char* path) { return runtime.scene()->findByPath(path)->getComponent<MeshRenderer>(); }
    Runtime runtime;
};

// Both lamps name LampGreen, which makes sharing visible. No object uses Floor, so it can be found
// only if declared materials are kept as assets in their own right, and its texture is not
// declared here.
constexpr const char* kLampScene = R"(
textures:
  - {name: DimPlaster, generator: plaster, size: 64, seed: 3, tint: [0.5, 0.5, 0.5]}
materials:
  - name: LampGreen
    color: [0.2, 0.6, 0.2]
    texture: DimPlaster
    tiling: [2, 3]
    emissionColor: [0.1, 1, 0.2]
    keywords: [_EMISSION]
  - {name: Floor, texture: wood_floor}
objects:
  - name: Lamp1
    components: [{MeshRenderer: {mesh: sphere, material: LampGreen}}]
  - name: Lamp2
    components: [{MeshRenderer: {mesh: box, material: LampGreen, castShadows: false}}]
)";

TEST_F(MaterialTest, ASceneDeclaresMaterialsThatItsRenderersShare) {
    ASSERT_TRUE(load(kLampScene));
    Material* m = runtime.assets().find<Material>("LampGreen");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->color, Color::rgba(0.2f, 0.6f, 0.2f));
    EXPECT_EQ(m->emissionColor, Color::rgba(0.1f, 1, 0.2f));
    EXPECT_EQ(m->tiling, Vec2(2, 3));
    ASSERT_NE(m->texture, nullptr);
    EXPECT_EQ(m->texture->name(), "DimPlaster");
    EXPECT_EQ(m->texture->width(), 64);
    EXPECT_TRUE(m->emissionEnabled());
    EXPECT_TRUE(m->isKeywordEnabled("_EMISSION"));
    ASSERT_NE(runtime.assets().find<Material>("Floor"), nullptr);
    EXPECT_EQ(runtime.assets().find<Material>("Floor")->texture->name(), "wood_floor") << "a built-in texture";

    // Pointers are compared, not values: two equal copies would look the same but would not follow
    // each other when a keyword is switched.
    EXPECT_EQ(renderer("Lamp1")->material, m);
    EXPECT_EQ(renderer("Lamp2")->material, m) << "one material, shared";
    EXPECT_FALSE(renderer("Lamp2")->castShadows);
    EXPECT_EQ(renderer("Lamp1")->mesh->name(), "sphere");
}

// The asset found by name lives on through a scene load, and a second declaration of that name
// does not reset it. A lamp switched off in one level therefore stays off in the next.
TEST_F(MaterialTest, KeywordStateLastsAcrossSceneLoadsUntilSwitched) {
    ASSERT_TRUE(load(kLampScene));
    Material* m = runtime.assets().find<Material>("LampGreen");
    // The scene has already enabled the keyword, so it is taken away first. The two calls that
    // follow then start from an empty set, and a list that kept duplicates would end up with two
    // entries.
    m->disableKeyword("_EMISSION");
    m->enableKeyword("_EMISSION");
    m->enableKeyword("_EMISSION");
    EXPECT_EQ(m->keywords().size(), 1u) << "enabling twice keeps one keyword";
    m->disableKeyword("_EMISSION");
    EXPECT_FALSE(m->emissionEnabled());

    // The next level declares the same material, glowing: the one in play stays as it was.
    ASSERT_TRUE(load(kLampScene));
    // The same object and not an equal one, so pointers to the material held from before the load
    // still work.
    EXPECT_EQ(runtime.assets().find<Material>("LampGreen"), m);
    EXPECT_FALSE(m->isKeywordEnabled("_EMISSION"));
    EXPECT_EQ(renderer("Lamp1")->material, m);
    m->enableKeyword("_EMISSION");
    EXPECT_TRUE(m->emissionEnabled());
}

TEST_F(MaterialTest, BadDeclarationsRefuseTheSceneWithTheirPlace) {
    struct Case {
        const char* yaml;
        const char* message;
    };
    // Where a message starts with a place, it is line and column counted from 1. A wrong key is
    // marked at the key and a wrong value at the value: in the first row shine begins at column
    // 15, in the third velvet begins at column 24.
    const Case cases[] = {
        {"materials:\n  - {name: A, shine: 2}\n", "2:15: a material has no key 'shine'"},
        {"materials:\n  - {color: [1, 0, 0]}\n", "a material declaration needs a name"},
        {"materials:\n  - {name: B, texture: velvet}\n", "2:24: no texture named 'velvet'"},
        {"materials:\n  - {name: C, color: red}\n", "2:22: expected a colour"},
        {"materials:\n  - Plain\n", "2:5: expected a material declaration"},
        {"textures:\n  - {name: T1, generator: marble}\n", "expected a texture generator (flat, noise, plaster"},
        {"textures:\n  - {name: T2, generator: brick, size: 100000}\n", "a texture size is 8 to 2048 pixels"},
        {"textures:\n  - {name: T3}\n", "texture 'T3' needs a generator"},
    };
    for (const Case& c : cases) {
        std::vector<DocError> errors;
        EXPECT_FALSE(load(c.yaml, &errors)) << c.yaml;
        // All the errors are joined into one text, so the expected message may stand at any
        // position among them.
        std::string all;
        for (const DocError& e : errors) all += e.text() + "\n";
        EXPECT_NE(all.find(c.message), std::string::npos) << "for:\n" << c.yaml << "got:\n" << all;
    }
    // A had a valid name and only its second key was wrong, so a loader that stored the material
    // before checking its keys would leave it behind.
    EXPECT_EQ(runtime.assets().find<Material>("A"), nullptr) << "a refused declaration adds nothing";
}

// The loop runs over the table of generator names, so a generator added to that table is tested
// without a change here.
TEST(TextureGenerators, EveryGeneratorDrawsAStableImageWithDetail) {
    for (const EnumName& g : textureGeneratorNames()) {
        SCOPED_TRACE(g.name);
        TextureRecipe recipe{static_cast<TextureGenerator>(g.value), 64, 5, {1, 1, 1, 1}};
        const std::vector<uint8_t> a = generateTexture(recipe);
        ASSERT_EQ(a.size(), 64u * 64u * 4u);
        EXPECT_EQ(generateTexture(recipe), a) << "the same recipe, the same pixels";
        // The green channel, or the alpha of a sheer image, varies.
        double variance = 0;
        // The variance is the mean of the squares minus the square of the mean. The larger of the
        // two channels counts, so an image with an even green passes if its alpha varies.
        for (size_t channel : {1u, 3u}) {
            double sum = 0, sumSq = 0;
            for (size_t i = channel; i < a.size(); i += 4) {
                sum += a[i];
                sumSq += a[i] * a[i];
            }
            const double n = a.size() / 4.0;
            variance = std::max(variance, sumSq / n - (sum / n) * (sum / n));
        }
        // Comparing with exactly 0 works here: there are 4096 pixels, a power of two, so dividing
        // the sums of whole numbers loses nothing. Flat has no pattern for a seed to change, so
        // the seed check is left to the others.
        if (recipe.generator == TextureGenerator::Flat) {
            EXPECT_EQ(variance, 0.0);
        } else {
            EXPECT_GT(std::sqrt(variance), 3.0) << "an image, not a flat colour";
            recipe.seed = 6;
            EXPECT_NE(generateTexture(recipe), a) << "another seed, another image";
        }
    }
    EXPECT_EQ(generateTexture({TextureGenerator::Noise, 2, 1, {1, 1, 1, 1}}).size(), 8u * 8u * 4u) << "sizes are clamped";
    // Without the upper limit this request would need 2^20 x 2^20 x 4 bytes, which is 4 TiB.
    EXPECT_EQ(generateTexture({TextureGenerator::Flat, 1 << 20, 1, {1, 1, 1, 1}}).size(),
              static_cast<size_t>(kMaxTextureSize) * kMaxTextureSize * 4);
}

// A decal's quad must not show its outline: its image is clear all round the border, at any
// size and seed, while its middle carries the mark.
TEST(TextureGenerators, DecalsAreClearAtTheirEdges) {
    for (TextureGenerator g : {TextureGenerator::Stain, TextureGenerator::Peeling})
        for (int size : {32, 128})
            for (uint32_t seed : {1u, 9u}) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(g) << " size " << size << " seed " << seed);
                const std::vector<uint8_t> image = generateTexture({g, size, seed, {1, 1, 1, 1}});
                // Rows follow one another with four bytes to a pixel and alpha last. At size 32,
                // pixel (1, 2) has its alpha at (2 * 32 + 1) * 4 + 3 = 263.
                auto alpha = [&](int x, int y) { return image[(static_cast<size_t>(y) * size + x) * 4 + 3]; };
                int edgeMost = 0, covered = 0;
                // One pass covers all four borders, and the largest alpha found has to be 0, so a
                // single faint pixel fails. The corners are read twice, which does no harm to a
                // maximum.
                for (int i = 0; i < size; ++i)
                    edgeMost = std::max({edgeMost, int(alpha(i, 0)), int(alpha(i, size - 1)), int(alpha(0, i)),
                                         int(alpha(size - 1, i))});
                // Only the middle half in each direction is counted. At size 32 that is 16 x 16 =
                // 256 pixels, of which more than 1024 / 40 = 25 must have an alpha above 64.
                for (int y = size / 4; y < size * 3 / 4; ++y)
                    for (int x = size / 4; x < size * 3 / 4; ++x) covered += alpha(x, y) > 64;
                EXPECT_EQ(edgeMost, 0);
                EXPECT_GT(covered, size * size / 40) << "a mark in the middle";
            }
}

// Seeds 1 to 10 are ten different pictures, not one motif with other noise: any two of them
// differ clearly in at least a twentieth of their pixels.
TEST(TextureGenerators, TenPictureSeedsAreTenDifferentMotifs) {
    constexpr int kSize = 64;
    std::vector<std::vector<uint8_t>> pictures;
    for (uint32_t seed = 1; seed <= 10; ++seed)
        pictures.push_back(generateTexture({TextureGenerator::Picture, kSize, seed, {1, 1, 1, 1}}));
    // Each pair is compared once, 45 pairs for ten pictures. A pair passes with more than 4096 /
    // 20 = 204 differing pixels.
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b) {
            int differing = 0;
            for (size_t i = 0; i < pictures[a].size(); i += 4) {
                // The sum of the differences in red, green and blue, from 0 to 765; alpha is left
                // out. Only a sum above 60 counts, so slight noise over the same motif does not
                // pass for another picture.
                int d = 0;
                for (int k = 0; k < 3; ++k) d += std::abs(pictures[a][i + k] - pictures[b][i + k]);
                if (d > 60) ++differing;
            }
            EXPECT_GT(differing, kSize * kSize / 20) << "seeds " << a + 1 << " and " << b + 1;
        }
}

}  // namespace
}  // namespace gloam
