/*
 * Permits the fixed pages when the component awakes, then hands one of them to the link service
 * for each operation called.
 */
#include "services/OpenURL.h"

#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/services/LinkService.h"
#include "platform/services/Services.h"

namespace gloam {

void OpenURL::awake() {
    LinkService& links = runtime().services().links();
    // The openers use these same constants; a new page needs an entry here as well as its own
    // method.
    for (const char* url : {kStorePage, kChatInvite, kMakersProfile}) links.permit(url);
}

void OpenURL::GoToSteam() { runtime().services().links().openURL(kStorePage); }
void OpenURL::DiscordTeam() { runtime().services().links().openURL(kChatInvite); }
void OpenURL::Instagram() { runtime().services().links().openURL(kMakersProfile); }

GLOAM_COMPONENT_BEGIN(OpenURL)
t.op("GoToSteam", &OpenURL::GoToSteam);
t.op("DiscordTeam", &OpenURL::DiscordTeam);
t.op("Instagram", &OpenURL::Instagram);
GLOAM_COMPONENT_END

}  // namespace gloam
