// The waypoint holder's marker colour: four 8-bit channels, written in a scene file as a list
// or in hex, and dumped as the list.

#include "enemy/WayPoints.h"
#include "platform/core/Json.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneManager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gloam::test {
namespace {

// Writes a colour spelling into a one-object scene, loads that in a fresh Runtime, and checks
// either the parsed bytes and their dump or the first error. The doubled braces come out of fmt as
// single ones. The layout matters: the colour stands on the fourth line of the text, and the
// refused cases expect that line number in the error.
std::string sceneWithColour(const char* colour) {
    return fmt::format("objects:\n  - name: WayPoints\n    components:\n      - WayPoints: {{m_sphereDrawRadius: 0.3, "
                       "m_color: {}}}\n",
                       colour);
}

TEST(WayPoints, TheMarkerColourIsFourBytesReadAsAListOrHexAndDumpedAsTheList) {
    // Alpha is 255 when a list of three or a six-digit hex leaves it out. The hex forms are quoted
    // because YAML reads a # after a space as the start of a comment.
    const struct {
        const char* written;
        Color32 colour;
    } accepted[] = {
        {"[255, 48, 32, 255]", {255, 48, 32, 255}},
        {"[0, 128, 255]", {0, 128, 255, 255}},
        {"\"#ff3020ff\"", {255, 48, 32, 255}},
        {"\"#FF302080\"", {255, 48, 32, 128}},
        {"\"#ff3020\"", {255, 48, 32, 255}},
    };
    for (const auto& c : accepted) {
        Runtime runtime;
        std::vector<DocError> errors;
        ASSERT_TRUE(runtime.scenes().loadFromText(sceneWithColour(c.written), "Marks", &errors))
            << c.written << ": " << (errors.empty() ? "" : errors.front().text());
        const WayPoints& points = *runtime.scene()->findFirst<WayPoints>();
        EXPECT_EQ(points.m_color, c.colour) << c.written;

        const FieldInfo* field = WayPoints::staticType().field("m_color");
        ASSERT_NE(field, nullptr);
        JsonWriter out(false);
        // Dumps the one field through its own codec, so the input spelling is lost: [0, 128, 255]
        // comes back as [0,128,255,255].
        field->codec->dump(field->address(const_cast<WayPoints*>(&points)), out);
        EXPECT_EQ(out.str(), fmt::format("[{},{},{},{}]", c.colour.r, c.colour.g, c.colour.b, c.colour.a)) << c.written;
    }

    // Numbers are neither clamped nor scaled: 256 is one past the range, and 1.0 is refused rather
    // than read as full intensity.
    const struct {
        const char* written;
        const char* fragment;
    } refused[] = {
        {"[256, 0, 0, 255]", "0..255"},
        {"[-1, 0, 0, 255]", "0..255"},
        {"[1.0, 0.2, 0.1, 1.0]", "expected an int"},
        {"[255, 48]", "[r, g, b, a]"},
        {"\"#ff30\"", "#rrggbb"},
        {"red", "[r, g, b, a]"},
    };
    for (const auto& c : refused) {
        Runtime runtime;
        std::vector<DocError> errors;
        EXPECT_FALSE(runtime.scenes().loadFromText(sceneWithColour(c.written), "Marks", &errors)) << c.written;
        ASSERT_FALSE(errors.empty()) << c.written;
        EXPECT_NE(errors.front().text().find(c.fragment), std::string::npos) << errors.front().text();
        EXPECT_NE(errors.front().text().find("Marks.yaml:4:"), std::string::npos) << errors.front().text();
    }
}

}  // namespace
}  // namespace gloam::test
