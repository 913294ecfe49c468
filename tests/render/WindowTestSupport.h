#pragma once
// A hidden 160x120 window with a real GL context (Xvfb or SDL's offscreen driver with
// Mesa's software renderer) showing the scene a test loads, and its screenshots read back.
// Each test skips when no display can be opened.

#include "platform/app/WindowBackend.h"
#include "platform/core/Runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gloam::test {

struct Rgb {
    int r, g, b;
};

struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Row 0 is the top of the image, as in the file.
    Rgb at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    Rgb centre() const { return at(width / 2, height / 2); }
};

void expectNear(Rgb got, Rgb want, int tolerance, const std::string& what);

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads a scene from text; a refused scene fails the test with its first error.
    void loadScene(const std::string& yaml, const std::string& name);
    // One frame, then the screenshot read back from its PNG file.
    Png frame();

    Runtime runtime;
    std::unique_ptr<WindowBackend> window;
    std::filesystem::path dir;
    int shots = 0;
};

}  // namespace gloam::test
