#pragma once
// Scene files and templates.
//
// A scene file (assets/scenes/NAME.yaml; the stem is the scene name) is a map of sections:
//
//   settings:              # optional; kept whole for services (Scene::settingsSection)
//     navigation: {agentRadius: 0.4}
//   sounds:                # any section registered with AssetStore::registerSection: a
//     - {name: Creak, file: creak.wav}   # list whose items go to that section's loader
//   objects:               # the root objects, in order
//     - name: Door1          # required, no '/'
//       tag: Untagged        # optional
//       layer: Default       # optional, by name or number 0..31
//       active: true         # optional
//       position: [0, 0, 0]  # local to the parent; rotation [x, y, z] degrees or
//       rotation: [0, 90, 0] # {quaternion: [x, y, z, w]}; scale [x, y, z]
//       components:
//         - AutomaticDoor: {m_speed: 2, m_target: Level/Hinge}
//         - BoxCollider: {size: [1, 2, 0.1], enabled: false}   # `enabled`: the enabled flag
//         - AudioSource                                        # all fields at their defaults
//       children: [ ... ]    # objects again
//     - template: Player     # a copy of assets/templates/Player.yaml
//       name: Player         # optional rename; position/rotation/scale/active/tag/layer too
//       overrides:           # fields inside the copy: path from its root (default the root
//         - {path: Camera, Camera: {fieldOfView: 70}}         # itself), then component
//         - {Enemy: {walkSpeed: 2.5, m_target: Player}}       # types with their values
//
// A template file (assets/templates/NAME.yaml) holds `object:` (one object, written as
// above) and optional asset sections. Inside a template, paths are relative to the root of
// the placed copy ("." is the root, "Eyes/Left" a descendant); the values of a placement's
// overrides are read where the placement is written, so in a scene file they resolve from
// the scene root (a placed monster can point at the scene's player). Templates may place
// other templates, never themselves (directly or through others). A placement takes no
// components or children of its own. Every template is read once into the asset store;
// a `Template*` field names one by its file stem and reads it on first use.
//
// Loading builds in two phases: every object and component of the scene (placed templates
// included), then every field value, so a path may name any object whatever the order.
// Errors are `file:line:column: message`; the loader collects all it can find in a file,
// never throws and never stops at the first. A component type's field named `enabled`
// cannot be set from a file: that key is the component's enabled flag.

#include "platform/scene/Document.h"

#include <string>
#include <vector>

namespace gloam {

class AssetStore;
class Runtime;
class Scene;
class SceneObject;
class Transform;
class Template;

class LoadContext;

// Builds every object of a parsed scene file into `scene`, which must be in building mode
// (the objects stay unborn until Scene::bringAllToLife). Returns false with the errors of
// the file (and of the templates it places) when the file is refused. Warnings go to
// `warnings`, or to the log when it is null.
bool buildScene(const DocNode& root, const std::string& file, Scene& scene, AssetStore& assets,
                std::vector<DocError>& errors, std::vector<DocError>* warnings = nullptr);

// The sections of a scene's `settings:` and how each is checked while the scene loads: the
// check reads the section as its module will and reports through the context. What it
// reports, and a section no module registered, are warnings (the module keeps its defaults
// for what it cannot use), so a typo never goes unseen and never refuses a level.
using SettingsSectionCheck = void (*)(const DocNode& section, LoadContext& ctx);
void registerSettingsSection(std::string name, SettingsSectionCheck check);

// The template of that name (read from assets/templates/ the first time), or nullptr with
// the errors. Reading checks the file's shape; the object is checked when it is built (a
// scene placing it, a scene whose fields name it, or instantiate).
Template* loadTemplate(const std::string& name, AssetStore& assets, std::vector<DocError>& errors);

// Checks a template file (at any path) as a scene placing it would: its shape, and its object
// built once in a scratch scene. False with the errors when it would be refused.
bool checkTemplateFile(const std::string& path, Runtime& runtime, std::vector<DocError>& errors,
                       std::vector<DocError>& warnings);

// Creates a copy of a template in a running scene: built unborn, every field filled, then
// brought to life (awake, onEnable) at once. On any error the errors are logged, the
// result is nullptr and whatever was built is destroyed without ever waking (lookups skip
// it at once; it is freed at the end of the frame). In a scene still being built the copy
// wakes with the rest of the scene.
SceneObject* instantiate(const Template& t, Scene& scene, Transform* parent = nullptr);

// Where scene and template files live: $GLOAM_ASSETS, else ./assets when it holds scenes/,
// else <exe dir>/../share/gloam (installed), <exe dir>/../assets or <exe dir>/../../assets,
// else the source tree's assets.
std::string assetsRoot();
// A path (holding '/' or ending in .yaml) as it is; a name as assetsRoot()/scenes/NAME.yaml.
// A NUL byte anywhere, or a name that is empty or holds '..' or '\\', gives "" after a
// log line.
std::string sceneFilePath(const std::string& nameOrPath);
// Scene names: the stems of assets/scenes/*.yaml, sorted.
std::vector<std::string> sceneNames();

}  // namespace gloam
