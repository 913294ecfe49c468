/*
 * Checks the security camera view: entering and leaving it, stepping round the ring of cameras,
 * and the cases where it must stay shut or close by itself. withCameras writes the cameras into
 * the scene text before loading, and CamerasLevel wraps the result with helpers that read back
 * which camera, room name and sound are current. SetSecurityCameras switches the view on and off,
 * while SetSecurityCamerasChange moves within it. Sounds are compared together with their
 * position, which shows whether they came from the right camera or from the player.
 */
#include "PicturesTestSupport.h"

#include "game/Videcam.h"
#include "platform/ui/TextLabel.h"

namespace gloam::test {
namespace {

// These lines are pasted into the scene text, where indentation carries the structure, so the
// leading spaces must match the controller's other fields.
constexpr const char* kCameraSounds =
    "          m_videcamOnSound: synth/camera_on\n"
    "          m_videcamChangeSound: synth/camera_click\n";

// Security cameras in this order in the scene, each watching through an inactive camera
// object of its own; the rooms are named out of alphabetical order.
std::function<void(std::string&)> withCameras(std::vector<std::string> rooms) {
    // Captures the list by value because the returned function runs later, when the parameter is
    // gone.
    return [rooms](std::string& text) {
        addGameControllFields(text, kCameraSounds);
        // An empty list still gets the sounds but no Cameras object at all, which gives the level
        // without cameras.
        if (rooms.empty()) return;
        std::string objects = "  - name: Cameras\n    children:\n";
        for (size_t i = 0; i < rooms.size(); ++i) {
            const std::string name = "Cam" + std::to_string(i);
            // Cameras stand 4 units apart along x (0, 4, 8), so a sound's position tells which one
            // it came from.
            objects += "      - name: " + name + "\n        position: [" + std::to_string(i * 4) + ", 2.5, 5]\n" +
                       "        components:\n          - Videcam: {m_camera: Cameras/" + name +
                       "/View, m_cameraRoonName: " + rooms[i] + "}\n" +
                       "        children:\n          - {name: View, active: false, components: [Camera]}\n";
        }
        addRootObjects(text, objects);
    };
}

struct CamerasLevel : PlayingLevel {
    explicit CamerasLevel(std::vector<std::string> rooms) : PlayingLevel({}, withCameras(std::move(rooms))) {}
    bool viewOn() const { return state<bool>("m_isOnSecurityCamerasView"); }
    // Index of the one camera object shown, -1 for none, -2 for more than one.
    int shown() const {
        // Goes from -1 to an index at the first active camera and to -2 at a second. A third keeps
        // it at -2, so two views left on can never look like a valid index.
        int found = -1;
        for (size_t i = 0; i < game->m_videcams.size(); ++i)
            if (game->m_videcams[i]->m_camera->activeSelf()) found = found == -1 ? static_cast<int>(i) : -2;
        return found;
    }
    std::string room() const { return game->m_videcamRoomNameText->text(); }
    // The last point sound, or "" when none sounds.
    std::pair<std::string, Vec3> lastSound() {
        // Runs a frame first so that a sound just started can be found among the voices. Calling
        // this therefore moves the level on by one frame.
        frames(1);
        auto sounds = pointSounds(*scene);
        return sounds.empty() ? std::pair<std::string, Vec3>{} : sounds.back();
    }
    Vec3 cameraAt(int i) const { return game->m_videcams[static_cast<size_t>(i)]->transform().position(); }
};

TEST(SecurityCameras, EnteringShowsTheFirstCameraAndLeavingGivesTheOwnViewBack) {
    CamerasLevel level({"Lobby", "Archive", "Boiler"});
    ASSERT_TRUE(level.ready()) << level.problems;
    ASSERT_EQ(level.game->m_videcams.size(), 3u);
    // Sorted by name, Archive would come first; Lobby at index 0 shows that the scene order is
    // kept.
    EXPECT_EQ(level.game->m_videcams[0]->m_cameraRoonName, "Lobby") << "the ring follows the scene's order";

    // The same call enters and leaves: it enters here and leaves when it is called again below.
    level.game->SetSecurityCameras();
    EXPECT_TRUE(level.viewOn());
    EXPECT_TRUE(level.player->locked);
    EXPECT_FALSE(level.active("UI/Controls"));
    EXPECT_TRUE(level.active("UI/VidecamPanel"));
    EXPECT_FALSE(level.active("Player/Body/PlayerCamera"));
    EXPECT_EQ(level.shown(), 0);
    EXPECT_EQ(level.room(), "Camera Lobby");
    EXPECT_EQ(level.lastSound(), std::make_pair(std::string("synth/camera_on"), level.cameraAt(0)));

    // Taken before leaving, because the closing sound is expected at the player and not at the
    // camera last watched.
    const Vec3 playerAt = level.player->transform().position();
    level.game->SetSecurityCameras();
    EXPECT_FALSE(level.viewOn());
    EXPECT_FALSE(level.player->locked);
    EXPECT_TRUE(level.active("UI/Controls"));
    EXPECT_FALSE(level.active("UI/VidecamPanel"));
    EXPECT_TRUE(level.active("Player/Body/PlayerCamera"));
    EXPECT_EQ(level.shown(), -1);
    EXPECT_EQ(level.lastSound(), std::make_pair(std::string("synth/camera_off"), playerAt));
}

TEST(SecurityCameras, ThreeCamerasRingForwardAndBackAndEveryEntryStartsAtTheFirst) {
    CamerasLevel level({"Lobby", "Archive", "Boiler"});
    ASSERT_TRUE(level.ready()) << level.problems;
    const char* rooms[] = {"Camera Lobby", "Camera Archive", "Camera Boiler"};
    level.game->SetSecurityCameras();
    const struct {
        int id;
        int expected;
    } steps[] = {{1, 1}, {1, 2}, {5, 0}, {0, 2}, {-1, 1}, {-3, 0}, {0, 2}};
    for (const auto& s : steps) {
        level.game->SetSecurityCamerasChange(s.id);
        EXPECT_EQ(level.shown(), s.expected) << "step " << s.id;
        EXPECT_EQ(level.room(), rooms[s.expected]);
        EXPECT_EQ(level.lastSound(), std::make_pair(std::string("synth/camera_click"), level.cameraAt(s.expected)));
    }
    // Leaves and enters again. The ring stood at camera 2, so finding camera 0 shows that entering
    // resets the index.
    level.game->SetSecurityCameras();
    level.game->SetSecurityCameras();
    EXPECT_EQ(level.shown(), 0) << "entered again at the first camera";
    EXPECT_EQ(level.room(), "Camera Lobby");
}

TEST(SecurityCameras, OneCameraOnlyClicks) {
    CamerasLevel level({"Vault"});
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->SetSecurityCameras();
    // In a ring of one, both directions wrap onto the same camera, which must stay on and still
    // click.
    for (int id : {1, -1}) {
        level.game->SetSecurityCamerasChange(id);
        EXPECT_EQ(level.shown(), 0);
        EXPECT_EQ(level.room(), "Camera Vault");
        EXPECT_EQ(level.lastSound(), std::make_pair(std::string("synth/camera_click"), level.cameraAt(0)));
    }
}

TEST(SecurityCameras, NothingHappensWithoutCamerasOrWhileThePlayerIsLocked) {
    {
        CamerasLevel level({});
        ASSERT_TRUE(level.ready()) << level.problems;
        level.game->SetSecurityCameras();
        // The view never opened, so stepping must also do nothing instead of indexing an empty
        // ring.
        level.game->SetSecurityCamerasChange(1);
        EXPECT_FALSE(level.viewOn());
        EXPECT_FALSE(level.player->locked);
        EXPECT_TRUE(level.active("UI/Controls"));
        EXPECT_TRUE(pointSounds(*level.scene).empty());
    }
    {
        CamerasLevel level({"Lobby", "Archive"});
        ASSERT_TRUE(level.ready()) << level.problems;
        // Gives one pill to spend, so that the monster-eyes view can open and lock the player.
        level.game->m_eyesCount = 1;
        level.game->SetEnemyEyes();
        level.game->SetSecurityCameras();
        EXPECT_FALSE(level.viewOn()) << "watching through a monster's eyes";
        EXPECT_EQ(level.shown(), -1);
        // The refused camera request must also leave the eyes view as it was.
        EXPECT_TRUE(level.active("UI/EyesPanel"));
    }
}

TEST(SecurityCameras, ACatchLeavesTheView) {
    CamerasLevel level({"Lobby", "Archive"});
    ASSERT_TRUE(level.ready()) << level.problems;
    level.game->SetSecurityCameras();
    // Moves off the first camera, so the catch has to switch off whichever camera is current.
    level.game->SetSecurityCamerasChange(1);
    // The checks follow with no frame in between, so the catch itself must close the view and hand
    // the player's own camera back.
    level.player->CatchPlayer(1);
    EXPECT_FALSE(level.viewOn());
    EXPECT_EQ(level.shown(), -1);
    EXPECT_TRUE(level.active("Player/Body/PlayerCamera"));
    EXPECT_FALSE(level.active("UI/VidecamPanel"));
}

}  // namespace
}  // namespace gloam::test
