/*
 * Runs the picture flights as a small state machine driven by update. While m_playing is true,
 * update does nothing; otherwise it plays the clip of picture m_pictureID and starts
 * WaitForPictureFly, which moves the index on. That routine or WaitRandom then clears m_playing,
 * and the next update begins another flight.
 */
#include "menu/MainMenuCutscene.h"

#include "platform/animation/ClipAnimator.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void MainMenuCutscene::update() {
    if (m_playing) return;
    // Set first: a picture that is missing stops the flights here, reported once.
    m_playing = true;
    if (m_pictureID < 0 || m_pictureID >= static_cast<int>(m_pictures.size())) {
        m_missing.report(*this, "update", "m_pictures", ClipAnimator::staticTypeName());
        return;
    }
    ClipAnimator* picture = m_missing.get(m_pictures[static_cast<size_t>(m_pictureID)], *this, "update");
    if (!picture) return;
    picture->play(m_flyAnim);
    startRoutine(WaitForPictureFly());
}

Routine MainMenuCutscene::WaitForPictureFly() {
    co_await wait(m_flyTime);
    // With 3 pictures, indexes 0 and 1 advance through a pause, while index 2 returns to 0 and
    // releases update without one.
    if (m_pictureID >= static_cast<int>(m_pictures.size()) - 1) {
        m_pictureID = 0;
        m_playing = false;
    } else {
        ++m_pictureID;
        // m_playing stays true during the pause, so update cannot start the next picture early.
        startRoutine(WaitRandom(runtime().random().range(1, 6)));
    }
}

Routine MainMenuCutscene::WaitRandom(int time) {
    co_await wait(static_cast<float>(time));
    m_playing = false;
}

GLOAM_COMPONENT_BEGIN(MainMenuCutscene)
    t.field("m_pictures", &MainMenuCutscene::m_pictures);
    t.field("m_flyAnim", &MainMenuCutscene::m_flyAnim);
    t.field("m_idleAnim", &MainMenuCutscene::m_idleAnim);
    t.field("m_flyTime", &MainMenuCutscene::m_flyTime);
    t.state("m_pictureID", &MainMenuCutscene::m_pictureID);
    t.state("m_playing", &MainMenuCutscene::m_playing);
GLOAM_COMPONENT_END

}  // namespace gloam
