/*
 * Turns the voices now playing into caption lines. Each frame listen() matches voices to captions
 * by clip, keeps one place in m_heard for a caption while it lasts, and frees the places whose
 * time has run out; show() then sorts the places by age and writes the labels whose content
 * changed. Times are unscaled, so lines run out even while game time is slowed. awake() must come
 * first, because it sizes the record that show() indexes by line.
 */
#include "game/Subtitles.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/Texts.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/TextLabel.h"
#include "game/PlayerSettings.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

// A sound stays on its line this long after it was last heard, so a loop that dips for a
// moment does not make its line flicker.
constexpr double kLinger = 0.4;
// Positional sounds nearer than this are all around the listener rather than on one side.
constexpr float kAroundDistance = 1.0f;

// The number with each key matches the texts show() fills in: source and text for the line, the
// finished line for a direction.
const TextKey kLine("subtitles.line", 2);
const TextKey kAhead("subtitles.ahead", 1);
const TextKey kBehind("subtitles.behind", 1);
const TextKey kLeft("subtitles.left", 1);
const TextKey kRight("subtitles.right", 1);

const TextKey* directionText(Subtitles::Direction d) {
    switch (d) {
        case Subtitles::Direction::Ahead: return &kAhead;
        case Subtitles::Direction::Right: return &kRight;
        case Subtitles::Direction::Behind: return &kBehind;
        case Subtitles::Direction::Left: return &kLeft;
        default: return nullptr;
    }
}

// Splits the level offset from listener to sound into a part along the view and a part across it;
// the larger part names the side. With forward (0, 0, 1) and a sound 3 to the right and 2 ahead,
// ahead is 2 and side is -3, so the answer is Right.
Subtitles::Direction directionOf(const Voice& v, const ListenerPose& listener) {
    if (v.spatialBlend < 0.5f) return Subtitles::Direction::None;
    Vec3 to = v.position - listener.position;
    const Vec3 up = glm::length(listener.up) > 0 ? glm::normalize(listener.up) : Vec3(0, 1, 0);
    to -= up * glm::dot(to, up);  // above or below counts as where it is around the listener
    // The height is already removed here, so a sound 5 units straight overhead gets no direction.
    if (!(glm::length(to) > kAroundDistance)) return Subtitles::Direction::None;
    const Vec3 forward = listener.forward - up * glm::dot(listener.forward, up);
    // Looking straight up or down leaves no heading to measure from, and a zero vector cannot be
    // normalized.
    if (!(glm::length(forward) > 1e-4f)) return Subtitles::Direction::None;
    const Vec3 f = glm::normalize(forward);
    const Vec3 right = glm::cross(f, up);
    const float ahead = glm::dot(to, f), side = glm::dot(to, right);
    // x right, y up, z forward: the cross product of forward and up points left.
    if (std::abs(ahead) >= std::abs(side)) return ahead >= 0 ? Subtitles::Direction::Ahead : Subtitles::Direction::Behind;
    return side >= 0 ? Subtitles::Direction::Left : Subtitles::Direction::Right;
}

}  // namespace

// The stored setting replaces whatever `shown` held. m_written is sized before hideAll(), which
// marks only entries that exist, and `lines` must not grow afterwards.
void Subtitles::awake() {
    shown = PlayerSettings::read(runtime().settings()).subtitles;
    m_written.assign(lines.size(), {-2, Direction::None});
    hideAll();
}

void Subtitles::setShown(bool on) {
    shown = on;
    // This also forgets the heard sounds, so voices still playing when captions return count as
    // new and get the full hold time.
    if (!on) hideAll();
}

int Subtitles::captionOf(const SoundClip* clip) const {
    if (!clip) return -1;
    for (size_t i = 0; i < captions.size(); ++i)
        if (captions[i].clip == clip) return static_cast<int>(i);
    return -1;
}

void Subtitles::update() {
    if (!shown) return;
    const double now = runtime().time().unscaledTime;
    listen(now);
    show();
}

void Subtitles::listen(double now) {
    // Loudness is measured afresh each frame, so this frame's loudest voice sets the direction; a
    // caption that only lingers keeps its last one.
    for (Heard& h : m_heard) h.loudness = 0;
    const AudioWorld* world = AudioWorld::of(scene());
    if (world) {
        const ListenerPose listener = AudioOutput::listenerPose(&scene());
        for (const Voice& v : world->voices()) {
            const int caption = captionOf(v.clip);
            if (caption < 0) continue;
            const float loudness = voiceLoudness(v, listener.position);
            if (!(loudness >= minLoudness)) continue;
            Heard* place = nullptr;
            for (Heard& h : m_heard)
                if (h.caption == caption) place = &h;
            if (!place) {
                // A free place, else the line that would go soonest.
                place = &m_heard[0];
                for (Heard& h : m_heard)
                    if (h.caption < 0 || (place->caption >= 0 && h.until < place->until)) place = &h;
                *place = {caption, 0, 0, Direction::None, 0, m_nextOrder++};
            }
            // A higher voice id than the last one seen here marks a new sound, so a loop gets
            // holdTime once and not on every frame. Begun at 10 s with a hold of 2.5, the line
            // stays until 12.5; a loop still heard at 20 s is kept until 20.4.
            if (v.id > place->lastVoice) {
                // A sound that has just begun holds its line a while, however short it is.
                place->lastVoice = v.id;
                place->until = std::max(place->until, now + holdTime);
            }
            place->until = std::max(place->until, now + kLinger);
            if (loudness > place->loudness) {
                place->loudness = loudness;
                place->direction = directionOf(v, listener);
            }
        }
    }
    for (Heard& h : m_heard)
        if (h.caption >= 0 && now > h.until) h = {};
}

void Subtitles::show() {
    // The heard sounds in the order they began; with more than there are lines, the ones
    // that began last (a new danger matters more than an old one).
    std::array<const Heard*, kMaxHeard> order{};
    size_t count = 0;
    for (const Heard& h : m_heard)
        if (h.caption >= 0) order[count++] = &h;
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count),
              [](const Heard* a, const Heard* b) { return a->order < b->order; });
    // With 5 sounds heard and 3 lines, skip is 2 and the lines show the third to the fifth.
    const size_t skip = count > lines.size() ? count - lines.size() : 0;
    bool any = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        TextLabel* label = lines[i].get();
        if (!label) continue;
        const Heard* h = skip + i < count ? order[skip + i] : nullptr;
        const std::pair<int, Direction> now{h ? h->caption : -1, h ? h->direction : Direction::None};
        any = any || h;
        if (m_written[i] == now) continue;
        m_written[i] = now;
        if (!h) {
            label->setText("");
            label->sceneObject().setActive(false);
            continue;
        }
        const SubtitleCaption& c = captions[static_cast<size_t>(h->caption)];
        const std::string line = fillText(textOf(scene(), kLine), {c.source, c.text});
        const TextKey* where = directionText(h->direction);
        label->setText(where ? fillText(textOf(scene(), *where), {line}) : line);
        label->sceneObject().setActive(true);
    }
    if (SceneObject* p = panel.get(); p && p->activeSelf() != any) p->setActive(any);
}

void Subtitles::hideAll() {
    for (Heard& h : m_heard) h = {};
    for (size_t i = 0; i < lines.size(); ++i) {
        if (TextLabel* label = lines[i].get()) {
            label->setText("");
            label->sceneObject().setActive(false);
        }
        if (i < m_written.size()) m_written[i] = {-1, Direction::None};
    }
    if (SceneObject* p = panel.get()) p->setActive(false);
}

void SubtitleCaption::describe(RecordBuilder<SubtitleCaption>& r) {
    r.field("clip", &SubtitleCaption::clip);
    r.field("text", &SubtitleCaption::text);
    r.field("source", &SubtitleCaption::source);
}

GLOAM_COMPONENT_BEGIN(Subtitles)
    t.field("captions", &Subtitles::captions);
    t.field("lines", &Subtitles::lines);
    t.field("panel", &Subtitles::panel);
    t.field("holdTime", &Subtitles::holdTime);
    t.field("minLoudness", &Subtitles::minLoudness);
    t.field("shown", &Subtitles::shown);
GLOAM_COMPONENT_END

}  // namespace gloam
