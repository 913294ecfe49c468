/*
 * Loads, checks, dumps and runs calls that scene files and input scripts make by name. Loading
 * turns each entry into an EventCall with its type, operation and target already looked up and its
 * arguments converted to the parameters' kinds, so that invoking needs no lookup by text.
 * parametersOf decides whether an operation exists, for declared operations and built-ins alike,
 * and has to be asked before the arguments are read. Event lists and invokeByName share readArg
 * for the values and end in invokeCall. Targets are kept as handles and resolved again at each
 * invocation, because an object may be gone by then.
 */
#include "platform/scene/EventList.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {
namespace {

constexpr std::string_view kSetActive = "SetActive";
constexpr std::string_view kSetEnabled = "SetEnabled";

// Shared by both built-ins. parametersOf hands out its address, so it has to live as long as the
// program.
const std::vector<ParamInfo> kOneBool = [] {
    ParamInfo flag;
    flag.kind = ArgKind::Bool;
    return std::vector<ParamInfo>{flag};
}();

// "SetActive(bool)" or the operation's own signature.
std::string signatureOf(const OperationInfo* op, std::string_view name, const std::vector<ParamInfo>& params) {
    if (op) return op->signature();
    OperationInfo builtin{std::string(name), params, {}};
    return builtin.signature();
}

std::string countText(size_t n) {
    return n == 0 ? "no argument" : n == 1 ? "one argument (arg: value)" : std::to_string(n) + " arguments (args: [...])";
}

// Converts one node to the parameter's kind; out is written just on success. Objects and
// components are looked up now and kept as handles, so a wrong path shows at load and not when the
// call runs.
bool readArg(const DocNode& n, LoadContext& ctx, const ParamInfo& p, CallArg& out) {
    switch (p.kind) {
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
            out = std::move(v);
            return true;
        }
        case ArgKind::Enum: {
            int v;
            // Stored as the plain int; dumpArg needs the parameter to turn it back into a name.
            if (!codec::readEnum(n, ctx, p.enumNames, p.enumTypeName, v)) return false;
            out = v;
            return true;
        }
        case ArgKind::Object:
        case ArgKind::Component: {
            SceneObject* o = ctx.resolveObject(n);
            if (!o) return false;
            if (p.kind == ArgKind::Object) {
                out = o->handle();
                return true;
            }
            // A parameter without a component type finds nothing here and ends in the same error
            // as an object lacking the component.
            Component* c = p.componentType() ? o->getComponent(*p.componentType()) : nullptr;
            if (!c) {
                ctx.error(n, "object '" + n.scalar() + "' has no " + p.typeText());
                return false;
            }
            out = c->handle();
            return true;
        }
    }
    return false;
}

// Reads the argument nodes against the parameters; a mismatch is reported at the argument
// (or at `at` when the count is wrong), naming the operation's signature.
bool readArgs(std::span<const DocNode* const> items, const DocNode& at, const std::vector<ParamInfo>& params,
              const std::string& signature, LoadContext& ctx, std::vector<CallArg>& out) {
    if (items.size() != params.size()) {
        ctx.error(at, signature + " takes " + countText(params.size()) + ", found " + std::to_string(items.size()));
        return false;
    }
    // Sized up front so that each argument is read straight into its own slot.
    out.assign(params.size(), CallArg{});
    bool ok = true;
    for (size_t i = 0; i < params.size(); ++i) {
        // Errors are counted before each argument so that the prefix goes just on those this
        // argument adds. A bad second argument of two gets the signature followed by ", argument
        // 2: "; a lone argument gets no number. The loop goes on after a failure, so one load
        // reports all the bad arguments of a call.
        const size_t before = ctx.errors().size();
        if (readArg(*items[i], ctx, params[i], out[i])) continue;
        ok = false;
        ctx.prefixErrorsSince(before, params.size() == 1 ? signature + ": "
                                                         : signature + ", argument " + std::to_string(i + 1) + ": ");
    }
    return ok;
}

// Writes an argument by the type it holds. With an enum parameter the int becomes the first name
// of that value; without a parameter, or for a value that has no name, the number itself is
// written.
void dumpArg(const CallArg& a, const ParamInfo* p, JsonWriter& out) {
    if (auto* i = std::get_if<int>(&a)) {
        if (p && p->kind == ArgKind::Enum)
            for (const EnumName& e : p->enumNames)
                if (e.value == *i) {
                    out.value(e.name);
                    return;
                }
        out.value(*i);
    } else if (auto* f = std::get_if<float>(&a)) {
        out.value(*f);
    } else if (auto* b = std::get_if<bool>(&a)) {
        out.value(*b);
    } else if (auto* s = std::get_if<std::string>(&a)) {
        out.value(*s);
    } else if (auto* h = std::get_if<Handle>(&a)) {
        // The path is taken from the object as it is now, so a target that was renamed or moved
        // shows its present path, and one that is gone shows null.
        codec::dumpObjectPath(Object::resolve(*h), out);
    } else {
        out.null();
    }
}

}  // namespace

const std::vector<ParamInfo>* parametersOf(const ComponentType* type, const OperationInfo* op,
                                           std::string_view operationName) {
    // A declared operation comes first, so a type with its own SetEnabled takes precedence over
    // the built-in.
    if (op) return &op->params;
    if (!type && operationName == kSetActive) return &kOneBool;
    if (type && operationName == kSetEnabled) return &kOneBool;
    return nullptr;
}

// Expects a call that parametersOf has accepted: an unknown built-in name does nothing here and
// logs nothing. The component is looked up on each call, since it may have been removed after
// loading.
void invokeCall(SceneObject& object, const ComponentType* type, const OperationInfo* op, std::string_view operationName,
                std::span<const CallArg> args) {
    // Used by the built-ins alone. With no argument, or a first one that is not a bool, the flag
    // is null and they are given false.
    const bool* flag = args.empty() ? nullptr : std::get_if<bool>(&args[0]);
    if (!type) {
        if (operationName == kSetActive) object.setActive(flag ? *flag : false);
        return;
    }
    Component* c = object.getComponent(*type);
    if (!c) {
        log::warn("events", "'{}' has no {}; call {} skipped", object.path(), type->name(), operationName);
        return;
    }
    if (!op) {
        if (operationName == kSetEnabled) c->setEnabled(flag ? *flag : false);
        return;
    }
    // The count is compared before the operation may index into args. The kinds are not compared
    // here; they come from readArg.
    if (args.size() != op->params.size()) {
        log::warn("events", "{} on '{}' called with {} arguments; skipped", op->signature(), object.path(), args.size());
        return;
    }
    Scene::guarded(*c, op->name.c_str(), [&] { op->invoke(*c, args); });
}

// The cast relies on target being the handle of a SceneObject, as loadEventList stores it; code
// that fills calls by hand must keep to that. The loop walks calls directly, so an invoked
// operation must not add to or clear this same list.
void EventList::invoke() const {
    for (const EventCall& call : calls) {
        auto* object = static_cast<SceneObject*>(Object::resolve(call.target));
        if (!object) {
            log::warn("events", "the target '{}' of {} is gone; that call is skipped", call.targetPath,
                      call.operationName);
            continue;
        }
        invokeCall(*object, call.type, call.operation, call.operationName, call.args);
    }
}

// Looks up the type and operation, checks the argument count, reads the words and then makes the
// call. An empty type name means an object built-in. True says that the names and arguments
// fitted: when the object lacks the component, invokeCall logs that and skips the call, and the
// result is still true.
bool invokeByName(SceneObject& object, std::string_view typeName, std::string_view operation,
                  std::span<const std::string> argTexts, std::string_view where) {
    const ComponentType* type = nullptr;
    const OperationInfo* op = nullptr;
    if (!typeName.empty()) {
        type = Registry::instance().find(typeName);
        if (!type) {
            log::warn("input", "{}: no component type {}", where, typeName);
            return false;
        }
        // May be null, as for the built-in SetEnabled; parametersOf settles whether the name is
        // known.
        op = type->operation(operation);
    }
    const std::vector<ParamInfo>* params = parametersOf(type, op, operation);
    if (!params) {
        log::warn("input", "{}: {} has no operation {}", where, typeName.empty() ? "an object" : typeName, operation);
        return false;
    }
    const std::string signature = signatureOf(op, operation, *params);
    if (argTexts.size() != params->size()) {
        log::warn("input", "{}: {} takes {}, found {}", where, signature,
                  params->empty() ? "no argument" : std::to_string(params->size()) + " (one a word)",
                  argTexts.size());
        return false;
    }
    // Each word is read as a tiny document, so scripts and scene files read values alike.
    std::vector<CallArg> args(params->size());
    // An empty store will do, because no argument kind refers to an asset.
    AssetStore noAssets;
    // The context gets the object's own scene, as object and component arguments are paths to look
    // up.
    LoadContext ctx("input", &object.scene(), noAssets);
    for (size_t i = 0; i < params->size(); ++i) {
        // The word 5 becomes a scalar that fits an int, while an empty word becomes a null, which
        // a string parameter reads as empty text.
        ParsedDocument doc = parseDocument(argTexts[i], "input");
        if (doc.root) readArg(*doc.root, ctx, (*params)[i], args[i]);
        // readArg's failure is seen through the context's errors. The first bad word ends the
        // call, so the errors found here belong to argument i + 1.
        if (!doc.root || ctx.hasErrors()) {
            const std::string why = ctx.hasErrors() ? ctx.errors().front().message
                                                    : "'" + argTexts[i] + "' is not a value";
            log::warn("input", "{}: {}, argument {}: {}", where, signature, i + 1, why);
            return false;
        }
    }
    invokeCall(object, type, op, operation, args);
    return true;
}

bool invokeByName(SceneObject& object, std::string_view typeName, std::string_view operation,
                  const std::string* argText) {
    // The span points at the caller's string without copying it, and the log lines get the default
    // prefix "call".
    return invokeByName(object, typeName, operation,
                        argText ? std::span<const std::string>(argText, 1) : std::span<const std::string>());
}

namespace codec {

// Replaces the list's calls. Nothing written means an empty list. An entry that cannot be used is
// reported and left out while the others still load, so the list can end up shorter than the one
// in the file.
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
            ctx.error(entry, "expected {target: path, component: Type, call: Name, args: [values]}");
            continue;
        }
        // An unknown key is reported but does not drop the entry, so its other faults are found in
        // the same load.
        for (const auto& [k, v] : entry.entries())
            if (k->scalar() != "target" && k->scalar() != "component" && k->scalar() != "call" &&
                k->scalar() != "arg" && k->scalar() != "args")
                ctx.error(*k, "an event call has no key '" + k->scalar() + "' (target, component, call, arg, args)");
        const DocNode* target = entry.get("target");
        const DocNode* component = entry.get("component");
        const DocNode* call = entry.get("call");
        const DocNode* arg = entry.get("arg");
        const DocNode* args = entry.get("args");
        if (!target || !call || !call->isScalar()) {
            ctx.error(entry, "an event call needs a target and a call");
            continue;
        }
        EventCall ec;
        ec.operationName = call->scalar();
        if (component) {
            // The condition also sets ec.type, which stays null for a name the registry does not
            // know.
            if (!component->isScalar() || !(ec.type = Registry::instance().find(component->scalar()))) {
                ctx.error(*component, "unknown component type '" + (component->isScalar() ? component->scalar() : "") + "'");
                continue;
            }
            // Null is no error yet: SetEnabled has no OperationInfo and is accepted by
            // parametersOf below.
            ec.operation = ec.type->operation(ec.operationName);
        }
        const std::vector<ParamInfo>* params = parametersOf(ec.type, ec.operation, ec.operationName);
        if (!params) {
            // The message lists what the type offers, with the built-in SetEnabled added at the
            // end because operations() need not hold it.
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
        // Checked here so that a missing component is an error at its place in the file;
        // invokeCall can just log it later.
        if (ec.type && !o->getComponent(*ec.type)) {
            ctx.error(*target, "object '" + ec.targetPath + "' has no " + ec.type->name());
            continue;
        }
        if (arg && args) {
            ctx.error(*args, "an event call takes arg: (one value) or args: (a list), not both");
            continue;
        }
        // An args: key with nothing after it is a null and counts as an empty list.
        if (args && !args->isSequence() && !args->isNull()) {
            ctx.error(*args, "args: is a list of values, [a, b]; found " + args->describe());
            continue;
        }
        // Both spellings end in the same list, so arg: 3 and args: [3] give the same call.
        std::vector<const DocNode*> items;
        if (arg) items.push_back(arg);
        if (args && args->isSequence())
            for (size_t a = 0; a < args->size(); ++a) items.push_back(&(*args)[a]);
        // A wrong count is reported at the argument node when there is one, otherwise at the
        // operation's name.
        const DocNode& at = args ? *args : arg ? *arg : *call;
        if (!readArgs(items, at, *params, signatureOf(ec.operation, ec.operationName, *params), ctx, ec.args)) continue;
        list.calls.push_back(std::move(ec));
    }
}

// Arguments come out as an args list even when the file used arg. The target is the path as
// written in the file, while object arguments show their present path.
void dumpEventList(const EventList& list, JsonWriter& out) {
    out.beginArray();
    for (const EventCall& c : list.calls) {
        out.beginObject();
        out.key("target").value(c.targetPath);
        if (c.type) out.key("component").value(c.type->name());
        out.key("call").value(c.operationName);
        if (!c.args.empty()) {
            // Looked up again so that enum arguments can be written by name. When the operation is
            // unknown, dumpArg gets null and writes the number.
            const std::vector<ParamInfo>* params = parametersOf(c.type, c.operation, c.operationName);
            out.key("args").beginArray();
            for (size_t i = 0; i < c.args.size(); ++i)
                dumpArg(c.args[i], params && i < params->size() ? &(*params)[i] : nullptr, out);
            out.endArray();
        }
        out.endObject();
    }
    out.endArray();
}

}  // namespace codec
}  // namespace gloam
