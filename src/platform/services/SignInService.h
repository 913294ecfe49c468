#pragma once
// The store's game-services sign-in: authenticate the player, answered later (from poll)
// with a status; the signed-in profile can then be read.

#include "platform/scene/Registry.h"
#include "platform/services/Service.h"

#include <functional>
#include <string>

namespace gloam {

enum class SignInStatus { SignedIn, Failed, Cancelled };
GLOAM_ENUM_NAMES(SignInStatus, {"SignedIn", 0}, {"Failed", 1}, {"Cancelled", 2})

struct PlayerProfile {
    std::string id;
    std::string displayName;
};

class SignInService : public Service {
public:
    using Callback = std::function<void(SignInStatus)>;
    virtual void authenticate(Callback done) = 0;
    virtual bool isAuthenticated() const = 0;
    // The signed-in player; empty fields while nobody is signed in.
    virtual const PlayerProfile& localPlayer() const = 0;
};

}  // namespace gloam
