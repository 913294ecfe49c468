#pragma once
// A key counter's spending side: a trigger volume in front of an AutomaticDoor. When the
// player walks in, the count shown in the label is read; while it is at least 1, one key is
// spent to unlock the door, the emitter is switched on and the label shows what is left.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <string_view>

namespace gloam {

class AutomaticDoor;
class SoundEmitter;
class TextLabel;

// The integer a label shows: optional spaces, an optional sign and decimal digits; 0 for
// any other text or a number out of range.
int parseCount(std::string_view text);

class VerifyKey : public Component {
    GLOAM_COMPONENT(VerifyKey)
public:
    Ref<TextLabel> m_text;

private:
    int Llaves = 0;

public:
    Ref<AutomaticDoor> m_puerta;
    Ref<SoundEmitter> m_audioSource;

    void onTriggerEnter(Collider& other) override;

    void ChecarLLaves();
    void Restar() {}
};

}  // namespace gloam
