/*
 * Collects the problems found while loading and turns object paths into objects, so that codecs
 * can report and return without throwing.
 */
#include "platform/scene/LoadContext.h"

#include "platform/core/Scene.h"

namespace gloam {

void LoadContext::error(const DocNode& at, std::string message) { error(at.mark(), std::move(message)); }

// The entry stores the file name as it is now; a later setFile() does not change it.
void LoadContext::error(DocMark at, std::string message) {
    m_errors.push_back({m_file, at, std::move(message)});
}

void LoadContext::warn(const DocNode& at, std::string message) { warn(at.mark(), std::move(message)); }

void LoadContext::warn(DocMark at, std::string message) { m_warnings.push_back({m_file, at, std::move(message), true}); }

SceneObject* LoadContext::resolveObject(const DocNode& pathNode) {
    if (!pathNode.isScalar()) {
        error(pathNode, "expected the path of an object (names separated by /)");
        return nullptr;
    }
    const std::string& path = pathNode.scalar();
    SceneObject* found = nullptr;
    // A base takes precedence over the scene. With neither set, every path is reported as
    // dangling.
    if (m_base) {
        Transform* t = m_base->find(path);
        found = t ? &t->sceneObject() : nullptr;
    } else if (m_scene) {
        found = m_scene->findByPath(path);
    }
    if (!found) error(pathNode, "no object at path '" + path + "'" + (m_base ? " inside the template" : ""));
    return found;
}

}  // namespace gloam
