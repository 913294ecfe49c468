#pragma once
// The menu's three external pages, opened with the device's link handler. The addresses
// are fixed here, and only they are permitted to the handler.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class OpenURL : public Component {
    GLOAM_COMPONENT(OpenURL)
public:
    // The game's store page on a PC game storefront.
    static constexpr const char* kStorePage = "https://store.gloam.example/app/gloam";
    // The invitation to the players' chat server.
    static constexpr const char* kChatInvite = "https://chat.gloam.example/invite/gloam";
    // The makers' profile on a photo-sharing service.
    static constexpr const char* kMakersProfile = "https://photos.gloam.example/gloam.makers";

    void awake() override;

    void GoToSteam();
    void DiscordTeam();
    void Instagram();
};

}  // namespace gloam
