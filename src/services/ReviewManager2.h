#pragma once
// Counts the launches in "TimesLaunched" and, 10 seconds of game time after its scene
// starts, asks the store's review flow for a review. Every start asks; how often the store
// really shows its dialog is the store's decision.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"
#include "platform/services/ReviewService.h"

#include <memory>

namespace gloam {

class ReviewManager2 : public Component {
    GLOAM_COMPONENT(ReviewManager2)
    std::unique_ptr<ReviewInfo> _playReviewInfo;
    std::shared_ptr<ReviewManager> _reviewManager;
    int launchCount = 0;

public:
    int Prefs = 0;  // mirror of launchCount; nothing reads it

    void start() override;

    Routine RequestReviews();

    int launches() const { return launchCount; }
    bool holdsReviewInfo() const { return _playReviewInfo != nullptr; }

private:
    Routine CountAndWait();
};

}  // namespace gloam
