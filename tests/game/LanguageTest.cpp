// One language everywhere, on the shipped scenes: Spanish chosen on the language screen is
// the language of Floor1's HUD, panels and tips, of the menu after the game and of the next
// launch; the English and Spanish menus of the language screen keep their own language.

#include "GameTestSupport.h"

#include "game/Prefs.h"
#include "menu/Language1.h"
#include "platform/scene/Texts.h"
#include "platform/ui/TextLabel.h"

#include <filesystem>
#include <unistd.h>

namespace gloam::test {
namespace {

namespace fs = std::filesystem;

// Runs on a settings store in a real folder rather than in memory, so that a second run time can
// read what the first one stored. The run time is optional so that a test can end it and start
// another within one case.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::clearRecent();
        // The process id keeps test processes running side by side out of each other's folder; the
        // removal clears what an earlier process with the same id may have left.
        m_dir = fs::temp_directory_path() / ("gloam-language-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        runtime.emplace(RuntimeOptions{m_dir.string(), 1});
    }
    void TearDown() override {
        // The run time ends before its data folder is deleted. The error_code overload then keeps
        // a failed removal from throwing out of the teardown.
        runtime.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // A failed ASSERT only leaves this helper, not the test that called it, so the test's later
    // lines still run.
    void load(const char* scene) {
        std::vector<DocError> errors;
        ASSERT_TRUE(runtime->scenes().loadNow(scene, &errors)) << (errors.empty() ? "" : errors.front().text());
    }
    // Steps until the named scene plays (at most `seconds` of game time).
    bool playUntil(const std::string& scene, float seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds / GameLevel::kFrame); ++i) {
            if (runtime->scene()->name() == scene) return true;
            runtime->step(GameLevel::kFrame);
        }
        // The loop looks before each step, so a scene that arrives with the last step is only seen
        // here.
        return runtime->scene()->name() == scene;
    }
    // A missing object fails the test and reads as empty, but an object that is found must carry a
    // TextLabel, as the component is used unchecked.
    std::string text(const std::string& path) {
        SceneObject* o = runtime->scene()->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->getComponent<TextLabel>()->text() : "";
    }
    void chooseSpanish() {
        load("Language");
        runtime->scene()->findFirst<Language1>()->LEspanol();
        ASSERT_TRUE(playUntil("ESMainMenu", 1));
    }

    fs::path m_dir;
    std::optional<Runtime> runtime;
};

TEST_F(LanguageTest, SpanishHoldsInTheLevelInTheMenuAfterItAndAtTheNextLaunch) {
    chooseSpanish();
    EXPECT_EQ(runtime->settings().getInt(kLanguage), 2);
    EXPECT_EQ(text("Menu/UI/Start/Play/Label"), "JUGAR");

    load("Floor1");
    EXPECT_EQ(text("Panels/CutscenePanel/Title"), "PLANTA 1");
    const std::string storyStart = "La vieja casa de la colina fue una clínica.";
    // Only the opening is compared. The length counts bytes, so an accented letter takes more than
    // one in UTF-8, which is harmless as both sides are cut to the same byte count.
    EXPECT_EQ(text("Panels/CutscenePanel/Story").substr(0, storyStart.size()), storyStart);
    EXPECT_EQ(text("Panels/CutscenePanel/ContinueButton/Label"), "CONTINUAR");
    EXPECT_EQ(text("Panels/PausePanel/Title"), "PAUSA");
    EXPECT_EQ(text("Panels/PausePanel/MenuButton/Label"), "MENÚ PRINCIPAL");
    EXPECT_EQ(text("Panels/GameOverPanel/Title"), "TE HA ATRAPADO");
    EXPECT_EQ(text("Panels/GameWinPanel/Title"), "HAS ESCAPADO");
    EXPECT_EQ(text("Panels/GameOverPanel/TryAgainButton/Label"), "REINTENTAR");
    EXPECT_EQ(text("GameUI/EnemyEyesPanel/Title"), "A TRAVÉS DE SUS OJOS");
    GameControll& game = *runtime->scene()->findFirst<GameControll>();
    runtime->step(GameLevel::kFrame);
    game.SkipCutscene();
    // 70 frames are about 1.2 s of play after the cutscene is dismissed.
    for (int i = 0; i < 70; ++i) runtime->step(GameLevel::kFrame);
    EXPECT_EQ(text("Panels/CutscenePanel/Story").substr(0, storyStart.size()), storyStart)
        << "the story the controller writes is the scene's too";

    struct Tip {
        int itemId, type;
        const char* shown;
    };
    // The item numbers are positions in this level's own item database, which differs from the
    // test level's: 3 is the fuse here and the crowbar there. No frame is stepped between the
    // calls, so each tip has to replace the previous one within ShowTip itself.
    for (const Tip& tip : std::vector<Tip>{{-1, 1, "¡La puerta está atascada!"},
                                           {1, 0, "Necesitas la llave del quirófano"},
                                           {3, 4, "Has usado un fusible"},
                                           {2, 6, "Has recogido la llave de la morgue"},
                                           {-1, 5, "¡No hay corriente!"},
                                           {-1, 3, "¡Tengo que encontrar todas las fotos antes de salir de aquí!"}}) {
        game.ShowTip(tip.itemId, tip.type);
        EXPECT_EQ(text("GameUI/Tip"), tip.shown) << tip.type;
    }
    game.SetSecurityCameras();
    EXPECT_EQ(text("GameUI/VidecamPanel/RoomName"), "Cámara Vestíbulo");
    game.SetSecurityCameras();

    game.MainMenuExit(1);
    ASSERT_TRUE(playUntil("MainMenu"));
    runtime->step(GameLevel::kFrame);
    EXPECT_EQ(text("Menu/UI/Result/Panel/Heading"), "ÚLTIMA PARTIDA");
    // No picture was collected before leaving, hence the 0.
    EXPECT_EQ(text("Menu/UI/Result/Panel/Pictures"), "¡Has reunido 0 fotos!");
    EXPECT_EQ(text("Menu/UI/Start/Play/Label"), "JUGAR");
    EXPECT_EQ(text("Menu/UI/Setup/DifficultyColumn/Name"), "Fácil");

    // The next launch: a new process on the same data folder, from the start scene.
    runtime.emplace(RuntimeOptions{m_dir.string(), 1});
    // Replacing the run time destroyed the first one before the second was built, so the language
    // can only come from the data folder.
    load("Start");
    ASSERT_TRUE(playUntil("MainMenu"));
    EXPECT_EQ(text("Menu/UI/Start/Play/Label"), "JUGAR");
    EXPECT_EQ(text("Menu/UI/Start/Tagline"), "Encuentra las fotos. Que no te atrapen.");
    // The log was last cleared in SetUp, so this covers both launches: the stored 2 must be
    // accepted as the second of the two languages each time.
    EXPECT_EQ(log::countOf("texts: the stored \"Language\" 2 is no language of the texts (English, Spanish); English "
                           "is shown"),
              0);
}

TEST_F(LanguageTest, TheLanguageScreensMenusKeepTheirOwnLanguage) {
    // The store is set against the menu about to load, so a menu that merely followed the store
    // would fail. MainMenu, which does follow it, then shows that loading the English menu left
    // the stored choice alone.
    runtime->settings().setInt(kLanguage, 2);
    load("ENMainMenu");
    EXPECT_EQ(text("Menu/UI/Start/Play/Label"), "PLAY");
    load("MainMenu");
    EXPECT_EQ(text("Menu/UI/Start/Play/Label"), "JUGAR");
    // The same check the other way round, with English stored and the Spanish menu loaded.
    runtime->settings().setInt(kLanguage, 1);
    load("ESMainMenu");
    EXPECT_EQ(text("Menu/UI/Start/Play/Label"), "JUGAR");
    EXPECT_EQ(text("Menu/UI/Settings/Panel/Confirm/Question"), "¿Borrar todos los datos guardados?");
    load("MainMenu");
    EXPECT_EQ(text("Menu/UI/Start/Play/Label"), "PLAY");
    EXPECT_EQ(text("Menu/UI/Setup/DifficultyColumn/Name"), "Easy");
}

}  // namespace
}  // namespace gloam::test
