/*
 * Queues initialisations and interstitial loads and answers them from poll, so no callback runs
 * inside the call that asked. A load waits until its due time, then answer gives its callback
 * either an ad or an error. The ad handed out is a LocalInterstitial, which puts its creative on
 * the screen through HouseInterstitial when it is shown. Loads, their order and the choice of
 * creative depend on poll being called regularly.
 */
#include "platform/services/LocalAdService.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/HouseInterstitial.h"

#include <algorithm>
#include <fmt/format.h>

namespace gloam {
namespace {

// The house ads, for the game's own levels; each load serves the next one.
constexpr HouseCreative kCreatives[] = {
    {"power-plant", "THE POWER PLANT", "The lights are failing. Throw the levers before it finds you.", "PLAY NOW",
     "picture_2"},
    {"the-pack", "THE PACK", "Three of them. They hunt together, and they remember.", "FACE THEM", "picture_3"},
    {"old-house", "THE OLD HOUSE", "Every picture you take down brings it closer.", "GO BACK IN", "picture_1"},
};

enum AdErrorCode { kInvalidRequest = 1, kNoFill = 3 };

// One loaded ad, good for a single showing: it starts Loaded and moves to Shown or Released, and
// nothing brings it back. destroy changes only the state, so an ad already on the screen stays
// there until the player closes it.
class LocalInterstitial : public InterstitialAd {
public:
    LocalInterstitial(Runtime& runtime, const HouseCreative& creative, std::string unitId, std::string response)
        : m_runtime(runtime), m_creative(creative), m_unitId(std::move(unitId)), m_response{std::move(response)} {}

    bool canShow() const override { return m_state == State::Loaded && m_runtime.scene() != nullptr; }
    void show() override {
        if (!canShow()) {
            log::warn("ads", "interstitial '{}' cannot be shown ({})", m_creative.id,
                      m_state == State::Loaded ? "no scene" : "already shown or released");
            return;
        }
        m_state = State::Shown;
        HouseInterstitial::show(*m_runtime.scene(), m_creative, m_unitId);
    }
    void destroy() override { m_state = State::Released; }
    const AdResponseInfo* responseInfo() const override { return &m_response; }
    std::string handleText() const override {
        const char* state = m_state == State::Loaded ? "loaded" : m_state == State::Shown ? "shown" : "released";
        return fmt::format("interstitial '{}' ({})", m_creative.id, state);
    }

private:
    enum class State { Loaded, Shown, Released };
    Runtime& m_runtime;
    // Refers into kCreatives, which lives as long as the program, so the ad may be kept for any
    // time.
    const HouseCreative& m_creative;
    std::string m_unitId;
    AdResponseInfo m_response;
    State m_state = State::Loaded;
};

}  // namespace

// The settings are held by reference and read when loads are made and answered, so they must
// outlive the service.
LocalAdService::LocalAdService(Runtime& runtime, const AdSettings& settings) : m_runtime(runtime), m_settings(settings) {}

double LocalAdService::now() const { return m_runtime.time().unscaledTime; }

void LocalAdService::initialize(InitializeCallback done) { m_inits.push_back({std::move(done)}); }

void LocalAdService::loadInterstitial(std::string_view adUnitId, const AdRequest&, LoadCallback done) {
    // The unit id is copied because the view may not outlive this call. Asked at 10.0 with a delay
    // of 1.5, the load falls due at 11.5.
    m_loads.push_back({now() + m_settings.loadSeconds, std::string(adUnitId), std::move(done)});
}

void LocalAdService::poll() {
    if (!m_inits.empty()) {
        // Taken out first: a callback may initialise again.
        std::vector<PendingInit> inits = std::move(m_inits);
        m_inits.clear();
        AdServiceStatus status{true, "local house-ad network ready"};
        for (auto& init : inits)
            if (init.done) init.done(status);
    }
    if (m_loads.empty()) return;
    const double t = now();
    // Answered in request order; a callback may ask for another load, which waits its turn.
    for (size_t i = 0; i < m_loads.size();) {
        if (m_loads[i].due > t) {
            ++i;
            continue;
        }
        // Moved out and erased before the callback runs, since a new load made there can
        // reallocate m_loads. The index stays put because the next entry has slid into this place.
        PendingLoad load = std::move(m_loads[i]);
        m_loads.erase(m_loads.begin() + static_cast<long>(i));
        answer(load);
    }
}

void LocalAdService::answer(PendingLoad& load) {
    ++m_loadsAnswered;
    // An empty unit list accepts every unit id.
    const bool knownUnit = m_settings.units.empty() ||
                           std::find(m_settings.units.begin(), m_settings.units.end(), load.unitId) != m_settings.units.end();
    if (!knownUnit || !m_settings.fill) {
        AdError error = knownUnit ? AdError{kNoFill, "No fill."}
                                  : AdError{kInvalidRequest, fmt::format("Invalid request: no ad unit '{}'.", load.unitId)};
        if (load.done) load.done(nullptr, &error);
        return;
    }
    // Failed loads count too: if load 1 is refused, load 2 takes index 1, "the-pack". Load 4 wraps
    // round to index 0.
    const HouseCreative& creative = kCreatives[static_cast<size_t>(m_loadsAnswered - 1) % std::size(kCreatives)];
    std::string response = fmt::format("local house-ad network, unit '{}', creative '{}', load {}", load.unitId,
                                       creative.id, m_loadsAnswered);
    auto ad = std::make_unique<LocalInterstitial>(m_runtime, creative, load.unitId, std::move(response));
    if (load.done) load.done(std::move(ad), nullptr);
}

}  // namespace gloam
