#pragma once
// A trigger volume that plays a sound from its start whenever the player walks in; other
// colliders are ignored.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class SoundEmitter;

class PlaySoundOnEnter : public Component {
    GLOAM_COMPONENT(PlaySoundOnEnter)
public:
    Ref<SoundEmitter> Sonido;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace gloam
