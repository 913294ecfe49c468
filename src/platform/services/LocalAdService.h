#pragma once
// The local advertising network: it serves house interstitials for the game's own
// content. A load is answered after the configured delay of real time (the run time's
// unscaled clock), with an ad or with "No fill." when the settings say so or the unit is
// unknown to the network.

#include "platform/services/AdService.h"
#include "platform/services/ServiceSettings.h"

#include <vector>

namespace gloam {

class Runtime;

class LocalAdService : public AdService {
public:
    LocalAdService(Runtime& runtime, const AdSettings& settings);

    void initialize(InitializeCallback done) override;
    void loadInterstitial(std::string_view adUnitId, const AdRequest& request, LoadCallback done) override;
    void poll() override;

    int loadsAnswered() const { return m_loadsAnswered; }

private:
    struct PendingLoad {
        double due;
        std::string unitId;
        LoadCallback done;
    };
    struct PendingInit {
        InitializeCallback done;
    };
    double now() const;
    void answer(PendingLoad& load);

    Runtime& m_runtime;
    const AdSettings& m_settings;
    std::vector<PendingLoad> m_loads;
    std::vector<PendingInit> m_inits;
    int m_loadsAnswered = 0;
};

}  // namespace gloam
