#pragma once
// What a field codec needs while a scene file (or a template) is read: where errors go, how
// object paths resolve, and the asset store.

#include "platform/scene/Document.h"

#include <string>
#include <vector>

namespace gloam {

class AssetStore;
class Scene;
class SceneObject;
class Transform;

class LoadContext {
public:
    LoadContext(std::string file, Scene* scene, AssetStore& assets)
        : m_file(std::move(file)), m_scene(scene), m_assets(&assets) {}

    void error(const DocNode& at, std::string message);
    void error(DocMark at, std::string message);
    // A problem the file keeps loading through (a value clamped, something ignored).
    void warn(const DocNode& at, std::string message);
    void warn(DocMark at, std::string message);
    bool hasErrors() const { return !m_errors.empty(); }
    const std::vector<DocError>& errors() const { return m_errors; }
    // Puts `prefix` before the messages of the errors reported since errors().size() was `from`.
    void prefixErrorsSince(size_t from, const std::string& prefix) {
        for (size_t i = from; i < m_errors.size(); ++i) m_errors[i].message = prefix + m_errors[i].message;
    }
    void takeErrors(std::vector<DocError>& out) {
        out.insert(out.end(), m_errors.begin(), m_errors.end());
        m_errors.clear();
    }
    void takeWarnings(std::vector<DocError>& out) {
        out.insert(out.end(), m_warnings.begin(), m_warnings.end());
        m_warnings.clear();
    }

    const std::string& file() const { return m_file; }
    void setFile(std::string file) { m_file = std::move(file); }
    Scene* scene() const { return m_scene; }
    AssetStore& assets() const { return *m_assets; }

    // Paths in a scene file are from the scene root; inside a template they are relative
    // to the placed template's root ("." is the root itself).
    Transform* base() const { return m_base; }
    void setBase(Transform* base) { m_base = base; }
    // The object a path names, or nullptr after reporting the dangling path.
    SceneObject* resolveObject(const DocNode& pathNode);

private:
    std::string m_file;
    Scene* m_scene;
    AssetStore* m_assets;
    Transform* m_base = nullptr;
    std::vector<DocError> m_errors;
    std::vector<DocError> m_warnings;
};

}  // namespace gloam
