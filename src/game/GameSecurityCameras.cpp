// The security-camera view of GameControll: the player's view switches to the level's
// security cameras, which the player steps through in a ring, and back.

#include "game/GameControll.h"
#include "game/Videcam.h"
#include "platform/audio/AudioWorld.h"
#include "platform/core/Log.h"
#include "platform/audio/SoundClip.h"
#include "platform/scene/Texts.h"
#include "platform/ui/TextLabel.h"
#include "player/PlayerController.h"

#include <string>

namespace gloam {
namespace {

const TextKey kCameraName("hud.camera", 1);

// A camera sound is optional scene data; a level without one switches in silence.
void playCameraSound(Scene& scene, const SoundClip* clip, Vec3 at) {
    if (clip) playClipAtPoint(scene, clip, at, 1.0f);
}

}  // namespace

void GameControll::SetSecurityCameras() {
    if (m_isOnSecurityCamerasView) {
        LeaveSecurityCamerasView();
        return;
    }
    if (m_videcams.empty() || player->locked) return;
    gameControllPanel->setActive(false);
    videcamControllPanel->setActive(true);
    // Every entry starts at the first camera, whichever was watched last.
    m_currentVidecam = 0;
    m_isOnSecurityCamerasView = true;
    player->locked = true;
    player->cameraTransform->sceneObject().setActive(false);
    Videcam& first = *m_videcams.front();
    first.m_camera->setActive(true);
    playCameraSound(scene(), m_videcamOnSound, first.transform().position());
    m_videcamRoomNameText->setText(fillText(textOf(scene(), kCameraName), {first.m_cameraRoonName}));
}

void GameControll::LeaveSecurityCamerasView() {
    playCameraSound(scene(), m_videcamOffSound, player->transform().position());
    gameControllPanel->setActive(true);
    videcamControllPanel->setActive(false);
    m_isOnSecurityCamerasView = false;
    freePlayer();
    player->cameraTransform->sceneObject().setActive(true);
    if (m_currentVidecam < 0 || static_cast<size_t>(m_currentVidecam) >= m_videcams.size()) {
        log::warn("game", "security camera index {} is outside the {} cameras; no camera to hide",
                  m_currentVidecam, m_videcams.size());
        return;
    }
    m_videcams[static_cast<size_t>(m_currentVidecam)]->m_camera->setActive(false);
}

void GameControll::SetSecurityCamerasChange(int id) {
    const int n = static_cast<int>(m_videcams.size());
    if (n >= 2) {
        m_videcams[static_cast<size_t>(m_currentVidecam)]->m_camera->setActive(false);
        m_currentVidecam = id > 0 ? (m_currentVidecam + 1) % n : (m_currentVidecam + n - 1) % n;
        Videcam& shown = *m_videcams[static_cast<size_t>(m_currentVidecam)];
        shown.m_camera->setActive(true);
        m_videcamRoomNameText->setText(fillText(textOf(scene(), kCameraName), {shown.m_cameraRoonName}));
    }
    if (n == 0) return;
    playCameraSound(scene(), m_videcamChangeSound, m_videcams[static_cast<size_t>(m_currentVidecam)]->transform().position());
}

}  // namespace gloam
