/*
 * Exercises command line parsing, input scripts and the JSON state dump through their public
 * functions. The parser tests pass an argument list and read back either the parsed values or a
 * piece of the error text. The script tests parse lines into events, then apply them from an input
 * hook while stepping a Runtime by 1/60 s, so the hook has to be set before the first step. The
 * dump tests fill a Runtime, step it once and search the text from dumpState for fragments, which
 * ties them to its spacing and key order.
 */
#include "platform/app/CommandLine.h"
#include "platform/app/InputScript.h"
#include "platform/app/StateDump.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/input/Input.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneManager.h"

#include "JsonCheck.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>

namespace gloam {
namespace {

TEST(CommandLineTest, ReadsTheHeadlessRunContract) {
    std::string error;
    auto cl = parseCommandLine({"--headless", "--scene", "Floor1", "--seconds", "2.5", "--seed", "42", "--step",
                                "0.02", "--input", "in.txt", "--dump-state", "out.json", "--data-dir", "d"},
                               error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(cl->scene, "Floor1");
    // The seconds are optional in the result, so this dereference relies on --seconds being among
    // the arguments above.
    EXPECT_DOUBLE_EQ(*cl->seconds, 2.5);
    EXPECT_EQ(cl->seed, 42u);
    EXPECT_FLOAT_EQ(cl->step, 0.02f);
    EXPECT_EQ(cl->inputFile, "in.txt");
    EXPECT_EQ(cl->dumpStateFile, "out.json");
    EXPECT_EQ(cl->dataDir, "d");
    auto shot = parseCommandLine({"--screenshot", "a.png", "--size", "640x360", "--seconds", "1", "--touch"}, error);
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 360);
    EXPECT_TRUE(shot->touch);
    auto bot = parseCommandLine({"--headless", "--seconds", "600", "--bot-skill", "0.8"}, error);
    ASSERT_TRUE(bot) << error;
    EXPECT_TRUE(bot->bot) << "a skill asks for the bot";
    EXPECT_FLOAT_EQ(bot->botSkill, 0.8f);
    // Without --bot-skill the skill stays at its default of 0.5.
    auto plain = parseCommandLine({"--headless", "--seconds", "1", "--bot"}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FLOAT_EQ(plain->botSkill, 0.5f);
    auto batch = parseCommandLine({"--headless", "--seconds", "600", "--games", "20", "--bot"}, error);
    ASSERT_TRUE(batch) << error;
    EXPECT_TRUE(batch->bot) << "the bot plays the games of a batch";
    // A lone "-" counts as one of the files, while "--seed" ends the list, so two entries are
    // expected.
    auto balance = parseCommandLine({"--balance", "a.txt", "-", "--seed", "2"}, error);
    ASSERT_TRUE(balance) << error;
    EXPECT_EQ(balance->balanceFiles, (std::vector<std::string>{"a.txt", "-"}));
}

TEST(CommandLineTest, HelpNamesTheStoreAndTheLogWhereTheyAre) {
    // The expected paths are built from defaultDataDir(), so the test holds on machines where that
    // folder differs.
    const std::string help = usageText();
    EXPECT_NE(help.find(defaultDataDir() + "/settings.db"), std::string::npos) << help;
    EXPECT_NE(help.find(defaultDataDir() + "/gloam.log"), std::string::npos) << help;
}

TEST(CommandLineTest, RefusesBadArgumentsWithAReason) {
    // Each case pairs arguments with a piece of the message they must cause. Only the piece is
    // compared, so the rest of the wording can change freely.
    const struct {
        std::vector<std::string> args;
        const char* fragment;
    } cases[] = {
        {{"--headless"}, "--headless needs --seconds"},
        {{"--seconds", "-1"}, "--seconds takes"},
        {{"--seconds", "nan"}, "--seconds takes"},
        {{"--step", "0"}, "--step takes"},
        {{"--seed", "x"}, "--seed takes"},
        {{"--size", "10x10"}, "--size takes"},
        {{"--scene"}, "needs a value"},
        {{"--frobnicate"}, "unknown option"},
        {{"--replay", "a.replay", "--input", "in.txt"}, "--replay plays the recorded input"},
        {{"--bot", "--seconds", "5"}, "--bot plays a new headless game"},
        {{"--headless", "--bot", "--replay", "a.replay"}, "--bot plays a new headless game"},
        {{"--headless", "--seconds", "5", "--bot-skill", "1.5"}, "--bot-skill takes"},
        {{"--balance", "--seed", "2"}, "--balance takes"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so that a message left by an earlier one cannot satisfy
        // the search below.
        std::string error;
        EXPECT_FALSE(parseCommandLine(c.args, error)) << c.fragment;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

TEST(InputScriptTest, RefusesBadLinesWithFileAndLine) {
    // The second number in a place is a column counted from 1 in the line as written, blanks
    // included. In "1 touch 0 press 1 2" the word press starts at column 11, and the extra blanks
    // in "1   axis Vertical 1e39" move the value to column 19. Faults of the line as a whole carry
    // no column.
    const struct {
        const char* line;
        const char* fragment;
    } cases[] = {
        {"x axis Vertical 1", "in.txt:1: a line starts with its time"},
        {"1 jump", "in.txt:1: unknown command 'jump'"},
        {"1 axis Vertical", "in.txt:1: expected: TIME axis NAME VALUE"},
        {"1 touch 0 press 1 2", "in.txt:1:11: a touch phase is down, move or up"},
        {"1 mouse a b", "in.txt:1:9: expected numbers"},
        {"1 click 4 nan", "in.txt:1:11: expected numbers"},
        {"1 axis \"Mouse X 1", "in.txt:1: a quoted word has no closing quote"},
        // Numbers beyond what their value can hold are refused, not converted.
        {"1 touch 99999999999 down 1 2", "in.txt:1:9: a touch id is a whole number in -2147483648..2147483647"},
        {"1 touch -2147483649 down 1 2", "in.txt:1:9: a touch id is a whole number"},
        {"1 touch 1.5 move 1 2", "in.txt:1:9: a touch id is a whole number"},
        {"1 touch 1e30 up 1 2", "in.txt:1:9: a touch id is a whole number"},
        {"1 touch 2 down 1 1e300", "in.txt:1:18: the y position 1e300 is outside"},
        {"1 mouse -2e6 5", "in.txt:1:9: the x position -2e6 is outside"},
        {"1   axis Vertical 1e39", "in.txt:1:19: the axis value 1e39 is outside"},
    };
    for (const auto& c : cases) {
        InputScript script;
        std::vector<std::string> errors;
        EXPECT_FALSE(script.parse(c.line, "in.txt", errors)) << c.line;
        // One bad line gives exactly one error. The check is an ASSERT because errors[0] is read
        // next.
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_NE(errors[0].find(c.fragment), std::string::npos) << errors[0];
    }
    // The ends of each range are still numbers.
    InputScript script;
    std::vector<std::string> errors;
    // Touch ids go to both ends of a 32-bit int and positions to a million either way, while
    // -3.4e38 lies just inside what a float can hold. The message calls errors.front() only when
    // the parse fails, so a failed parse has to leave at least one error.
    ASSERT_TRUE(script.parse("0 touch 2147483647 down 1000000 -1000000\n0 touch -2147483648 up 0 0\n"
                             "0 axis Mouse -3.4e38\n",
                             "in.txt", errors))
        << errors.front();
    EXPECT_EQ(script.events()[0].touchId, 2147483647);
    EXPECT_EQ(script.events()[0].point, Vec2(1.0e6f, -1.0e6f));
    EXPECT_EQ(script.events()[1].touchId, -2147483648);
    // Compared exactly, so the script's number must round to the same float as the literal.
    EXPECT_EQ(script.events()[2].value, -3.4e38f);
}

TEST(InputScriptTest, EventsApplyInTheFrameTheirTimeIsReached) {
    Runtime runtime;
    runtime.scenes().loadEmpty("script");
    InputScript script;
    std::vector<std::string> errors;
    // The touch at 0.05 s is written after the two lines for 0.1 s and must still apply first:
    // time decides, not the order of the lines.
    ASSERT_TRUE(script.parse("# look around\n0.1 axis Vertical 1\n0.1 button Run\n0.05 touch 3 down 10 20\n", "s",
                             errors));
    bool runSeen = false;
    // The hook applies the script before it reads the button, so a press is seen in the very frame
    // it lands in. runSeen keeps the result because the press is gone a frame later. Script and
    // flag are captured by reference and must outlive the steps.
    runtime.setInputHook([&](Runtime& rt) {
        script.apply(rt);
        runSeen = runSeen || rt.input().buttonDown("Run");
    });
    // Three steps reach the touch at 0.05 s but not the axis at 0.1 s, which therefore still reads
    // 0.
    for (int i = 0; i < 3; ++i) runtime.step(1.0f / 60);  // 0.05 s
    EXPECT_EQ(runtime.input().touchCount(), 1);
    EXPECT_TRUE(runtime.input().touchMode()) << "a scripted finger plays by touch, as a real one";
    EXPECT_FLOAT_EQ(runtime.input().axis("Vertical"), 0.0f);
    for (int i = 0; i < 3; ++i) runtime.step(1.0f / 60);  // 0.1 s
    EXPECT_FLOAT_EQ(runtime.input().axis("Vertical"), 1.0f) << "an axis is held until changed";
    EXPECT_TRUE(runSeen);
    // The seventh frame has no events left, so the Run button from the sixth must have been
    // released by itself.
    runtime.step(1.0f / 60);
    EXPECT_FALSE(runtime.input().buttonDown("Run")) << "a button is down in exactly one frame";
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(runtime.input().touchMode()) << "axes and buttons leave the mode alone";
}

TEST(InputScriptTest, ScriptedKeysAndTheMouseSetTheDesktopMode) {
    // Each line gets a Runtime of its own, since after the first one the mode would already be
    // Desktop and the others would prove nothing.
    for (const char* line : {"0 key W\n", "0 mouse 10 10\n", "0 click 10 10\n"}) {
        Runtime runtime;
        runtime.scenes().loadEmpty("script");
        // Starting in touch mode means that Desktop after the step has to come from the scripted
        // line.
        runtime.input().useMode(InputMode::Touch);
        InputScript script;
        std::vector<std::string> errors;
        ASSERT_TRUE(script.parse(line, "s", errors)) << line;
        runtime.setInputHook([&](Runtime& rt) { script.apply(rt); });
        runtime.step(1.0f / 60);
        EXPECT_EQ(runtime.input().inputMode(), InputMode::Desktop) << line;
    }
}

TEST(CommandLineTest, VersionAndHelpNeedNothingElse) {
    std::string error;
    // --headless alone is refused for want of --seconds, so this parses only if --version lifts
    // that demand.
    auto v = parseCommandLine({"--headless", "--version"}, error);
    ASSERT_TRUE(v) << error;
    EXPECT_TRUE(v->version);
    EXPECT_EQ(versionText(), std::string("gloam ") + GLOAM_VERSION + "\n");
    EXPECT_NE(usageText().find("--version"), std::string::npos);
    EXPECT_FALSE(parseCommandLine({"--version", "--bogus"}, error)) << "an unknown option is still refused";
}

// Names with blanks are written in double quotes, in every command that takes a name.
TEST(InputScriptTest, QuotedNamesLoseTheirQuotes) {
    Runtime runtime;
    std::vector<DocError> problems;
    // The object's name holds a blank and it carries a SoundEmitter, which makes it the target of
    // the call line in the script below.
    ASSERT_TRUE(runtime.scenes().loadFromText(
        "objects:\n  - name: Lamp Post\n    components: [SoundEmitter]\n", "script", &problems));
    InputScript script;
    std::vector<std::string> errors;
    // The text after the unquoted # is a comment and adds no event or argument, so four lines make
    // four events.
    ASSERT_TRUE(script.parse("0 axis \"Mouse X\" 1.5   # look right\n"
                             "0 button \"Pause Menu\"\n"
                             "0 key \"left shift\"\n"
                             "0 call \"Lamp Post\" SoundEmitter SetEnabled false\n",
                             "s", errors))
        << (errors.empty() ? "" : errors.front());
    ASSERT_EQ(script.events().size(), 4u);
    EXPECT_EQ(script.events()[0].args[0], "Mouse X");
    bool pauseSeen = false, shiftSeen = false;
    runtime.setInputHook([&](Runtime& rt) {
        // Apply comes first, so that the button and the key are read in the frame that sets them;
        // the flags then carry the result out of the hook.
        script.apply(rt);
        pauseSeen = pauseSeen || rt.input().buttonDown("Pause Menu");
        shiftSeen = shiftSeen || rt.input().keyDown("left shift");
    });
    runtime.step(1.0f / 60);
    EXPECT_FLOAT_EQ(runtime.input().axis("Mouse X"), 1.5f);
    EXPECT_TRUE(pauseSeen);
    EXPECT_TRUE(shiftSeen);
    // The emitter is off only if the quoted name found the object and the word false arrived as
    // the argument of SetEnabled.
    EXPECT_FALSE(runtime.scene()->findByPath("Lamp Post")->getComponent<SoundEmitter>()->enabled());
}

TEST(StateDumpTest, WritesSceneTimeObjectsSettingsAndLog) {
    Runtime runtime;
    // The quotes in the name must come out escaped, as the "path" fragment below expects.
    runtime.scenes().loadEmpty("dump").createObject("Lamp \"A\"");
    runtime.settings().setInt("XP", 250);
    // One step, hence the "frame": 1 looked for below.
    runtime.step(1.0f / 60);
    const std::string json = dumpState(runtime);
    for (const char* part : {"\"scene\": \"dump\"", "\"frame\": 1", "\"path\": \"Lamp \\\"A\\\"\"", "\"XP\": 250",
                             "\"log\": ["})
        EXPECT_NE(json.find(part), std::string::npos) << part;
}

// Names, keys, values and log lines come from outside (scene files, the store, devices):
// whatever bytes they hold, the dump is one valid JSON document, and text that is UTF-8
// comes through as it was.
TEST(StateDumpTest, IsValidJsonWhateverTheTextsHold) {
    // The text with the NUL needs its explicit length, because a string built from the bare
    // literal would stop after "nul". The 11 bytes take in the literal's own terminator, so this
    // text also ends in a NUL.
    const std::string hostile[] = {
        std::string("Caf\xe9"),            // Latin-1
        std::string("\xc0\xaf"),           // an overlong '/'
        std::string("\xed\xa0\x80"),       // an encoded surrogate
        std::string("cut \xe2\x98"),        // a sequence cut short
        std::string("\xf4\x90\x80\x80"),   // past U+10FFFF
        std::string("nul\0and\x01\x1f\x7f", 11),
        std::string("quote \" back \\ slash /"),
    };
    Runtime runtime;
    Scene& scene = runtime.scenes().loadEmpty("dump");
    int n = 0;
    for (const std::string& text : hostile) {
        scene.createObject(text).setTag(text);
        // The counter gives each key its own ending, 0 to 6, so that no entry can overwrite
        // another. It does not mend the sequence cut short, as a digit cannot continue one.
        runtime.settings().setString(text + std::to_string(n++), text);
        // The text is passed as an argument and not as the format, so nothing in it can be taken
        // for a placeholder.
        log::warn("test", "{}", text);
    }
    // The literal is split after \x91 because a hex escape takes in every hex digit that follows,
    // and the "a" of "and" is one.
    scene.createObject("\xc3\x91" "and\xc3\xba \xe2\x98\xa0");
    // JSON has no way to write NaN or an infinity. NaN is looked for as null below; the infinity
    // is covered by the check of the whole document.
    runtime.settings().setFloat("NaN", std::numeric_limits<float>::quiet_NaN());
    runtime.settings().setFloat("Inf", -std::numeric_limits<float>::infinity());
    runtime.step(1.0f / 60);

    const std::string json = dumpState(runtime);
    const test::JsonCheck check(json);
    EXPECT_TRUE(check.ok()) << "not JSON near: " << check.where();
    EXPECT_NE(json.find("\"path\": \"\xc3\x91" "and\xc3\xba \xe2\x98\xa0\""), std::string::npos) << "UTF-8 is kept";
    EXPECT_NE(json.find("Caf\\ufffd"), std::string::npos) << "a byte that is not UTF-8 is replaced, not dropped";
    EXPECT_NE(json.find("\"NaN\": null"), std::string::npos);
}

TEST(StateDumpTest, MaterialsAndLightsShowTheirSwitchedState) {
    Runtime runtime;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(materials:
  - {name: DumpLampGreen, color: [0, 0.5, 0], emissionColor: [0, 1, 0], keywords: [_EMISSION, _GLOSS]}
  - {name: DumpLampRed, color: [1, 0, 0]}
objects:
  - name: Lamps
    children:
      - {name: A, components: [Light: {intensity: 2, color: [1, 0.5, 0]}]}
      - {name: B, active: false, components: [Light: {}]}
)",
                                              "Level"));
    // One material starts with the emission keyword and one without, so the dump is checked for a
    // switch in each direction. Switching it off removes the keyword but leaves emissionColor as
    // loaded.
    runtime.assets().find<Material>("DumpLampGreen")->disableKeyword("_EMISSION");
    runtime.assets().find<Material>("DumpLampRed")->enableKeyword("_EMISSION");
    // Lamp A is now a disabled light on an active object, while B is an enabled light on an
    // inactive one. Neither shines, so "shining" depends on both states.
    runtime.scene()->findByPath("Lamps/A")->getComponent<Light>()->setEnabled(false);
    runtime.step(1.0f / 60);
    // Removes each line break with the indentation after it, so a fragment can span several lines
    // of the dump. The blank after a colon stays, which is why the fragments have one there and
    // none after a comma.
    const std::string json = std::regex_replace(dumpState(runtime), std::regex("\n *"), "");
    // Colours given with three parts come out with an alpha of 1, and B's empty Light shows the
    // defaults: intensity 1 and white.
    for (const char* part :
         {R"({"name": "DumpLampGreen","color": [0,0.5,0,1],"emissionColor": [0,1,0,1],"emission": false,)"
          R"("keywords": ["_GLOSS"],"texture": null})",
          R"({"name": "DumpLampRed","color": [1,0,0,1],"emissionColor": [0,0,0,1],"emission": true,)"
          R"("keywords": ["_EMISSION"],)",
          R"({"path": "Lamps/A","enabled": false,"shining": false,"intensity": 2,"color": [1,0.5,0,1]})",
          R"({"path": "Lamps/B","enabled": true,"shining": false,"intensity": 1,"color": [1,1,1,1]})"})
        EXPECT_NE(json.find(part), std::string::npos) << part << "\nin\n" << json;
}

}  // namespace
}  // namespace gloam
