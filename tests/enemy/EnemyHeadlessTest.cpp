// The whole hunt through the command line's headless run: patrol, sighting, chase and
// catch, as the state dump and the log show them.

#include "EnemyTestSupport.h"

#include "platform/app/App.h"
#include "platform/app/CommandLine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gloam::test {
namespace {

namespace fs = std::filesystem;

class EnemyHeadlessTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char pattern[] = "/tmp/gloam-enemy-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir = made;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Runs the hunt for `seconds` and returns its parsed state dump.
    std::unique_ptr<DocNode> hunt(double seconds) {
        CommandLine cl;
        cl.headless = true;
        cl.scene = enemyFixture("EnemyHunt");
        cl.seconds = seconds;
        cl.seed = 7;
        cl.dataDir = (dir / "data").string();
        cl.dumpStateFile = (dir / "state.json").string();
        EXPECT_EQ(runHeadless(cl), 0);
        std::ifstream in(cl.dumpStateFile);
        std::stringstream text;
        text << in.rdbuf();
        ParsedDocument doc = parseDocument(text.str(), cl.dumpStateFile);
        for (const DocError& e : doc.errors) ADD_FAILURE() << e.text();
        return std::move(doc.root);
    }

    static const DocNode* object(const DocNode& dump, std::string_view path) {
        const DocNode* objects = dump.get("objects");
        for (size_t i = 0; objects && i < objects->size(); ++i)
            if (const DocNode* p = (*objects)[i].get("path"); p && p->scalar() == path) return &(*objects)[i];
        ADD_FAILURE() << "no object " << path << " in the dump";
        return nullptr;
    }
    static std::string field(const DocNode& dump, std::string_view path, std::string_view type, std::string_view name) {
        const DocNode* o = object(dump, path);
        const DocNode* components = o ? o->get("components") : nullptr;
        for (size_t i = 0; components && i < components->size(); ++i) {
            const DocNode& c = (*components)[i];
            if (c.get("type") && c.get("type")->scalar() == type)
                if (const DocNode* v = c.get("fields") ? c.get("fields")->get(name) : nullptr) return v->scalar();
        }
        ADD_FAILURE() << "no field " << type << "." << name << " on " << path;
        return "";
    }
    static std::string enabled(const DocNode& dump, std::string_view path, std::string_view type) {
        const DocNode* o = object(dump, path);
        const DocNode* components = o ? o->get("components") : nullptr;
        for (size_t i = 0; components && i < components->size(); ++i) {
            const DocNode& c = (*components)[i];
            if (c.get("type") && c.get("type")->scalar() == type && c.get("enabled")) return c.get("enabled")->scalar();
        }
        ADD_FAILURE() << "no " << type << " on " << path;
        return "";
    }
    static std::string active(const DocNode& dump, std::string_view path) {
        const DocNode* o = object(dump, path);
        return o && o->get("active") ? o->get("active")->scalar() : "";
    }
    static int deathLines(const DocNode& dump) {
        int n = 0;
        const DocNode* log = dump.get("log");
        for (size_t i = 0; log && i < log->size(); ++i)
            if ((*log)[i].scalar().find(kDeathLine) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(EnemyHeadlessTest, APatrollingMonsterSeesThePlayerChasesItAcrossTheRoomAndCatchesIt) {
    struct Phase {
        const char* mode;
        double seconds;
        const char* seePlayer;
        const char* searchPlayer;
        const char* wpID;
        const char* locked;
        bool caught;
    };
    const Phase phases[] = {
        {"patrol", 0.2, "false", "false", "1", "false", false},
        {"chase", 6.0, "true", "true", "-1", "false", false},
        {"caught", 20.0, "true", "true", "-1", "true", true},
    };
    for (const Phase& p : phases) {
        const auto dump = hunt(p.seconds);
        ASSERT_TRUE(dump) << p.mode;
        EXPECT_EQ(field(*dump, "Monster", "Enemy", "seePlayer"), p.seePlayer) << p.mode;
        EXPECT_EQ(field(*dump, "Monster", "Enemy", "searchPlayer"), p.searchPlayer) << p.mode;
        EXPECT_EQ(field(*dump, "Monster", "Enemy", "wpID"), p.wpID) << p.mode;
        EXPECT_EQ(field(*dump, "Player", "PlayerController", "locked"), p.locked) << p.mode;
        EXPECT_EQ(enabled(*dump, "Monster", "NavAgent"), p.caught ? "false" : "true") << p.mode;
        EXPECT_EQ(active(*dump, "Monster/DeathPresentation"), p.caught ? "true" : "false") << p.mode;
        EXPECT_EQ(active(*dump, "Player/View"), p.caught ? "false" : "true") << p.mode;
        if (p.caught) {
            EXPECT_GT(deathLines(*dump), 0) << "the catch is in the log";
        } else {
            EXPECT_EQ(deathLines(*dump), 0) << p.mode;
        }
    }
}

}  // namespace
}  // namespace gloam::test
