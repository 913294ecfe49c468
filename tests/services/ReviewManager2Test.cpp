#include "ServicesTestSupport.h"

#include "game/Prefs.h"
#include "platform/services/ReviewDialog.h"
#include "platform/settings/SettingsStore.h"
#include "services/ReviewManager2.h"

namespace gloam::test {
namespace {

constexpr const char* kReviewScene = R"(
objects:
  - name: Review
    components:
      - ReviewManager2: {}
)";

class ReviewManager2Test : public ServicesTest {
protected:
    ReviewManager2& review() { return *runtime.scene()->findFirst<ReviewManager2>(); }
    ReviewDialog* dialog() { return runtime.scene()->findFirst<ReviewDialog>(); }
};

// Every start counts one launch, on a fresh store from 1; every start asks for a review
// 10 seconds later, whatever the count.
TEST_F(ReviewManager2Test, EveryStartCountsALaunchAndAsksForAReviewTenSecondsLater) {
    ASSERT_FALSE(runtime.settings().hasKey(kTimesLaunched));
    for (int start = 1; start <= 5; ++start) {
        SCOPED_TRACE(start);
        loadText(runtime, kReviewScene);
        run(runtime, kFrame);
        EXPECT_EQ(runtime.settings().getInt(kTimesLaunched), start);
        EXPECT_EQ(review().launches(), start);
        EXPECT_EQ(review().Prefs, start);

        run(runtime, 9.8f);
        EXPECT_EQ(dialog(), nullptr) << "not before 10 seconds";
        run(runtime, 0.8f);  // the request is answered after half a second
        ASSERT_NE(dialog(), nullptr);
        dialog()->NotNow();
        run(runtime, 0.1f);
        EXPECT_EQ(dialog(), nullptr);
    }
    EXPECT_EQ(runtime.settings().getInt(kTimesLaunched), 5);
}

TEST_F(ReviewManager2Test, AFailedRequestEndsQuietlyWithoutAPrompt) {
    settings().review.requestError = ReviewErrorCode::ServiceUnavailable;
    loadText(runtime, kReviewScene);
    run(runtime, 12.0f);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(runtime.settings().getInt(kTimesLaunched), 1) << "the launch is counted all the same";
}

TEST_F(ReviewManager2Test, AnsweringThePromptEndsTheLaunchAndLetsTheReviewInfoGo) {
    loadText(runtime, kReviewScene);
    run(runtime, 10.6f);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(review().holdsReviewInfo()) << "held while the flow is up";
    dialog()->Yes();
    run(runtime, 0.1f);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(loggedPart("answered 'yes'"));
    EXPECT_FALSE(review().holdsReviewInfo());
    run(runtime, 11.0f);
    EXPECT_EQ(dialog(), nullptr) << "one prompt per start";
}

}  // namespace
}  // namespace gloam::test
