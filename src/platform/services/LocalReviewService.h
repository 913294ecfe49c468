#pragma once
// The local store's review flow. A request is answered after the configured delay of real
// time with a review info, or with the configured error; a launch puts the "Enjoying the
// game?" prompt up and completes when it closes (at once when the settings say the store
// declines to ask, or there is no scene to ask in).

#include "platform/services/ReviewService.h"
#include "platform/services/ServiceSettings.h"

#include <vector>

namespace gloam {

class Runtime;

class LocalReviewService : public ReviewService {
public:
    LocalReviewService(Runtime& runtime, const ReviewSettings& settings);

    std::shared_ptr<ReviewManager> createManager() override;
    void poll() override;

    // Used by the managers.
    std::shared_ptr<ReviewOperation> request();
    std::shared_ptr<ReviewOperation> launch(const ReviewInfo& info);
    int dialogsShown() const { return m_dialogsShown; }

private:
    struct Pending {
        double due;
        std::shared_ptr<ReviewOperation> operation;
        bool isRequest;
    };
    double now() const;

    Runtime& m_runtime;
    const ReviewSettings& m_settings;
    std::vector<Pending> m_pending;
    int m_requests = 0;
    int m_dialogsShown = 0;
};

}  // namespace gloam
