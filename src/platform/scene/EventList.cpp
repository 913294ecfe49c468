#include "platform/scene/EventList.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"

#include <charconv>

namespace gloam {
namespace {

constexpr std::string_view kSetActive = "SetActive";
constexpr std::string_view kSetEnabled = "SetEnabled";

ArgKind builtinArg(const ComponentType* type, std::string_view name) {
    if (!type && name == kSetActive) return ArgKind::Bool;
    if (type && name == kSetEnabled) return ArgKind::Bool;
    return ArgKind::None;
}

const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::Bool: return "a bool";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "an object path";
        case ArgKind::Component: return "a component (object path)";
    }
    return "?";
}

bool readArg(const DocNode& n, LoadContext& ctx, ArgKind kind, const ComponentType* argType, CallArg& out) {
    switch (kind) {
        case ArgKind::None: return true;
        case ArgKind::Int: {
            int v;
            if (!codec::readInt(n, ctx, v)) return false;
            out = v;
            return true;
        }
        case ArgKind::Float: {
            float v;
            if (!codec::readFloat(n, ctx, v)) return false;
            out = v;
            return true;
        }
        case ArgKind::Bool: {
            bool v;
            if (!codec::readBool(n, ctx, v)) return false;
            out = v;
            return true;
        }
        case ArgKind::String: {
            std::string v;
            if (!codec::readString(n, ctx, v)) return false;
            out = v;
            return true;
        }
        case ArgKind::Object:
        case ArgKind::Component: {
            SceneObject* o = ctx.resolveObject(n);
            if (!o) return false;
            if (kind == ArgKind::Object) {
                out = o->handle();
                return true;
            }
            Component* c = argType ? o->getComponent(*argType) : nullptr;
            if (!c) {
                ctx.error(n, "object '" + n.scalar() + "' has no " + (argType ? argType->name() : "component"));
                return false;
            }
            out = c->handle();
            return true;
        }
    }
    return false;
}

}  // namespace

void invokeCall(SceneObject& object, const ComponentType* type, const OperationInfo* op, std::string_view operationName,
                const CallArg& arg) {
    if (!type) {
        if (operationName == kSetActive) {
            const bool* b = std::get_if<bool>(&arg);
            object.setActive(b ? *b : false);
        }
        return;
    }
    Component* c = object.getComponent(*type);
    if (!c) {
        log::warn("events", "'{}' has no {}; call {} skipped", object.path(), type->name(), operationName);
        return;
    }
    if (!op) {
        if (operationName == kSetEnabled) {
            const bool* b = std::get_if<bool>(&arg);
            c->setEnabled(b ? *b : false);
        }
        return;
    }
    Scene::guarded(*c, op->name.c_str(), [&] { op->invoke(*c, arg); });
}

void EventList::invoke() const {
    for (const EventCall& call : calls) {
        auto* object = static_cast<SceneObject*>(Object::resolve(call.target));
        if (!object) {
            log::warn("events", "the target '{}' of {} is gone; that call is skipped", call.targetPath,
                      call.operationName);
            continue;
        }
        invokeCall(*object, call.type, call.operation, call.operationName, call.arg);
    }
}

bool invokeByName(SceneObject& object, std::string_view typeName, std::string_view operation, const std::string* argText) {
    const ComponentType* type = nullptr;
    const OperationInfo* op = nullptr;
    if (!typeName.empty()) {
        type = Registry::instance().find(typeName);
        if (!type) {
            log::warn("input", "call: no component type {}", typeName);
            return false;
        }
        op = type->operation(operation);
    }
    ArgKind kind = op ? op->arg : builtinArg(type, operation);
    if (!op && kind == ArgKind::None) {
        log::warn("input", "call: {} has no operation {}", typeName.empty() ? "an object" : typeName, operation);
        return false;
    }
    CallArg arg;
    if (kind != ArgKind::None) {
        if (!argText) {
            log::warn("input", "call: {} takes {}", operation, argKindName(kind));
            return false;
        }
        // Parse the text as a tiny document so scripts and scene files read values alike.
        ParsedDocument doc = parseDocument(*argText, "input");
        AssetStore noAssets;
        LoadContext ctx("input", &object.scene(), noAssets);
        if (!doc.root || !readArg(*doc.root, ctx, kind, op ? op->argType : nullptr, arg)) {
            log::warn("input", "call: {} takes {}, not '{}'", operation, argKindName(kind), *argText);
            return false;
        }
    }
    invokeCall(object, type, op, operation, arg);
    return true;
}

namespace codec {

void loadEventList(EventList& list, const DocNode& n, LoadContext& ctx) {
    list.calls.clear();
    if (n.isNull()) return;
    if (!n.isSequence()) {
        ctx.error(n, "expected an event list: a list of {target: path, call: Name} entries");
        return;
    }
    for (size_t i = 0; i < n.size(); ++i) {
        const DocNode& entry = n[i];
        if (!entry.isMap()) {
            ctx.error(entry, "expected {target: path, component: Type, call: Name, arg: value}");
            continue;
        }
        for (const auto& [k, v] : entry.entries())
            if (k->scalar() != "target" && k->scalar() != "component" && k->scalar() != "call" && k->scalar() != "arg")
                ctx.error(*k, "an event call has no key '" + k->scalar() + "' (target, component, call, arg)");
        const DocNode* target = entry.get("target");
        const DocNode* component = entry.get("component");
        const DocNode* call = entry.get("call");
        const DocNode* arg = entry.get("arg");
        if (!target || !call || !call->isScalar()) {
            ctx.error(entry, "an event call needs a target and a call");
            continue;
        }
        EventCall ec;
        ec.operationName = call->scalar();
        if (component) {
            if (!component->isScalar() || !(ec.type = Registry::instance().find(component->scalar()))) {
                ctx.error(*component, "unknown component type '" + (component->isScalar() ? component->scalar() : "") + "'");
                continue;
            }
            ec.operation = ec.type->operation(ec.operationName);
        }
        ArgKind kind = ec.operation ? ec.operation->arg : builtinArg(ec.type, ec.operationName);
        if (!ec.operation && kind == ArgKind::None) {
            std::string known;
            if (ec.type)
                for (const auto& op : ec.type->operations()) known += (known.empty() ? "" : ", ") + op.name;
            ctx.error(*call, ec.type ? ec.type->name() + " has no operation '" + ec.operationName + "'" +
                                           (known.empty() ? std::string(" (it has SetEnabled)")
                                                          : " (it has " + known + ", SetEnabled)")
                                     : "objects have only SetActive; name a component for '" + ec.operationName + "'");
            continue;
        }
        SceneObject* o = ctx.resolveObject(*target);
        if (!o) continue;
        ec.target = o->handle();
        ec.targetPath = target->scalar();
        if (ec.type && !o->getComponent(*ec.type)) {
            ctx.error(*target, "object '" + ec.targetPath + "' has no " + ec.type->name());
            continue;
        }
        if (kind == ArgKind::None && arg) {
            ctx.error(*arg, ec.operationName + " takes no argument");
            continue;
        }
        if (kind != ArgKind::None) {
            if (!arg) {
                ctx.error(*call, ec.operationName + " takes " + argKindName(kind) + " (arg: ...)");
                continue;
            }
            if (!readArg(*arg, ctx, kind, ec.operation ? ec.operation->argType : nullptr, ec.arg)) continue;
        }
        list.calls.push_back(std::move(ec));
    }
}

void dumpEventList(const EventList& list, JsonWriter& out) {
    out.beginArray();
    for (const EventCall& c : list.calls) {
        out.beginObject();
        out.key("target").value(c.targetPath);
        if (c.type) out.key("component").value(c.type->name());
        out.key("call").value(c.operationName);
        if (auto* i = std::get_if<int>(&c.arg)) out.key("arg").value(*i);
        else if (auto* f = std::get_if<float>(&c.arg)) out.key("arg").value(*f);
        else if (auto* b = std::get_if<bool>(&c.arg)) out.key("arg").value(*b);
        else if (auto* s = std::get_if<std::string>(&c.arg)) out.key("arg").value(*s);
        else if (auto* h = std::get_if<Handle>(&c.arg)) {
            out.key("arg");
            dumpObjectPath(Object::resolve(*h), out);
        }
        out.endObject();
    }
    out.endArray();
}

}  // namespace codec
}  // namespace gloam
