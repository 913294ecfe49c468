/*
 * Keeps the description of each component type and answers lookups by name. A type is filled
 * through addField, addOperation and setBase while its describe() runs, then added to the
 * Registry. Lookups are linear searches that return nullptr for an unknown name.
 */
#include "platform/scene/Registry.h"

#include "platform/core/Log.h"

namespace gloam {

std::string ParamInfo::typeText() const {
    switch (kind) {
        case ArgKind::None: return "nothing";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Bool: return "bool";
        case ArgKind::String: return "string";
        case ArgKind::Enum: return enumTypeName ? enumTypeName : "enumeration";
        case ArgKind::Object: return "object";
        case ArgKind::Component: return componentType() ? componentType()->name() : "component";
    }
    return "?";
}

// Parameters without a name show only their type, as in "Move(int, float speed)".
std::string OperationInfo::signature() const {
    std::string s = name + "(";
    for (size_t i = 0; i < params.size(); ++i) {
        if (i) s += ", ";
        s += params[i].typeText();
        if (!params[i].name.empty()) s += " " + params[i].name;
    }
    return s + ")";
}

ComponentType::ComponentType(std::string name, Factory factory, bool ticks)
    : m_name(std::move(name)), m_factory(factory), m_ticks(ticks) {}

// Returns null for an abstract type too, since its factory has nothing to build, so callers must
// check.
std::unique_ptr<Component> ComponentType::create() const { return m_factory ? m_factory() : nullptr; }

const FieldInfo* ComponentType::field(std::string_view name) const {
    for (const FieldInfo& f : m_fields)
        if (f.name == name) return &f;
    return nullptr;
}

const OperationInfo* ComponentType::operation(std::string_view name) const {
    for (const OperationInfo& op : m_operations)
        if (op.name == name) return &op;
    return nullptr;
}

// Each base runs its own check before the subtype's, so a check can count on its bases' having
// run.
void ComponentType::runChecks(Component& c, FieldCheck& check) const {
    if (m_base) m_base->runChecks(c, check);
    if (m_check) m_check(c, check);
}

bool ComponentType::hasChecks() const { return m_check || (m_base && m_base->hasChecks()); }

bool ComponentType::isBaseOf(const ComponentType& other) const {
    for (const ComponentType* t = &other; t; t = t->m_base)
        if (t == this) return true;
    return false;
}

// The replacement takes over the old entry's position, so the field order stays the same.
void ComponentType::addField(FieldInfo f) {
    // A subtype may re-register a base field under the same name: the last one wins.
    for (FieldInfo& existing : m_fields)
        if (existing.name == f.name) {
            existing = std::move(f);
            return;
        }
    m_fields.push_back(std::move(f));
}

void ComponentType::addOperation(OperationInfo op) {
    for (OperationInfo& existing : m_operations)
        if (existing.name == op.name) {
            existing = std::move(op);
            return;
        }
    m_operations.push_back(std::move(op));
}

// Copies the base's entries, so the base must be fully described by now; later additions to it are
// not seen here.
void ComponentType::setBase(const ComponentType* base) {
    m_base = base;
    if (!base) return;
    // Base fields come first, in their order, as a derived class lays them out.
    std::vector<FieldInfo> own = std::move(m_fields);
    m_fields = base->fields();
    // With base fields a, b and own fields b, c the result is a, b, c, where b is the subtype's.
    for (FieldInfo& f : own) addField(std::move(f));
    // Here the type's own operations come first, and a base operation is added only if its name is
    // still free.
    for (const OperationInfo& op : base->operations())
        if (!operation(op.name)) m_operations.push_back(op);
}

Registry& Registry::instance() {
    // Component types register during static initialisation, in no fixed order across source
    // files, so the registry is created on first use.
    static Registry r;
    return r;
}

// Stores only the pointer, so the type must live as long as the registry.
void Registry::add(ComponentType& type) {
    for (ComponentType* t : m_types)
        if (t->name() == type.name()) {
            log::error("registry", "component type {} registered twice; the first stays", type.name());
            return;
        }
    m_types.push_back(&type);
}

const ComponentType* Registry::find(std::string_view name) const {
    for (ComponentType* t : m_types)
        if (t->name() == name) return t;
    return nullptr;
}

}  // namespace gloam
