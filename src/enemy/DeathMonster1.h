#pragma once
// Part of a death presentation: when its object first becomes active it stops and hides the
// following monster, shows the image effect, hides the clock sound and removes the
// monster's steps sound object.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class NavAgent;

class DeathMonster1 : public Component {
    GLOAM_COMPONENT(DeathMonster1)
public:
    Ref<SceneObject> m_myMonsterFollow;
    Ref<NavAgent> m_myAgent;
    Ref<SceneObject> m_myPostPros;
    Ref<SceneObject> m_myMonsterSteps;
    Ref<SceneObject> m_myClockSound;

    void start() override;
};

}  // namespace gloam
