/*
 * Implements the fixture that the menu tests share: it points the asset folder at the menu
 * fixtures, loads scenes at once and steps the runtime in fixed frames. The lookups throw when an
 * object or label is missing, which ends the test at that point.
 */
#include "MenuTestSupport.h"

#include "platform/core/Log.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/TextLabel.h"

#include <cmath>
#include <cstdlib>

namespace gloam::test {

void MenuTest::SetUp() {
    setenv("GLOAM_ASSETS", GLOAM_TEST_FIXTURES "/menu", 1);
    log::clearRecent();
}

void MenuTest::TearDown() { unsetenv("GLOAM_ASSETS"); }

void MenuTest::load(const std::string& name) {
    std::vector<DocError> errors;
    // A failed ASSERT leaves only this helper, so the calling test carries on with whatever scene
    // was there before.
    ASSERT_TRUE(runtime.scenes().loadNow(name, &errors)) << (errors.empty() ? name : errors.front().text());
}

void MenuTest::loadText(const std::string& yaml, const std::string& name) {
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(yaml, name, &errors)) << (errors.empty() ? name : errors.front().text());
}

void MenuTest::frames(int n) {
    for (int i = 0; i < n; ++i) runtime.step(kFrame);
}

// Rounds to the nearest frame, so 0.25 s is 15 frames.
void MenuTest::run(float seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }

SceneObject& MenuTest::object(const std::string& path) {
    SceneObject* o = scene().findByPath(path);
    if (!o) throw std::runtime_error("no object " + path + " in scene " + sceneName());
    return *o;
}

const std::string& MenuTest::text(const std::string& path) {
    auto* label = object(path).getComponent<TextLabel>();
    if (!label) throw std::runtime_error("no TextLabel on " + path);
    return label->text();
}

bool MenuTest::logged(const std::string& fragment) {
    for (const std::string& line : log::recent())
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

// These names are what event lists and invokeByName use to reach the counters.
GLOAM_COMPONENT_BEGIN(EventTally)
t.state("interacts", &EventTally::interacts);
t.state("saves", &EventTally::saves);
t.op("Interact", &EventTally::Interact);
t.op("Save", &EventTally::Save);
GLOAM_COMPONENT_END

}  // namespace gloam::test
