/*
 * Checks how scene text and running code place copies of templates: what a copy takes from its
 * template, what its overrides change, where paths resolve, and when hooks run. Every test starts
 * with the template files written to a temporary assets folder. Some tests build text straight
 * into an unborn scene, which is enough to inspect fields and references. The others load through
 * the scene manager, because they need a live scene, frames to step or templates kept from one
 * scene to the next.
 */
#include "SceneTestSupport.h"
#include "TestProbe.h"

#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gloam::test {
namespace {

constexpr float kStep = 1.0f / 60;

class TemplateTest : public ::testing::Test {
protected:
    // The runtime member already exists when this runs, so the templates have to be found when
    // they are asked for, not when the runtime is made.
    void SetUp() override { writeTestTemplates(assets); }

    // Null means either that the path finds no object or that the object there has no TestProbe.
    TestProbe* probe(Scene& s, const char* path) {
        SceneObject* o = s.findByPath(path);
        return o ? o->getComponent<TestProbe>() : nullptr;
    }

    // Declared before the runtime so that GLOAM_ASSETS is set when the runtime is made. Members
    // are destroyed in reverse, so the folder also outlives the runtime.
    TempAssets assets;
    Runtime runtime;
};

TEST_F(TemplateTest, PlacedTwiceGivesIndependentCopiesWithTheirOverrides) {
    Built b = buildText(runtime, R"(objects:
  - name: Player
    components: [TestProbe]
  - template: Monster
    name: MonsterA
    tag: Boss
    position: [1, 0, 0]
    overrides:
      - {TestProbe: {m_count: 2}}
      - {path: Eyes, TestProbe: {m_partner: Player, enabled: false}}
  - template: Monster
    name: MonsterB
)");
    ASSERT_TRUE(b.ok) << b.report();
    Scene& s = *b.scene;
    TestProbe* a = probe(s, "MonsterA");
    TestProbe* bProbe = probe(s, "MonsterB");
    TestProbe* aEyes = probe(s, "MonsterA/Eyes");
    TestProbe* bEyes = probe(s, "MonsterB/Eyes");
    ASSERT_TRUE(a && bProbe && aEyes && bEyes);
    // Both roots come from one template, so equal pointers would mean that the copies share a
    // component.
    ASSERT_NE(a, bProbe);

    EXPECT_EQ(a->m_count, 2) << "override";
    EXPECT_EQ(bProbe->m_count, 1) << "the template's value";
    EXPECT_EQ(a->sceneObject().tag(), "Boss");
    EXPECT_EQ(bProbe->sceneObject().tag(), "Enemy");
    EXPECT_EQ(a->transform().localPosition(), Vec3(1, 0, 0));
    // The position given for MonsterA moves only its root. Eyes keeps the template's local offset,
    // which is relative to that root.
    EXPECT_EQ(aEyes->transform().localPosition(), Vec3(0, 1.6f, 0));

    // Paths inside the template point into each copy.
    EXPECT_EQ(a->m_target.get(), &aEyes->sceneObject());
    EXPECT_EQ(bProbe->m_target.get(), &bEyes->sceneObject());
    // The path names an object, but the field is a Ref<TestProbe>, so it receives the probe on
    // that object.
    EXPECT_EQ(a->m_partner.get(), aEyes);
    EXPECT_EQ(aEyes->m_target.get(), &a->sceneObject()) << "'.' is the copy's root";
    EXPECT_EQ(bEyes->m_target.get(), &bProbe->sceneObject());

    // Override values resolve from the scene root.
    EXPECT_EQ(aEyes->m_partner.get(), probe(s, "Player"));
    EXPECT_FALSE(aEyes->enabled());
    // Monster.yaml sets no partner on Eyes, so MonsterA's override must not show up in MonsterB.
    EXPECT_FALSE(bEyes->m_partner);
    EXPECT_TRUE(bEyes->enabled());
}

TEST_F(TemplateTest, ATemplatePlacingAnotherResolvesItsOverridesInsideItsOwnCopy) {
    // The first copy is given no name and goes by the template's own, Pack. The second is renamed
    // so that paths can tell the two apart.
    Built b = buildText(runtime, "objects:\n  - template: Pack\n  - template: Pack\n    name: Pack2\n");
    ASSERT_TRUE(b.ok) << b.report();
    Scene& s = *b.scene;
    for (const char* root : {"Pack", "Pack2"}) {
        SCOPED_TRACE(root);
        const std::string path = root;
        TestProbe* pack = probe(s, root);
        TestProbe* eyes = probe(s, (path + "/Leader/Eyes").c_str());
        ASSERT_TRUE(pack && eyes);
        EXPECT_EQ(pack->m_target.get(), &eyes->sceneObject());
        // The '.' is written in Pack.yaml, so it means the Pack copy, although the override lands
        // on Eyes inside the Leader copy.
        EXPECT_EQ(eyes->m_partner.get(), pack);
        EXPECT_EQ(probe(s, (path + "/Leader").c_str())->m_target.get(), &eyes->sceneObject());
    }
}

TEST_F(TemplateTest, InstantiateAtRunTimeWakesTheCopy) {
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText("objects:\n  - name: Spawn\n    position: [0, 0, 5]\n", "Level", &errors));
    runtime.step(kStep);
    Scene& s = *runtime.scene();
    Template* monster = loadTemplate("Monster", runtime.assets(), errors);
    ASSERT_TRUE(monster) << (errors.empty() ? "" : errors[0].text());
    SceneObject* spawn = s.findByPath("Spawn");

    SceneObject* first = instantiate(*monster, s, &spawn->transform());
    SceneObject* second = instantiate(*monster, s, &spawn->transform());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->parentObject(), spawn);
    // Monster.yaml gives its root no position, so the copy sits exactly on its parent at (0, 0,
    // 5).
    EXPECT_EQ(first->transform().position(), Vec3(0, 0, 5));
    auto* p1 = first->getComponent<TestProbe>();
    auto* p2 = second->getComponent<TestProbe>();
    auto* eyes1 = first->transform().find("Eyes")->sceneObject().getComponent<TestProbe>();
    EXPECT_EQ(p1->m_awakeCount, 1);
    EXPECT_EQ(eyes1->m_awakeCount, 1);
    EXPECT_EQ(p1->m_startCount, 0) << "start waits for the next frame";
    EXPECT_EQ(p1->m_target.get(), &eyes1->sceneObject());
    EXPECT_NE(p2->m_target.get(), p1->m_target.get());

    runtime.step(kStep);
    EXPECT_EQ(p1->m_startCount, 1);
    EXPECT_EQ(eyes1->m_startCount, 1);
    EXPECT_EQ(p2->m_startCount, 1);
}

TEST_F(TemplateTest, InstantiateRefusesABrokenTemplateAndLeavesNothing) {
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText("objects:\n  - name: Spawn\n", "Level", &errors));
    runtime.step(kStep);
    Scene& s = *runtime.scene();
    // Its shape is fine; the misspelt field shows when a copy is built.
    Template* broken = loadTemplate("Broken", runtime.assets(), errors);
    ASSERT_TRUE(broken);
    // The counter is static and keeps counting across tests, so it is compared with its earlier
    // value, not with zero.
    const int awakesBefore = TestProbe::s_awakes;
    const size_t objectsBefore = s.objects().size();
    // instantiate is handed no error list here, so its message is looked for in the log, emptied
    // first to rule out older lines.
    log::clearRecent();

    EXPECT_EQ(instantiate(*broken, s), nullptr);
    EXPECT_EQ(TestProbe::s_awakes, awakesBefore) << "no hook ran on the refused copy";
    EXPECT_EQ(s.findByPath("Broken"), nullptr);
    const auto lines = log::recent();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("templates/Broken.yaml:4:19: TestProbe has no field 'm_speeed'") != std::string::npos;
    }));
    // One more frame gives any leftover of the refused copy the chance to wake before the counts
    // are compared.
    runtime.step(kStep);
    EXPECT_EQ(s.objects().size(), objectsBefore);
    EXPECT_EQ(TestProbe::s_awakes, awakesBefore);
}

TEST_F(TemplateTest, ATemplateFieldReadsTheTemplateOnceOnDemand) {
    const char* scene = "objects:\n  - name: Spawner\n    components:\n      - TestProbe: {m_prefab: Lamp}\n";
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(scene, "Level", &errors));
    Template* lamp = runtime.scene()->findByPath("Spawner")->getComponent<TestProbe>()->m_prefab;
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->name(), "Lamp");
    EXPECT_TRUE(lamp->file().ends_with("templates/Lamp.yaml"));

    // Even once the file is gone, the store keeps what it read.
    fs::remove(assets.root() / "templates/Lamp.yaml");
    ASSERT_TRUE(runtime.scenes().loadFromText(scene, "Level", &errors));
    runtime.step(kStep);
    EXPECT_EQ(runtime.scene()->findByPath("Spawner")->getComponent<TestProbe>()->m_prefab, lamp);

    SceneObject* copy = instantiate(*lamp, *runtime.scene());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getComponent<TestProbe>()->m_label, "lamp");
    EXPECT_EQ(copy->getComponent<TestProbe>()->m_awakeCount, 1);
}

TEST_F(TemplateTest, LoadTemplateRefusesBadNamesAndMissingFiles) {
    struct Case {
        const char* name;
        const char* fragment;
    };
    // '../templates/Monster' would lead to a file that exists, so the name itself has to be
    // refused. A null fragment marks the one case that must load.
    for (const Case& c : {Case{"Nope", "no template named 'Nope'"}, Case{"Monstr", "did you mean 'Monster'?"},
                          Case{"../templates/Monster", "is no template name"}, Case{"", "is no template name"},
                          Case{"Loop", nullptr}}) {
        SCOPED_TRACE(c.name);
        std::vector<DocError> errors;
        Template* t = loadTemplate(c.name, runtime.assets(), errors);
        if (!c.fragment) {
            EXPECT_TRUE(t) << "a template's shape is checked on reading; its cycle shows when built";
            continue;
        }
        EXPECT_FALSE(t);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text().find(c.fragment), std::string::npos) << errors[0].text();
    }
}

}  // namespace
}  // namespace gloam::test
