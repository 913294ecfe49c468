#pragma once
// The loader's inside: builds scene objects from their descriptions in two phases. The
// first creates every object and component (placed templates included); the second reads
// every field value, so a path may name any object of the scene whatever the order of the
// file. Scene files, template placement and run-time instantiation all build through it.

#include "platform/scene/Assets.h"
#include "platform/scene/Document.h"
#include "platform/scene/LoadContext.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gloam {

class Component;
class Scene;
class SceneObject;
class Template;
class Transform;

namespace sceneload {

// Where an object description was written: its file, and the object its paths start from
// (null: the scene root; inside a template: the root of the placed copy).
struct Origin {
    const std::string* file = nullptr;
    Transform* base = nullptr;
};

// One load (a scene file, a run-time copy, a template asked for by name). The template
// provider reports here, and records which templates it read so the scene loader can check
// the ones that fields name but nothing places.
struct LoadSession {
    explicit LoadSession(std::vector<DocError>& out) : errors(&out) {}
    std::vector<DocError>* errors;
    std::vector<const Template*> loaded;  // read from their files during this load
    std::vector<const Template*> built;   // built at least once during this load
    std::vector<std::string> failed;      // refused once; not read or reported again
    std::vector<DocError> warnings;       // of every file of the load
};

// Makes a session the current one for the template provider while it lives.
class SessionScope {
public:
    explicit SessionScope(LoadSession& session);
    ~SessionScope();
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;

private:
    LoadSession* m_previous;
};
LoadSession* currentSession();

class SceneBuilder {
public:
    SceneBuilder(Scene& scene, AssetStore& assets, std::vector<DocError>& out);

    // First phase. One object description (a plain object or a template placement) below
    // `parent`; nullptr after reporting when nothing could be made of it.
    SceneObject* buildObject(const DocNode& n, Transform* parent, Origin origin, bool templateRoot = false);
    // A copy of a template (its root) below `parent`.
    SceneObject* buildTemplate(const Template& t, Transform* parent);
    // Second phase: the field values of every component made so far, in file order.
    void fillFields();

    // The context set up for reading values written at `origin`.
    LoadContext& context(Origin origin);
    void error(Origin origin, const DocNode& at, std::string message);
    // Moves the collected errors to the output, and the warnings to the current session
    // (logged when there is none).
    void flush();
    SceneObject* firstCreated() const { return m_firstCreated; }

    // The field values of one component waiting for the second phase.
    struct PendingFields {
        Component* component;
        const DocNode* values;  // a map of field values
        const std::string* file;
        Transform* base;
    };

private:

    SceneObject* placeTemplate(const DocNode& n, Transform* parent, Origin origin, bool templateRoot);
    void applyObjectKeys(SceneObject& o, const DocNode& n, Origin origin);
    void addComponents(SceneObject& o, const DocNode& list, Origin origin);
    void applyOverrides(SceneObject& root, const Template& t, const DocNode& list, Origin origin);
    void loadComponentFields(Component& c, const DocNode& values);
    SceneObject& create(std::string name, Transform* parent);

    Scene& m_scene;
    AssetStore& m_assets;
    std::vector<DocError>& m_out;
    LoadContext m_ctx;
    const std::string* m_ctxFile = nullptr;
    std::vector<PendingFields> m_pending;
    std::vector<std::string> m_placing;  // the chain of templates being placed, outermost first
    SceneObject* m_firstCreated = nullptr;
    size_t m_placements = 0;
    bool m_tooMany = false;  // the placement limit was reported
};

// Reads the assets of one section (`sounds:` ...) through its registered loader.
void loadAssetSection(const std::string& section, const DocNode& list, LoadContext& ctx);

// Template files: assets/templates/NAME.yaml. A template name is a plain file stem.
bool isPlainName(std::string_view name);
std::string templateFilePath(std::string_view name);
std::vector<std::string> templateNames();

// Help for messages: " (did you mean 'x'?)" when a candidate is at most two edits away
// (ignoring case), else "".
std::string didYouMean(std::string_view word, const std::vector<std::string>& candidates);
std::string joinNames(const std::vector<std::string>& names);

}  // namespace sceneload
}  // namespace gloam
