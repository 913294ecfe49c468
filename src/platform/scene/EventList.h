#pragma once
// Event lists: scene-authored calls invoked in order. Each call names a target object, an
// optional component type and an operation with at most one argument. Without a component
// the call is one of the object built-ins (SetActive); with one, an operation of that type
// or the built-in SetEnabled.

#include "platform/core/Object.h"
#include "platform/scene/Registry.h"

#include <string>
#include <vector>

namespace gloam {

class SceneObject;

struct EventCall {
    Handle target;                          // the object
    const ComponentType* type = nullptr;    // null: an object built-in
    const OperationInfo* operation = nullptr;
    std::string operationName;              // for built-ins and messages
    CallArg arg;
    std::string targetPath;                 // as written, for messages and the dump
};

class EventList {
public:
    std::vector<EventCall> calls;

    // Invokes every call in order. A call whose target is gone logs one line and the rest
    // still run; a call that throws is logged and the rest still run.
    void invoke() const;
    bool empty() const { return calls.empty(); }
};

// Invokes one operation by names on an object, as an input script's `call` does. Returns
// false (after a log line) when the type, operation or argument does not fit.
bool invokeByName(SceneObject& object, std::string_view typeName, std::string_view operation,
                  const std::string* argText);
// Invokes a resolved call (shared by event lists and scripts).
void invokeCall(SceneObject& object, const ComponentType* type, const OperationInfo* op,
                std::string_view operationName, const CallArg& arg);

}  // namespace gloam
