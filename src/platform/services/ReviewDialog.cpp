/*
 * Builds the review prompt as a screen in the scene and ties its lifetime to the launch operation
 * it was given. Either button goes through close(), which records the answer and destroys the
 * scene object. The operation is completed in onDestroy() alone, so an answer and a scene that
 * ends lead to the same result.
 */
#include "platform/services/ReviewDialog.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/Texts.h"
#include "platform/services/ReviewService.h"
#include "platform/services/ServiceOverlay.h"

namespace gloam {
namespace {
const TextKey kQuestion("review.question");
const TextKey kHint("review.hint");
const TextKey kYes("review.yes");
const TextKey kNotNow("review.notNow");
}  // namespace

ReviewDialog& ReviewDialog::show(Scene& scene, std::shared_ptr<ReviewOperation> launch) {
    using namespace overlay;
    SceneObject& root = screen(scene, "ReviewDialog", Color::rgba(0, 0, 0, 0.65f));
    auto& dialog = *root.addComponent<ReviewDialog>();
    dialog.m_launch = std::move(launch);
    SceneObject& card = panel(root, "Card", centred({0, 0}, {640, 340}), Color::rgba(0.1f, 0.1f, 0.13f, 1));
    label(card, "Question", textOf(scene, kQuestion), {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -44}, {580, 60}}, 44);
    label(card, "Hint", textOf(scene, kHint), {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -118}, {580, 40}}, 24,
          TextAlignment::Center, Color::rgba(0.75f, 0.75f, 0.75f, 1));
    // The string after the dialog is the name the method is registered under at the end of the
    // file; change the two together.
    button(card, "Yes", textOf(scene, kYes), {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-150, 40}, {260, 72}}, Color::rgba(0.55f, 0.08f, 0.08f, 1),
           dialog, "Yes", 30);
    button(card, "NotNow", textOf(scene, kNotNow), {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {150, 40}, {260, 72}},
           Color::rgba(0.2f, 0.2f, 0.24f, 1), dialog, "NotNow", 26);
    return dialog;
}

void ReviewDialog::Yes() { close("yes"); }
void ReviewDialog::NotNow() { close("not now"); }

void ReviewDialog::close(const char* answer) {
    // The first answer wins: a second press finds m_answer filled and neither changes it nor
    // destroys the object again.
    if (!m_answer.empty()) return;
    m_answer = answer;
    log::info("review", "the player answered '{}' to the review prompt", answer);
    scene().destroy(sceneObject());
}

void ReviewDialog::onDestroy() {
    // The launch is complete however the dialog went: answered, or gone with its scene.
    if (m_launch && !m_launch->isDone()) m_launch->complete(ReviewErrorCode::NoError);
}

// The answer is state and the two button methods are named operations; m_launch is not registered.
GLOAM_COMPONENT_BEGIN(ReviewDialog)
t.state("m_answer", &ReviewDialog::m_answer);
t.op("Yes", &ReviewDialog::Yes);
t.op("NotNow", &ReviewDialog::NotNow);
GLOAM_COMPONENT_END

}  // namespace gloam
