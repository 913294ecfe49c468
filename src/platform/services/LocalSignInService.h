#pragma once
// The local game-services sign-in: it signs the player in to a local profile (the
// configured name, else the desktop user's), answering at the next poll; when the settings
// make it unavailable it answers Cancelled.

#include "platform/services/ServiceSettings.h"
#include "platform/services/SignInService.h"

#include <vector>

namespace gloam {

class LocalSignInService : public SignInService {
public:
    explicit LocalSignInService(const SignInSettings& settings);

    void authenticate(Callback done) override;
    bool isAuthenticated() const override { return m_authenticated; }
    const PlayerProfile& localPlayer() const override { return m_profile; }
    void poll() override;

private:
    const SignInSettings& m_settings;
    std::vector<Callback> m_pending;
    PlayerProfile m_profile;
    bool m_authenticated = false;
};

// A profile name as the sign-in shows it: printable ASCII only, at most 32 bytes; empty
// when nothing printable is left.
std::string profileName(std::string_view raw);

}  // namespace gloam
