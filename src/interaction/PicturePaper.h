#pragma once
// One picture of a level, a collectable. When the player taps it the interaction ray lifts
// it to the examine point: ShowPaper moves its visible parts (the direct children of its
// first child) onto pictureLayer and plays the show clip; ReadPaper, on arrival, plays the
// read clip and one of its read sounds at the picture. The ray then applies the picture's
// effect and counts it with the game controller, handing over its icon.

#include "interaction/effectType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <string>
#include <vector>

namespace gloam {

class ClipAnimator;
class SoundClip;
class Sprite;

class PicturePaper : public Component {
    GLOAM_COMPONENT(PicturePaper)
public:
    using effectType = ::gloam::effectType;

    effectType m_pictureEffectType = effectType::Null;

private:
    Ref<ClipAnimator> m_paperAnimation;

public:
    int pictureLayer = 12;
    std::string m_idleAnimationName;  // authored for the scene; never played by the code
    std::string m_showAnimationName;
    std::string m_readAnimationName;
    SoundClip* m_pickupSound = nullptr;
    std::vector<SoundClip*> m_readSound;
    Sprite* m_pictureIconUI = nullptr;

    void awake() override;

    // Moves the visible parts onto pictureLayer and plays the show clip.
    void ShowPaper();
    // Plays the read clip and one read sound, drawn at random, at the picture's position.
    void ReadPaper();
};

}  // namespace gloam
