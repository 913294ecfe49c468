#pragma once
// The outside services of one run time: advertising, purchases, sign-in, review, the
// multiplayer room and the link handler. They outlast scenes. Each has a local
// implementation configured by the ServiceSettings; tests may put another in its place
// before a scene uses it. The services are polled once a frame, before the fixed steps,
// and hear when a scene ends.

#include "platform/services/ServiceSettings.h"

#include <memory>

namespace gloam {

class AdService;
class LinkService;
class PurchaseService;
class ReviewService;
class RoomService;
class Runtime;
class Scene;
class SignInService;

class Services {
public:
    explicit Services(Runtime& runtime);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The settings the local services read whenever they act; change them before use.
    ServiceSettings& settings() { return m_settings; }
    const ServiceSettings& settings() const { return m_settings; }

    AdService& ads() { return *m_ads; }
    PurchaseService& purchases() { return *m_purchases; }
    SignInService& signIn() { return *m_signIn; }
    ReviewService& review() { return *m_review; }
    RoomService& room() { return *m_room; }
    LinkService& links() { return *m_links; }

    void setAds(std::unique_ptr<AdService> s);
    void setPurchases(std::unique_ptr<PurchaseService> s);
    void setSignIn(std::unique_ptr<SignInService> s);
    void setReview(std::unique_ptr<ReviewService> s);
    void setRoom(std::unique_ptr<RoomService> s);
    void setLinks(std::unique_ptr<LinkService> s);

    void poll();
    void sceneEnding(Scene& scene);

private:
    Runtime& m_runtime;
    ServiceSettings m_settings;
    std::unique_ptr<AdService> m_ads;
    std::unique_ptr<PurchaseService> m_purchases;
    std::unique_ptr<SignInService> m_signIn;
    std::unique_ptr<ReviewService> m_review;
    std::unique_ptr<RoomService> m_room;
    std::unique_ptr<LinkService> m_links;
};

// Reads assets/services.yaml and then <dataDir>/services.yaml (when present) into the
// run time's service settings; every problem is logged and leaves the value it concerns.
void configureServices(Runtime& runtime, const std::string& assetsRoot, const std::string& dataDir);

}  // namespace gloam
