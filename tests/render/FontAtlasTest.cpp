// The glyph atlas baked from DejaVu Sans (fonts-dejavu-core), without GL: the accented
// letters and Spanish marks have glyphs of their own, and text that is no UTF-8 or asks for
// glyphs the atlas lacks is laid out with the replacement glyph instead of stopping.

#include "platform/render/FontAtlas.h"
#include "platform/render/gl/TextDrawer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace gloam {
namespace {

class FontAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = gl::TextDrawer::findDefaultFont();
        if (path.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string problem;
        ASSERT_TRUE(atlas.bake(font, 48, problem)) << problem;
    }
    // The glyph quads of a line.
    std::vector<FontAtlas::GlyphQuad> layout(std::string_view text) const {
        std::vector<FontAtlas::GlyphQuad> quads(text.size());
        float advance = 0;
        quads.resize(static_cast<size_t>(atlas.layout(text, quads.data(), static_cast<int>(quads.size()), advance)));
        return quads;
    }
    // How much ink the atlas holds inside a glyph's corners.
    long coverage(const FontAtlas::GlyphQuad& q) const {
        long sum = 0;
        const int x0 = static_cast<int>(q.uvMin.x * atlas.width()), x1 = static_cast<int>(q.uvMax.x * atlas.width());
        const int y0 = static_cast<int>(q.uvMax.y * atlas.height()), y1 = static_cast<int>(q.uvMin.y * atlas.height());
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += atlas.pixels()[static_cast<size_t>(y) * atlas.width() + x];
        return sum;
    }

    FontAtlas atlas;
};

TEST_F(FontAtlasTest, SpanishLettersAndMarksHaveGlyphsOfTheirOwn) {
    for (char32_t c : {U'á', U'é', U'í', U'ó', U'ú', U'ñ', U'ü', U'Á', U'É', U'Í', U'Ó', U'Ú', U'Ñ', U'Ü', U'¿', U'¡',
                       U'«', U'»', U'—', U'…', U'€', U'\uFFFD'})
        EXPECT_TRUE(atlas.has(c)) << static_cast<int>(c);
    EXPECT_NE(atlas.glyphFor(U'é'), atlas.glyphFor(U'e'));
    EXPECT_NE(atlas.glyphFor(U'ñ'), atlas.glyphFor(U'\uFFFD'));

    // "Fácil" has five glyphs; the accented one is inked, taller than its plain letter.
    const auto accented = layout("F\xC3\xA1" "cil");
    const auto plain = layout("Facil");
    ASSERT_EQ(accented.size(), 5u);
    EXPECT_GT(coverage(accented[1]), 0);
    EXPECT_GT(accented[1].max.y, plain[1].max.y + 4) << "the acute accent stands above the a";
    EXPECT_FLOAT_EQ(atlas.measure("\xC2\xBF" "D\xC3\xB3nde?"), atlas.measure("\xC2\xBF") + atlas.measure("D\xC3\xB3nde?"));
}

TEST_F(FontAtlasTest, BytesThatAreNoUtf8AndMissingGlyphsShowAsTheReplacement) {
    const auto replacement = layout("\xEF\xBF\xBD");
    ASSERT_EQ(replacement.size(), 1u);
    EXPECT_GT(coverage(replacement[0]), 0);
    // A Latin-1 byte, a cut sequence, a stray continuation, and a letter the atlas lacks.
    for (std::string_view bad : {"\xF1", "\xE2\x82", "\x80", "\xE4\xB8\xAD"}) {
        const auto quads = layout(bad);
        ASSERT_EQ(quads.size(), 1u) << "one replacement for each bad piece";
        EXPECT_EQ(quads[0].uvMin, replacement[0].uvMin);
        EXPECT_EQ(quads[0].uvMax, replacement[0].uvMax);
    }
    EXPECT_EQ(layout("Espa\xF1ol").size(), 7u);

    // Random bytes, laid out into exactly as many quads as bytes, never more.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string text(static_cast<size_t>(random() % 40), '\0');
        for (char& c : text) c = static_cast<char>(random() & 0xFF);
        std::vector<FontAtlas::GlyphQuad> quads(text.size());
        float advance = -1;
        const int count = atlas.layout(text, quads.data(), static_cast<int>(quads.size()), advance);
        EXPECT_LE(count, static_cast<int>(text.size()));
        EXPECT_GE(advance, 0.0f);
    }
}

TEST(FontAtlasBakeTest, BytesThatAreNoFontAreRefused) {
    FontAtlas atlas;
    std::string problem;
    EXPECT_FALSE(atlas.bake(std::vector<unsigned char>(200, 7), 48, problem));
    EXPECT_EQ(problem, "no TrueType font");
    EXPECT_FALSE(atlas.ready());
    EXPECT_EQ(atlas.measure("abc"), 0.0f);
}

}  // namespace
}  // namespace gloam
