#pragma once
// Scene files and templates.
//
// A scene file (assets/scenes/NAME.yaml) holds optional `settings`, asset sections
// (`sounds`, `materials`, ...) and `objects`. A template file (assets/templates/NAME.yaml)
// holds one `object` (and may declare assets too). Objects are written as:
//
//   - name: Door1
//     tag: Untagged          # optional
//     layer: Default         # optional, by name or number
//     active: true           # optional
//     position: [0, 0, 0]    # local; rotation [x, y, z] degrees or {quaternion: [...]}; scale
//     components:
//       - AutomaticDoor: {m_speed: 2}
//       - BoxCollider: {size: [1, 2, 0.1], enabled: false}
//     children: [ ... ]
//   - template: Player      # places assets/templates/Player.yaml
//     name: Player           # optional rename; position/rotation/scale/active/tag/layer too
//     overrides:             # field values inside the placed copy, by path from its root
//       - {path: Camera, Camera: {fieldOfView: 70}}
//       - {Enemy: {walkSpeed: 2.5}}

#include "platform/scene/Document.h"

#include <string>
#include <vector>

namespace gloam {

class AssetStore;
class Scene;
class SceneObject;
class Transform;
class Template;

// Builds every object of a parsed scene file into `scene`, which must be in building mode
// (the objects stay unborn until Scene::bringAllToLife). Returns false with the errors of
// the file (and of the templates it places) when the file is refused.
bool buildScene(const DocNode& root, const std::string& file, Scene& scene, AssetStore& assets,
                std::vector<DocError>& errors);

// The template of that name (loaded from assets/templates/ the first time), or nullptr
// with the errors.
Template* loadTemplate(const std::string& name, AssetStore& assets, std::vector<DocError>& errors);

// Creates a copy of a template in a running scene, brought to life at once.
SceneObject* instantiate(const Template& t, Scene& scene, Transform* parent = nullptr);

// Where scene and template files live: $GLOAM_ASSETS, else ./assets, else the source tree.
std::string assetsRoot();
std::string sceneFilePath(const std::string& nameOrPath);
// Scene names: the stems of assets/scenes/*.yaml, sorted.
std::vector<std::string> sceneNames();

}  // namespace gloam
