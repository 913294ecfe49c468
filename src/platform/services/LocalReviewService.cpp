/*
 * Answers review requests and launches through ReviewOperation objects that the caller receives at
 * once and that are completed later. Both kinds of answer wait in m_pending until poll finds them
 * due, except a launch that opens the dialog, whose operation goes to the dialog instead. Managers
 * only pass calls on, so they all share the one queue and its counters.
 */
#include "platform/services/LocalReviewService.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/ReviewDialog.h"

#include <fmt/format.h>

namespace gloam {
namespace {

class LocalReviewManager : public ReviewManager {
public:
    explicit LocalReviewManager(LocalReviewService& service) : m_service(service) {}
    std::shared_ptr<ReviewOperation> requestReviewFlow() override { return m_service.request(); }
    std::shared_ptr<ReviewOperation> launchReviewFlow(const ReviewInfo& info) override { return m_service.launch(info); }
    std::string handleText() const override { return "local review manager"; }

private:
    // A plain reference: the service must outlive the managers it creates.
    LocalReviewService& m_service;
};

}  // namespace

LocalReviewService::LocalReviewService(Runtime& runtime, const ReviewSettings& settings)
    : m_runtime(runtime), m_settings(settings) {}

double LocalReviewService::now() const { return m_runtime.time().unscaledTime; }

std::shared_ptr<ReviewManager> LocalReviewService::createManager() { return std::make_shared<LocalReviewManager>(*this); }

std::shared_ptr<ReviewOperation> LocalReviewService::request() {
    auto op = std::make_shared<ReviewOperation>();
    m_pending.push_back({now() + m_settings.requestSeconds, op, true});
    return op;
}

std::shared_ptr<ReviewOperation> LocalReviewService::launch(const ReviewInfo& info) {
    auto op = std::make_shared<ReviewOperation>();
    Scene* scene = m_runtime.scene();
    if (!m_settings.showDialog || !scene) {
        log::info("review", "review flow for {} completed without a prompt", info.handleText());
        // Due at once but still left to poll, so the caller holds the operation before it
        // completes.
        m_pending.push_back({now(), op, false});
        return op;
    }
    ++m_dialogsShown;
    ReviewDialog::show(*scene, op);
    return op;
}

void LocalReviewService::poll() {
    if (m_pending.empty()) return;
    const double t = now();
    for (size_t i = 0; i < m_pending.size();) {
        if (m_pending[i].due > t) {
            ++i;
            continue;
        }
        // Taken out before complete is called, so a request or launch made as a result can add to
        // m_pending without disturbing this entry.
        Pending p = std::move(m_pending[i]);
        m_pending.erase(m_pending.begin() + static_cast<long>(i));
        if (!p.isRequest) {
            p.operation->complete(ReviewErrorCode::NoError);
        } else if (m_settings.requestError != ReviewErrorCode::NoError) {
            p.operation->complete(m_settings.requestError);
        } else {
            // Counts only requests that succeed, so the first info is number 1 and an error uses
            // up no number.
            ++m_requests;
            p.operation->complete(ReviewErrorCode::NoError,
                                  std::make_unique<ReviewInfo>(fmt::format("local review info {}", m_requests)));
        }
    }
}

}  // namespace gloam
