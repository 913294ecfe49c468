#pragma once
// The local ad network's interstitial: a full-screen house ad for the game's own content,
// made in code, over everything else until the player closes it (the close button, or the
// ad's own button). Pointers below it reach nothing while it is up.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class Scene;

// What a house ad says.
struct HouseCreative {
    const char* id;
    const char* headline;
    const char* body;
    const char* action;
    const char* picture;  // a built-in picture texture
};

class HouseInterstitial : public Component {
    GLOAM_COMPONENT(HouseInterstitial)
public:
    // Puts the ad up in the scene; returns its component on the new root object.
    static HouseInterstitial& show(Scene& scene, const HouseCreative& creative, const std::string& adUnitId);

    // Takes the ad off the screen (the close button and the ad's own button).
    void Close();
    const std::string& creativeId() const { return m_creative; }

private:
    std::string m_creative;
    std::string m_adUnitId;
};

}  // namespace gloam
