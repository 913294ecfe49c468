/*
 * Plays the clips and sound of a picture being picked up and read. ShowPaper and ReadPaper both
 * drive the ClipAnimator that awake finds on the same object, so awake has to come first. They
 * share no other state and neither checks that the other has run, so the caller keeps the order.
 */
#include "interaction/PicturePaper.h"

#include "platform/animation/ClipAnimator.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/Sprite.h"

namespace gloam {

void PicturePaper::awake() { m_paperAnimation = getComponent<ClipAnimator>(); }

void PicturePaper::ShowPaper() {
    // Only the first child's own children change layer: the first child itself and the
    // parts below its children keep theirs.
    if (Transform* holder = transform().child(0)) {
        for (Transform* part : holder->children()) part->sceneObject().setLayer(pictureLayer);
    } else {
        log::warn("pictures", "picture '{}' has no child holding its visible parts; nothing changes layer",
                  sceneObject().path());
    }
    // Reached with or without a first child, so a picture lacking one still plays its show clip.
    m_paperAnimation->play(m_showAnimationName);
}

void PicturePaper::ReadPaper() {
    m_paperAnimation->play(m_readAnimationName);
    // Leaving here keeps an index from being drawn for an empty list, which has no element to
    // read. The read clip has already started by then.
    if (m_readSound.empty()) {
        log::warn("pictures", "picture '{}' has no read sound; it is read in silence", sceneObject().path());
        return;
    }
    // The list size is the upper bound, so adding sounds to the scene needs no change here.
    const int index = runtime().random().range(0, static_cast<int>(m_readSound.size()));
    playClipAtPoint(scene(), m_readSound[static_cast<size_t>(index)], transform().position(), 1.0f);
}

GLOAM_COMPONENT_BEGIN(PicturePaper)
    t.field("m_pictureEffectType", &PicturePaper::m_pictureEffectType);
    t.state("m_paperAnimation", &PicturePaper::m_paperAnimation);
    t.field("pictureLayer", &PicturePaper::pictureLayer);
    t.field("m_idleAnimationName", &PicturePaper::m_idleAnimationName);
    t.field("m_showAnimationName", &PicturePaper::m_showAnimationName);
    t.field("m_readAnimationName", &PicturePaper::m_readAnimationName);
    t.field("m_pickupSound", &PicturePaper::m_pickupSound);
    t.field("m_readSound", &PicturePaper::m_readSound);
    t.field("m_pictureIconUI", &PicturePaper::m_pictureIconUI);
    t.op("ShowPaper", &PicturePaper::ShowPaper);
    t.op("ReadPaper", &PicturePaper::ReadPaper);
GLOAM_COMPONENT_END

}  // namespace gloam
