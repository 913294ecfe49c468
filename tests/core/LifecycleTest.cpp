/*
 * Checks how objects and components live through a Runtime's frames: when hooks run, what lookups
 * find, and how transforms and references behave under change. The fixture gives each test its own
 * Runtime with one empty scene. Tests edit that scene, advance it with runtime.step, and compare
 * what the Recorders wrote to the shared hook log. Edits such as activation act at once, while a
 * destroy is carried out by the next step. Two tests make seeded random edits and hold the version
 * counters to a simple model.
 */
#include "Recorder.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <random>

namespace gloam::test {
namespace {

class LifecycleTest : public ::testing::Test {
protected:
    // The log is a static shared by the whole process, so entries left by an earlier test would
    // break the exact comparisons below.
    void SetUp() override { hookLog().clear(); }
    Runtime runtime;
    // The initialiser calls into runtime, so this member has to stay declared after it.
    Scene& scene = runtime.scenes().loadEmpty("lifecycle");
};

TEST_F(LifecycleTest, HooksRunInOrderAcrossFrames) {
    SceneObject& a = scene.createObject("A");
    a.addComponent<Recorder>();
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"A.awake", "A.onEnable"}));
    runtime.step(1.0f / 60);
    runtime.step(1.0f / 60);
    // The first step gives start and then update, the second only update: start runs once, before
    // the first update.
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"A.awake", "A.onEnable", "A.start", "A.update", "A.update"}));
    scene.destroy(a);
    EXPECT_EQ(hookLog().size(), 5u) << "destroy waits for the end of the frame";
    runtime.step(1.0f / 60);
    // Reading from the back leaves open whether the object still gets an update in its last frame;
    // only the closing onDisable, onDestroy pair is fixed.
    EXPECT_EQ(hookLog().back(), "A.onDestroy");
    EXPECT_EQ(hookLog()[hookLog().size() - 2], "A.onDisable");
}

TEST_F(LifecycleTest, DisabledComponentAwakesButStartsOnlyWhenEnabled) {
    // Building mode holds awake back. Without it addComponent would wake the Recorder at once, as
    // in the test above, and setEnabled(false) would come too late.
    scene.setBuilding(true);
    SceneObject& a = scene.createObject("A");
    auto* r = a.addComponent<Recorder>();
    r->setEnabled(false);
    scene.setBuilding(false);
    EXPECT_TRUE(hookLog().empty()) << "nothing wakes while the scene is being built";
    scene.bringToLife(a);
    runtime.step(0.016f);
    // A disabled component on an active object still awakes, but a whole frame brings it no
    // onEnable, start or update.
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"A.awake"}));
    r->setEnabled(true);
    // onEnable runs inside setEnabled, while start waits for the next step.
    EXPECT_EQ(hookLog().back(), "A.onEnable");
    runtime.step(0.016f);
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"A.awake", "A.onEnable", "A.start", "A.update"}));
}

TEST_F(LifecycleTest, LateActivationOfASubtreeWakesChildrenInOrder) {
    scene.setBuilding(true);
    SceneObject& parent = scene.createObject("P");
    SceneObject& child = scene.createObject("C", &parent.transform());
    parent.addComponent<Recorder>();
    child.addComponent<Recorder>();
    // Only the parent is switched off; the child is inactive through the hierarchy, its own flag
    // still being set.
    parent.setActive(false);
    scene.setBuilding(false);
    scene.bringAllToLife();
    runtime.step(0.016f);
    EXPECT_TRUE(hookLog().empty()) << "an inactive subtree does not wake";
    EXPECT_FALSE(child.activeInHierarchy());
    parent.setActive(true);
    // The waking happens inside setActive, without a frame, and the parent finishes both of its
    // hooks before the child begins.
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"P.awake", "P.onEnable", "C.awake", "C.onEnable"}));
    parent.setActive(false);
    EXPECT_EQ(hookLog().back(), "C.onDisable");
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
}

// Looks the scene up from its awake, as controllers that find their monsters do.
class Finder : public Component {
    GLOAM_COMPONENT(Finder)
public:
    size_t found = 0;
    void awake() override { found = scene().findAll<Recorder>().size(); }
};
GLOAM_COMPONENT_BEGIN(Finder)
GLOAM_COMPONENT_END

TEST_F(LifecycleTest, AnAwakeAtLoadSeesEveryActiveObjectOfTheScene) {
    scene.setBuilding(true);
    // The Finder's root is made before the one it has to count, so its lookup must not depend on
    // later roots having had their turn.
    scene.createObject("First").addComponent<Finder>();
    scene.createObject("Later").addComponent<Recorder>();
    SceneObject& hidden = scene.createObject("Hidden");
    hidden.addComponent<Recorder>();
    hidden.setActive(false);
    scene.setBuilding(false);
    scene.bringAllToLife();
    EXPECT_EQ(scene.findFirst<Finder>()->found, 1u) << "later roots count, inactive ones do not";
}

TEST_F(LifecycleTest, EmptyReferenceStopsTheCallAndPlayGoesOn) {
    SceneObject& a = scene.createObject("A");
    SceneObject& b = scene.createObject("B");
    auto* r = a.addComponent<Recorder>();
    r->other = &b;
    r->TouchOther();
    EXPECT_EQ(b.name(), "B!");
    scene.destroy(b);
    runtime.step(0.016f);
    EXPECT_FALSE(r->other) << "a reference reads empty after a destroy";
    EXPECT_EQ(r->other.get(), nullptr);
    EXPECT_THROW(r->TouchOther(), MissingReference);
    // Emptied here so that the single line expected below can only come from the guarded call.
    log::clearRecent();
    // guarded keeps the exception from reaching the test and turns it into one log line that names
    // the component type, its object and the empty field.
    Scene::guarded(*r, "TouchOther", [&] { r->TouchOther(); });
    auto lines = log::recent();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Recorder on 'A'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("'other'"), std::string::npos) << lines[0];
}

TEST_F(LifecycleTest, FindsByTypeTagNameAndPathAmongActiveObjects) {
    SceneObject& root = scene.createObject("Level");
    SceneObject& door = scene.createObject("Door", &root.transform());
    SceneObject& hidden = scene.createObject("Hidden", &root.transform());
    door.setTag("Interact");
    hidden.setTag("Interact");
    auto* r1 = door.addComponent<Recorder>();
    hidden.addComponent<Recorder>();
    hidden.setActive(false);
    EXPECT_EQ(scene.findFirst<Recorder>(), r1);
    EXPECT_EQ(scene.findAll<Recorder>().size(), 1u);
    EXPECT_EQ(scene.findAll<Recorder>(true).size(), 2u);
    EXPECT_EQ(scene.findWithTag("Interact"), &door);
    // Name, tag and type lookups pass over the inactive object, though it carries the same tag and
    // component as the door; only the path lookup and findAll(true) reach it.
    EXPECT_EQ(scene.findObject("Hidden"), nullptr);
    EXPECT_EQ(scene.findByPath("Level/Hidden"), &hidden);
    EXPECT_EQ(door.getComponentInParent<Recorder>(), r1);
    EXPECT_EQ(root.transform().child(1), &hidden.transform());
    // Moving the second child to index 0 pushes the door from 0 to 1.
    hidden.transform().setSiblingIndex(0);
    EXPECT_EQ(hidden.transform().siblingIndex(), 0);
    EXPECT_EQ(door.transform().siblingIndex(), 1);
}

// Lists gathered by findAll are kept while the structure version stands: on random edits
// (objects and components made and destroyed, activity, parents and sibling order changed,
// moves and frames that change none of it) the version must change whenever a list would.
TEST_F(LifecycleTest, TheStructureVersionChangesWheneverWhatFindAllFindsMayChange) {
    // The fixed seed repeats the same run of edits each time, so a failing step number can be
    // reproduced.
    std::mt19937 random(7);
    std::vector<SceneObject*> objects;
    // Gives a random live object, or null when none is left. Objects destroyed by a frame, alone
    // or with a parent, leave stale pointers in the list; they are dropped first, by comparing
    // addresses only, so a dead object is never dereferenced.
    auto pick = [&]() -> SceneObject* {
        std::erase_if(objects, [&](SceneObject* o) {
            bool alive = false;
            scene.visit([&](SceneObject& s) { alive |= &s == o; });
            return !alive;
        });
        return objects.empty() ? nullptr : objects[random() % objects.size()];
    };
    auto lists = [&] { return std::make_pair(scene.findAll<Recorder>(), scene.findAll<Recorder>(true)); };
    auto before = lists();
    uint64_t version = scene.structureVersion();
    int unchangedChecks = 0;
    for (int step = 0; step < 3000; ++step) {
        SceneObject* o = pick();
        switch (random() % 9) {
            case 0: {
                Transform* parent = o && random() % 2 ? &o->transform() : nullptr;
                objects.push_back(&scene.createObject("O" + std::to_string(step), parent));
                break;
            }
            case 1: if (o) o->addComponent<Recorder>(); break;
            case 2: if (o) o->setActive(random() % 2 == 0); break;
            case 3: if (o && random() % 4 == 0) scene.destroy(*o); break;
            case 4:
                if (o && !o->components().empty() && random() % 3 == 0) scene.destroy(*o->components().front());
                break;
            // The second pick can return o itself or an object below it, so setParent is also
            // asked for parents that would close a loop. One time in three the object goes back to
            // the root level.
            case 5: if (SceneObject* p = pick(); o && p) o->transform().setParent(random() % 3 ? &p->transform() : nullptr); break;
            case 6: if (o) o->transform().setSiblingIndex(static_cast<int>(random() % 4)); break;
            case 7: if (o) o->transform().setPosition({float(step), 0, 0}); break;
            case 8: runtime.step(1.0f / 60); break;
        }
        const auto now = lists();
        // The check runs one way: an unchanged version demands equal lists, while a new version
        // with equal lists is allowed.
        if (scene.structureVersion() == version) {
            ASSERT_EQ(now, before) << "step " << step << ": the lists changed under the same version";
            ++unchangedChecks;
        }
        before = now;
        version = scene.structureVersion();
    }
    // Guards against a version that changes on every step, which would pass the loop without
    // testing anything. Moves and frames are two of nine cases, about 667 of 3000 steps, so 300
    // leaves room for frames that carry out destroys.
    EXPECT_GT(unchangedChecks, 300) << "moves and frames leave the version as it was";
}

TEST_F(LifecycleTest, SetParentKeepsTheWorldPose) {
    SceneObject& a = scene.createObject("A");
    SceneObject& b = scene.createObject("B");
    a.transform().setPosition({10, 0, 0});
    a.transform().setEulerAngles({0, 90, 0});
    b.transform().setPosition({10, 0, 5});
    b.transform().setParent(&a.transform());
    Vec3 p = b.transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    Vec3 local = b.transform().localPosition();
    // Seen from a, b lies 5 along world z, which is local (-5, 0, 0) after the turn. With a moved
    // to the origin, the same local offset puts b at (0, 0, 5).
    EXPECT_NEAR(local.x, -5, 1e-4) << "a quarter turn maps world +z onto local -x";
    a.transform().setPosition({0, 0, 0});
    EXPECT_NEAR(b.transform().position().z, 5, 1e-4);
    EXPECT_NEAR(b.transform().position().x, 0, 1e-4);
}

// A change of a transform gives every transform below it a new version, however changes
// and reads (of versions or of poses) interleave along a chain.
TEST_F(LifecycleTest, EveryChangeAboveATransformSinceItWasReadGivesItANewVersion) {
    SceneObject& root = scene.createObject("Root");
    SceneObject& mid = scene.createObject("Mid");
    SceneObject& leaf = scene.createObject("Leaf");
    mid.transform().setParent(&root.transform());
    leaf.transform().setParent(&mid.transform());
    Transform* chain[] = {&root.transform(), &mid.transform(), &leaf.transform()};
    uint64_t seen[3];
    bool changed[3] = {};
    // Read after the parenting above, so the baseline already includes any version change it
    // caused.
    for (int i = 0; i < 3; ++i) seen[i] = chain[i]->version();
    Vec3 local[3] = {};
    std::mt19937 rng(7);
    for (int step = 0; step < 2000; ++step) {
        // One draw gives both action and depth: 0 to 2 move that transform, 3 to 5 read the one at
        // pick - 3. A 4, for instance, reads mid.
        const int pick = static_cast<int>(rng() % 6);
        const int at = pick % 3;
        if (pick < 3) {
            local[at] = Vec3(static_cast<float>(step), 0, static_cast<float>(at));
            chain[at]->setLocalPosition(local[at]);
            // A move reaches the transform itself and those below it, never those above.
            for (int below = at; below < 3; ++below) changed[below] = true;
        } else if (rng() % 2) {
            const uint64_t v = chain[at]->version();
            if (changed[at]) EXPECT_NE(v, seen[at]) << "step " << step << ", depth " << at;
            else EXPECT_EQ(v, seen[at]) << "step " << step << ", depth " << at;
            seen[at] = v;
            changed[at] = false;
        } else {
            // With no rotation or scale set, the world position is the sum of the local ones;
            // these are small whole numbers, exact in a float. The changed flag stays set, because
            // reading a pose must not use up the new version owed to the next version read.
            Vec3 expected(0.0f);
            for (int above = 0; above <= at; ++above) expected += local[above];
            EXPECT_EQ(chain[at]->position(), expected) << "step " << step;
        }
    }
}

TEST_F(LifecycleTest, DestroyingAParentEndsTheWholeSubtree) {
    SceneObject& p = scene.createObject("P");
    SceneObject& c = scene.createObject("C", &p.transform());
    p.addComponent<Recorder>();
    c.addComponent<Recorder>();
    Ref<SceneObject> childRef(&c);
    scene.destroy(p);
    EXPECT_TRUE(childRef) << "still there until the end of the frame";
    EXPECT_EQ(scene.findObject("C"), nullptr) << "but lookups no longer return it";
    runtime.step(0.016f);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(scene.roots().empty());
    // Exactly one: the child must not be ended a second time on its own account as well as through
    // its parent.
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "C.onDestroy"), 1);
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "P.onDestroy"), 1);
}

}  // namespace
}  // namespace gloam::test
