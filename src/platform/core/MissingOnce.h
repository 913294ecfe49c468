#pragma once
// For hooks that poll scene references on every frame tick. An empty reference is reported
// with the line the run time writes for a thrown MissingReference, but only the first time
// each field is found empty, and nothing is thrown: a throw and a log line in every tick
// would flood the log and allocate in every frame. The caller skips the rest of its step.
//
//   SoundEmitter* speaker = m_missing.get(m_audioSpeaker, *this, "update");
//   if (!speaker) return;

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

#include <cstddef>

namespace gloam {

class MissingOnce {
public:
    // The target, or nullptr after reporting the empty field (once per field).
    template <class T>
    T* get(const Ref<T>& ref, const Component& owner, const char* hook) {
        if (T* target = ref.get()) return target;
        report(owner, hook, ref.fieldName(), refTypeName<T>());
        return nullptr;
    }

    // Reports a missing target that is not a Ref (an index past the end of a list), once
    // per field name.
    void report(const Component& owner, const char* hook, const char* field, const char* targetType) {
        for (size_t i = 0; i < m_count; ++i)
            if (m_reported[i] == field) return;
        // A component with more empty fields than this stays quiet about the rest.
        if (m_count == kFields) return;
        m_reported[m_count++] = field;
        Scene::reportMissing(owner, hook, MissingReference(field, targetType));
    }

private:
    // Field names are the registration's own strings, so their addresses identify them.
    static constexpr size_t kFields = 8;
    const char* m_reported[kFields] = {};
    size_t m_count = 0;
};

}  // namespace gloam
