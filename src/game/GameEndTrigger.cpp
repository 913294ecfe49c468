#include "game/GameEndTrigger.h"

#include "game/GameControll.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void GameEndTrigger::awake() {
    // The controller may sit in a part of the scene that is not live yet.
    m_gameControll = scene().findFirst<GameControll>(true);
}

void GameEndTrigger::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    if (m_gameControll->m_currenPicturestCount == m_gameControll->m_needPicturesCount) m_gameControll->GameWin();
    else m_gameControll->ShowTip(-1, 3);
}

GLOAM_COMPONENT_BEGIN(GameEndTrigger)
    t.state("m_gameControll", &GameEndTrigger::m_gameControll);
GLOAM_COMPONENT_END

}  // namespace gloam
