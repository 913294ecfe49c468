/*
 * Carries one interstitial ad from request to release. The start routine loads, waits and shows;
 * the service's answer arrives separately through OnAdLoaded, which stores the ad in
 * _interstitialAd. That one pointer links loading, showing and releasing.
 */
#include "services/AdsManager.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/services/ServiceCodecs.h"
#include "platform/services/Services.h"

namespace gloam {

void AdsManager::start() { startRoutine(LoadAndShow()); }

Routine AdsManager::LoadAndShow() {
    LoadInterstitialAd();
    // Whether or not the load has been answered by then.
    co_await wait(6.0f);
    ShowInterstitialAd();
}

void AdsManager::LoadInterstitialAd() {
    // The held ad goes before the new request, so if that request fails nothing is left to show.
    release();
    log::line("Loading the interstitial ad.");
    AdRequest adRequest;
    // The answer may come after this component is gone, so the callback checks the reference and
    // destroys an ad that has no manager left to take it.
    Ref<AdsManager> self(this);
    runtime().services().ads().loadInterstitial(
        _adUnitId, adRequest, [self](std::unique_ptr<InterstitialAd> ad, const AdError* error) {
            if (AdsManager* manager = self.get()) manager->OnAdLoaded(std::move(ad), error);
            else if (ad) ad->destroy();
        });
}

void AdsManager::OnAdLoaded(std::unique_ptr<InterstitialAd> ad, const AdError* error) {
    // An ad delivered together with an error counts as a failure and is destroyed here, leaving
    // any held ad alone.
    if (!ad || error) {
        log::write(log::Level::Error, "",
                   "interstitial ad failed to load an ad with error : " + (error ? error->message : std::string()));
        if (ad) ad->destroy();
        return;
    }
    const AdResponseInfo* info = ad->responseInfo();
    log::line("Interstitial ad loaded with response : " + (info ? info->text : std::string()));
    // A later answer replaces an ad still held; the older one is released, not dropped.
    release();
    _interstitialAd = std::move(ad);
}

void AdsManager::ShowInterstitialAd() {
    if (!_interstitialAd || !_interstitialAd->canShow()) {
        log::write(log::Level::Error, "", "Interstitial ad is not ready yet.");
        return;
    }
    log::line("Showing interstitial ad.");
    _interstitialAd->show();
    release();
}

void AdsManager::Destruir() { release(); }

// Does nothing when no ad is held, so callers need no check. destroy must run before reset, which
// gives up the pointer.
void AdsManager::release() {
    if (!_interstitialAd) return;
    _interstitialAd->destroy();
    _interstitialAd.reset();
}

GLOAM_COMPONENT_BEGIN(AdsManager)
t.state("_adUnitId", &AdsManager::_adUnitId);
t.state("_interstitialAd", &AdsManager::_interstitialAd);
t.op("LoadInterstitialAd", &AdsManager::LoadInterstitialAd);
t.op("ShowInterstitialAd", &AdsManager::ShowInterstitialAd);
t.op("Destruir", &AdsManager::Destruir);
GLOAM_COMPONENT_END

}  // namespace gloam
