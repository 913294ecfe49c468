#pragma once
// Reflection for components: each component type registers its fields (with their kinds)
// and its operations once, at the bottom of its own source file:
//
//   GLOAM_COMPONENT_BEGIN(Door)
//       t.field("m_speed", &Door::m_speed);
//       t.state("m_isOpen", &Door::m_isOpen);      // run-time state: dumped, not authored
//       t.op("Interact", &Door::Interact);          // callable from event lists and scripts
//       t.field("m_angle", &Door::m_angle, FieldRange::clampedTo(0, 180));  // checked as loaded
//       t.check(&Door::checkFields);                // a check across fields, once all are in
//   GLOAM_COMPONENT_END
//
// with GLOAM_COMPONENT(Door) inside the class. The scene loader, the event lists, the input
// scripts' `call` and the state dump all read this one description.

#include "platform/core/Component.h"
#include "platform/core/Types.h"

#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace gloam {

class DocNode;
class LoadContext;
class JsonWriter;
class ComponentType;

// The values a number field (or each number of a vector field) can meaningfully hold. A
// scene value outside them is refused at its place; where the nearest end still does what
// the author meant (an angle, a fraction), it is clamped there with a warning at its place.
struct FieldRange {
    double lo = 0;
    double hi = 0;
    bool clamp = false;
    static constexpr FieldRange within(double lo, double hi) { return {lo, hi, false}; }
    static constexpr FieldRange clampedTo(double lo, double hi) { return {lo, hi, true}; }
};

// Converts one C++ type between its scene-file form and the state dump.
class ValueCodec {
public:
    virtual ~ValueCodec() = default;
    // The kind as a level designer reads it in an error: "float", "list of int", "Enemy".
    virtual std::string kind() const = 0;
    // Reads the node into the value, or reports through the context and leaves it.
    virtual void load(void* value, const DocNode& node, LoadContext& ctx) const = 0;
    virtual void dump(const void* value, JsonWriter& out) const = 0;
    // Called once on a new component for every field (names Refs for their messages).
    virtual void name(void* /*value*/, const char* /*fieldName*/) const {}
    // Reads the node as load() does and then holds it to `range` (number codecs only);
    // `label` names the field in messages ("Camera.fieldOfView").
    virtual void loadInRange(void* value, const DocNode& node, LoadContext& ctx, const FieldRange& /*range*/,
                             const std::string& /*label*/) const {
        load(value, node, ctx);
    }
};

// The field types a range applies to.
template <class T>
concept RangedField = std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
                      std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>;

template <class T>
const ValueCodec& codecOf();  // defined for every supported type in FieldCodecs.h

struct FieldInfo {
    std::string name;
    bool runtimeState = false;  // private: in the dump, refused in a scene file
    const ValueCodec* codec = nullptr;
    std::function<void*(void*)> address;  // owner (component or record) -> field
    std::optional<FieldRange> range;      // number fields only
};

// What a component's own check of its loaded fields reports: problems between fields (a
// minimum above its maximum), each placed at the named field's value in the file.
class FieldCheck {
public:
    virtual void error(std::string_view field, std::string message) = 0;
    virtual void warn(std::string_view field, std::string message) = 0;

protected:
    ~FieldCheck() = default;
};

// Enumerations are written by name in scene files.
struct EnumName {
    const char* name;
    int value;
};

// One argument of a call from an event list or an input script (an enumeration as its int,
// an object or component as its handle).
using CallArg = std::variant<std::monostate, int, float, bool, std::string, Handle>;

enum class ArgKind { None, Int, Float, Bool, String, Enum, Object, Component };

// One parameter of an operation: what the loader checks an argument against.
struct ParamInfo {
    ArgKind kind = ArgKind::None;
    // ArgKind::Component: the component's type, looked up when first needed (an operation
    // may take a component of its own type, whose description is still being built).
    const ComponentType& (*componentTypeOf)() = nullptr;
    std::span<const EnumName> enumNames;           // ArgKind::Enum
    const char* enumTypeName = nullptr;            // ArgKind::Enum
    std::string name;                              // optional, for messages

    const ComponentType* componentType() const { return componentTypeOf ? &componentTypeOf() : nullptr; }
    // How a level designer reads the parameter's type: "int", "effectType", "Door".
    std::string typeText() const;
};

// The pointer hooks a component type overrides, as bits of ComponentType::pointerHooks().
enum PointerHook : unsigned { kPointerDownHook = 1u, kDragHook = 2u, kEndDragHook = 4u, kPointerUpHook = 8u };
// The physics report hooks a component type overrides, as bits of ComponentType::physicsHooks().
enum PhysicsHook : unsigned { kTriggerEnterHook = 1u, kTriggerStayHook = 2u, kTriggerExitHook = 4u, kCollisionEnterHook = 8u };

struct OperationInfo {
    std::string name;
    std::vector<ParamInfo> params;
    // Called with exactly params.size() arguments, each of its parameter's kind.
    std::function<void(Component&, std::span<const CallArg>)> invoke;

    // "ShowTip(int itemId, int type)", for messages.
    std::string signature() const;
};

class ComponentType {
public:
    using Factory = std::unique_ptr<Component> (*)();
    ComponentType(std::string name, Factory factory, bool ticks);

    const std::string& name() const { return m_name; }
    bool ticks() const { return m_ticks; }
    std::unique_ptr<Component> create() const;

    const std::vector<FieldInfo>& fields() const { return m_fields; }
    const std::vector<OperationInfo>& operations() const { return m_operations; }
    const FieldInfo* field(std::string_view name) const;
    const OperationInfo* operation(std::string_view name) const;
    // True when an object of `other`'s type is also one of this type (same or a subtype).
    bool isBaseOf(const ComponentType& other) const;
    const ComponentType* base() const { return m_base; }
    // Which pointer hooks the type overrides (PointerHook bits): the interface routes pointer
    // events to the nearest object whose components handle them.
    unsigned pointerHooks() const { return m_pointerHooks; }
    void setPointerHooks(unsigned hooks) { m_pointerHooks = hooks; }
    // Which physics report hooks the type overrides (PhysicsHook bits): a report is handed
    // only to the components that hear it.
    unsigned physicsHooks() const { return m_physicsHooks; }
    void setPhysicsHooks(unsigned hooks) { m_physicsHooks = hooks; }
    // The checks across fields of this type and its bases, bases first; the loader runs them
    // once all of a component's values are in.
    void runChecks(Component& c, FieldCheck& check) const;
    bool hasChecks() const;

    // Used by TypeBuilder.
    void addField(FieldInfo f);
    void addOperation(OperationInfo op);
    void setBase(const ComponentType* base);
    void setCheck(std::function<void(Component&, FieldCheck&)> check) { m_check = std::move(check); }

private:
    std::string m_name;
    Factory m_factory;
    bool m_ticks;
    const ComponentType* m_base = nullptr;
    unsigned m_pointerHooks = 0;
    unsigned m_physicsHooks = 0;
    std::vector<FieldInfo> m_fields;
    std::vector<OperationInfo> m_operations;
    std::function<void(Component&, FieldCheck&)> m_check;
};

class Registry {
public:
    static Registry& instance();
    void add(ComponentType& type);
    const ComponentType* find(std::string_view name) const;
    const std::vector<ComponentType*>& all() const { return m_types; }

private:
    std::vector<ComponentType*> m_types;
};

namespace detail {
// Enumerations declared with GLOAM_ENUM_NAMES (found by argument-dependent lookup).
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E* e) {
    { enumNames(e) } -> std::convertible_to<std::span<const EnumName>>;
    { enumTypeName(e) } -> std::convertible_to<const char*>;
};

template <class T>
ParamInfo paramOf() {
    using U = std::remove_cvref_t<T>;
    ParamInfo p;
    if constexpr (std::is_same_v<U, int>) p.kind = ArgKind::Int;
    else if constexpr (std::is_same_v<U, float>) p.kind = ArgKind::Float;
    else if constexpr (std::is_same_v<U, bool>) p.kind = ArgKind::Bool;
    else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) p.kind = ArgKind::String;
    else if constexpr (NamedEnum<U>) {
        p.kind = ArgKind::Enum;
        p.enumNames = enumNames(static_cast<U*>(nullptr));
        p.enumTypeName = enumTypeName(static_cast<U*>(nullptr));
    } else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<SceneObject, std::remove_pointer_t<U>>)
        p.kind = ArgKind::Object;
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Component, std::remove_pointer_t<U>>) {
        p.kind = ArgKind::Component;
        p.componentTypeOf = &std::remove_pointer_t<U>::staticType;
    } else
        static_assert(sizeof(U) == 0,
                      "operation parameters are int, float, bool, string, an enumeration with GLOAM_ENUM_NAMES, "
                      "SceneObject* or a component pointer");
    return p;
}

// The argument as the parameter's type. Loaders store each argument in its parameter's
// kind; numbers still convert between each other. Strings are handed over by reference,
// so a call with a string parameter taken as const& or string_view copies nothing.
template <class T>
decltype(auto) argAs(const CallArg& a) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, int> || std::is_same_v<U, float> || std::is_same_v<U, bool> ||
                  std::is_enum_v<U>) {
        using N = std::conditional_t<std::is_enum_v<U>, int, U>;
        N n{};
        if (auto* i = std::get_if<int>(&a)) n = static_cast<N>(*i);
        else if (auto* f = std::get_if<float>(&a)) n = static_cast<N>(*f);
        else if (auto* b = std::get_if<bool>(&a)) n = static_cast<N>(*b);
        return static_cast<U>(n);
    } else if constexpr (std::is_same_v<U, std::string>) {
        static const std::string empty;
        auto* s = std::get_if<std::string>(&a);
        return static_cast<const std::string&>(s ? *s : empty);
    } else if constexpr (std::is_same_v<U, std::string_view>) {
        auto* s = std::get_if<std::string>(&a);
        return s ? std::string_view(*s) : std::string_view();
    } else {
        using P = std::remove_pointer_t<U>;
        auto* h = std::get_if<Handle>(&a);
        Object* o = h ? Object::resolve(*h) : nullptr;
        return dynamic_cast<P*>(o);
    }
}

template <class C, class Fn, class... A, size_t... I>
void invokeWith(Component& c, Fn fn, [[maybe_unused]] std::span<const CallArg> args, std::index_sequence<I...>) {
    (static_cast<C&>(c).*fn)(argAs<A>(args[I])...);
}
}  // namespace detail

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : m_type(type) {}

    // A scene-authored field.
    template <class T>
    TypeBuilder& field(const char* name, T C::*member) {
        add(name, member, false);
        return *this;
    }
    // A scene-authored number (or vector of numbers) held to a range as it is loaded.
    template <class T>
        requires RangedField<T>
    TypeBuilder& field(const char* name, T C::*member, FieldRange range) {
        add(name, member, false, range);
        return *this;
    }
    // A check across the component's fields, run once all its values are loaded.
    TypeBuilder& check(void (C::*fn)(FieldCheck&)) {
        m_type.setCheck([fn](Component& c, FieldCheck& k) { (static_cast<C&>(c).*fn)(k); });
        return *this;
    }
    // Run-time state: shown in the state dump, not accepted from a scene file.
    template <class T>
    TypeBuilder& state(const char* name, T C::*member) {
        add(name, member, true);
        return *this;
    }
    // Run-time state shared by every instance of the type (a static member): dumped with
    // each instance, not accepted from a scene file.
    template <class T>
    TypeBuilder& sharedState(const char* name, T* variable) {
        m_type.addField({name, true, &codecOf<T>(), [variable](void*) -> void* { return variable; }, std::nullopt});
        return *this;
    }
    // An operation callable from event lists, animation events and input scripts, with any
    // number of parameters of the kinds paramOf accepts; a result is ignored. Parameter names
    // are optional and only make messages clearer:
    //   t.op("ShowTip", &GameControll::ShowTip, {"itemId", "type"});
    template <class R, class B, class... A>
        requires std::is_base_of_v<B, C>
    TypeBuilder& op(const char* name, R (B::*fn)(A...), std::initializer_list<const char*> paramNames = {}) {
        addOp<A...>(name, fn, paramNames);
        return *this;
    }
    template <class R, class B, class... A>
        requires std::is_base_of_v<B, C>
    TypeBuilder& op(const char* name, R (B::*fn)(A...) const, std::initializer_list<const char*> paramNames = {}) {
        addOp<A...>(name, fn, paramNames);
        return *this;
    }
    // Fields and operations of a registered base component type.
    template <class B>
    TypeBuilder& inherits() {
        static_assert(std::is_base_of_v<B, C>);
        m_type.setBase(&B::staticType());
        return *this;
    }

private:
    template <class... A, class Fn>
    void addOp(const char* name, Fn fn, std::initializer_list<const char*> paramNames) {
        OperationInfo info{name, {detail::paramOf<A>()...},
                           [fn](Component& c, std::span<const CallArg> args) {
                               detail::invokeWith<C, Fn, A...>(c, fn, args, std::index_sequence_for<A...>{});
                           }};
        size_t i = 0;
        for (const char* n : paramNames)
            if (i < info.params.size()) info.params[i++].name = n;
        m_type.addOperation(std::move(info));
    }
    template <class T>
    void add(const char* name, T C::*member, bool runtimeState, std::optional<FieldRange> range = {}) {
        m_type.addField({name, runtimeState, &codecOf<T>(),
                         [member](void* owner) -> void* {
                             return &(static_cast<C*>(static_cast<Component*>(owner))->*member);
                         },
                         range});
    }
    ComponentType& m_type;
};

// Plain records (elements of scene-authored lists) describe their fields the same way.
template <class R>
class RecordBuilder {
public:
    explicit RecordBuilder(std::vector<FieldInfo>& fields) : m_fields(fields) {}
    template <class T>
    RecordBuilder& field(const char* name, T R::*member) {
        m_fields.push_back({name, false, &codecOf<T>(),
                            [member](void* owner) -> void* { return &(static_cast<R*>(owner)->*member); },
                            std::nullopt});
        return *this;
    }

private:
    std::vector<FieldInfo>& m_fields;
};

}  // namespace gloam

// Inside a component class: its type description.
#define GLOAM_COMPONENT(Type)                                         \
public:                                                               \
    static const ::gloam::ComponentType& staticType();                \
    static const char* staticTypeName() { return #Type; }             \
    const ::gloam::ComponentType& type() const override { return staticType(); } \
    static void describe(::gloam::TypeBuilder<Type>& t);              \
                                                                      \
private:

// In the component's source file: registers the type and opens the body of describe().
#define GLOAM_COMPONENT_BEGIN(Type)                                                               \
    const ::gloam::ComponentType& Type::staticType() {                                            \
        static ::gloam::ComponentType* type = [] {                                                \
            constexpr bool ticks = !std::is_same_v<decltype(&Type::update), void (::gloam::Component::*)()>; \
            auto* t = new ::gloam::ComponentType(                                                 \
                #Type, []() -> std::unique_ptr<::gloam::Component> {                              \
                    if constexpr (std::is_abstract_v<Type>) return nullptr;                       \
                    else return std::make_unique<Type>();                                         \
                }, ticks);                                                                        \
            using PointerHookFn = void (::gloam::Component::*)(const ::gloam::PointerEvent&);     \
            t->setPointerHooks(                                                                   \
                (std::is_same_v<decltype(&Type::onPointerDown), PointerHookFn> ? 0u : ::gloam::kPointerDownHook) | \
                (std::is_same_v<decltype(&Type::onDrag), PointerHookFn> ? 0u : ::gloam::kDragHook) |   \
                (std::is_same_v<decltype(&Type::onEndDrag), PointerHookFn> ? 0u : ::gloam::kEndDragHook) | \
                (std::is_same_v<decltype(&Type::onPointerUp), PointerHookFn> ? 0u : ::gloam::kPointerUpHook)); \
            using TriggerHookFn = void (::gloam::Component::*)(::gloam::Collider&);               \
            t->setPhysicsHooks(                                                                   \
                (std::is_same_v<decltype(&Type::onTriggerEnter), TriggerHookFn> ? 0u : ::gloam::kTriggerEnterHook) | \
                (std::is_same_v<decltype(&Type::onTriggerStay), TriggerHookFn> ? 0u : ::gloam::kTriggerStayHook) | \
                (std::is_same_v<decltype(&Type::onTriggerExit), TriggerHookFn> ? 0u : ::gloam::kTriggerExitHook) | \
                (std::is_same_v<decltype(&Type::onCollisionEnter),                                \
                                void (::gloam::Component::*)(const ::gloam::Collision&)> ? 0u : ::gloam::kCollisionEnterHook)); \
            ::gloam::TypeBuilder<Type> builder(*t);                                               \
            Type::describe(builder);                                                              \
            ::gloam::Registry::instance().add(*t);                                                \
            return t;                                                                             \
        }();                                                                                      \
        return *type;                                                                             \
    }                                                                                             \
    namespace {                                                                                   \
    [[maybe_unused]] const ::gloam::ComponentType& gloam_registered_##Type = Type::staticType();  \
    }                                                                                             \
    void Type::describe([[maybe_unused]] ::gloam::TypeBuilder<Type>& t) {

#define GLOAM_COMPONENT_END }

// Inside a plain record struct: its field description.
#define GLOAM_RECORD(Type)                                     \
    static const char* recordName() { return #Type; }          \
    static void describe(::gloam::RecordBuilder<Type>& r)

// After an enum's definition, at namespace scope: its names for scene files and the dump.
#define GLOAM_ENUM_NAMES(Enum, ...)                                                 \
    inline std::span<const ::gloam::EnumName> enumNames(Enum*) {                    \
        static const ::gloam::EnumName names[] = {__VA_ARGS__};                     \
        return names;                                                               \
    }                                                                               \
    inline const char* enumTypeName(Enum*) { return #Enum; }
