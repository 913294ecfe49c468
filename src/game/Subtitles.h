#pragma once
// Captions for the sounds that tell of danger: one line for each kind that the player can
// hear now, naming who or what makes it and where it comes from, e.g.
// "THE MONSTER: heavy footsteps, behind you". Which sounds are captioned is scene data: a
// table of clips with their text and their source. A sound counts as heard while it plays
// at least `minLoudness` loud at the listener (the place the sound output hears from); a
// single sound keeps its line `holdTime` seconds at least, a loop as long as it is heard.
// Several sounds of one caption (two monsters walking) share its line, placed by the
// loudest; with more kinds heard than there are lines, the newest show. A sound's line
// appears in the frame after it starts, as the sound output takes it up. Lines show only
// while the player's setting is on (PlayerSettings).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gloam {

class SoundClip;
class TextLabel;

struct SubtitleCaption {
    SoundClip* clip = nullptr;
    std::string text;    // what is heard: "heavy footsteps"
    std::string source;  // who or what makes it: "THE MONSTER"
    GLOAM_RECORD(SubtitleCaption);
};

class Subtitles : public Component {
    GLOAM_COMPONENT(Subtitles)
public:
    std::vector<SubtitleCaption> captions;
    // The labels of the lines, top to bottom; as many sounds show at once as there are lines.
    std::vector<Ref<TextLabel>> lines;
    // Shown while a line is (a backing behind the lines).
    Ref<SceneObject> panel;
    float holdTime = 2.5f;
    float minLoudness = 0.12f;
    bool shown = false;

    void awake() override;
    void update() override;

    void setShown(bool on);

    // Where a sound is from the listener, as a line says it.
    enum class Direction : uint8_t { None, Ahead, Right, Behind, Left };

private:
    struct Heard {
        int caption = -1;      // -1: a free place
        uint64_t lastVoice = 0;
        double until = 0;      // unscaled time the line may go
        Direction direction = Direction::None;
        float loudness = 0;    // of the loudest of its sounds this frame
        uint32_t order = 0;    // lines keep the order in which their sounds began
    };
    static constexpr size_t kMaxHeard = 8;

    int captionOf(const SoundClip* clip) const;
    void listen(double now);
    void show();
    void hideAll();

    std::array<Heard, kMaxHeard> m_heard{};
    uint32_t m_nextOrder = 0;
    // What each line shows: the caption and direction last written, so a label is written
    // only when they change.
    std::vector<std::pair<int, Direction>> m_written;
};

}  // namespace gloam
