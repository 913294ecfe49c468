/*
 * Works out how many screen pixels one reference unit covers and places the canvas Transform to
 * match. All of that happens in refresh; scaleFactor, size and frame each call it first, so their
 * results follow the current screen size and field values without any change notification. While
 * enabled, the canvas is also registered with the scene's UIEventSystem, if there is one.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRect.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

// Bits of m_reported, one for each kind of bad input, so each is logged and cleared on its own.
enum Reported : unsigned { kBadScreen = 1u, kBadReference = 2u, kBadMatch = 4u };

// The lower bound of 1 keeps zero and negative sizes out of the division and log2 in refresh.
bool usableSize(Vec2 s) { return std::isfinite(s.x) && std::isfinite(s.y) && s.x >= 1.0f && s.y >= 1.0f; }

const Vec2 kDefaultReference{1280.0f, 720.0f};

}  // namespace

void Canvas::onEnable() {
    if (auto* events = UIEventSystem::of(scene())) events->addCanvas(*this);
    refresh();
}

void Canvas::onDisable() {
    if (auto* events = UIEventSystem::of(scene())) events->removeCanvas(*this);
}

float Canvas::scaleFactor() {
    refresh();
    return m_scaleFactor;
}

Vec2 Canvas::size() {
    refresh();
    return m_screen / m_scaleFactor;
}

UIFrame Canvas::frame() {
    refresh();
    UIFrame f;
    f.size = m_screen / m_scaleFactor;
    f.pivotPoint = f.size * 0.5f;
    f.scale = m_scaleFactor;
    return f;
}

void Canvas::refresh() {
    // Each unusable value is reported once while it lasts, then laid out with a default.
    auto report = [&](Reported what, bool bad, auto&& write) {
        // A good value clears its bit, so the warning comes again if the value later goes bad.
        if (!bad) m_reported &= ~what;
        else if (!(m_reported & what)) {
            m_reported |= what;
            write();
        }
    };
    Vec2 reference = referenceResolution;
    report(kBadReference, !usableSize(reference), [&] {
        log::warn("ui", "canvas '{}': reference resolution {}x{} is unusable; 1280x720 is used",
                  sceneObject().path(), reference.x, reference.y);
    });
    if (!usableSize(reference)) reference = kDefaultReference;

    Vec2 screen = runtime().input().screenSize();
    report(kBadScreen, !usableSize(screen), [&] {
        log::warn("ui", "canvas '{}': screen size {}x{} is unusable; laid out at the reference resolution",
                  sceneObject().path(), screen.x, screen.y);
    });
    // The reference has been made usable above, so it can stand in here; the two are then equal
    // and the factor is 2^0 = 1.
    if (!usableSize(screen)) screen = reference;

    float match = matchWidthOrHeight;
    report(kBadMatch, !std::isfinite(match) || match < 0.0f || match > 1.0f, [&] {
        log::warn("ui", "canvas '{}': matchWidthOrHeight {} is outside 0..1; it is clamped", sceneObject().path(),
                  match);
    });
    // std::clamp would pass NaN through, so anything not finite becomes the even blend.
    match = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.5f;

    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    // For a 2560x720 screen and a 1280x720 reference the logs are 1 and 0; a match of 0.5 gives
    // 2^0.5, about 1.41, where a plain average of 2 and 1 would give 1.5.
    m_scaleFactor = std::exp2(logWidth + (logHeight - logWidth) * match);
    m_screen = screen;

    // World position = screen centre, world scale = the factor: children's world positions
    // are then screen pixels.
    Transform& t = transform();
    Vec3 position(screen * 0.5f, 0.0f);
    Vec3 scale(m_scaleFactor);
    // Under a parent the target has to be expressed in local terms. The lengths of the matrix's
    // first three columns are the parent's world scale per axis, and dividing by them cancels it;
    // an axis scaled to almost zero is not divided.
    if (Transform* parent = t.parent()) {
        position = parent->inverseTransformPoint(position);
        const Mat4& w = parent->localToWorld();
        const Vec3 parentScale(glm::length(Vec3(w[0])), glm::length(Vec3(w[1])), glm::length(Vec3(w[2])));
        for (int i = 0; i < 3; ++i) scale[i] = parentScale[i] > 1e-6f ? m_scaleFactor / parentScale[i] : m_scaleFactor;
    }
    if (t.localPosition() != position) t.setLocalPosition(position);
    if (t.localScale() != scale) t.setLocalScale(scale);
}

GLOAM_COMPONENT_BEGIN(Canvas)
t.field("referenceResolution", &Canvas::referenceResolution, FieldRange::within(1, 16384));
t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, FieldRange::clampedTo(0, 1));
t.field("sortOrder", &Canvas::sortOrder);
t.state("scaleFactor", &Canvas::m_scaleFactor);
GLOAM_COMPONENT_END

}  // namespace gloam
