// The language tables: scenes name texts by key and get them in the scene's language, with
// English behind every other language; a key English lacks refuses the scene at its place;
// the code's texts are checked and filled in the same way; a bad table is reported where
// it is wrong.

#include "SceneTestSupport.h"

#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Texts.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/TextLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace gloam::test {
namespace {

// The 1 is the number of {} places the code fills in. Texts::check knows this key without being
// handed it, which the tests of check rely on.
const TextKey kProbeGreeting("probe.greeting", 1);

// Nested groups and dotted keys name texts alike: play inside menu is menu.play, while
// probe.greeting is written out whole. The id is the number a stored language setting refers to.
constexpr const char* kEnglish = R"(id: 1
texts:
  menu:
    play: PLAY
    quit: QUIT
  probe.greeting: "Hello, {}!"
)";

// Leaves out menu.quit on purpose, so that the fallback to English can be seen.
constexpr const char* kSpanish = R"(id: 2
texts:
  menu:
    play: JUGAR
  probe.greeting: "¡Hola, {}!"
)";

// Two labels: one whose key both languages have, one that only English has.
constexpr const char* kMenuScene = R"(objects:
  - name: Play
    components:
      - TextLabel: {text: {key: menu.play}}
  - name: Quit
    components:
      - TextLabel: {text: {key: menu.quit}}
)";

// Gives each test an English and a Spanish table in a temporary assets folder, and a runtime that
// shows them.
class TextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log outlives a single test, so it is emptied here for the exact counts below to
        // hold.
        log::clearRecent();
        assets.write("texts/English.yaml", kEnglish);
        assets.write("texts/Spanish.yaml", kSpanish);
    }
    // A missing object gives text such as '(no Play)', so a comparison fails with the reason in
    // view.
    std::string label(const char* path) {
        SceneObject* o = runtime->scene()->findByPath(path);
        return o ? o->getComponent<TextLabel>()->text() : "(no " + std::string(path) + ")";
    }
    // The name Menu is why the errors expected below start with Menu.yaml.
    bool load(const std::string& text, std::vector<DocError>* errors = nullptr) {
        return runtime->scenes().loadFromText(text, "Menu", errors);
    }

    TempAssets assets;
    // Made after the assets folder, so its texts are read from there.
    std::optional<Runtime> runtime{std::in_place};
};

TEST_F(TextsTest, AKeyEnglishLacksRefusesTheSceneAtItsPlace) {
    // A good scene has to be playing first, or there would be nothing for the refused load to
    // leave in place.
    ASSERT_TRUE(load(kMenuScene));
    std::vector<DocError> errors;
    EXPECT_FALSE(load(R"(objects:
  - name: Play
    components:
      - TextLabel: {text: {key: menu.pley}}
  - name: Quit
    components:
      - TextLabel: {text: {key: [menu, quit]}}
)",
                      &errors));
    // Both mistakes come out of one load, so the first does not hide the second. Column 33 is
    // where the misspelt key starts; column 27 is the brace of the inner map, since a list as the
    // key makes the whole map the wrong form.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].text(), "Menu.yaml:4:33: no text 'menu.pley' in " + (assets.root() / "texts/English.yaml").string() +
                                    "; did you mean 'menu.play'?");
    EXPECT_EQ(errors[1].text(), "Menu.yaml:7:27: expected a string, or {key: NAME} for a text of the language tables, "
                                "found a map");
    EXPECT_EQ(label("Play"), "PLAY") << "the scene that was playing stays";
}

TEST_F(TextsTest, TheLanguageIsTheScenesOwnElseTheStoredOneElseEnglish) {
    struct Case {
        std::optional<int> stored;
        const char* pinned;  // the scene's settings: {language: ...}
        const char* play;
    };
    // The stored 7 belongs to no table and falls back to English. The last three cases pin a
    // language in the scene, which wins over a different stored one and over none.
    const std::vector<Case> cases = {
        {std::nullopt, nullptr, "PLAY"}, {1, nullptr, "PLAY"},       {2, nullptr, "JUGAR"},
        {7, nullptr, "PLAY"},            {2, "English", "PLAY"},     {1, "Spanish", "JUGAR"},
        {std::nullopt, "Spanish", "JUGAR"},
    };
    for (const Case& c : cases) {
        SettingsStore& store = runtime->settings();
        // All cases share one runtime, so a value stored by the previous case would otherwise leak
        // into the cases that store nothing.
        store.deleteAll();
        if (c.stored) store.setInt(kLanguageSetting, *c.stored);
        const std::string scene =
            (c.pinned ? "settings: {language: " + std::string(c.pinned) + "}\n" : std::string()) + kMenuScene;
        ASSERT_TRUE(load(scene)) << scene;
        EXPECT_EQ(label("Play"), c.play) << "stored " << c.stored.value_or(0) << ", pinned " << (c.pinned ? c.pinned : "-");
        EXPECT_EQ(label("Quit"), "QUIT") << "Spanish has no quit: the English text stands in";
    }
    EXPECT_EQ(log::countOf("texts: the stored \"Language\" 7 is no language of the texts (English, Spanish); English "
                           "is shown"),
              1);
    // Three of the cases show the scene in Spanish, yet the missing text is logged once.
    EXPECT_EQ(log::countOf("texts: 'menu.quit' has no Spanish text in " + (assets.root() / "texts/Spanish.yaml").string() +
                           "; the English text is shown"),
              1)
        << "one warning however often the text is shown";

    std::vector<DocError> errors;
    // An unknown stored number only falls back, but an unknown language named by the scene refuses
    // the load.
    EXPECT_FALSE(load(std::string("settings: {language: Klingon}\n") + kMenuScene, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text(), "Menu.yaml:1:22: no language 'Klingon' among the texts (English, Spanish)");
}

TEST_F(TextsTest, CodeTextsFollowTheSceneAndFillInTheirPlaces) {
    runtime->settings().setInt(kLanguageSetting, 2);
    ASSERT_TRUE(load(kMenuScene));
    EXPECT_EQ(fillText(textOf(*runtime->scene(), kProbeGreeting), {"Ana"}), "¡Hola, Ana!");
    // The language was chosen when the scene loaded; storing another changes the next scene.
    runtime->settings().setInt(kLanguageSetting, 1);
    EXPECT_EQ(fillText(textOf(*runtime->scene(), kProbeGreeting), {"Ana"}), "¡Hola, Ana!");
    ASSERT_TRUE(load(kMenuScene));
    EXPECT_EQ(fillText(textOf(*runtime->scene(), kProbeGreeting), {"Ann"}), "Hello, Ann!");

    // Values go into the places from left to right. With too few, the remaining {} stay as they
    // are; with too many, the extra ones are dropped.
    EXPECT_EQ(fillText("{} of {}", {"3"}), "3 of {}");
    EXPECT_EQ(fillText("none", {"3"}), "none");
    EXPECT_EQ(fillText("{}{}", {"a", "b"}), "ab");
    // Neither Spanish nor English has this key, so the fallback ends at the key itself.
    EXPECT_EQ(runtime->texts().text(2, "no.such.key"), "no.such.key");
    EXPECT_EQ(log::countOf("texts: no text 'no.such.key' in " + (assets.root() / "texts/English.yaml").string() +
                           "; the key is shown instead"),
              1);
}

TEST_F(TextsTest, TheCheckNamesWhatEachLanguageLacksAndWhatTheCodeNeeds) {
    assets.write("texts/English.yaml", R"(id: 1
texts:
  menu:
    play: PLAY
    quit: QUIT
  probe.greeting: "Hello!"
)");
    assets.write("texts/Spanish.yaml", R"(id: 2
texts:
  menu:
    play: JUGAR
    qiut: SALIR
  probe.greeting: "¡Hola, {}!"
)");
    // A table set of its own, apart from the runtime's, so that loading and checking can be called
    // one after the other.
    Texts texts;
    std::vector<DocError> errors, warnings;
    texts.loadFolder((assets.root() / "texts").string(), errors);
    // Loading must give no errors, so that those found afterwards come from check.
    ASSERT_TRUE(errors.empty()) << errors.front().text();
    texts.check(errors, warnings);
    const std::string english = (assets.root() / "texts/English.yaml").string();
    const std::string spanish = (assets.root() / "texts/Spanish.yaml").string();
    // Looks for one exact message among many, because check also reports the game's keys that
    // these tables lack.
    auto has = [](const std::vector<DocError>& list, const std::string& text) {
        return std::any_of(list.begin(), list.end(), [&](const DocError& e) { return e.text() == text; });
    };
    // 'Hello!' has no {} while the key asks for 1. The Spanish text has its one place, so the next
    // line expects no complaint about it.
    EXPECT_TRUE(has(errors, english + ":6:19: the text of 'probe.greeting' holds {} 0 times; the game fills in 1"));
    EXPECT_FALSE(has(errors, spanish + ":6:19: the text of 'probe.greeting' holds {} 1 times; the game fills in 1"));
    // The game's own keys are missing from these small tables.
    EXPECT_TRUE(has(errors, english + ":3:3: no text 'tips.doorJammed', which the game shows"));
    // A missing key has no place of its own, so the message points at 3:3, where the entries under
    // texts begin. Missing from Spanish is a warning; missing from English is an error.
    EXPECT_TRUE(has(warnings, spanish + ":3:3: 'menu.quit' has no Spanish text; the English text is shown"));
    // Column 11 is where the text SALIR starts, not its key.
    EXPECT_TRUE(has(warnings, spanish + ":5:11: 'menu.qiut' is no English text, so nothing shows it; did you mean "
                                        "'menu.quit'?"));
}

TEST_F(TextsTest, ABadTableIsReportedWhereItIsWrong) {
    struct Case {
        const char* text;
        const char* error;
    };
    // In the case of the key given twice, a.b is written once with a dot and once as b inside a,
    // and both give the same key. The byte F1 is an ñ in Latin-1, but in UTF-8 it would have to be
    // followed by continuation bytes.
    const std::vector<Case> cases = {
        {"texts: {a: A}\n", "T.yaml:1:1: a language table needs its id: (the stored \"Language\" value that picks it)"},
        {"id: one\ntexts: {a: A}\n", "T.yaml:1:5: expected the id as a whole number from 1, found 'one'"},
        {"id: 0\ntexts: {a: A}\n", "T.yaml:1:5: expected the id as a whole number from 1, found '0'"},
        {"id: 3\n", "T.yaml:1:1: a language table needs texts: (a map of keys and texts)"},
        {"id: 3\ntexts: {a: [A, B]}\n", "T.yaml:2:12: expected the text of 'a' or a group of texts, found a list"},
        {"id: 3\ntexts: {a.b: A, a: {b: B}}\n", "T.yaml:2:21: the key 'a.b' is given twice"},
        {"id: 3\ntexts: {a b: A}\n", "T.yaml:2:9: 'a b' is no text key (letters, digits, _ and . between them)"},
        {"id: 3\ntexts: {a: \"Espa\xF1ol\"}\n", "T.yaml:2:17: byte 0xf1 is not UTF-8 here; scene files are UTF-8 text"},
        {"id: 3\nnames: {}\ntexts: {a: A}\n", "T.yaml:2:1: a language table has no key 'names' (keys: id, texts)"},
        {"id: 2\ntexts: {a: A}\n", "T.yaml:1:5: the id 2 is also the id of Spanish"},
    };
    for (const Case& c : cases) {
        Texts texts;
        std::vector<DocError> errors;
        // Loads the English and Spanish tables first: the last case needs id 2 to be taken, and
        // every case checks that a refused table leaves them alone.
        texts.loadFolder((assets.root() / "texts").string(), errors);
        ASSERT_TRUE(errors.empty());
        EXPECT_FALSE(texts.loadLanguage(c.text, "T.yaml", errors)) << c.text;
        ASSERT_FALSE(errors.empty()) << c.text;
        // Only the first error is compared, so a bad table may report more.
        EXPECT_EQ(errors.front().text(), c.error) << c.text;
        EXPECT_EQ(texts.find("English")->find("menu.play")->text, "PLAY") << "the other tables stay";
    }
}

// Uses no fixture, so no temporary folder is set up and assetsRoot() leads to the game's own
// texts.
TEST(ShippedTextsTest, EveryLanguageHasEveryTextAndEveryCodeTextItsPlaces) {
    Texts texts;
    std::vector<DocError> errors, warnings;
    texts.loadFolder(assetsRoot() + "/texts", errors);
    texts.check(errors, warnings);
    // The test's own probe key is no text of the game.
    std::erase_if(errors, [](const DocError& e) { return e.message.find("probe.greeting") != std::string::npos; });
    // One failure for each entry, so a single run lists them all. Warnings fail too, which makes a
    // text that only Spanish lacks count here.
    for (const DocError& e : errors) ADD_FAILURE() << e.text();
    for (const DocError& w : warnings) ADD_FAILURE() << w.text();
    EXPECT_EQ(texts.names(), (std::vector<std::string>{"English", "Spanish"}));
    // The stored language setting holds these numbers, so giving a table another id would change
    // what an already stored choice shows.
    EXPECT_EQ(texts.find(1)->name(), "English");
    EXPECT_EQ(texts.find(2)->name(), "Spanish");
}

}  // namespace
}  // namespace gloam::test
