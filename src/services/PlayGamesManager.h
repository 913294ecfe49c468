#pragma once
// Signs the player in to the store's game services when its scene starts. The answer is
// received and ignored: signed in or not, the game plays the same.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"
#include "platform/services/SignInService.h"

namespace gloam {

class PlayGamesManager : public Component {
    GLOAM_COMPONENT(PlayGamesManager)
public:
    void start() override;
    void ProcessAuthentication(SignInStatus status);

    int reportsReceived() const { return m_reports; }

private:
    int m_reports = 0;
};

}  // namespace gloam
