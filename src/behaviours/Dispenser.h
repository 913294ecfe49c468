#pragma once
// A card dispenser: once its announcement has ended (or if it never played) it runs the
// card's animation and sound and puts out the card the player can take. It checks on every
// frame tick; once the card is out, later ticks change nothing.

#include "platform/core/Component.h"
#include "platform/core/MissingOnce.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class SoundEmitter;
class StateAnimator;

class Dispenser : public Component {
    GLOAM_COMPONENT(Dispenser)
public:
    Ref<SoundEmitter> m_audioSpeaker;
    Ref<SoundEmitter> m_audioCard;
    Ref<StateAnimator> m_animacionCard;
    Ref<SceneObject> m_interactCard;

    void update() override;

private:
    MissingOnce m_missing;
};

}  // namespace gloam
