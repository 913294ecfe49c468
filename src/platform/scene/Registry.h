#pragma once
// Reflection for components: each component type registers its fields (with their kinds)
// and its operations once, at the bottom of its own source file:
//
//   GLOAM_COMPONENT_BEGIN(Door)
//       t.field("m_speed", &Door::m_speed);
//       t.state("m_isOpen", &Door::m_isOpen);      // run-time state: dumped, not authored
//       t.op("Interact", &Door::Interact);          // callable from event lists and scripts
//   GLOAM_COMPONENT_END
//
// with GLOAM_COMPONENT(Door) inside the class. The scene loader, the event lists, the input
// scripts' `call` and the state dump all read this one description.

#include "platform/core/Component.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace gloam {

class DocNode;
class LoadContext;
class JsonWriter;
class ComponentType;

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
};

template <class T>
const ValueCodec& codecOf();  // defined for every supported type in FieldCodecs.h

struct FieldInfo {
    std::string name;
    bool runtimeState = false;  // private: in the dump, refused in a scene file
    const ValueCodec* codec = nullptr;
    std::function<void*(void*)> address;  // owner (component or record) -> field
};

// The argument of one call from an event list or an input script.
using CallArg = std::variant<std::monostate, int, float, bool, std::string, Handle>;

enum class ArgKind { None, Int, Float, Bool, String, Object, Component };

// The pointer hooks a component type overrides, as bits of ComponentType::pointerHooks().
enum PointerHook : unsigned { kPointerDownHook = 1u, kDragHook = 2u, kEndDragHook = 4u, kPointerUpHook = 8u };

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    const ComponentType* argType = nullptr;  // for ArgKind::Component
    std::function<void(Component&, const CallArg&)> invoke;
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

    // Used by TypeBuilder.
    void addField(FieldInfo f);
    void addOperation(OperationInfo op);
    void setBase(const ComponentType* base);

private:
    std::string m_name;
    Factory m_factory;
    bool m_ticks;
    const ComponentType* m_base = nullptr;
    unsigned m_pointerHooks = 0;
    std::vector<FieldInfo> m_fields;
    std::vector<OperationInfo> m_operations;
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
template <class T>
constexpr ArgKind argKindOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<U, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<U, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) return ArgKind::String;
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<SceneObject, std::remove_pointer_t<U>>)
        return ArgKind::Object;
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Component, std::remove_pointer_t<U>>)
        return ArgKind::Component;
    else static_assert(sizeof(U) == 0, "operation arguments are int, float, bool, string, SceneObject* or a component pointer");
}

// Converts a call argument to the parameter type (numbers convert between each other).
template <class T>
T argAs(const CallArg& a) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, int> || std::is_same_v<U, float> || std::is_same_v<U, bool>) {
        if (auto* i = std::get_if<int>(&a)) return static_cast<U>(*i);
        if (auto* f = std::get_if<float>(&a)) return static_cast<U>(*f);
        if (auto* b = std::get_if<bool>(&a)) return static_cast<U>(*b);
        return U{};
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
        if (auto* s = std::get_if<std::string>(&a)) return U(*s);
        return U{};
    } else {
        using P = std::remove_pointer_t<U>;
        auto* h = std::get_if<Handle>(&a);
        Object* o = h ? Object::resolve(*h) : nullptr;
        return dynamic_cast<P*>(o);
    }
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
        m_type.addField({name, true, &codecOf<T>(), [variable](void*) -> void* { return variable; }});
        return *this;
    }
    TypeBuilder& op(const char* name, void (C::*fn)()) {
        m_type.addOperation({name, ArgKind::None, nullptr,
                             [fn](Component& c, const CallArg&) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    template <class A>
    TypeBuilder& op(const char* name, void (C::*fn)(A)) {
        OperationInfo info{name, detail::argKindOf<A>(), nullptr,
                           [fn](Component& c, const CallArg& a) {
                               (static_cast<C&>(c).*fn)(detail::argAs<std::remove_cvref_t<A>>(a));
                           }};
        if constexpr (detail::argKindOf<A>() == ArgKind::Component)
            info.argType = &std::remove_pointer_t<std::remove_cvref_t<A>>::staticType();
        m_type.addOperation(std::move(info));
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
    template <class T>
    void add(const char* name, T C::*member, bool runtimeState) {
        m_type.addField({name, runtimeState, &codecOf<T>(), [member](void* owner) -> void* {
                             return &(static_cast<C*>(static_cast<Component*>(owner))->*member);
                         }});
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
        m_fields.push_back({name, false, &codecOf<T>(), [member](void* owner) -> void* {
                                return &(static_cast<R*>(owner)->*member);
                            }});
        return *this;
    }

private:
    std::vector<FieldInfo>& m_fields;
};

// Enumerations are written by name in scene files.
struct EnumName {
    const char* name;
    int value;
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
