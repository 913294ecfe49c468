#include "services/PlayGamesManager.h"

#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/services/Services.h"

namespace gloam {

void PlayGamesManager::start() {
    Ref<PlayGamesManager> self(this);
    runtime().services().signIn().authenticate([self](SignInStatus status) {
        if (PlayGamesManager* manager = self.get()) manager->ProcessAuthentication(status);
    });
}

void PlayGamesManager::ProcessAuthentication(SignInStatus) {
    // Success or failure, nothing in the game depends on it; only the report is counted.
    ++m_reports;
}

GLOAM_COMPONENT_BEGIN(PlayGamesManager)
t.state("m_reports", &PlayGamesManager::m_reports);
GLOAM_COMPONENT_END

}  // namespace gloam
