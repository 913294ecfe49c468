#pragma once
// The store's in-app review flow: a review manager asks for the flow (answered with a
// review info, or an error code), then launches it with that info; whether the store
// really puts a review dialog in front of the player is the store's own decision. Both
// steps are operations that a timed routine waits on (isDone()).

#include "platform/scene/Registry.h"
#include "platform/services/Service.h"

#include <memory>
#include <string>

namespace gloam {

enum class ReviewErrorCode { NoError, ServiceUnavailable, ApiNotAvailable, InvalidRequest, InternalError };
GLOAM_ENUM_NAMES(ReviewErrorCode, {"NoError", 0}, {"ServiceUnavailable", 1}, {"ApiNotAvailable", 2},
                 {"InvalidRequest", 3}, {"InternalError", 4})

// The answer of a successful request, needed to launch the flow.
class ReviewInfo {
public:
    explicit ReviewInfo(std::string text) : m_text(std::move(text)) {}
    std::string handleText() const { return m_text; }

private:
    std::string m_text;
};

// An operation of the review flow that completes later (from the service's poll).
class ReviewOperation {
public:
    bool isDone() const { return m_done; }
    ReviewErrorCode error() const { return m_error; }
    // The review info of a completed request (null for a launch or after an error).
    std::unique_ptr<ReviewInfo> takeResult() { return std::move(m_result); }

    void complete(ReviewErrorCode error, std::unique_ptr<ReviewInfo> result = nullptr) {
        m_error = error;
        m_result = std::move(result);
        m_done = true;
    }

private:
    bool m_done = false;
    ReviewErrorCode m_error = ReviewErrorCode::NoError;
    std::unique_ptr<ReviewInfo> m_result;
};

class ReviewManager {
public:
    virtual ~ReviewManager() = default;
    virtual std::shared_ptr<ReviewOperation> requestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewOperation> launchReviewFlow(const ReviewInfo& info) = 0;
    virtual std::string handleText() const = 0;
};

class ReviewService : public Service {
public:
    virtual std::shared_ptr<ReviewManager> createManager() = 0;
};

}  // namespace gloam
