/*
 * Holds the one hook log that all Recorders share, and registers the fields, state and operation
 * of Recorder and Waiter under their names.
 */
#include "Recorder.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam::test {

std::vector<std::string>& hookLog() {
    static std::vector<std::string> log;
    return log;
}

GLOAM_COMPONENT_BEGIN(Recorder)
t.field("label", &Recorder::label);
t.field("other", &Recorder::other);
t.state("updates", &Recorder::updates);
t.op("TouchOther", &Recorder::TouchOther);
GLOAM_COMPONENT_END

GLOAM_COMPONENT_BEGIN(Waiter)
t.field("target", &Waiter::target);
t.field("flag", &Waiter::flag);
GLOAM_COMPONENT_END

}  // namespace gloam::test
