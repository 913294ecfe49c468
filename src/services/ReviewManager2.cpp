#include "services/ReviewManager2.h"

#include "game/Prefs.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/services/ServiceCodecs.h"
#include "platform/services/Services.h"
#include "platform/settings/SettingsStore.h"

#include <climits>

namespace gloam {

void ReviewManager2::start() { startRoutine(CountAndWait()); }

Routine ReviewManager2::CountAndWait() {
    SettingsStore& store = runtime().settings();
    const int stored = store.getInt(kTimesLaunched, 0);
    // A count at the top of the int range stays there rather than wrapping to a negative one.
    launchCount = stored == INT_MAX ? stored : stored + 1;
    store.setInt(kTimesLaunched, launchCount);
    Prefs = launchCount;
    co_await wait(10.0f);
    startRoutine(RequestReviews());
}

Routine ReviewManager2::RequestReviews() {
    _reviewManager = runtime().services().review().createManager();
    std::shared_ptr<ReviewOperation> request = _reviewManager->requestReviewFlow();
    // The wait holds a plain pointer; the operation stays owned by this routine's local.
    ReviewOperation* requested = request.get();
    co_await until([requested] { return requested->isDone(); });
    if (request->error() != ReviewErrorCode::NoError) co_return;
    _playReviewInfo = request->takeResult();
    if (!_playReviewInfo) co_return;
    std::shared_ptr<ReviewOperation> launch = _reviewManager->launchReviewFlow(*_playReviewInfo);
    ReviewOperation* launched = launch.get();
    co_await until([launched] { return launched->isDone(); });
    // The launch's outcome is not examined.
    _playReviewInfo.reset();
}

GLOAM_COMPONENT_BEGIN(ReviewManager2)
t.state("_playReviewInfo", &ReviewManager2::_playReviewInfo);
t.state("_reviewManager", &ReviewManager2::_reviewManager);
t.state("launchCount", &ReviewManager2::launchCount);
t.field("Prefs", &ReviewManager2::Prefs);
GLOAM_COMPONENT_END

}  // namespace gloam
