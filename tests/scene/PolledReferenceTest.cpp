#include "platform/core/Log.h"
#include "platform/core/MissingOnce.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gloam::test {

// Polls a reference and a list of references on every frame tick.
class PollProbe : public Component {
    GLOAM_COMPONENT(PollProbe)
public:
    Ref<SceneObject> m_one;
    std::vector<Ref<SceneObject>> m_many;
    int m_ticks = 0;

    void update() override {
        ++m_ticks;
        m_missing.get(m_one, *this, "update");
        for (const Ref<SceneObject>& r : m_many) m_missing.get(r, *this, "update");
    }

private:
    MissingOnce m_missing;
};

GLOAM_COMPONENT_BEGIN(PollProbe)
    t.field("m_one", &PollProbe::m_one);
    t.field("m_many", &PollProbe::m_many);
GLOAM_COMPONENT_END

namespace {

int lines(const std::string& fragment) {
    int n = 0;
    for (const std::string& line : log::recent()) n += line.find(fragment) != std::string::npos;
    return n;
}

// A reference read every frame that goes empty is one line per field, named as the scene
// names it, also for the elements of a list.
TEST(PolledReferenceTest, AnEmptyReferenceIsReportedOncePerFieldAndNamedInLists) {
    log::clearRecent();
    Runtime runtime;
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(
objects:
  - name: Poller
    components:
      - PollProbe: {m_one: A, m_many: [B, C, D]}
  - {name: A}
  - {name: B}
  - {name: C}
  - {name: D}
)", "Poll", &errors));
    Scene& scene = *runtime.scene();
    for (int i = 0; i < 5; ++i) runtime.step(1.0f / 60);
    EXPECT_EQ(lines("is empty"), 0);
    scene.destroy(*scene.findObject("A"));
    scene.destroy(*scene.findObject("C"));
    scene.destroy(*scene.findObject("D"));
    for (int i = 0; i < 60; ++i) runtime.step(1.0f / 60);
    EXPECT_EQ(scene.findObject("Poller")->getComponent<PollProbe>()->m_ticks, 65) << "the probe goes on ticking";
    EXPECT_EQ(lines("PollProbe on 'Poller' (update): reference 'm_one' (SceneObject) is empty"), 1);
    EXPECT_EQ(lines("reference 'm_many' (SceneObject) is empty"), 1);
    EXPECT_EQ(lines("(unnamed)"), 0);
}

}  // namespace
}  // namespace gloam::test
