#pragma once
// Event lists: scene-authored calls invoked in order. Each call names a target object, an
// optional component type and an operation with its arguments (`arg: value` for one,
// `args: [a, b]` for any number), each checked against the operation's parameter when the
// file loads. Without a component the call is one of the object built-ins (SetActive); with
// one, an operation of that type or the built-in SetEnabled.

#include "platform/core/Object.h"
#include "platform/scene/Registry.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

class SceneObject;

struct EventCall {
    Handle target;                          // the object
    const ComponentType* type = nullptr;    // null: an object built-in
    const OperationInfo* operation = nullptr;
    std::string operationName;              // for built-ins and messages
    std::vector<CallArg> args;              // one per parameter, in the parameter's kind
    std::string targetPath;                 // as written, for messages and the dump
};

class EventList {
public:
    std::vector<EventCall> calls;

    // Invokes every call in order. A call whose target is gone logs one line and the rest
    // still run; a call that throws is logged and the rest still run. Allocates nothing.
    void invoke() const;
    bool empty() const { return calls.empty(); }
};

// The parameters of an operation, or of the built-in of that name (SetActive on objects,
// SetEnabled on components); nullptr when there is no such operation.
const std::vector<ParamInfo>* parametersOf(const ComponentType* type, const OperationInfo* op,
                                           std::string_view operationName);

// Invokes one operation by names on an object, as an input script's `call` does: each text
// is read as a scene-file value of its parameter's kind. Returns false after a log line
// starting with `where` when the type, operation or arguments do not fit.
bool invokeByName(SceneObject& object, std::string_view typeName, std::string_view operation,
                  std::span<const std::string> argTexts, std::string_view where = "call");
// The same with at most one argument (nullptr: none).
bool invokeByName(SceneObject& object, std::string_view typeName, std::string_view operation,
                  const std::string* argText);
// Invokes a resolved call (shared by event lists and scripts).
void invokeCall(SceneObject& object, const ComponentType* type, const OperationInfo* op,
                std::string_view operationName, std::span<const CallArg> args);

}  // namespace gloam
