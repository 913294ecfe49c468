#include "ServicesTestSupport.h"

#include "platform/services/HouseInterstitial.h"
#include "platform/services/ServiceOverlay.h"
#include "platform/ui/Canvas.h"
#include "services/AdsManager.h"

namespace gloam::test {
namespace {

constexpr const char* kAdScene = R"(
objects:
  - name: Ads
    components:
      - AdsIniciar: {}
      - AdsManager: {}
)";

class AdsManagerTest : public ServicesTest {
protected:
    AdsManager& ads() { return *runtime.scene()->findFirst<AdsManager>(); }
};

struct AdCase {
    const char* name;
    double loadSeconds;
    bool fill;
    bool shown;              // the house ad is on the screen after the 6 s
    bool heldAfterwards;     // the manager still holds an ad at 8 s
    const char* loadLine;    // the line the load's answer writes
};

// The show at 6 s takes what the load has brought by then: an ad that came in time is shown
// once and released; one that comes later is held, unshown; a failed load shows nothing.
TEST_F(AdsManagerTest, TheShowAtSixSecondsTakesOnlyAnAdThatHasLoadedByThen) {
    const AdCase cases[] = {
        {"loads before", 2.0, true, true, false, "Interstitial ad loaded with response : "},
        {"loads after", 7.0, true, false, true, "Interstitial ad loaded with response : "},
        {"no fill", 2.0, false, false, false, "interstitial ad failed to load an ad with error : No fill."},
    };
    for (const AdCase& c : cases) {
        SCOPED_TRACE(c.name);
        log::clearRecent();
        settings().ads.loadSeconds = c.loadSeconds;
        settings().ads.fill = c.fill;
        loadText(runtime, kAdScene);
        run(runtime, 5.9f);
        EXPECT_EQ(logged("Loading the interstitial ad."), 1);
        EXPECT_EQ(countInScene<HouseInterstitial>(runtime), 0) << "nothing is shown before 6 s";
        run(runtime, 0.2f);
        EXPECT_EQ(countInScene<HouseInterstitial>(runtime), c.shown ? 1 : 0);
        EXPECT_EQ(logged("Showing interstitial ad."), c.shown ? 1 : 0);
        EXPECT_EQ(logged("Interstitial ad is not ready yet."), c.shown ? 0 : 1);

        run(runtime, 2.0f);
        EXPECT_TRUE(loggedPart(c.loadLine));
        EXPECT_EQ(ads().holdsAd(), c.heldAfterwards);
        EXPECT_EQ(logged("Showing interstitial ad."), c.shown ? 1 : 0) << "one show per start at most";
        if (c.shown) {
            // Drawn over everything the scene authors, until the player closes it.
            auto* ad = runtime.scene()->findFirst<HouseInterstitial>();
            ASSERT_NE(ad, nullptr);
            EXPECT_EQ(ad->getComponent<Canvas>()->sortOrder, overlay::kSortOrder);
            ad->Close();
            run(runtime, 0.1f);
            EXPECT_EQ(countInScene<HouseInterstitial>(runtime), 0);
        }
    }
}

TEST_F(AdsManagerTest, AnAdLoadedLateIsHeldUntilDestruirOrTheNextLoad) {
    settings().ads.loadSeconds = 7.0;
    loadText(runtime, kAdScene);
    run(runtime, 8.0f);
    ASSERT_TRUE(ads().holdsAd());
    ads().Destruir();
    EXPECT_FALSE(ads().holdsAd());

    // The next load releases what is held before it asks again.
    settings().ads.loadSeconds = 0.5;
    ads().LoadInterstitialAd();
    run(runtime, 1.0f);
    ASSERT_TRUE(ads().holdsAd());
    ads().LoadInterstitialAd();
    EXPECT_FALSE(ads().holdsAd());
    EXPECT_EQ(countInScene<HouseInterstitial>(runtime), 0) << "a held ad is never shown by a load";
}

TEST_F(AdsManagerTest, DestruirWithNothingHeldDoesNothing) {
    settings().ads.fill = false;
    loadText(runtime, kAdScene);
    run(runtime, 7.0f);
    ASSERT_FALSE(ads().holdsAd());
    const std::vector<std::string> before = log::recent();
    ads().Destruir();
    ads().Destruir();
    run(runtime, 0.5f);
    EXPECT_FALSE(ads().holdsAd());
    EXPECT_EQ(log::recent(), before) << "no log line, no report";
    EXPECT_EQ(countInScene<HouseInterstitial>(runtime), 0);
}

// Waits count scaled game time: a paused game holds the show.
TEST_F(AdsManagerTest, APausedGameHoldsTheShow) {
    settings().ads.loadSeconds = 1.0;
    loadText(runtime, kAdScene);
    runtime.setTimeScale(0);
    run(runtime, 8.0f);
    EXPECT_EQ(logged("Showing interstitial ad."), 0);
    EXPECT_TRUE(ads().holdsAd()) << "the load is the service's and came in real time";
    runtime.setTimeScale(1);
    run(runtime, 6.1f);
    EXPECT_EQ(logged("Showing interstitial ad."), 1);
    EXPECT_FALSE(ads().holdsAd());
}

}  // namespace
}  // namespace gloam::test
