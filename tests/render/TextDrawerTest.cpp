// Screen text without its font file.

#include "platform/core/Log.h"
#include "platform/render/gl/TextDrawer.h"

#include <gtest/gtest.h>

namespace gloam {
namespace {

// Asks for a font path that does not exist, then checks that the drawer is not ready, measures
// text as zero wide and left one matching line in a log cleared beforehand.
TEST(TextDrawerTest, AMissingFontIsOneErrorAndNoText) {
    log::clearRecent();
    gl::TextDrawer text;
    EXPECT_FALSE(text.load("/no/such/font.ttf", 16));
    EXPECT_FALSE(text.ready());
    EXPECT_EQ(text.measure("fps"), 0.0f);
    EXPECT_EQ(log::countOf("render: the font file /no/such/font.ttf is missing or no TrueType font; the game runs "
                           "without text"),
              1);
}

}  // namespace
}  // namespace gloam
