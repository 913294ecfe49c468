#include "WindowTestSupport.h"

#include "platform/scene/SceneManager.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

// Read by the leak checker of sanitizer builds: under X11, SDL's session-bus connection
// (libdbus) keeps a buffer it never frees at shutdown.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace gloam::test {
namespace {

// Mesa's software driver loses a little memory each time it is unloaded; keeping every
// loaded library resident until the process ends lets the leak checker see it as reachable.
void keepLoadedLibrariesResident() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace

void expectNear(Rgb got, Rgb want, int tolerance, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

void WindowFixture::SetUp() {
    WindowOptions options;
    options.width = 160;
    options.height = 120;
    options.hidden = true;
    options.vsync = false;
    options.sound = false;
    options.allowOffscreen = true;  // without a display, Mesa draws offscreen
    window = WindowBackend::create(options);
    if (!window) GTEST_SKIP() << "no display or no OpenGL 3.3 context here";
    keepLoadedLibrariesResident();
    runtime.setBackend(window.get());
    // The colours the tests expect are the world as lit, without the player's brightness.
    runtime.setDisplayGamma(1.0f);
    dir = std::filesystem::temp_directory_path() /
          ("gloam_window_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
}

void WindowFixture::TearDown() {
    runtime.setBackend(nullptr);
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

void WindowFixture::loadScene(const std::string& yaml, const std::string& name) {
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(yaml, name, &errors))
        << (errors.empty() ? std::string("refused") : errors.front().text());
}

Png WindowFixture::frame() {
    runtime.step(1.0f / 60);
    const std::string path = (dir / ("shot" + std::to_string(++shots) + ".png")).string();
    Png png;
    if (!window->saveScreenshot(path)) {
        ADD_FAILURE() << "no screenshot written";
        return png;
    }
    int channels = 0;
    uint8_t* data = stbi_load(path.c_str(), &png.width, &png.height, &channels, 4);
    if (!data) {
        ADD_FAILURE() << "the screenshot is no PNG";
        return png;
    }
    png.rgba.assign(data, data + static_cast<size_t>(png.width) * png.height * 4);
    stbi_image_free(data);
    return png;
}

}  // namespace gloam::test
