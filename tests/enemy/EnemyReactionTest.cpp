// The reaction volume: props that react while a monster is inside, with one flag for all
// monsters.

#include "EnemyTestSupport.h"

#include "enemy/EnemyReactionTrigger.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/audio/SoundEmitter.h"

namespace gloam::test {
namespace {

class EnemyReactionTest : public EnemyRoomTest {
protected:
    const char* room() const override { return "InteractRoom"; }

    // Inside the shelf's volume (x -11.9..-8.9, z 4.5..7.5), and well outside it.
    static constexpr Vec3 kInsideA{-10, 0, 6};
    static constexpr Vec3 kInsideB{-9.6f, 0, 5};
    static constexpr Vec3 kOutside{-5, 0, 6};

    EnemyReactionTrigger* shelf = nullptr;
    SoundEmitter* sound = nullptr;
    Enemy* second = nullptr;

    void SetUp() override {
        EnemyRoomTest::SetUp();
        shelf = scene->findByPath("Shelf")->getComponent<EnemyReactionTrigger>();
        sound = shelf->m_AS.get();
        ASSERT_NE(sound, nullptr);
        // Both monsters stand where they are put: no patrol of their own.
        second = scene->findByPath("Monster2")->getComponent<Enemy>();
        second->sceneObject().setActive(true);
        for (Enemy* e : {enemy, second}) {
            e->setEnabled(false);
            e->agent->resetPath();
        }
    }
    // Every bottle heads for this clip.
    bool bottlesFadingTo(const char* clip) const {
        for (const Ref<ClipAnimator>& bottle : shelf->m_reactor)
            for (const ClipState& s : bottle->states())
                if (s.name == clip && !(s.playing && s.targetWeight == 1.0f)) return false;
        return !shelf->m_reactor.empty();
    }
};

TEST_F(EnemyReactionTest, TwoMonstersShareOneFlagSoTheFirstToLeaveInterruptsTheReaction) {
    // The first monster came into the world first, so within a physics step its reports come
    // before the second one's: the second leaving clears the flag after the first's stay.
    enemy->transform().setPosition(kInsideA);
    second->transform().setPosition(kInsideB);
    step(3);
    ASSERT_EQ(shelf->reactionState(), 1);
    EXPECT_TRUE(bottlesFadingTo("BottleRattle"));
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(sound->clip(), shelf->m_reactionSound);
    run(0.3f);
    const uint64_t firstPlay = sound->voiceId();
    EXPECT_GT(sound->time(), 0.2f);

    second->transform().setPosition(kOutside);
    step();
    EXPECT_FALSE(shelf->enemyHere()) << "the leave report cleared the flag, the first monster is still inside";
    EXPECT_EQ(shelf->reactionState(), 0) << "a frame tick fell between the leave and the next stay";
    EXPECT_TRUE(bottlesFadingTo("BottleStill"));
    EXPECT_TRUE(sound->isPaused());

    step();
    EXPECT_TRUE(shelf->enemyHere()) << "the next stay report of the monster inside";
    EXPECT_EQ(shelf->reactionState(), 1);
    EXPECT_TRUE(bottlesFadingTo("BottleRattle"));
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_NE(sound->voiceId(), firstPlay) << "the sound starts again from its start";
    EXPECT_LT(sound->time(), 0.05f);

    enemy->transform().setPosition(kOutside);
    step(3);
    EXPECT_EQ(shelf->reactionState(), 0);
    EXPECT_TRUE(bottlesFadingTo("BottleStill"));
    EXPECT_TRUE(sound->isPaused());
}

}  // namespace
}  // namespace gloam::test
