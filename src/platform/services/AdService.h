#pragma once
// The mobile advertising service, as far as interstitial ads go: initialise it, load one
// interstitial for an ad unit, show it full screen, release it. Loads are answered later,
// from poll(), with either an ad or an error.

#include "platform/services/Service.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gloam {

// What the service says once it has initialised.
struct AdServiceStatus {
    bool ready = false;
    std::string description;
};

// A request for an ad; the default request asks for nothing in particular.
struct AdRequest {};

struct AdError {
    int code = 0;
    std::string message;
};

// What the service knows about how a loaded ad was chosen.
struct AdResponseInfo {
    std::string text;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    // Whether show() would put the ad on the screen now.
    virtual bool canShow() const = 0;
    // Puts the ad on the screen, over everything, until the player closes it. The ad stays
    // on the screen after the handle is released.
    virtual void show() = 0;
    // Releases the handle; an ad that was never shown is thrown away.
    virtual void destroy() = 0;
    // Null when the service gave none.
    virtual const AdResponseInfo* responseInfo() const = 0;
    // For the state dump.
    virtual std::string handleText() const = 0;
};

class AdService : public Service {
public:
    using InitializeCallback = std::function<void(const AdServiceStatus&)>;
    // Exactly one of ad and error may be null (a service may also give neither).
    using LoadCallback = std::function<void(std::unique_ptr<InterstitialAd> ad, const AdError* error)>;

    virtual void initialize(InitializeCallback done) = 0;
    virtual void loadInterstitial(std::string_view adUnitId, const AdRequest& request, LoadCallback done) = 0;
};

}  // namespace gloam
