/*
 * Checks how the spawner puts pictures and eye pills on the level's spawn places. A setup is
 * turned into an edit of the scene text, the templates and the random seed are put in place before
 * that text is loaded, and the first stepped frame then makes the items. The tests read the result
 * back from the children of the places and from what is left in the spawner's own lists, which
 * shrink as templates and places are used up.
 */
#include "PicturesTestSupport.h"

#include "game/ItemSpawnPlace.h"
#include "game/ItemsSpawner.h"
#include "interaction/Inventory.h"
#include "platform/app/StateDump.h"
#include "platform/ui/TextLabel.h"

#include <map>
#include <set>

namespace gloam::test {
namespace {

// Picture templates PicA..PicF and the eye pills, kept in the run time's assets.
void withItemTemplates(Runtime& r) {
    // Six templates exist, but a level only draws from those its setup lists. Each object is named
    // after its template, which lets a test tell from the name which template a picture came from.
    for (const char* name : {"PicA", "PicB", "PicC", "PicD", "PicE", "PicF"})
        addTemplate(r, name, std::string("name: ") + name +
                                 "\ncomponents:\n  - PicturePaper: {m_pictureEffectType: Random}\n"
                                 "children:\n  - {name: Paper, children: [{name: Print}]}\n");
    // The template is registered as TestPills while its object is called EyePills: the scene text
    // refers to the first name, and placed() searches for the second.
    addTemplate(r, "TestPills", "name: EyePills\ncomponents:\n  - Item: {itemID: 0, itemCount: 1}\n");
}

// By default 3 pictures are drawn from 4 templates over 8 places (P0 to P5, Both and Listed), so
// both lists have something left over. The pill limit of 5 exceeds the 3 pill places, so the
// places set the bound.
struct SpawnSetup {
    int need = 3;
    std::string templates = "[PicA, PicB, PicC, PicD]";
    int pictureSpots = 6;
    int pillSpots = 3;
    int maxPills = 5;
};

// Places: picture spots P0.., pill spots E0.., and four that test the gathering: one for
// both (a picture spot), one for neither, one inactive, and one the scene lists itself.
std::function<void(std::string&)> withSpawner(const SpawnSetup& s) {
    // The setup is captured by copy, so the returned function does not depend on how long the
    // caller's object lives.
    return [s](std::string& text) {
        const std::string need = "m_needPicturesCount: 5";
        // Relies on the level spelling this setting exactly so; if the text were not found,
        // replace would throw std::out_of_range.
        text.replace(text.find(need), need.size(), "m_needPicturesCount: " + std::to_string(s.need));
        addGameComponents(text, "      - ItemsSpawner: {m_maxPillsCount: " + std::to_string(s.maxPills) +
                                    ", m_picturesPrefabs: " + s.templates +
                                    ", m_eyePillsPrefab: TestPills, m_picturesSpawnPoints: [Places/Listed]}\n");
        std::string places = "  - name: Places\n    children:\n";
        // Writes one place as YAML, where the indentation carries the nesting. The index gives
        // each place its own pose: P0 stands at x -8, z 2, unturned, and P5 at x 2, z 4, turned by
        // 150 degrees. Pill places start at index 6 and the special ones at 10, so more than 6
        // picture spots or 4 pill spots would make poses coincide.
        const auto spot = [&places](const std::string& name, int i, const std::string& flags, bool active = true) {
            places += "      - name: " + name + "\n        position: [" + std::to_string(i * 2 - 8) + ", 0.8, " +
                      std::to_string(2 + i % 3) + "]\n        rotation: [0, " + std::to_string(i * 30) + ", 0]\n" +
                      (active ? "" : "        active: false\n") + "        components: [{ItemSpawnPlace: " + flags + "}]\n";
        };
        for (int i = 0; i < s.pictureSpots; ++i) spot("P" + std::to_string(i), i, "{m_paperSpawnPoint: true}");
        for (int i = 0; i < s.pillSpots; ++i) spot("E" + std::to_string(i), i + 6, "{m_eyePillsSpawnPoint: true}");
        spot("Both", 10, "{m_paperSpawnPoint: true, m_eyePillsSpawnPoint: true}");
        spot("Neither", 11, "{}");
        spot("Asleep", 12, "{m_paperSpawnPoint: true}", false);
        spot("Listed", 13, "{m_paperSpawnPoint: true}");
        addRootObjects(text, places);
    };
}

struct SpawnLevel : GameLevel {
    explicit SpawnLevel(const SpawnSetup& s = {}, uint64_t seed = 1)
        : GameLevel([seed](Runtime& r) {
              // Both steps run before the scene is loaded, so the level's draws start from the
              // given seed and the template names in the scene text already exist.
              r.random().seed(seed);
              withItemTemplates(r);
          },
                    withSpawner(s)) {
        if (ready()) spawner = game->m_spawner.get();
    }
    // Place name -> name of the item put there, for every place holding something.
    std::map<std::string, std::string> placed(const std::string& prefix) const {
        // The key carries a running number, as in "P1#0" and "P1#1". Without it a second item on
        // the same place would be dropped by the map, and the checks for one item per place could
        // not fail. Callers cut the key at '#' to get the place name back.
        std::map<std::string, std::string> out;
        for (Transform* place : object("Places").transform().children())
            for (Transform* item : place->children())
                if (item->sceneObject().name().rfind(prefix, 0) == 0)
                    out.emplace(place->sceneObject().name() + "#" + std::to_string(out.size()), item->sceneObject().name());
        return out;
    }
    // The names of the places in a list of the spawner.
    static std::vector<std::string> names(const std::vector<Ref<ItemSpawnPlace>>& list) {
        std::vector<std::string> out;
        for (const Ref<ItemSpawnPlace>& p : list) out.push_back(p->sceneObject().name());
        return out;
    }

    ItemsSpawner* spawner = nullptr;
};

TEST(ItemsSpawner, IsFoundBesideTheControllerAndGathersThePlacesByTheirFlags) {
    SpawnLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    ASSERT_NE(level.spawner, nullptr);
    EXPECT_EQ(level.spawner, level.object("Game").getComponent<ItemsSpawner>());
    // Before the first frame: the places are gathered, nothing is made yet.
    EXPECT_EQ(SpawnLevel::names(level.spawner->m_picturesSpawnPoints),
              (std::vector<std::string>{"Listed", "P0", "P1", "P2", "P3", "P4", "P5", "Both"}))
        << "the scene's own entry first, once; a place for both serves pictures; inactive and unflagged ones are left out";
    // Both is missing here although it carries the pill flag, because the picture flag wins.
    EXPECT_EQ(SpawnLevel::names(level.spawner->m_eyePillsSpawnPoints), (std::vector<std::string>{"E0", "E1", "E2"}));

    const std::string json = dumpState(level.runtime);
    EXPECT_NE(json.find("\"m_spawner\": \"Game\""), std::string::npos);
    EXPECT_NE(json.find("\"inventory\": null"), std::string::npos) << "this level has no inventory";
}

TEST(ItemsSpawner, TheFirstFramePlacesEachPictureAtItsOwnPlaceFromItsOwnTemplate) {
    SpawnLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.frames(1);
    const auto pictures = level.placed("Pic");
    ASSERT_EQ(pictures.size(), 3u);
    std::set<std::string> places, templates;
    for (const auto& [place, picture] : pictures) {
        places.insert(place.substr(0, place.find('#')));
        templates.insert(picture);
    }
    EXPECT_EQ(places.size(), 3u) << "never two items on one place";
    EXPECT_EQ(templates.size(), 3u) << "never a template twice";
    // Three of the four templates were drawn, which leaves one; likewise three of the eight places
    // are gone and five remain.
    EXPECT_EQ(level.spawner->m_picturesPrefabs.size(), 1u) << "used templates are taken out of the list";
    EXPECT_EQ(level.spawner->m_picturesSpawnPoints.size(), 5u);

    // Each picture takes its place's world pose and keeps it under the place.
    for (const std::string& name : places) {
        const Transform& place = level.object("Places/" + name).transform();
        // The places are written without children of their own, so the first child is the picture.
        const Transform& picture = *place.child(0);
        EXPECT_LT(glm::length(picture.position() - place.position()), 1e-5f) << name;
        // A quaternion and its negative are the same rotation, hence the absolute value: 1 means
        // equal in either sign.
        EXPECT_GT(std::abs(glm::dot(picture.rotation(), place.rotation())), 0.99999f) << name;
        EXPECT_LT(glm::length(picture.localPosition()), 1e-5f) << name;
    }
    EXPECT_EQ(level.game->m_currentPapersCountText->text(), "0/3");
}

TEST(ItemsSpawner, PillsGoOnePerPlaceUpToTheirCount) {
    const struct {
        int maxPills;
        size_t made;
    } cases[] = {{0, 0}, {2, 2}, {3, 3}, {5, 3}};
    // The number made is the smaller of the limit and the 3 pill places: a limit of 2 makes 2, and
    // a limit of 5 makes 3.
    for (const auto& c : cases) {
        SpawnSetup setup;
        setup.maxPills = c.maxPills;
        SpawnLevel level(setup);
        ASSERT_TRUE(level.ready()) << level.problems;
        level.frames(1);
        const auto pills = level.placed("EyePills");
        EXPECT_EQ(pills.size(), c.made) << c.maxPills;
        std::set<std::string> places;
        for (const auto& [place, item] : pills) {
            places.insert(place.substr(0, place.find('#')));
            EXPECT_EQ(place[0], 'E') << "pills only at pill places";
        }
        EXPECT_EQ(places.size(), c.made) << "one per place";
        // A used place leaves the list, so 2 pills leave 1 place and 3 leave none.
        EXPECT_EQ(level.spawner->m_eyePillsSpawnPoints.size(), 3 - c.made);
    }
}

TEST(ItemsSpawner, SeedsPlaceDifferentlyAndOneSeedAlwaysTheSame) {
    std::set<std::set<std::string>> placeSets;
    std::set<std::map<std::string, std::string>> assignments;
    std::map<std::string, std::string> seedOne;
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SpawnLevel level({}, seed);
        ASSERT_TRUE(level.ready()) << level.problems;
        level.frames(1);
        std::map<std::string, std::string> assignment;
        std::set<std::string> places;
        // The running number is cut off so that levels are compared by place and picture alone;
        // with one picture per place the names stay unique.
        for (const auto& [place, picture] : level.placed("Pic")) {
            const std::string name = place.substr(0, place.find('#'));
            assignment[name] = picture;
            places.insert(name);
        }
        placeSets.insert(places);
        assignments.insert(assignment);
        if (seed == 1) seedOne = assignment;
    }
    EXPECT_GT(placeSets.size(), 1u) << "different seeds choose different places";
    EXPECT_GT(assignments.size(), 1u);

    // A new level with the first seed must give the same pictures on the same places, not just the
    // same set of places.
    SpawnLevel again({}, 1);
    ASSERT_TRUE(again.ready()) << again.problems;
    again.frames(1);
    std::map<std::string, std::string> repeat;
    for (const auto& [place, picture] : again.placed("Pic")) repeat[place.substr(0, place.find('#'))] = picture;
    EXPECT_EQ(repeat, seedOne) << "a headless run repeats";
}

TEST(ItemsSpawner, RunningOutOfTemplatesOrPlacesKeepsWhatWasMadeAndSaysSo) {
    // Three pictures are needed in each case, and the smallest of need, usable templates and
    // places decides how many are made. With no numbered spots, Both and Listed still remain,
    // which gives 2.
    const struct {
        const char* templates;
        int pictureSpots;
        size_t made;
        const char* line;  // nullptr: no line
    } cases[] = {
        {"[PicA, PicB]", 6, 2, "spawner: 2 of 3 pictures placed: no picture template left"},
        // Listed and Both are picture places too: 2 + 2 spots.
        {"[PicA, PicB, PicC, PicD, PicE, PicF]", 2, 3, nullptr},
        {"[PicA, PicB, PicC, PicD, PicE, PicF]", 0, 2, "spawner: 2 of 3 pictures placed: no picture place left"},
        // An empty entry is dropped, its place kept, and another template drawn.
        {"[PicA, null, PicB]", 6, 2, "spawner: picture template (none) could not be created; another one is drawn"},
    };
    // In the case with the null entry only two templates are usable, so the search for a third
    // picture goes through the whole list. The empty entry is therefore met in whatever order the
    // draws fall, and its line is logged once.
    for (const auto& c : cases) {
        SpawnSetup setup;
        setup.templates = c.templates;
        setup.pictureSpots = c.pictureSpots;
        SpawnLevel level(setup);
        ASSERT_TRUE(level.ready()) << level.problems;
        level.frames(1);
        EXPECT_EQ(level.placed("Pic").size(), c.made) << c.templates << " at " << c.pictureSpots;
        // Loading a level clears the recent log, so the count covers this case alone.
        if (c.line) {
            EXPECT_EQ(log::countOf(c.line), 1) << c.line;
        }
        // The game starts all the same.
        EXPECT_EQ(level.game->m_currentPapersCountText->text(), "0/3");
        EXPECT_FALSE(level.active("UI/Pause"));
    }
}

TEST(ItemsSpawner, ALevelWithoutASpawnerStartsWithNothingToFind) {
    GameLevel level;
    ASSERT_TRUE(level.ready()) << level.problems;
    level.frames(1);
    EXPECT_EQ(log::countOf("game: no ItemsSpawner beside the game controller on 'Game'; no pictures or pills are placed"), 1);
    // The scene text is not edited here, so the level's own need of 5 shows instead of the setup's
    // 3.
    EXPECT_EQ(level.game->m_currentPapersCountText->text(), "0/5");
    EXPECT_FALSE(level.active("UI/Pause"));
}

}  // namespace
}  // namespace gloam::test
