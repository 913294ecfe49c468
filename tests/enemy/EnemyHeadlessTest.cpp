// The whole hunt through the command line's headless run: patrol, sighting, chase and
// catch, and a patrol that stops at an interact point, as the state dump and the log show
// them.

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

// Runs a fixture scene headless for a set number of seconds, reads back the JSON state dump it
// writes and checks single values in it as text. Nothing is observed while a run is under way: a
// test plays the scene from its start once per phase, each time for longer, and compares the end
// state. The lookups share one path: they find an object by its path, then a component by its
// type, and a miss is recorded as a test failure instead of a crash. The temporary directory made
// before each test holds the data directory and the dump, and is removed afterwards.
class EnemyHeadlessTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        log::clearRecent();  // the dump's log is the process's last lines, other tests' included
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/gloam-enemy-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir = made;
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed cleanup here instead of throwing out of
        // the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Runs the fixture scene for `seconds` and returns its parsed state dump.
    std::unique_ptr<DocNode> play(const char* fixture, double seconds) {
        CommandLine cl;
        cl.headless = true;
        cl.scene = enemyFixture(fixture);
        cl.seconds = seconds;
        // The same seed for each run, so the phases of a test differ only in how long they play.
        cl.seed = 7;
        cl.dataDir = (dir / "data").string();
        cl.dumpStateFile = (dir / "state.json").string();
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one. After a failed run the dump is still read, and callers check the result for
        // null.
        EXPECT_EQ(runHeadless(cl), 0);
        std::ifstream in(cl.dumpStateFile);
        std::stringstream text;
        text << in.rdbuf();
        ParsedDocument doc = parseDocument(text.str(), cl.dumpStateFile);
        for (const DocError& e : doc.errors) ADD_FAILURE() << e.text();
        // root is a member of a local, so it isn't moved implicitly, and a unique_ptr can't be
        // copied.
        return std::move(doc.root);
    }

    // The result points into the dump and is valid only as long as the caller keeps that dump.
    static const DocNode* object(const DocNode& dump, std::string_view path) {
        const DocNode* objects = dump.get("objects");
        for (size_t i = 0; objects && i < objects->size(); ++i)
            if (const DocNode* p = (*objects)[i].get("path"); p && p->scalar() == path) return &(*objects)[i];
        ADD_FAILURE() << "no object " << path << " in the dump";
        return nullptr;
    }
    // Gives the first match. An empty string can be a real value, such as an unset
    // m_interactPoint; only a missing field also records a failure.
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
    // An object without the entry gives an empty string, which equals neither "true" nor "false",
    // so the caller's comparison fails.
    static std::string active(const DocNode& dump, std::string_view path) {
        const DocNode* o = object(dump, path);
        return o && o->get("active") ? o->get("active")->scalar() : "";
    }
    // Counts log entries that contain the death line anywhere in their text; a dump without a log
    // counts as 0.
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
    // The caught phase stays last: the log is cleared in SetUp, not between phases, so its death
    // line could still be counted in a phase after it.
    const Phase phases[] = {
        {"patrol", 0.2, "false", "false", "1", "false", false},
        {"chase", 6.0, "true", "true", "-1", "false", false},
        {"caught", 20.0, "true", "true", "-1", "true", true},
    };
    for (const Phase& p : phases) {
        const auto dump = play("EnemyHunt", p.seconds);
        // Stops the whole test, since the checks below dereference the dump.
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

// The monster's first walk passes the table: it takes the point at about 3 s, stands at
// it at about 7 s, takes the parcel at the middle (2 s later) and drops it into the bin
// at the end (5 s after the start).
TEST_F(EnemyHeadlessTest, APatrollingMonsterPicksUpTheParcelAtTheTableAndDropsItIntoTheBin) {
    struct Phase {
        const char* when;
        double seconds;
        const char* interactPoint;  // the point's path; none reads as empty
        const char* usingPoint;
        const char* agentEnabled;
        const char* parcelInHand;
        const char* parcelOnTable;
        const char* parcelInBin;
        const char* used;
    };
    // The times lie between the events: the parcel is taken at about 7 + 2 = 9 s and dropped at
    // about 7 + 5 = 12 s, so 9.5 s finds it in the hand and 14 s in the bin. In each row exactly
    // one of the three parcels is active.
    const Phase phases[] = {
        {"on the way", 1.0, "", "false", "true", "false", "true", "false", "false"},
        {"holding the parcel", 9.5, "PickUpTable", "true", "false", "true", "false", "false", "true"},
        {"patrolling again", 14.0, "", "false", "true", "false", "false", "true", "false"},
    };
    for (const Phase& p : phases) {
        const auto dump = play("InteractRoom", p.seconds);
        ASSERT_TRUE(dump) << p.when;
        EXPECT_EQ(field(*dump, "Monster", "Enemy", "m_interactPoint"), p.interactPoint) << p.when;
        EXPECT_EQ(field(*dump, "Monster", "Enemy", "m_enemyUsingPoint"), p.usingPoint) << p.when;
        EXPECT_EQ(enabled(*dump, "Monster", "NavAgent"), p.agentEnabled) << p.when;
        EXPECT_EQ(active(*dump, "Monster/Body/Hips/Spine/Chest/ShoulderR/UpperArmR/ForearmR/HandR/Held/Parcel"), p.parcelInHand) << p.when;
        EXPECT_EQ(active(*dump, "PickUpTable/Parcel"), p.parcelOnTable) << p.when << ": the middle event";
        EXPECT_EQ(active(*dump, "Bin/Parcel"), p.parcelInBin) << p.when << ": the end event";
        EXPECT_EQ(field(*dump, "PickUpTable", "EnemyInteractPoint", "m_used"), p.used) << p.when;
        // Unlike m_used, which is false again once the monster has left, this stays true: false at
        // 1 s, true at 9.5 s and at 14 s.
        EXPECT_EQ(field(*dump, "PickUpTable", "EnemyInteractPoint", "m_alreadyUsed"), p.seconds > 1.0 ? "true" : "false")
            << p.when;
    }
}

}  // namespace
}  // namespace gloam::test
