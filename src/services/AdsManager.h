#pragma once
// One interstitial ad per start of the scene: it asks for the ad before the first frame,
// and 6 seconds of game time later shows it if it has come by then, releasing it right
// after. An ad that comes later is kept, unshown, until the next load or Destruir.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"
#include "platform/services/AdService.h"

#include <memory>
#include <string>

namespace gloam {

class AdsManager : public Component {
    GLOAM_COMPONENT(AdsManager)
public:
    // The game's ad unit at the advertising service.
    static constexpr const char* kAdUnitId = "gloam-menu-interstitial";

private:
    std::string _adUnitId = kAdUnitId;
    std::unique_ptr<InterstitialAd> _interstitialAd;

public:
    void start() override;

    void LoadInterstitialAd();
    void ShowInterstitialAd();
    // Releases the held ad, if there is one.
    void Destruir();

    bool holdsAd() const { return _interstitialAd != nullptr; }

private:
    Routine LoadAndShow();
    void OnAdLoaded(std::unique_ptr<InterstitialAd> ad, const AdError* error);
    void release();
};

}  // namespace gloam
