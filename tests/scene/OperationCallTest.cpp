// Operations with several typed arguments, from a scene's event lists and an input
// script's `call` lines, checked against the operation's parameters.

#include "SceneTestSupport.h"
#include "TestProbe.h"

#include "platform/app/InputScript.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <regex>

namespace gloam::test {
namespace {

// One frame at 60 frames a second, the length passed to each `runtime.step` below.
constexpr float kStep = 1.0f / 60;

// A panel whose event list configures B with one argument of every kind.
constexpr const char* kScene = R"(objects:
  - name: Panel
    components:
      - TestProbe:
          m_onUse:
            - target: B
              component: TestProbe
              call: Configure
              args: [-3, 0.25, true, "two words", Hunting, A, B]
            - {target: B, component: TestProbe, call: Bump, args: [4]}
            - {target: A, call: SetActive, args: [false]}
  - name: A
  - name: B
    components: [TestProbe]
)";

// Finds a fragment anywhere in a recent log line. Lines pile up until `log::clearRecent`, so a
// caller that checks one step clears the log just before it.
bool logHas(const std::string& fragment) {
    for (const std::string& line : log::recent())
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

// Goes through both routes to the same operation: `invoke` on the panel's event list, then a
// script applied in the input hook. Each argument has to arrive in the type of its parameter, so
// -3 is an int, `Hunting` a `Mood`, A an object and B the `TestProbe` on that object.
TEST(OperationCallTest, EventListsAndScriptsPassEveryArgumentInItsParametersKind) {
    TempAssets assets;
    Runtime runtime;
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(kScene, "Level", &errors)) << (errors.empty() ? "" : errors[0].text());
    runtime.step(kStep);
    Scene& s = *runtime.scene();
    SceneObject* a = s.findByPath("A");
    TestProbe* b = s.findByPath("B")->getComponent<TestProbe>();
    const EventList& onUse = s.findByPath("Panel")->getComponent<TestProbe>()->m_onUse;

    onUse.invoke();
    // A reference into B's probe, not a copy, so the checks after the script read what the second
    // call wrote.
    const TestProbe::Configured& got = b->m_configured;
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.id, -3);
    EXPECT_FLOAT_EQ(got.speed, 0.25f);
    EXPECT_TRUE(got.flag);
    EXPECT_EQ(got.label, "two words");
    EXPECT_EQ(got.mood, Mood::Hunting);
    EXPECT_EQ(got.target, a);
    EXPECT_EQ(got.partner, b);
    EXPECT_EQ(b->m_bumps, (std::vector<int>{4})) << "args: with one value is one argument";
    EXPECT_FALSE(a->activeSelf()) << "built-ins take args: too";

    JsonWriter w;
    codec::dumpEventList(onUse, w);
    // The writer breaks the list over indented lines. Taking out each line break with the spaces
    // after it leaves `[-3,0.25,...` on one line, while the space in `"args": [` stays because no
    // line break comes before it.
    const std::string dump = std::regex_replace(w.str(), std::regex("\n *"), "");
    // Enumerators, objects and components are dumped as the names a scene uses, so the target
    // reads "A" and the component argument reads "B", the object it sits on.
    EXPECT_NE(dump.find(R"("args": [-3,0.25,true,"two words","Hunting","A","B"])"), std::string::npos) << dump;

    // The same call from an input script, in both forms; words are read as scene values.
    a->setActive(true);
    InputScript script;
    std::vector<std::string> scriptErrors;
    // One line names the object before the component, the other leaves the object out. Arguments
    // are split at spaces, and the quotes keep `a b` together as one label.
    ASSERT_TRUE(script.parse("0 call B TestProbe Configure 7 1 false \"a b\" Alert B Panel\n"
                             "0 call TestProbe Configure 8 2.5 true label Calm A B\n",
                             "in.txt", scriptErrors));
    // The hook holds `script` by reference, so the script has to outlive every step that runs the
    // hook.
    runtime.setInputHook([&](Runtime& rt) { script.apply(rt); });
    runtime.step(kStep);
    // One call came from the event list and one from the first script line. A count of 3 would
    // mean that the line without an object had reached B as well.
    EXPECT_EQ(got.calls, 2);
    // "call TestProbe ..." reaches the first active TestProbe: the panel's.
    const TestProbe::Configured& panel = s.findByPath("Panel")->getComponent<TestProbe>()->m_configured;
    EXPECT_EQ(panel.calls, 1);
    EXPECT_EQ(panel.id, 8);
    EXPECT_FLOAT_EQ(panel.speed, 2.5f);
    EXPECT_EQ(panel.mood, Mood::Calm);
    EXPECT_EQ(panel.partner, b);
    EXPECT_EQ(got.id, 7);
    EXPECT_EQ(got.label, "a b");
    EXPECT_EQ(got.mood, Mood::Alert);
    // `target` takes an object and `partner` a component, so the word B arrives here as B's
    // object, while Panel arrives below as the probe found on it.
    EXPECT_EQ(got.target, &b->sceneObject());
    EXPECT_EQ(got.partner, s.findByPath("Panel")->getComponent<TestProbe>());
}

TEST(OperationCallTest, ArgumentsThatDoNotFitTheParametersAreRefusedAtTheirPlace) {
    // `at` is searched for in `call` and its first match gives the expected column, so it must be
    // text that does not occur earlier in the call.
    const struct {
        const char* what;
        const char* call;  // one event call on B
        const char* at;    // where in the call the error points
        const char* fragment;
    } cases[] = {
        {"too few", "{target: B, component: TestProbe, call: Configure, args: [1, 2]}", "[1, 2]",
         "Configure(int id, float speed, bool flag, string label, Mood mood, object target, TestProbe partner) "
         "takes 7 arguments (args: [...]), found 2"},
        {"one arg: for several", "{target: B, component: TestProbe, call: Configure, arg: 1}", "1}",
         "takes 7 arguments (args: [...]), found 1"},
        {"wrong kind", "{target: B, component: TestProbe, call: Configure, args: [1, 2, yes, x, Calm, A, B]}", "yes",
         "Configure(int id, float speed, bool flag, string label, Mood mood, object target, TestProbe partner), "
         "argument 3: expected true or false, found 'yes'"},
        {"unknown enumeration name",
         "{target: B, component: TestProbe, call: Configure, args: [1, 2, true, x, Sad, A, B]}", "Sad",
         "argument 5: expected a Mood (Calm, Alert, Hunting), found 'Sad'"},
        {"object without the component",
         "{target: B, component: TestProbe, call: Configure, args: [1, 2, true, x, Calm, A, A]}", "A]",
         "argument 7: object 'A' has no TestProbe"},
        {"dangling object path",
         "{target: B, component: TestProbe, call: Configure, args: [1, 2, true, x, Calm, Nope, B]}", "Nope",
         "argument 6: no object at path 'Nope'"},
        {"one argument of the wrong kind", "{target: B, component: TestProbe, call: Bump, arg: 1.5}", "1.5",
         "Bump(int): expected an int, found '1.5'"},
        {"too many for a built-in", "{target: B, call: SetActive, args: [true, false]}", "[true",
         "SetActive(bool) takes one argument (arg: value), found 2"},
        {"argument to an operation without parameters", "{target: B, component: TestProbe, call: SetEnabled}",
         "SetEnabled", "SetEnabled(bool) takes one argument (arg: value), found 0"},
        {"both arg and args", "{target: B, component: TestProbe, call: Bump, arg: 1, args: [1]}", "[1]",
         "takes arg: (one value) or args: (a list), not both"},
        {"args not a list", "{target: B, component: TestProbe, call: Bump, args: 1}", "1}",
         "args: is a list of values"},
    };
    TempAssets assets;
    // Opens the scene up to the inside of the `m_onUse` list; the matching closers are added when
    // the text is built. The call therefore starts in the fourth line, right after the last
    // character of this head.
    const std::string head = "objects:\n  - name: A\n  - name: B\n    components: [{TestProbe: {m_onUse: [";
    const size_t lineStart = head.rfind('\n') + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Runtime runtime;
        const std::string call = c.call;
        // Columns count from 1. The head's last line is 40 characters long and `[1, 2]` starts at
        // offset 57 of the first call, so that error must begin with `Level.yaml:4:98: `.
        const std::string prefix =
            "Level.yaml:4:" + std::to_string(head.size() - lineStart + call.find(c.at) + 1) + ": ";
        Built b = buildText(runtime, head + call + "]}}]\n");
        EXPECT_FALSE(b.ok);
        bool found = false;
        // Place and message must be in the same error, with the place at its very start. Further
        // errors for the same call do not fail the case.
        for (const DocError& e : b.errors)
            found = found || (e.text().rfind(prefix, 0) == 0 && e.text().find(c.fragment) != std::string::npos);
        EXPECT_TRUE(found) << "wanted " << prefix << "..." << c.fragment << "\ngot:\n" << b.report();
    }
}

// A script knows nothing of the operations while it is parsed, so these lines parse without
// complaint. The mismatch shows when the hook applies them to a running scene, and then it is a
// log line, not a failed load.
TEST(OperationCallTest, ScriptCallsThatDoNotFitAreLoggedWithTheirLineAndSkipped) {
    const struct {
        const char* line;
        const char* fragment;
    } cases[] = {
        {"0 call B TestProbe Bump", "in.txt:1: call: Bump(int) takes 1 (one a word), found 0"},
        {"0 call B TestProbe Bump 1 2", "in.txt:1: call: Bump(int) takes 1 (one a word), found 2"},
        {"0 call TestProbe Bump one", "in.txt:1: call: Bump(int), argument 1: expected an int, found 'one'"},
        {"0 call B TestProbe Configure 1 2 true x Sad A B", "argument 5: expected a Mood (Calm, Alert, Hunting)"},
        {"0 call B TestProbe Configure 1 2 true x Calm Nope B", "argument 6: no object at path 'Nope'"},
        {"0 call B TestProbe Bumpp", "in.txt:1: call: TestProbe has no operation Bumpp"},
    };
    TempAssets assets;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Runtime runtime;
        ASSERT_TRUE(runtime.scenes().loadFromText(kScene, "Level"));
        InputScript script;
        std::vector<std::string> errors;
        ASSERT_TRUE(script.parse(c.line, "in.txt", errors));
        runtime.setInputHook([&](Runtime& rt) { script.apply(rt); });
        // Cleared after loading and parsing, so a matching line can come only from the step that
        // applies the script.
        log::clearRecent();
        runtime.step(kStep);
        EXPECT_TRUE(logHas(c.fragment)) << "wanted " << c.fragment;
        const TestProbe* b = runtime.scene()->findByPath("B")->getComponent<TestProbe>();
        // A refused call must leave no trace: `Bump 1 2` may not run with its first word alone,
        // and `Configure` may not run with the arguments that did fit.
        EXPECT_TRUE(b->m_bumps.empty());
        EXPECT_EQ(b->m_configured.calls, 0);
    }
}

}  // namespace
}  // namespace gloam::test
