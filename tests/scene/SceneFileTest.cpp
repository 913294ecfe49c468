/*
 * Feeds scene texts to the loader and checks what comes out: the objects and field values of a
 * good file, the place and wording of errors and warnings for a bad one. Most cases go through
 * `buildText`, which gives a result with the scene, its errors and its warnings but does not bring
 * the objects to life; the event list test loads through the scene manager and steps frames
 * instead. `TestProbe`, registered at the end, supplies a field of many kinds, and the `testclips`
 * section registered near the top stands for an asset section added from outside the loader. Later
 * tests cover asset paths and the shipped scenes, and they change the process environment and
 * working directory, which they put back or unset.
 */
#include "SceneTestSupport.h"
#include "TestProbe.h"

#include "interaction/effectType.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <regex>

namespace gloam::test {
namespace {

// One frame at 60 frames a second, for the test that steps a living scene.
constexpr float kStep = 1.0f / 60;

// An asset section of the tests' own: `testclips: [{name: Hum}]`.
class TestClip : public Asset {
public:
    using Asset::Asset;
    // The static form answers for the type when there is no object at hand. The virtual one
    // forwards to it, so the two cannot drift apart.
    static const char* assetKind() { return "test clip"; }
    const char* kind() const override { return assetKind(); }
};

// The lambda runs while the program's globals are initialised, before a test reads its first
// scene. It returns true just to give the variable a value, and nothing reads that, hence
// `maybe_unused`.
[[maybe_unused]] const bool g_sectionRegistered = [] {
    AssetStore::registerSection("testclips", [](const DocNode& item, LoadContext& ctx) {
        const DocNode* name = item.get("name");
        // Without a plain text name there is nothing to file the clip under, so the error is put
        // at the entry's place and no asset is added.
        if (!name || !name->isScalar()) {
            ctx.error(item, "expected a test clip {name: ...}");
            return;
        }
        // Ownership passes to the store; the tests look the clip up again by type and name.
        ctx.assets().add(std::make_unique<TestClip>(name->scalar()));
    });
    return true;
}();

// GoogleTest makes a new fixture for each test, so no test sees the assets or templates another
// one loaded. `assets` is declared before `runtime`: the folder is there when the runtime is built
// and goes away after it.
class SceneFileTest : public ::testing::Test {
protected:
    // The templates must be on disk before a scene places one, so they are written ahead of the
    // test body.
    void SetUp() override { writeTestTemplates(assets); }
    TempAssets assets;
    Runtime runtime;
};

// One scene sets a value other than the default for the probe's fields, on a door that is itself
// inactive. A second, bare probe on the same door shows that a component without values keeps its
// defaults.
TEST_F(SceneFileTest, FieldsOfEveryKindLandWithTheirValues) {
    Built b = buildText(runtime, R"(settings:
  navigation: {agentRadius: 0.4}
testclips:
  - {name: Creak}
  - {name: Slam}
objects:
  - name: Level
    children:
      - name: Door
        tag: Door
        layer: Interact
        active: false
        position: [1, 2, 3]
        rotation: [0, 90, 0]
        scale: [2, 2, 2]
        components:
          - TestProbe:
              m_count: -4
              m_speed: 2.25
              m_flag: true
              m_label: "left door"
              m_offset: [0.5, -1, 4]
              m_turn: {quaternion: [0, 0, 1, 1]}
              m_tint: "#ff800040"
              m_mask: [Player, Walls]
              m_mood: Hunting
              m_ids: [3, 1, 2]
              m_route: [{point: [1, 0, 0], wait: 0.5}, {point: [0, 0, 2]}]
              m_target: Level/Lamp
              m_partner: Level/Lamp
              m_onUse: [{target: Level/Lamp, component: TestProbe, call: Bump, arg: 5}]
              enabled: false
          - TestProbe
      - name: Lamp
        layer: 13
        components:
          - TestProbe: {m_prefab: Lamp}
)");
    ASSERT_TRUE(b.ok) << b.report();
    Scene& s = *b.scene;

    // Found by path although the door is written `active: false`: the lookup does not skip
    // inactive objects.
    SceneObject* door = s.findByPath("Level/Door");
    SceneObject* lamp = s.findByPath("Level/Lamp");
    ASSERT_TRUE(door && lamp);
    EXPECT_EQ(door->tag(), "Door");
    EXPECT_EQ(door->layer(), layers::Interact);
    EXPECT_EQ(lamp->layer(), 13);
    EXPECT_FALSE(door->activeSelf());
    EXPECT_EQ(door->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(door->transform().localScale(), Vec3(2, 2, 2));
    const Quat yaw90 = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
    // A quaternion and its negation are the same rotation, so the size of the dot product is
    // compared. It is 1 when both turn alike, whichever sign the loader arrived at.
    EXPECT_NEAR(std::abs(glm::dot(door->transform().localRotation(), yaw90)), 1.0f, 1e-5f);

    ASSERT_EQ(door->components().size(), 2u);
    // The door has two probes, so they are told apart by position. Components keep the order of
    // the file, and the first is the one with values.
    auto& p = static_cast<TestProbe&>(*door->components()[0]);
    EXPECT_EQ(p.m_count, -4);
    EXPECT_FLOAT_EQ(p.m_speed, 2.25f);
    EXPECT_TRUE(p.m_flag);
    EXPECT_EQ(p.m_label, "left door");
    EXPECT_EQ(p.m_offset, Vec3(0.5f, -1, 4));
    // The file gives [0, 0, 1, 1], which has length √2. Scaled to length 1 it is about (0, 0,
    // 0.707, 0.707), a quarter turn about z. Left as written, the dot product below would be about
    // 1.414 and miss 1.
    const Quat roll90 = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
    EXPECT_NEAR(std::abs(glm::dot(p.m_turn, roll90)), 1.0f, 1e-5f) << "a quaternion is normalised";
    // The hex digits go in pairs as red, green, blue and alpha: ff is 1, 80 is 128/255, 00 is 0
    // and 40 is 64/255.
    EXPECT_EQ(p.m_tint, Color::rgba(1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f));
    // Layer names become one bit each, at the layer's number, joined with or.
    EXPECT_EQ(p.m_mask.bits, (1u << layers::Player) | (1u << layers::Walls));
    EXPECT_EQ(p.m_mood, Mood::Hunting);
    // The list keeps the order of the file and is not sorted.
    EXPECT_EQ(p.m_ids, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(p.m_route.size(), 2u);
    EXPECT_EQ(p.m_route[0].point, Vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(p.m_route[0].wait, 0.5f);
    EXPECT_EQ(p.m_route[1].point, Vec3(0, 0, 2));
    EXPECT_FLOAT_EQ(p.m_route[1].wait, 0.0f) << "a record field left out keeps its default";
    // Lamp comes after Door in the file: references resolve in the second phase.
    EXPECT_EQ(p.m_target.get(), lamp);
    // The file names an object for this field too, but the field holds a component, so the
    // reference goes to the probe found on the lamp.
    EXPECT_EQ(p.m_partner.get(), lamp->getComponent<TestProbe>());
    ASSERT_EQ(p.m_onUse.calls.size(), 1u);
    EXPECT_EQ(p.m_onUse.calls[0].operationName, "Bump");
    // `std::get` throws if the argument was stored as another type, so this also checks that 5 was
    // turned into the int that `Bump` takes.
    EXPECT_EQ(std::get<int>(p.m_onUse.calls[0].args.at(0)), 5);
    EXPECT_FALSE(p.enabled());

    // Nothing set on the first probe may leak into the second: 7 and "probe" are the defaults, not
    // -4 and "left door".
    auto& defaults = static_cast<TestProbe&>(*door->components()[1]);
    EXPECT_EQ(defaults.m_count, 7);
    EXPECT_EQ(defaults.m_label, "probe");
    EXPECT_TRUE(defaults.enabled());

    TestProbe* lampProbe = lamp->getComponent<TestProbe>();
    ASSERT_TRUE(lampProbe->m_prefab);
    EXPECT_EQ(lampProbe->m_prefab->name(), "Lamp");

    ASSERT_TRUE(s.settingsSection("navigation"));
    // A settings section stays a document node, so the value is still the text "0.4" and not a
    // number.
    EXPECT_EQ(s.settingsSection("navigation")->get("agentRadius")->scalar(), "0.4");
    EXPECT_TRUE(runtime.assets().find<TestClip>("Creak"));
    EXPECT_TRUE(runtime.assets().find<TestClip>("Slam"));
    EXPECT_TRUE(runtime.assets().find<TestClip>("Hum")) << "the Lamp template's own section";

    EXPECT_FALSE(door->isLive()) << "objects stay unborn until the scene is brought to life";
}

// One broken text and the error it must give. A prefix may name a template's file, because a
// mistake inside a template is reported where it stands and not where the template is placed.
struct BrokenCase {
    const char* what;
    const char* text;
    const char* prefix;    // file name (or its last part), line and column
    const char* fragment;  // part of the message
};

TEST_F(SceneFileTest, BrokenFilesAreRefusedWithFileLineColumnAndWhatIsWrong) {
    // Lines and columns count from 1. In the first case the component name starts at column 9, its
    // colon is at 18, the brace at 20 and `m_cont` at 21. Columns count characters and not bytes:
    // in the case with wide characters the stray byte is at column 17, though two letters of two
    // bytes before it would make it 19 in bytes.
    const BrokenCase cases[] = {
        {"misspelt field", "objects:\n  - name: A\n    components:\n      - TestProbe: {m_cont: 3}\n",
         "Level.yaml:4:21: ", "TestProbe has no field 'm_cont'; did you mean 'm_count'?"},
        {"unknown component", "objects:\n  - name: A\n    components:\n      - TestProbb: {m_count: 3}\n",
         "Level.yaml:4:9: ", "unknown component type 'TestProbb'; did you mean 'TestProbe'?"},
        {"wrong type", "objects:\n  - name: A\n    components:\n      - TestProbe: {m_count: fast}\n",
         "Level.yaml:4:30: ", "expected an int, found 'fast'"},
        {"dangling path", "objects:\n  - name: A\n    components:\n      - TestProbe: {m_target: Nowhere/Door}\n",
         "Level.yaml:4:31: ", "no object at path 'Nowhere/Door'"},
        {"duplicate key", "objects:\n  - name: A\n    name: B\n", "Level.yaml:3:5: ", "duplicate key 'name'"},
        {"bad enum name", "objects:\n  - name: A\n    components:\n      - TestProbe: {m_mood: Angry}\n",
         "Level.yaml:4:29: ", "expected a Mood (Calm, Alert, Hunting), found 'Angry'"},
        {"run-time state", "objects:\n  - name: A\n    components:\n      - TestProbe: {m_hits: 2}\n",
         "Level.yaml:4:21: ", "TestProbe.m_hits is run-time state"},
        {"unknown object key", "objects:\n  - name: A\n    positon: [0, 0, 0]\n", "Level.yaml:3:5: ",
         "an object has no key 'positon'; did you mean 'position'?"},
        {"template cycle", "objects:\n  - template: Loop\n", "templates/LoopB.yaml:4:17: ",
         "template 'Loop' places itself (Loop -> LoopB -> Loop)"},
        {"template placing itself", "objects:\n  - template: Self\n", "templates/Self.yaml:4:17: ",
         "template 'Self' places itself (Self -> Self)"},
        {"templates multiplying without end", "objects:\n  - template: Bomb1\n", "templates/Bomb4.yaml:9:17: ",
         "this load places more than 4096 template copies"},
        {"missing template", "objects:\n  - template: Nope\n", "Level.yaml:2:15: ", "no template named 'Nope'"},
        {"misspelt template", "objects:\n  - template: Monstr\n", "Level.yaml:2:15: ", "did you mean 'Monster'?"},
        {"unknown section", "objcts:\n  - name: A\n", "Level.yaml:1:1: ",
         "a scene file has no section 'objcts'; did you mean 'objects'? (sections: settings, objects,"},
        {"object without a name", "objects:\n  - tag: Door\n", "Level.yaml:2:5: ", "an object needs a name"},
        {"name with a slash", "objects:\n  - name: a/b\n", "Level.yaml:2:11: ", "holds a '/'"},
        {"bad layer", "objects:\n  - name: A\n    layer: 32\n", "Level.yaml:3:12: ", "no layer '32' (layers: Default,"},
        {"field not indented under its component",
         "objects:\n  - name: A\n    components:\n      - TestProbe:\n        m_count: 3\n", "Level.yaml:5:9: ",
         "one component per list entry: 'm_count' follows TestProbe"},
        {"unknown operation in an event list",
         "objects:\n  - name: A\n    components:\n      - TestProbe: {m_onUse: [{target: A, component: TestProbe, call: Bumpp}]}\n",
         "Level.yaml:4:71: ", "TestProbe has no operation 'Bumpp' (it has Bump, Configure, SetEnabled)"},
        {"override of a missing child",
         "objects:\n  - template: Monster\n    overrides:\n      - {path: Nose, TestProbe: {m_count: 2}}\n",
         "Level.yaml:4:16: ", "the copy of template 'Monster' has no object at 'Nose' (it has ., Eyes)"},
        {"override climbing out of the copy",
         "objects:\n  - name: A\n    children:\n      - template: Monster\n        overrides: [{path: .., TestProbe: {}}]\n",
         "Level.yaml:5:28: ", "has no object at '..'"},
        {"template placement with components", "objects:\n  - template: Monster\n    components: [TestProbe]\n",
         "Level.yaml:3:5: ", "a template placement takes no components"},
        {"template field naming no template",
         "objects:\n  - name: A\n    components:\n      - TestProbe: {m_prefab: Nope}\n", "Level.yaml:4:31: ",
         "no template named 'Nope'"},
        {"broken template named by a field", "objects:\n  - name: A\n    components:\n      - TestProbe: {m_prefab: Broken}\n",
         "templates/Broken.yaml:4:19: ", "TestProbe has no field 'm_speeed'; did you mean 'm_speed'?"},
        {"not a map of sections", "- name: A\n", "Level.yaml:1:1: ", "expected a scene"},
        // Text that is not UTF-8, by the character an editor shows it at.
        {"a Latin-1 byte", "objects:\n  - name: Caf\xe9\n", "Level.yaml:2:14: ", "byte 0xe9 is not UTF-8 here"},
        {"a stray byte after wide characters", "objects:\n  - name: \"\xc3\x91" "and\xc3\xba\xff\"\n",
         "Level.yaml:2:17: ", "byte 0xff is not UTF-8 here"},
        {"an overlong slash", "objects:\n  - name: a\xc0\xaf" "b\n", "Level.yaml:2:12: ", "byte 0xc0 is not UTF-8"},
        {"an encoded surrogate", "objects:\n  - {name: A, tag: \xed\xa0\x80}\n", "Level.yaml:2:20: ",
         "byte 0xed is not UTF-8"},
        {"a sequence cut short at the end", "objects: []\n# \xe2\x98", "Level.yaml:2:3: ", "byte 0xe2 is not UTF-8"},
        {"a text in UTF-16", "\xff\xfeo", "Level.yaml:1:1: ", "byte 0xff is not UTF-8"},
        {"an escaped lone surrogate", "objects:\n  - name: \"a\\uD800\"\n", "Level.yaml:2:19: ",
         "the escape for U+D800 is no Unicode character"},
        {"an escape past the last character", "objects:\n  - name: \"\\U00110000\"\n", "Level.yaml:2:",
         "the escape for U+110000 is no Unicode character"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        Runtime fresh;  // templates read by an earlier case stay out of this one
        Built b = buildText(fresh, c.text);
        EXPECT_FALSE(b.ok);
        bool found = false;
        for (const DocError& e : b.errors) {
            const std::string text = e.text();
            // The file name may follow a longer path, so the prefix counts at the start of the
            // text or right after a slash. This keeps `Level.yaml` from matching the end of some
            // other file's name.
            const size_t at = text.find(c.prefix);
            if (at != std::string::npos && (at == 0 || text[at - 1] == '/') &&
                text.find(c.fragment, at) != std::string::npos)
                found = true;
        }
        // One error with the right place and message is enough; a text may give others besides.
        EXPECT_TRUE(found) << "wanted " << c.prefix << "..." << c.fragment << "\ngot:\n" << b.report();
    }
}

// Finite numbers that no level means: refused where nothing sensible can stand for them,
// clamped where the nearest end still does what the author meant, and settings no module
// reads, all with their place.
TEST_F(SceneFileTest, AbsurdNumbersAndUnreadSettingsAreCaughtAtTheirPlace) {
    // The full line is compared, so the wording, the number as the file spells it (`-3e7`, not
    // -30000000) and the value put in its place are all fixed here.
    const struct {
        const char* what;
        const char* text;
        const char* line;  // the error or warning expected, in full
        bool refused;
    } cases[] = {
        {"a scale of 1e20", "objects:\n  - name: A\n    scale: [1, 1e20, 1]\n",
         "Level.yaml:3:16: scale 1e20 is outside -10000..10000", true},
        {"a position far off the level", "objects:\n  - name: A\n    position: [-3e7, 0, 0]\n",
         "Level.yaml:3:16: position -3e7 is outside -100000..100000", true},
        {"a negative box", "objects:\n  - name: A\n    components: [{BoxCollider: {size: [1, -2, 1]}}]\n",
         "Level.yaml:3:43: BoxCollider.size -2 is outside 0..100000", true},
        {"an agent faster than sound",
         "objects:\n  - name: A\n    components: [{NavAgent: {speed: 1e9}}]\n",
         "Level.yaml:3:37: NavAgent.speed 1e9 is outside 0..1000", true},
        {"a field of view of 1e20", "objects:\n  - name: A\n    components: [{Camera: {fieldOfView: 1e20}}]\n",
         "Level.yaml:3:41: warning: Camera.fieldOfView 1e20 is outside 1..179; 179 is used", false},
        {"a volume below nothing", "objects:\n  - name: A\n    components: [{SoundEmitter: {volume: -1}}]\n",
         "Level.yaml:3:42: warning: SoundEmitter.volume -1 is outside 0..1; 0 is used", false},
        {"a slider minimum above its maximum",
         "objects:\n  - name: A\n    components: [{Slider: {minValue: 5, maxValue: 1}}]\n",
         "Level.yaml:3:38: warning: Slider minValue 5 is above its maxValue 1; its values stay between the two", false},
        {"a sound that fades out before it fades in",
         "objects:\n  - name: A\n    components: [{SoundEmitter: {minDistance: 9, maxDistance: 2}}]\n",
         "Level.yaml:3:63: warning: SoundEmitter maxDistance 2 is below its minDistance 9; it is raised to it", false},
        {"a misspelt settings section", "settings:\n  navigaton: {agentRadius: 0.4}\nobjects: []\n",
         "Level.yaml:2:3: warning: the settings have no section 'navigaton'; did you mean 'navigation'? (sections: "
         "language, navigation, render); it is ignored",
         false},
        {"an unknown key in a settings section", "settings:\n  render: {fogDensty: 0.1}\nobjects: []\n",
         "Level.yaml:2:12: warning: render settings have no key 'fogDensty' (keys: fogColor, fogDensity, ambient); the "
         "default stays",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Built b = buildText(runtime, c.text);
        // A warning does not stop the load: the file still builds, with the clamped value or the
        // default.
        EXPECT_EQ(b.ok, !c.refused) << b.report();
        // Errors and warnings are counted together, so a refused number may not also give a
        // warning, and a clamped one may not be reported twice.
        ASSERT_EQ(b.errors.size() + b.warnings.size(), 1u) << b.report();
        EXPECT_EQ((c.refused ? b.errors : b.warnings)[0].text(), c.line);
    }

    // What a warning says is used is what the component holds.
    Built b = buildText(runtime,
                        "objects:\n  - name: A\n    components:\n"
                        "      - Camera: {fieldOfView: -5}\n"
                        "      - SoundEmitter: {pitch: 12, minDistance: 9, maxDistance: 2}\n"
                        "      - Image: {fillAmount: 1.5}\n");
    ASSERT_TRUE(b.ok) << b.report();
    // One warning for each value that was changed: the field of view goes from -5 to 1, the pitch
    // from 12 to 3, `maxDistance` from 2 to the 9 of `minDistance`, and the fill from 1.5 to 1.
    // `minDistance` is within its range and gives none.
    EXPECT_EQ(b.warnings.size(), 4u) << b.report();
    SceneObject& a = *b.scene->findByPath("A");
    EXPECT_EQ(a.getComponent<Camera>()->fieldOfView, 1.0f);
    EXPECT_EQ(a.getComponent<SoundEmitter>()->pitch(), 3.0f);
    EXPECT_EQ(a.getComponent<SoundEmitter>()->maxDistance, 9.0f);
    EXPECT_EQ(a.getComponent<Image>()->fillAmount(), 1.0f);
}

// Names a YAML reader would take for a null or a boolean.
enum class Word { Null, True, No, off, Yes };
// The numbers repeat the values of the enumerators in order. The table in the next test compares
// against them, so a new name needs its number in both places.
GLOAM_ENUM_NAMES(Word, {"Null", 0}, {"True", 1}, {"No", 2}, {"off", 3}, {"Yes", 4})

TEST(EnumFieldTest, NamesAreReadAsWrittenWhateverYamlMakesOfTheWord) {
    // Names match by exact case: `Null` is a name and `null` is not. For an accepted row `error`
    // stays empty and is not looked at. The empty text makes a key without a value, which is
    // reported as "nothing" and not as a null.
    const struct {
        const char* text;  // the value of `v`
        int expected;      // -1: refused
        const char* error;
    } cases[] = {
        {"Null", 0, ""},       {"True", 1, ""},           {"No", 2, ""},
        {"off", 3, ""},        {"Yes", 4, ""},            {"\"Null\"", 0, ""},
        {"Null  # none", 0, ""},
        {"null", -1, "expected a Word (Null, True, No, off, Yes), found 'null'"},
        {"~", -1, "found '~'"},
        {"", -1, "found nothing"},
        {"true", -1, "found 'true'"},
    };
    // Lends its asset store to the load contexts; no scene is loaded here.
    Runtime runtime;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParsedDocument doc = parseDocument(std::string("v: ") + c.text + "\n", "Level.yaml");
        ASSERT_TRUE(doc.root);
        LoadContext ctx("Level.yaml", nullptr, runtime.assets());
        // A known start value, so that a refused word can be seen to have left the variable alone.
        Word w = Word::Yes;
        // The codec writes through the pointer and reports through the context. It returns no
        // result, so success is read from the context's error list.
        codecOf<Word>().load(&w, *doc.root->get("v"), ctx);
        if (c.expected >= 0) {
            // The message after `<<` is evaluated only when the check fails, so `errors()[0]` is
            // not touched while the list is empty.
            EXPECT_FALSE(ctx.hasErrors()) << ctx.errors()[0].text();
            EXPECT_EQ(static_cast<int>(w), c.expected);
        } else {
            ASSERT_TRUE(ctx.hasErrors());
            EXPECT_NE(ctx.errors()[0].text().find(c.error), std::string::npos) << ctx.errors()[0].text();
            EXPECT_EQ(w, Word::Yes) << "a refused value leaves the field";
        }
    }
    // In flow lists and maps, and for the picture effects.
    ParsedDocument doc = parseDocument("{list: [Null, No, Null], effect: Null}", "Level.yaml");
    // A new context, since errors collect in the one they were reported to.
    LoadContext ctx("Level.yaml", nullptr, runtime.assets());
    std::vector<Word> list;
    codecOf<std::vector<Word>>().load(&list, *doc.root->get("list"), ctx);
    // Starts at another value than the one expected, so that a load which wrote nothing would
    // show.
    effectType effect = effectType::RandomBad;
    codecOf<effectType>().load(&effect, *doc.root->get("effect"), ctx);
    EXPECT_FALSE(ctx.hasErrors());
    EXPECT_EQ(list, (std::vector<Word>{Word::Null, Word::No, Word::Null}));
    EXPECT_EQ(effect, effectType::Null);
}

TEST_F(SceneFileTest, EveryMistakeOfAFileIsReportedInLineOrder) {
    Built b = buildText(runtime, R"(objects:
  - name: A
    components:
      - TestProbe: {m_target: B/Missing, m_cont: 1}
  - name: B
    positon: [0, 0, 0]
    components:
      - TestProbe: {m_count: 2.5}
      - NoSuchThing
)");
    EXPECT_FALSE(b.ok);
    ASSERT_EQ(b.errors.size(), 5u) << b.report();
    for (size_t i = 1; i < b.errors.size(); ++i)
        EXPECT_LE(b.errors[i - 1].mark.line, b.errors[i].mark.line) << b.report();
    EXPECT_EQ(b.errors[0].mark.line, 4);
    EXPECT_EQ(b.errors[4].mark.line, 9);
}

// One list with targets of several kinds is invoked twice, the second time with B destroyed. The
// order is visible in A's bumps, which collect over both rounds.
TEST_F(SceneFileTest, EventListsCallInOrderAndSkipATargetDestroyedLater) {
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(objects:
  - name: Panel
    components:
      - TestProbe:
          m_onUse:
            - {target: A, component: TestProbe, call: Bump, arg: 1}
            - {target: B, component: TestProbe, call: Bump, arg: 2}
            - {target: C, call: SetActive, arg: false}
            - {target: A, component: TestProbe, call: SetEnabled, arg: false}
            - {target: A, component: TestProbe, call: Bump, arg: 3}
  - name: A
    components: [TestProbe]
  - name: B
    components: [TestProbe]
  - name: C
)",
                                              "Level", &errors));
    runtime.step(kStep);
    Scene& s = *runtime.scene();
    // Looks the object up afresh at each call and expects it to be there, so it must not be asked
    // for B once B is destroyed.
    auto probe = [&](const char* path) { return s.findByPath(path)->getComponent<TestProbe>(); };
    TestProbe* a = probe("A");
    SceneObject* c = s.findByPath("C");
    const EventList& onUse = probe("Panel")->m_onUse;

    onUse.invoke();
    // The 3 arrives although the call before it disabled A's probe: a disabled component still
    // takes calls from an event list.
    EXPECT_EQ(a->m_bumps, (std::vector<int>{1, 3}));
    EXPECT_EQ(probe("B")->m_bumps, (std::vector<int>{2}));
    EXPECT_FALSE(c->activeSelf());
    EXPECT_FALSE(a->enabled());

    // Switched back on so that the second round has something to switch off; otherwise the last
    // check would pass on what the first round left.
    c->setActive(true);
    s.destroy(*s.findByPath("B"));
    // A frame passes after the destruction, so B is gone when the list is invoked again.
    runtime.step(kStep);
    // Leaves just the lines of the second round to be counted.
    log::clearRecent();
    onUse.invoke();
    EXPECT_EQ(log::countOf("events: the target 'B' of Bump is gone; that call is skipped"), 1);
    EXPECT_EQ(a->m_bumps, (std::vector<int>{1, 3, 1, 3})) << "the calls after the missing target still run";
    EXPECT_FALSE(c->activeSelf());
}

// Deterministic byte edits of a valid scene: whatever comes out, the loader answers with
// errors of the right shape and never crashes, throws or leaks (under the sanitizers).
TEST_F(SceneFileTest, MutatedAndTruncatedScenesNeverCrashTheLoader) {
    // Uses settings, assets, nesting, references, event lists, overrides and templates, so that a
    // random edit has a chance to hit each of these parts of the loader.
    const std::string valid = R"(settings:
  navigation: {agentRadius: 0.4}
testclips:
  - {name: Creak}
objects:
  - name: Level
    layer: Walls
    rotation: {quaternion: [0, 0, 0, 1]}
    children:
      - name: Door
        position: [1, 2, 3]
        components:
          - TestProbe:
              m_count: 3
              m_tint: [1, 0.5, 0]
              m_mask: [Player, Walls]
              m_mood: Alert
              m_route: [{point: [1, 0, 0], wait: 0.5}]
              m_target: Level/Lamp
              m_partner: Level/Lamp
              m_onUse: [{target: Level/Lamp, component: TestProbe, call: Bump, arg: 5}]
              m_prefab: Lamp
      - name: Lamp
        components: [TestProbe]
  - template: Monster
    name: M1
    overrides:
      - {path: Eyes, TestProbe: {m_partner: Level/Lamp, enabled: false}}
  - template: Pack
)";
    // If the starting text were itself refused, every variant could fail for that one reason and
    // the edits would test little.
    ASSERT_TRUE(buildText(runtime, valid).ok) << buildText(runtime, valid).report();

    // Mostly characters with a meaning in YAML, plus white space, a backslash and a few plain
    // ones, so that an edit tends to change the structure and not just a word.
    const std::string palette = ":-[]{},#&*!|>'\"%@` \n\t0aZ/.~\\";
    // File, line, column and message, with line and column counted from 1. The dot does not match
    // a line break, so a message must also fit on one line.
    const std::regex shape(R"(^.+:[1-9][0-9]*:[1-9][0-9]*: .+$)");
    // The seed is fixed and the standard defines what `mt19937` yields, so a failing variant comes
    // back on every run.
    std::mt19937 rng(20240611u);
    // A number from 0 up to but not including `n`, with 0 for `n` = 0 to avoid dividing by zero.
    // The remainder is taken by hand because the standard distributions may give other numbers in
    // another library, which would change the variants.
    auto below = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); };
    int refused = 0;
    for (int variant = 0; variant < 1500; ++variant) {
        std::string text = valid;
        const int edits = 1 + static_cast<int>(below(3));
        // One to three edits, each on the result of the last. An edit can leave the text empty,
        // and then there is no place left to edit.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = below(text.size());
            switch (below(5)) {
                case 0: text[at] = palette[below(palette.size())]; break;
                // Takes out one to eight characters; near the end of the text `erase` stops at the
                // end.
                case 1: text.erase(at, 1 + below(8)); break;
                case 2: text.insert(at, 1, palette[below(palette.size())]); break;
                // Cuts the text at the chosen place, as a file written halfway would be. A cut at
                // 0 leaves it empty and ends the edits.
                case 3: text.resize(at); break;
                case 4: {  // duplicates the line holding `at`
                    // The line runs from just after the previous line break up to and including
                    // its own. In "ab\ncd\n" with `at` 4, `begin` is 3 and `end` is 5, so the
                    // three characters "cd\n" are doubled. A last line without a break is taken to
                    // the end of the text.
                    const size_t begin = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
                    const size_t end = text.find('\n', at);
                    const std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin + 1);
                    text.insert(begin, line);
                    break;
                }
            }
        }
        // Declared outside the macro so that the result is still in reach after the check that
        // nothing was thrown.
        Built b;
        ASSERT_NO_THROW(b = buildText(runtime, text)) << text;
        // Some edits leave a valid scene, such as one inside a name that nothing refers to. There
        // is nothing more to check then.
        if (b.ok) continue;
        ++refused;
        ASSERT_FALSE(b.errors.empty()) << "refused without a reason:\n" << text;
        for (const DocError& e : b.errors)
            ASSERT_TRUE(std::regex_match(e.text(), shape)) << "'" << e.text() << "' for:\n" << text;
    }
    // Guards the test itself: if the edits became harmless, the checks on errors would hardly run
    // and the test would still pass. The bar is one variant in five.
    EXPECT_GT(refused, 300) << "the edits should break most variants";
}

// A bare name becomes a file below the root's scenes folder, while a text with a slash or a
// `.yaml` ending counts as a path already. The second half takes the root setting away and tries
// the places looked at instead.
TEST(AssetPaths, RootFilePathsAndSceneNames) {
    TempAssets assets;
    const std::string root = assets.root().string();
    EXPECT_EQ(assetsRoot(), root);
    EXPECT_EQ(sceneFilePath("Floor1"), root + "/scenes/Floor1.yaml");
    for (const char* path : {"levels/Floor1", "Floor1.yaml", "/abs/Floor1.yaml", "../x/Floor1.yaml"})
        EXPECT_EQ(sceneFilePath(path), path) << "a path is taken as it is";
    // The two names with a zero byte need their length given, 9 and 11, because a plain literal
    // would end at the zero. The second has a slash and the right ending, so it would pass as a
    // path were it not for that byte. The answer to a refused name is an empty path.
    for (const std::string& bad : {std::string(""), std::string(".."), std::string("a..b"), std::string("a\\b"),
                                   std::string("Floor\0One", 9), std::string("dir/x\0.yaml", 11)})
        EXPECT_EQ(sceneFilePath(bad), "") << "refused: " << bad;

    // Written in the reverse of the expected order, so the list below also shows that names are
    // sorted.
    assets.write("scenes/Beta.yaml", "objects: []\n");
    assets.write("scenes/Alpha.yaml", "objects: []\n");
    assets.write("scenes/notes.txt", "not a scene\n");
    // A folder with the ending of a scene file must not be listed as a scene.
    fs::create_directories(assets.root() / "scenes/Folder.yaml");
    EXPECT_EQ(sceneNames(), (std::vector<std::string>{"Alpha", "Beta"}));

    // Without GLOAM_ASSETS: ./assets when it holds scenes/, else (no assets near the test
    // program) the source tree's.
    unsetenv("GLOAM_ASSETS");
    // The working directory belongs to the whole process, so it is kept here and restored at the
    // end for the tests that follow.
    const fs::path cwd = fs::current_path();
    fs::create_directories(assets.root() / "work/assets/scenes");
    fs::create_directories(assets.root() / "empty");
    ASSERT_EQ(chdir((assets.root() / "work").c_str()), 0);
    // The answer is the relative path, so it holds just as long as the working directory stays the
    // same.
    EXPECT_EQ(assetsRoot(), "assets");
    ASSERT_EQ(chdir((assets.root() / "empty").c_str()), 0);
    std::error_code ec;
    // Asks whether both paths lead to the same folder, since they may be spelt differently. With
    // an error code, a missing folder gives false and not an exception.
    EXPECT_TRUE(fs::equivalent(assetsRoot(), fs::path(GLOAM_SOURCE_DIR) / "assets", ec)) << assetsRoot();
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

// Checks the project's real scenes against the loader, so a renamed field or component shows up
// here with the file and place that still use the old name.
TEST(ShippedScenes, EveryShippedSceneLoads) {
    setenv("GLOAM_ASSETS", GLOAM_SOURCE_DIR "/assets", 1);
    Runtime runtime;
    const std::vector<std::string> names = sceneNames();
    // Makes sure the list was read at all: with no names the loop below would check nothing and
    // pass.
    EXPECT_NE(std::find(names.begin(), names.end(), "Empty"), names.end());
    for (const std::string& name : names) {
        std::vector<DocError> errors;
        EXPECT_TRUE(runtime.scenes().validate(name, errors)) << name;
        // Each error becomes a failure of its own, so one run lists the mistakes of all the
        // scenes.
        for (const DocError& e : errors) ADD_FAILURE() << e.text();
    }
    // Beyond validation, one scene is really loaded and looked at.
    ASSERT_TRUE(runtime.scenes().loadNow("Empty"));
    ASSERT_EQ(runtime.scene()->roots().size(), 1u);
    EXPECT_EQ(runtime.scene()->roots()[0]->sceneObject().name(), "Level");
    // Removed again so that tests after this one do not read the source tree's assets.
    unsetenv("GLOAM_ASSETS");
}

}  // namespace

// Names the keys of one `m_route` entry. It stands outside the unnamed namespace, as a member of a
// type from a header must be defined in a namespace that encloses the type.
void Waypoint::describe(RecordBuilder<Waypoint>& r) { r.field("point", &Waypoint::point).field("wait", &Waypoint::wait); }

// Ties the names used in scene texts to the members of the probe. The loader takes both its
// lookups and its suggestions from this table, so `m_cont` is answered with `m_count`. `enabled`
// and `SetEnabled` are not listed here, yet scenes may use them on the probe.
GLOAM_COMPONENT_BEGIN(TestProbe)
    t.field("m_count", &TestProbe::m_count);
    t.field("m_speed", &TestProbe::m_speed);
    t.field("m_flag", &TestProbe::m_flag);
    t.field("m_label", &TestProbe::m_label);
    t.field("m_offset", &TestProbe::m_offset);
    t.field("m_turn", &TestProbe::m_turn);
    t.field("m_tint", &TestProbe::m_tint);
    t.field("m_mask", &TestProbe::m_mask);
    t.field("m_mood", &TestProbe::m_mood);
    t.field("m_ids", &TestProbe::m_ids);
    t.field("m_route", &TestProbe::m_route);
    t.field("m_target", &TestProbe::m_target);
    t.field("m_partner", &TestProbe::m_partner);
    t.field("m_onUse", &TestProbe::m_onUse);
    t.field("m_prefab", &TestProbe::m_prefab);
    // Registered as state and not as a field: the name is known, but a scene that sets it is
    // refused with "is run-time state" instead of "has no field".
    t.state("m_hits", &TestProbe::m_hits);
    t.state("m_awakeCount", &TestProbe::m_awakeCount);
    t.state("m_startCount", &TestProbe::m_startCount);
    t.state("m_bumps", &TestProbe::m_bumps);
    // Given without parameter names, so messages show it as `Bump(int)`.
    t.op("Bump", &TestProbe::Bump);
    // The names go with the parameters by position and appear in error texts as `int id, float
    // speed` and so on. Changing one means changing the messages the operation call tests expect.
    t.op("Configure", &TestProbe::Configure, {"id", "speed", "flag", "label", "mood", "target", "partner"});
GLOAM_COMPONENT_END

}  // namespace gloam::test
