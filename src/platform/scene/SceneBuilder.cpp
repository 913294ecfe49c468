/*
 * Builds scene objects from parsed document nodes in two passes. The first walks the tree:
 * buildObject creates plain objects and placeTemplate creates copies of templates, recursing into
 * each other, while component values are only queued in m_pending as pointers to their nodes. The
 * second, fillFields, reads the queue in order, so an override queued after a template's own value
 * wins, and then runs the checks across fields. The components, nodes, file names and bases in the
 * queue must therefore stay alive until fillFields has run. Errors and warnings gather in one
 * shared LoadContext, so flush has to come after fillFields to hand over those of both passes.
 */
#include "platform/scene/SceneBuilder.h"

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Template.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace gloam::sceneload {
namespace {

// Distinct templates placed inside each other; deeper than this is a mistake, not a level.
constexpr size_t kMaxTemplateDepth = 16;
// Templates placing templates multiply: a few placing the next ten times each would build
// until memory runs out. A level places tens or hundreds of copies.
constexpr size_t kMaxPlacements = 4096;
// Places and sizes of a level in metres: beyond these, physics and drawing lose their
// precision, so such a value is a slip of the keyboard, never a level.
constexpr FieldRange kPositionRange = FieldRange::within(-1e5, 1e5);
// Negative values are in range, so a scale may mirror an object.
constexpr FieldRange kScaleRange = FieldRange::within(-1e4, 1e4);

// The list both decides which keys buildObject accepts and fills its messages, so a new key
// belongs here as well as in the code that reads it. Being listed does not make a key valid
// everywhere: buildObject refuses overrides with a message of its own before it looks here.
const std::vector<std::string>& objectKeys() {
    static const std::vector<std::string> keys = {"name",     "tag",   "layer",      "active",   "position", "rotation",
                                                  "scale",    "components", "children", "template", "overrides"};
    return keys;
}

// Unlike objectKeys, this has no components or children: a copy takes its structure from the
// template, and the placement changes only the root's own keys and, through overrides, fields.
const std::vector<std::string>& placementKeys() {
    static const std::vector<std::string> keys = {"template", "name",     "tag",   "layer",
                                                  "active",   "position", "rotation", "scale", "overrides"};
    return keys;
}

// One session per thread, so loads on different threads do not see each other's session.
thread_local LoadSession* g_session = nullptr;

bool contains(const std::vector<std::string>& list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which the
    // bytes of a non-ASCII name are where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits (insert, delete, replace, swap of neighbours) between two short names.
size_t editDistance(const std::string& a, const std::string& b) {
    const size_t n = a.size(), m = b.size();
    // Three rows of the distance table are enough: a swap of neighbours looks two rows back,
    // everything else one.
    std::vector<size_t> prev2(m + 1), prev(m + 1), cur(m + 1);
    // Row 0: making the first j letters of b out of nothing takes j inserts.
    for (size_t j = 0; j <= m; ++j) prev[j] = j;
    for (size_t i = 1; i <= n; ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= m; ++j) {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
            // A swap counts as one edit on top of the distance before both letters. For "tga" and
            // "tag", the last cell takes prev2[1] + 1 = 1, where the other edits would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) cur[j] = std::min(cur[j], prev2[j - 2] + 1);
        }
        // Rotates the rows: the current one becomes prev, prev becomes prev2, and the oldest
        // buffer is overwritten next. The result is thus in prev after the loop, also when a is
        // empty and prev is still row 0.
        std::swap(prev2, prev);
        std::swap(prev, cur);
    }
    return prev[m];
}

std::string describe(const DocNode& n) { return n.describe(); }

std::vector<std::string> typeNames() {
    std::vector<std::string> names;
    for (const ComponentType* t : Registry::instance().all()) names.push_back(t->name());
    return names;
}

std::string unknownType(const std::string& name) {
    return "unknown component type '" + name + "'" + didYouMean(name, typeNames());
}

std::vector<std::string> authoredFieldNames(const ComponentType& type) {
    std::vector<std::string> names;
    for (const FieldInfo& f : type.fields())
        if (!f.runtimeState) names.push_back(f.name);
    // The enabled switch is handled by loadComponentFields itself and not through a FieldInfo, so
    // it is added by hand. Run-time fields are left out, so that no message suggests a key that
    // would be refused.
    names.push_back("enabled");
    return names;
}

// The paths inside a copy, for a message naming a path it does not have.
std::string pathsInside(const Transform& root) {
    std::vector<std::string> paths{"."};
    std::vector<std::pair<const Transform*, std::string>> stack{{&root, ""}};
    // Stops walking once more than 12 paths are gathered, so a large copy costs little. The
    // children of the object in hand are still all added, which is why the list is cut back below.
    while (!stack.empty() && paths.size() <= 12) {
        auto [t, prefix] = stack.back();
        stack.pop_back();
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) {
            std::string path = prefix + (*it)->sceneObject().name();
            stack.emplace_back(*it, path + "/");
            paths.push_back(std::move(path));
        }
    }
    if (paths.size() > 12) {
        paths.resize(12);
        paths.emplace_back("...");
    }
    return joinNames(paths);
}

std::string layerNames() {
    std::vector<std::string> names;
    // Layers are numbered 0 to 31; those without a name are skipped here but can still be given by
    // number.
    for (int i = 0; i < 32; ++i)
        if (!layers::name(i).empty()) names.emplace_back(layers::name(i));
    return joinNames(names);
}

}  // namespace

// Scopes nest: each remembers the session it replaces and its destructor puts that back, so they
// must end in the reverse order of their creation. The session has to outlive its scope, since
// only its address is kept.
SessionScope::SessionScope(LoadSession& session) : m_previous(g_session) { g_session = &session; }
SessionScope::~SessionScope() { g_session = m_previous; }
LoadSession* currentSession() { return g_session; }

SceneBuilder::SceneBuilder(Scene& scene, AssetStore& assets, std::vector<DocError>& out)
    : m_scene(scene), m_assets(assets), m_out(out), m_ctx("", &scene, assets) {}

// Points the one shared context at the file and base of the value about to be read or reported.
// The returned reference is always the same object, so a later call with another origin redirects
// it for earlier holders too.
LoadContext& SceneBuilder::context(Origin origin) {
    // Files are compared by address, not by text, so the name is set again only when the origin
    // moves to another string. The string must stay in place while origins refer to it.
    if (origin.file != m_ctxFile) {
        m_ctx.setFile(*origin.file);
        m_ctxFile = origin.file;
    }
    // The base is set on every call, because two copies of one template share a file but have
    // different roots.
    m_ctx.setBase(origin.base);
    return m_ctx;
}

void SceneBuilder::error(Origin origin, const DocNode& at, std::string message) {
    context(origin).error(at, std::move(message));
}

// Errors go to the caller's list in either case. Warnings go to the session of this thread if
// there is one, and to the log otherwise.
void SceneBuilder::flush() {
    m_ctx.takeErrors(m_out);
    if (LoadSession* session = currentSession()) {
        m_ctx.takeWarnings(session->warnings);
        return;
    }
    std::vector<DocError> warnings;
    m_ctx.takeWarnings(warnings);
    for (const DocError& w : warnings) log::warn("scene", "{}", w.text());
}

// Every object this builder makes goes through here, so that m_firstCreated holds the first of
// them; calling the scene directly would bypass that.
SceneObject& SceneBuilder::create(std::string name, Transform* parent) {
    SceneObject& o = m_scene.createObject(std::move(name), parent);
    if (!m_firstCreated) m_firstCreated = &o;
    return o;
}

namespace {
// Leaves out untouched on failure, so the caller's earlier value stands: "(unnamed)" for a new
// object, the template's own name for a placed copy.
bool readName(const DocNode& n, LoadContext& ctx, std::string& out) {
    std::string name;
    if (!codec::readString(n, ctx, name)) return false;
    if (name.empty()) {
        ctx.error(n, "an object name cannot be empty");
        return false;
    }
    if (name.find('/') != std::string::npos) {
        ctx.error(n, "the object name '" + name + "' holds a '/', which separates the names of a path");
        return false;
    }
    out = std::move(name);
    return true;
}
}  // namespace

// Reports mistakes and builds on where it can, so that one load shows as many errors as possible.
// Null comes back only when the node is no map or a template placement fails. origin is a copy, so
// a base set here holds for this object and what is below it, not for the caller.
SceneObject* SceneBuilder::buildObject(const DocNode& n, Transform* parent, Origin origin, bool templateRoot) {
    if (!n.isMap()) {
        error(origin, n, "expected an object (a map with name, components, children ... or template: Name), found " +
                             describe(n));
        return nullptr;
    }
    if (n.get("template")) return placeTemplate(n, parent, origin, templateRoot);
    for (const auto& [k, v] : n.entries()) {
        const std::string& key = k->scalar();
        if (key == "overrides")
            error(origin, *k, "overrides change the fields of a placed template, and this object has no template: key");
        else if (!contains(objectKeys(), key))
            error(origin, *k, "an object has no key '" + key + "'" + didYouMean(key, objectKeys()) + " (keys: " +
                                  joinNames(objectKeys()) + ")");
    }
    // A missing or refused name is an error, yet the object is still built under this name so that
    // its components and children get checked too.
    std::string name = "(unnamed)";
    if (const DocNode* nameNode = n.get("name")) readName(*nameNode, context(origin), name);
    else error(origin, n, "an object needs a name (name: ...)");

    SceneObject& o = create(std::move(name), parent);
    // Has to come before the keys, components and children, since these take their base from
    // origin: for the root of a template it is the new copy, not the object the copy is placed
    // under.
    if (templateRoot) origin.base = &o.transform();
    applyObjectKeys(o, n, origin);
    if (const DocNode* components = n.get("components")) addComponents(o, *components, origin);
    if (const DocNode* children = n.get("children")) {
        if (children->isSequence()) {
            for (size_t i = 0; i < children->size(); ++i) buildObject((*children)[i], &o.transform(), origin);
        } else if (!children->isNull()) {
            error(origin, *children, "expected a list of child objects (- name: ...), found " + describe(*children));
        }
    }
    return &o;
}

// Serves new objects and placed copies alike. An absent key, or a value that fails to read or is
// out of range, leaves the object as it was, so a copy keeps what its template set.
void SceneBuilder::applyObjectKeys(SceneObject& o, const DocNode& n, Origin origin) {
    LoadContext& ctx = context(origin);
    if (const DocNode* tag = n.get("tag")) {
        std::string s;
        if (codec::readString(*tag, ctx, s)) o.setTag(std::move(s));
    }
    if (const DocNode* layer = n.get("layer")) {
        // A layer that is a list or a map gets -1 as well, and so ends in the same message as an
        // unknown name.
        int value = layer->isScalar() ? layers::fromName(layer->scalar()) : -1;
        if (value < 0) error(origin, *layer, "no layer " + describe(*layer) + " (layers: " + layerNames() + ", or a number 0..31)");
        else o.setLayer(value);
    }
    if (const DocNode* active = n.get("active")) {
        bool b = true;
        if (codec::readBool(*active, ctx, b)) o.setActive(b);
    }
    if (const DocNode* position = n.get("position")) {
        Vec3 p;
        if (codec::readVec3(*position, ctx, p) && codec::holdToRange(p, *position, ctx, kPositionRange, "position"))
            o.transform().setLocalPosition(p);
    }
    if (const DocNode* rotation = n.get("rotation")) {
        Quat q;
        if (codec::readQuat(*rotation, ctx, q)) o.transform().setLocalRotation(q);
    }
    if (const DocNode* scale = n.get("scale")) {
        Vec3 s;
        if (codec::readVec3(*scale, ctx, s) && codec::holdToRange(s, *scale, ctx, kScaleRange, "scale"))
            o.transform().setLocalScale(s);
    }
}

// An entry is a bare type name or a map whose first key is the type and whose value holds the
// fields. A bad entry is reported and skipped, and the rest of the list still loads.
void SceneBuilder::addComponents(SceneObject& o, const DocNode& list, Origin origin) {
    if (list.isNull()) return;
    if (!list.isSequence()) {
        error(origin, list, "expected a list of components (- TypeName: {field: value}), found " + describe(list));
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const DocNode& entry = list[i];
        const DocNode* typeNode = nullptr;
        const DocNode* values = nullptr;
        if (entry.isScalar()) {
            typeNode = &entry;
        } else if (entry.isMap() && entry.size() > 0) {
            typeNode = entry.entries()[0].first.get();
            values = entry.entries()[0].second.get();
            // Further keys usually come from a field indented too little. They are reported, and
            // the first key is still used as the component.
            for (size_t k = 1; k < entry.size(); ++k)
                error(origin, *entry.entries()[k].first,
                      "one component per list entry: '" + entry.entries()[k].first->scalar() + "' follows " +
                          typeNode->scalar() + " in the same entry (indent a field below the type name; start another component with '- ')");
        } else {
            error(origin, entry, "expected a component (- TypeName or - TypeName: {field: value}), found " + describe(entry));
            continue;
        }
        const ComponentType* type = Registry::instance().find(typeNode->scalar());
        if (!type) {
            error(origin, *typeNode, unknownType(typeNode->scalar()));
            continue;
        }
        if (values && !values->isNull() && !values->isMap()) {
            error(origin, *values, "the fields of " + type->name() + " go in a map ({field: value}), found " + describe(*values));
            // Drops only the values: the component is still added, so an override that names it
            // does not cause a second, misleading error.
            values = nullptr;
        }
        Component* c = o.addComponent(*type);
        if (!c) {
            error(origin, *typeNode, type->name() + " is an abstract type; place one of the types built on it");
            continue;
        }
        // Only queued, not read, so values wait until the objects exist. A component without
        // values gets no entry and keeps its initial state.
        if (values && values->isMap()) m_pending.push_back({c, values, origin.file, origin.base});
    }
}

// The order of the steps decides who wins: the template is built first, then the name and keys of
// the placement are applied to its root, and its overrides are queued behind the template's own
// values.
SceneObject* SceneBuilder::placeTemplate(const DocNode& n, Transform* parent, Origin origin, bool templateRoot) {
    for (const auto& [k, v] : n.entries()) {
        const std::string& key = k->scalar();
        if (contains(placementKeys(), key)) continue;
        if (key == "components" || key == "children")
            error(origin, *k, "a template placement takes no " + key +
                                  "; add them to the template, or change its fields with overrides");
        else
            error(origin, *k, "a template placement has no key '" + key + "'" + didYouMean(key, placementKeys()) +
                                  " (keys: " + joinNames(placementKeys()) + ")");
    }
    const DocNode& nameNode = *n.get("template");
    std::string name;
    if (!codec::readString(nameNode, context(origin), name)) return nullptr;
    if (!isPlainName(name)) {
        error(origin, nameNode, "'" + name + "' is no template name: write the file name of a template without .yaml (no '/' or '..')");
        return nullptr;
    }
    // m_placing holds the templates under construction, outermost first. If A places B and B
    // places A, it is {A, B} when A comes up again, and the message reads A -> B -> A. Placing the
    // same template twice side by side is fine, since each name is removed when its copy is done.
    if (contains(m_placing, name)) {
        std::string chain;
        for (const std::string& s : m_placing) chain += s + " -> ";
        error(origin, nameNode, "template '" + name + "' places itself (" + chain + name + ")");
        return nullptr;
    }
    // Counts across the whole life of the builder, including placements that fail further down.
    // The 4096th still goes ahead; the 4097th is reported, and later ones return null without
    // repeating the message.
    if (++m_placements > kMaxPlacements) {
        if (!m_tooMany)
            error(origin, nameNode, "this load places more than " + std::to_string(kMaxPlacements) +
                                        " template copies; are templates placing each other many times over?");
        m_tooMany = true;
        return nullptr;
    }
    Template* t = m_assets.find<Template>(name);
    if (!t) {
        std::string file = templateFilePath(name);
        std::error_code ec;
        // Only picks the message: a missing file gets name suggestions, while an existing one is
        // said to have errors. The error_code overload keeps a file system failure from throwing.
        if (!std::filesystem::is_regular_file(file, ec))
            error(origin, nameNode, "no template named '" + name + "' (no file " + file + ")" + didYouMean(name, templateNames()));
        else
            error(origin, nameNode, "template '" + name + "' is refused: " + file + " has errors");
        return nullptr;
    }
    SceneObject* root = buildTemplate(*t, parent);
    if (!root) return nullptr;
    // Applies when the root of a template is itself a placement. The keys and overrides written in
    // the outer template then use this copy as their base; in any other placement they keep the
    // base of the file that places it.
    if (templateRoot) origin.base = &root->transform();
    if (const DocNode* rename = n.get("name")) {
        std::string s;
        if (readName(*rename, context(origin), s)) root->setName(std::move(s));
    }
    applyObjectKeys(*root, n, origin);
    if (const DocNode* overrides = n.get("overrides")) applyOverrides(*root, *t, *overrides, origin);
    return root;
}

SceneObject* SceneBuilder::buildTemplate(const Template& t, Transform* parent) {
    // Nodes of a template are reported against the template's own file, not the file that places
    // it. The base stays null until buildObject has the root, which the last argument of the call
    // below asks for.
    Origin origin{&t.file(), nullptr};
    if (m_placing.size() >= kMaxTemplateDepth) {
        error(origin, t.object(), "templates are placed inside each other more than " + std::to_string(kMaxTemplateDepth) +
                                      " deep (" + joinNames(m_placing) + ")");
        return nullptr;
    }
    // Lists each template once per session, however many copies are placed, and before building,
    // so one whose build fails is listed too.
    if (LoadSession* s = currentSession(); s && std::find(s->built.begin(), s->built.end(), &t) == s->built.end())
        s->built.push_back(&t);
    // The push and pop must enclose the build: the cycle check in placeTemplate and the depth
    // check above both read this list. With 16 names in it, a further nested template is refused.
    m_placing.push_back(t.name());
    SceneObject* root = buildObject(t.object(), parent, origin, true);
    m_placing.pop_back();
    return root;
}

// Each entry picks one object in the copy, the root if it has no path, and may name several
// component types on it. Objects from templates nested inside the copy can be reached as well.
// Values are only queued here, so a wrong field name comes to light in fillFields.
void SceneBuilder::applyOverrides(SceneObject& root, const Template& t, const DocNode& list, Origin origin) {
    if (list.isNull()) return;
    if (!list.isSequence()) {
        error(origin, list, "expected a list of overrides (- {path: Child, TypeName: {field: value}}), found " + describe(list));
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const DocNode& entry = list[i];
        if (!entry.isMap()) {
            error(origin, entry, "expected an override {path: Child/Path, TypeName: {field: value}}, found " + describe(entry));
            continue;
        }
        Transform* target = &root.transform();
        std::string path = ".";
        if (const DocNode* pathNode = entry.get("path")) {
            if (!codec::readString(*pathNode, context(origin), path)) continue;
            Transform* found = root.transform().find(path);
            // ".." may climb out of the copy; an override only reaches inside it.
            if (!found || (found != target && !found->isChildOf(target))) {
                error(origin, *pathNode, "the copy of template '" + t.name() + "' has no object at '" + path +
                                             "' (it has " + pathsInside(*target) + ")");
                continue;
            }
            target = found;
        }
        bool named = false;
        for (const auto& [k, v] : entry.entries()) {
            if (k->scalar() == "path") continue;
            // Set before the type is looked up, so an entry with an unknown type gets that one
            // error and not also the one about naming no type.
            named = true;
            const ComponentType* type = Registry::instance().find(k->scalar());
            if (!type) {
                error(origin, *k, unknownType(k->scalar()) + " (an override holds path and component types)");
                continue;
            }
            Component* c = target->sceneObject().getComponent(*type);
            if (!c) {
                error(origin, *k, "'" + path + "' in the copy of template '" + t.name() + "' has no " + type->name());
                continue;
            }
            if (v->isNull()) continue;
            if (!v->isMap()) {
                error(origin, *v, "the fields of " + type->name() + " go in a map ({field: value}), found " + describe(*v));
                continue;
            }
            // Goes behind the values the copy queued while it was built. With nested templates the
            // outermost override comes last and wins, field by field: fields it does not mention
            // keep their earlier values.
            m_pending.push_back({c, v.get(), origin.file, origin.base});
        }
        if (!named) error(origin, entry, "an override names a component type and its values: {path: Child, TypeName: {field: value}}");
    }
}

namespace {

// A component's checks across fields report at the value of the field as last written for
// it (a template's own value, or an override of it), else at the component's values.
class PlacedFieldCheck final : public FieldCheck {
public:
    // writes must hold at least one entry, in queue order, and outlive this object, which keeps
    // only a span over it.
    PlacedFieldCheck(SceneBuilder& builder, std::span<const SceneBuilder::PendingFields* const> writes)
        : m_builder(builder), m_writes(writes) {}
    void error(std::string_view field, std::string message) override {
        auto [origin, node] = place(field);
        m_builder.context(origin).error(*node, std::move(message));
    }
    void warn(std::string_view field, std::string message) override {
        auto [origin, node] = place(field);
        m_builder.context(origin).warn(*node, std::move(message));
    }

private:
    // Searches from the newest write back. If a template sets near and far and an override sets
    // only far, a complaint about far points at the override and one about near at the template's
    // file.
    std::pair<Origin, const DocNode*> place(std::string_view field) const {
        for (auto it = m_writes.rbegin(); it != m_writes.rend(); ++it)
            if (const DocNode* value = (*it)->values->get(field)) return {{(*it)->file, (*it)->base}, value};
        // No write mentions the field, so it still has its initial value; the newest map of values
        // is the closest place to point at.
        const SceneBuilder::PendingFields& last = *m_writes.back();
        return {{last.file, last.base}, last.values};
    }
    SceneBuilder& m_builder;
    std::span<const SceneBuilder::PendingFields* const> m_writes;
};

}  // namespace

void SceneBuilder::fillFields() {
    for (const PendingFields& p : m_pending) {
        // Called for its effect on m_ctx, which loadComponentFields uses directly. Without it,
        // values would be read and reported against the file and base of the previous entry.
        context({p.file, p.base});
        loadComponentFields(*p.component, *p.values);
    }
    // Checks across fields, once per component with every value of it in place.
    std::vector<const Component*> checked;
    std::vector<const PendingFields*> writes;
    for (size_t i = 0; i < m_pending.size(); ++i) {
        Component* c = m_pending[i].component;
        // A component can have several entries, its template's values and any overrides, but is
        // checked once, at the first of them. Checking after each write could report a combination
        // that a later override resolves.
        if (!c->type().hasChecks() || std::find(checked.begin(), checked.end(), c) != checked.end()) continue;
        checked.push_back(c);
        writes.clear();
        // Starting at i misses nothing, as an earlier entry of this component would already have
        // put it in checked. Entry i itself matches, so writes is never empty.
        for (size_t j = i; j < m_pending.size(); ++j)
            if (m_pending[j].component == c) writes.push_back(&m_pending[j]);
        PlacedFieldCheck check(*this, writes);
        c->type().runChecks(*c, check);
    }
    // Drops the pointers to nodes and components, and lets a later call handle only what was
    // queued since.
    m_pending.clear();
}

// Expects m_ctx to be set to the origin of values already. Wrong keys are reported one by one and
// the good fields are still loaded.
void SceneBuilder::loadComponentFields(Component& c, const DocNode& values) {
    const ComponentType& type = c.type();
    bool onlyFields = true;
    for (const auto& [k, v] : values.entries()) {
        const std::string& key = k->scalar();
        // Tested before the lookup of fields, so this key always means the component's own switch,
        // even if a type had a field of that name.
        if (key == "enabled") {
            bool enabled = true;
            if (codec::readBool(*v, m_ctx, enabled)) c.setEnabled(enabled);
            onlyFields = false;
            continue;
        }
        const FieldInfo* field = type.field(key);
        if (!field) {
            const std::vector<std::string> names = authoredFieldNames(type);
            m_ctx.error(*k, type.name() + " has no field '" + key + "'" + didYouMean(key, names) + " (fields: " +
                                joinNames(names) + ")");
            onlyFields = false;
        } else if (field->runtimeState) {
            m_ctx.error(*k, type.name() + "." + key + " is run-time state that " + type.name() +
                                " keeps itself; a scene cannot set it");
            onlyFields = false;
        }
    }
    // The common case: every key is an authored field, so the node goes to the codecs as it is,
    // without a copy.
    if (onlyFields) {
        codec::loadFields(&c, type.fields(), values, m_ctx, type.name().c_str(), false);
        return;
    }
    // The codecs read only the authored fields; the rest was handled or reported above.
    auto authored = DocNode::make(DocNode::Kind::Map, values.mark());
    for (const auto& [k, v] : values.entries()) {
        const FieldInfo* field = type.field(k->scalar());
        if (k->scalar() != "enabled" && field && !field->runtimeState) authored->insert(k->clone(), v->clone());
    }
    // For {enabled: false, range: 5}, where range is an authored field, the switch was set in the
    // loop above and the codecs see only {range: 5}.
    codec::loadFields(&c, type.fields(), *authored, m_ctx, type.name().c_str(), false);
}

void loadAssetSection(const std::string& section, const DocNode& list, LoadContext& ctx) {
    const AssetStore::SectionLoader* loader = AssetStore::sectionLoader(section);
    // A section without a registered loader is passed over without an error here, so reporting
    // unknown sections is up to the caller.
    if (!loader || list.isNull()) return;
    if (!list.isSequence()) {
        ctx.error(list, "expected a list of " + section + " (one declaration per - item), found " + describe(list));
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) (*loader)(list[i], ctx);
}

// Keeps a name to a single file in the templates folder. The test for ".." is on the text, so
// "a..b" is refused too while "a.b" passes. A null character is refused because the system calls
// that open files would end the path there.
bool isPlainName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

// Joins the name in unchecked; placeTemplate tests it with isPlainName first.
std::string templateFilePath(std::string_view name) { return assetsRoot() + "/templates/" + std::string(name) + ".yaml"; }

std::vector<std::string> templateNames() {
    std::vector<std::string> names;
    std::error_code ec;
    // Uses error codes throughout, so a missing folder gives an empty list and a failure midway
    // ends the list early, neither throwing. Subfolders are not searched.
    for (std::filesystem::directory_iterator it(assetsRoot() + "/templates", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".yaml") names.push_back(it->path().stem().string());
    // Directory order is unspecified; sorting makes the list, and the choice between equally close
    // suggestions, the same on each run.
    std::sort(names.begin(), names.end());
    return names;
}

// Compares in lower case, so a name wrong only in its capitals has distance 0 and is suggested. On
// a tie the earlier candidate stays.
std::string didYouMean(std::string_view word, const std::vector<std::string>& candidates) {
    const std::string w = lower(word);
    const std::string* best = nullptr;
    size_t bestDistance = 3;
    for (const std::string& c : candidates) {
        size_t d = editDistance(w, lower(c));
        // Allows at most two edits, and fewer than the word has letters, so that a short word is
        // not matched to something wholly different. "postion" finds "position" at distance 1,
        // while "ab" does not find "xy", whose distance 2 equals its length.
        if (d < bestDistance && d < std::max<size_t>(w.size(), 1)) {
            best = &c;
            bestDistance = d;
        }
    }
    return best ? "; did you mean '" + *best + "'?" : "";
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace gloam::sceneload
