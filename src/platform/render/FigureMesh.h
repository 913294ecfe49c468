#pragma once
// Skinned figures made in code: lofted parts laid along the bones of a skeleton in its rest
// pose, copies of other meshes fixed to one bone, then subdivided, dented and roughened.
// Every vertex gets the bones it follows and their weights.
//
//   meshes:
//     - name: MonsterSkin
//       figure:
//         skeleton: Gaunt
//         subdivide: 1
//         poseMargin: 1.2        # how far a pose may carry the mesh past its rest box
//         parts:
//           - name: arm
//             path: [UpperArmL, ForearmL, HandL, {bone: HandL, offset: [0, -0.1, 0]}]
//             points: 10
//             up: [0, 0, 1]
//             sections: [[0, 0.05, 0.05], [0.5, 0.03, 0.035], [1, 0.02, 0.02, 0, 0.01]]
//             mirror: true       # the same on the other side: x turned round, ...L bones as ...R
//           - name: mouth
//             path: [...]
//             split: {above: Skull, below: Jaw, height: 1.95, blend: 0.02}
//         copies:
//           - {mesh: Fang, bone: Jaw, at: [[0.02, 1.93, 0.3]], rotation: [[180, 0, 0]], mirror: true}
//         dents: [{at: [0.035, 2.12, 0.33], radius: 0.04, depth: 0.03}]
//         noise: {amplitude: 0.004, frequency: 30, octaves: 3, seed: 7}
//
// A part's path runs through points given as a bone (its joint), {bone, offset} (a point in
// that bone's rest frame) or [x, y, z] (skeleton space); each bone on the path takes over
// from the one before at its point, blended over `blend` metres either side. A section row
// is [t, half width, half depth] or [t, half width, half depth, sideways, forward]: t runs
// 0..1 along the path, the sizes are the outline's radii across it (width along x of the
// section plane, depth along its `up`), the last two move the section's centre. A part with
// `split` follows its `above` bone over the height and its `below` bone under it instead.

#include "platform/core/Types.h"
#include "platform/render/MeshGenerators.h"

#include <string>
#include <vector>

namespace gloam {

class DocNode;
class LoadContext;
class Mesh;
class Skeleton;

namespace figure {

struct Section {
    float t = 0;
    Vec2 size{0.05f, 0.05f};
    Vec2 offset{0.0f};
};

struct Part {
    std::string name;
    std::vector<Vec3> path;     // skeleton space
    std::vector<int> pathBone;  // the bone that takes over at each point, or -1 (the one before goes on)
    std::vector<Section> sections;
    std::vector<Vec2> outline;
    Vec3 up{0, 1, 0};
    float blend = 0.05f;
    bool mirror = false;
    int splitAbove = -1, splitBelow = -1;
    float splitHeight = 0, splitBlend = 0.02f;
};

struct Copies {
    const Mesh* mesh = nullptr;
    int bone = 0;
    std::vector<Mat4> placements;  // in skeleton space
    bool mirror = false;
};

struct Dent {
    Vec3 at{0.0f};
    float radius = 0.05f;
    float depth = 0.02f;
};

struct Figure {
    const Skeleton* skeleton = nullptr;
    std::vector<Part> parts;
    std::vector<Copies> copies;
    int subdivide = 0;
    std::vector<Dent> dents;
    bool roughen = false;
    meshgen::Displacement noise;
    float poseMargin = 0.5f;
};

// The figure's mesh in skeleton space (appended to `out`, which takes the skeleton).
void build(const Figure& body, Mesh& out);
// Reads a `figure:` declaration and builds it; false after reporting through the context.
bool build(const DocNode& declaration, LoadContext& ctx, Mesh& out);

// The bone of the other side: "ArmL" for "ArmR" and the other way round; the same bone
// when there is none.
int mirroredBone(const Skeleton& skeleton, int bone);

}  // namespace figure
}  // namespace gloam
