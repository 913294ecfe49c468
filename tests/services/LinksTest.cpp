#include "ServicesTestSupport.h"

#include "platform/services/DesktopLinkService.h"
#include "services/OpenURL.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace gloam::test {
namespace {

namespace fs = std::filesystem;

TEST(WebAddress, OnlyPlainHttpAndHttpsAddressesPass) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://store.gloam.example/app/gloam", true},
        {"http://gloam.example/a?b=1&c=2;d#top", true},
        {"https://gloam.example", true},
        {"ftp://gloam.example/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user@gloam.example/", false},
        {"-https://gloam.example/", false},
        {"https://gloam.example/a b", false},
        {"https://gloam.example/\"quoted\"", false},
        {"https://gloam.example/`cmd`", false},
        {"https://gloam.example/line\nbreak", false},
        {"HTTPS://GLOAM.EXAMPLE/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isWebAddress(c.url), c.ok) << c.url;
    EXPECT_FALSE(isWebAddress("https://gloam.example/" + std::string(2048, 'a')));
}

// The handler is a small program that writes each argument it gets on a line of its own.
class LinksTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        dir = fs::temp_directory_path() / ("gloam_links_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const fs::path handler = dir / "handler";
        std::ofstream(handler) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" << (dir / "args").string()
                               << "\"\n";
        fs::permissions(handler, fs::perms::owner_all);
        settings().links.handler = handler.string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
        ServicesTest::TearDown();
    }
    DesktopLinkService& links() { return static_cast<DesktopLinkService&>(runtime.services().links()); }
    // The lines the handler wrote, once every handler started has ended (at most 5 s).
    std::vector<std::string> arguments() {
        for (int i = 0; i < 500 && links().handlersRunning() > 0; ++i) {
            links().poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(dir / "args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir;
};

TEST_F(LinksTest, TheMenuButtonsOpenTheirThreeAddressesAsSingleArguments) {
    loadText(runtime, "objects:\n  - {name: Links, components: [{OpenURL: {}}]}\n");
    OpenURL& open = *runtime.scene()->findFirst<OpenURL>();
    open.GoToSteam();
    open.DiscordTeam();
    open.Instagram();
    const std::vector<std::string> args = arguments();
    ASSERT_EQ(args.size(), 3u) << "one argument a handler";
    // Started in this order, but handlers may finish in any order.
    for (const char* url : {OpenURL::kStorePage, OpenURL::kChatInvite, OpenURL::kMakersProfile})
        EXPECT_NE(std::find(args.begin(), args.end(), url), args.end()) << url;
}

TEST_F(LinksTest, AddressesThatWereNotPermittedAreNotOpened) {
    const std::string permitted = "https://gloam.example/page?a=1&b=$(id);c";
    ASSERT_TRUE(links().permit(permitted));
    EXPECT_FALSE(links().permit("https://gloam.example/ spaced"));
    EXPECT_FALSE(links().openURL("https://elsewhere.example/"));
    EXPECT_FALSE(links().openURL("https://gloam.example/ spaced"));
    EXPECT_EQ(links().handlersStarted(), 0);
    ASSERT_TRUE(links().openURL(permitted));
    // Characters a shell would act on reach the handler as they are.
    EXPECT_EQ(arguments(), std::vector<std::string>{permitted});
}

TEST_F(LinksTest, WithoutAHandlerNothingIsStarted) {
    settings().links.handler.clear();
    ASSERT_TRUE(links().permit("https://gloam.example/"));
    EXPECT_FALSE(links().openURL("https://gloam.example/"));
    EXPECT_EQ(links().handlersStarted(), 0);
}

}  // namespace
}  // namespace gloam::test
