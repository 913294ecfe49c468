/*
 * Runs one busy physics scene twice in the same process and requires identical results. runOnce()
 * builds a fresh runtime, simulates 240 fixed steps and packs the final poses and the reports into
 * a list of words, which the test compares without tolerance.
 */
#include "PhysicsTestSupport.h"

#include <bit>

namespace gloam::test {
namespace {

// Falling, tumbling crates, a mover walking through them and a volume: everything that
// moved, as bits, and every report heard.
std::vector<uint32_t> runOnce() {
    Runtime runtime;
    Scene& scene = runtime.scenes().loadEmpty("repeat");
    auto add = [&](const char* name, Vec3 at, Vec3 size, bool trigger) -> SceneObject& {
        SceneObject& o = scene.createObject(name);
        // Kept inactive while it is set up, so the collider becomes active with its final size and
        // trigger flag.
        o.setActive(false);
        o.transform().setPosition(at);
        auto* b = o.addComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        o.setActive(true);
        return o;
    };
    add("Floor", {0, -0.5f, 0}, {30, 1, 30}, false);
    add("Volume", {0, 1, 4}, {3, 2, 3}, true).addComponent<ReportLog>();
    std::vector<SceneObject*> moving;
    for (int i = 0; i < 12; ++i) {
        // Crates are 0.5 tall and 0.55 apart in height, so none overlap at the start; the shifts
        // in x and z make them land off centre.
        SceneObject& crate = add("Crate", {0.3f * (i % 3), 0.6f + 0.55f * i, 3.0f + 0.2f * (i % 2)}, {0.5f, 0.5f, 0.5f}, false);
        auto* rb = crate.addComponent<Rigidbody>();
        rb->velocity = {0.1f * i, 0, -0.2f};
        crate.addComponent<ReportLog>();
        moving.push_back(&crate);
    }
    SceneObject& player = scene.createObject("Player");
    player.transform().setPosition({0, 1.2f, -3});
    auto* mover = player.addComponent<CharacterMover>();
    player.addComponent<ReportLog>();
    moving.push_back(&player);
    // The report list outlives a run, so without this the second run would also hold the first
    // one's lines.
    allReports().clear();
    for (int frame = 0; frame < 240; ++frame) {
        runtime.step(1.0f / 60.0f);
        mover->simpleMove({0.5f, 0, 2.0f});
    }
    std::vector<uint32_t> bits;
    for (SceneObject* o : moving) {
        const Vec3 p = o->transform().position();
        const Quat q = o->transform().rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) bits.push_back(std::bit_cast<uint32_t>(f));
    }
    // Hashes follow the order of the reports, so a changed order counts as a difference. std::hash
    // is repeatable just within one program run, so these words must not be stored as expected
    // values.
    for (const std::string& line : allReports()) bits.push_back(static_cast<uint32_t>(std::hash<std::string>{}(line)));
    // Must stay last, as the test reads the report count with back().
    bits.push_back(static_cast<uint32_t>(allReports().size()));
    return bits;
}

TEST(DeterminismTest, TheSameRunGivesTheSameResultBitForBit) {
    const std::vector<uint32_t> first = runOnce();
    const std::vector<uint32_t> second = runOnce();
    EXPECT_GT(first.back(), 10u) << "the run produced reports to compare";
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace gloam::test
