#pragma once
// A prop that makes itself heard when something hits it hard: a collision faster than 2
// units per second (relative speed) plays collideSound once at the prop and calls the
// monsters to it through the EnemyCall on the same object. Gentle contacts are silent.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class SoundClip;

class CollideEvent : public Component {
    GLOAM_COMPONENT(CollideEvent)
public:
    // Contacts at this relative speed or slower make no sound.
    static constexpr float kSilentSpeed = 2.0f;

    SoundClip* collideSound = nullptr;

    void onCollisionEnter(const Collision& collision) override;
};

}  // namespace gloam
