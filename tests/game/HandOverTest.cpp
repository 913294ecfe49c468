// The hand-over of a finished game's result to the menu survives a process killed at any
// moment of either side's writes: the result is credited exactly once, never with the XP of
// an earlier game. Each case runs one side in a child process that kills itself at the
// n-th commit of the settings store, for n = 1, 2, ... until the side runs to its end.

#include "GameTestSupport.h"

#include "game/Prefs.h"
#include "menu/MainMenu.h"

#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace gloam::test {
namespace {

namespace fs = std::filesystem;

// The child's kill switch: every connection the process opens counts its commits while
// armed, and the process dies at commit number g_killAt, before that commit is made.
int g_killAt = 0;
int g_commits = 0;
bool g_armed = false;

int onCommit(void*) {
    if (g_armed && ++g_commits == g_killAt) raise(SIGKILL);
    return 0;
}

int installCommitHook(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(db, onCommit, nullptr);
    return SQLITE_OK;
}

class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() / ("gloam-handover-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    RuntimeOptions options() const { return {m_dir.string(), 1}; }
    void resetStore(const std::vector<std::pair<std::string_view, int>>& keys) {
        fs::remove_all(m_dir);
        Runtime runtime(options());
        for (const auto& [key, value] : keys) runtime.settings().setInt(key, value);
    }

    // Runs `side` in a child process killed at commit `killAt` once `side` has armed the
    // switch. True when the child was killed, false when it ran to its end.
    bool killedAt(int killAt, const std::function<void(Runtime&)>& side) {
        const pid_t child = fork();
        if (child == 0) {
            g_killAt = killAt;
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(installCommitHook));
            {
                Runtime runtime(options());
                side(runtime);
            }
            _exit(0);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        return false;
    }

    // The menu as the next launch finds the store: it credits a pending result.
    int balanceAfterMenuLoads() {
        Runtime runtime(options());
        std::vector<DocError> errors;
        EXPECT_TRUE(runtime.scenes().loadNow(GLOAM_TEST_FIXTURES "/menu/scenes/Menu.yaml", &errors))
            << (errors.empty() ? "" : errors.front().text());
        EXPECT_EQ(runtime.settings().getInt(kReturnFromGame), 0);
        return runtime.settings().getInt(kXP);
    }

    fs::path m_dir;
};

TEST_F(HandOverTest, AGameKilledWhileLeavingIsCreditedOnceOrNotAtAll) {
    int killed = 0;
    for (int killAt = 1; killAt < 20; ++killAt) {
        SCOPED_TRACE(testing::Message() << "killed at commit " << killAt);
        // An earlier game paid 777 and was credited.
        resetStore({{kXP, 1000}, {kPlusXP, 777}, {kReturnFromGame, 0}, {kCollectedPictures, 0}});
        const bool wasKilled = killedAt(killAt, [](Runtime& runtime) {
            std::vector<DocError> errors;
            if (!runtime.scenes().loadFromText(readFile(gameLevelPath()), "GameTestLevel", &errors)) _exit(2);
            GameControll& game = *runtime.scene()->findFirst<GameControll>();
            runtime.step(GameLevel::kFrame);
            game.m_currenPicturestCount = 3;
            g_armed = true;
            game.MainMenuExit(1);  // 3 pictures x 100 at difficulty 0 (x1)
            g_armed = false;
        });
        const int balance = balanceAfterMenuLoads();
        if (!wasKilled) {
            EXPECT_EQ(balance, 1300) << "a game that left whole is credited";
            break;
        }
        ++killed;
        EXPECT_TRUE(balance == 1000 || balance == 1300) << "balance " << balance;
    }
    EXPECT_GE(killed, 1);
}

TEST_F(HandOverTest, AMenuKilledWhileCreditingCreditsTheGameOnce) {
    int killed = 0;
    for (int killAt = 1; killAt < 20; ++killAt) {
        SCOPED_TRACE(testing::Message() << "killed at commit " << killAt);
        resetStore({{kXP, 1000}, {kPlusXP, 450}, {kReturnFromGame, 1}, {kCollectedPictures, 3}});
        const bool wasKilled = killedAt(killAt, [](Runtime& runtime) {
            g_armed = true;
            std::vector<DocError> errors;
            if (!runtime.scenes().loadNow(GLOAM_TEST_FIXTURES "/menu/scenes/Menu.yaml", &errors)) _exit(2);
            g_armed = false;
        });
        // The next launch shows the menu again.
        EXPECT_EQ(balanceAfterMenuLoads(), 1450);
        if (!wasKilled) break;
        ++killed;
    }
    EXPECT_GE(killed, 1);
}

}  // namespace
}  // namespace gloam::test
