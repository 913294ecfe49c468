// The interaction test level played by an input script, as `gloam --headless --input`
// plays one: a key and a picture taken by touch, the key dragged from its slot onto the
// locked door, and the player walking through; the state dump shows the outcome.

#include "InteractTestSupport.h"

#include "platform/app/InputScript.h"
#include "platform/app/StateDump.h"

namespace gloam::test {
namespace {

// The text of the dumped object at `path`, up to the next object.
std::string dumpedObject(const std::string& json, const std::string& path) {
    const size_t at = json.find("\"path\": \"" + path + "\"");
    if (at == std::string::npos) return "";
    const size_t next = json.find("\"path\": ", at + 1);
    return json.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

TEST(InteractEndToEnd, AKeyTakenByTouchAndDraggedOntoItsDoorLetsThePlayerThrough) {
    FixtureLevel level("InteractTestLevel", {}, addInteractSlotTemplate);
    ASSERT_TRUE(level.loaded) << level.problems;
    Runtime& runtime = level.runtime;
    InputScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(script.load(std::string(GLOAM_TEST_FIXTURES) + "/input/InteractWalkthrough.txt", errors))
        << (errors.empty() ? "" : errors.front());
    runtime.setInputHook([&script](Runtime& rt) { script.apply(rt); });
    auto until = [&](double seconds) {
        while (runtime.time().unscaledTime + 1e-6 < seconds) runtime.step(FixtureLevel::kFrame);
    };
    GameControll& game = *level.scene->findFirst<GameControll>();
    PlayerController& player = *level.scene->findFirst<PlayerController>();
    AutomaticDoor& door = level.component<AutomaticDoor>("Door/Leaf");

    // The script's points are where these objects are seen from the start.
    InteractLevel view;
    ASSERT_TRUE(view.ready()) << view.problems;
    for (const auto& [path, point] : {std::pair{"Things/Key", Vec2(188, 475)}, std::pair{"Things/Picture", Vec2(339, 324)},
                                      std::pair{"Door/Leaf", Vec2(640, 309)}})
        EXPECT_LT(glm::distance(view.screenPoint(path), point), 2.0f) << path;

    until(3.4);
    ASSERT_EQ(game.inventory->m_slots.size(), 1u) << "the key is in its slot";
    EXPECT_EQ(game.inventory->m_slots.front()->m_itemID, 1);
    until(7.9);
    EXPECT_EQ(game.m_currenPicturestCount, 1) << "the picture is read and counted";
    EXPECT_TRUE(player.m_unlimitedStamina) << "with its effect";
    EXPECT_TRUE(door.m_locked);

    until(8.5);
    EXPECT_TRUE(game.inventory->m_slots.empty()) << "the key went on the door";
    until(9.6);
    EXPECT_FALSE(door.m_locked);

    until(16.0);
    EXPECT_GT(player.transform().position().z, 7.5f) << "through the doorway";
    EXPECT_EQ(door.state(), 0) << "and the door shut behind the player";

    const std::string json = dumpState(runtime);
    const std::string game_ = dumpedObject(json, "Game");
    const std::string leaf = dumpedObject(json, "Door/Leaf");
    EXPECT_NE(game_.find("\"m_slots\": []"), std::string::npos) << game_.substr(0, 2000);
    EXPECT_NE(game_.find("\"m_currenPicturestCount\": 1"), std::string::npos);
    EXPECT_NE(leaf.find("\"m_locked\": false"), std::string::npos) << leaf.substr(0, 2000);
    EXPECT_NE(leaf.find("\"m_state\": 0"), std::string::npos);
}

}  // namespace
}  // namespace gloam::test
