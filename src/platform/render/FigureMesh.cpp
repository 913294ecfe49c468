/*
 * Turns a figure declaration into one skinned mesh in the skeleton's rest pose. The document entry
 * point reads the nodes into a Figure, counts on the context's error count to refuse a bad one,
 * estimates its size and only then hands it to the other build. That one lofts the parts, adds the
 * rigid copies, then subdivides, dents, roughens and smooths the normals in that order, before
 * appending the result to the caller's mesh. Bone weights are set before subdivision, from a
 * vertex's arc length along its part's path or, for a split part, from its height. Mirrored halves
 * reuse the same geometry with x negated and the bones swapped by the last letter of their names.
 */
#include "platform/render/FigureMesh.h"

#include "platform/animation/Skeleton.h"
#include "platform/render/Mesh.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/LoadContext.h"

#include <algorithm>
#include <cmath>

namespace gloam::figure {
namespace {

// Compared with the estimate after subdivision. Three levels multiply by 64, so such a figure may
// start from at most 6250 estimated triangles.
constexpr size_t kMaxFigureTriangles = 400000;

float smooth01(float edge0, float edge1, float x) {
    if (edge1 <= edge0) return x < edge0 ? 0.0f : 1.0f;
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Up to two bones and their shares.
struct Binding {
    int a = 0, b = 0;
    float wb = 0;  // share of b; a has the rest
    // Writes the pair as four joint slots whose weights add up to 1. Indices are stored in 8 bits,
    // so they must lie in 0..255. When both bones are the same, wb is ignored and the first slot
    // takes the full weight.
    void write(glm::u8vec4& joints, Vec4& weights) const {
        joints = glm::u8vec4(static_cast<uint8_t>(a), static_cast<uint8_t>(b), 0, 0);
        weights = Vec4(1.0f - wb, wb, 0, 0);
        if (a == b || wb <= 0) weights = Vec4(1, 0, 0, 0);
        else if (wb >= 1) {
            // With b ruling alone it moves to the first slot, so a vertex bound to one bone has it
            // there whichever of the two it was.
            joints = glm::u8vec4(static_cast<uint8_t>(b), 0, 0, 0);
            weights = Vec4(1, 0, 0, 0);
        }
    }
};

// Where along a path each point lies, and which bone rules from there on.
struct PathWalk {
    // Never decreases; a repeated path point gives the same length twice, which pointAt has to
    // allow for.
    std::vector<float> at;  // arc length at each point
    float total = 0;
    std::vector<float> boneStart;  // arc length where each ruling bone takes over
    std::vector<int> bone;

    // A new entry is made only where the ruling bone changes: points marked -1 and repeats of the
    // current bone add none. The path UpperArmL, ForearmL, HandL, {HandL, offset} thus has four
    // lengths but three ruling bones.
    explicit PathWalk(const Part& part) {
        at.resize(part.path.size(), 0.0f);
        for (size_t i = 1; i < part.path.size(); ++i) at[i] = at[i - 1] + glm::length(part.path[i] - part.path[i - 1]);
        total = at.empty() ? 0.0f : at.back();
        for (size_t i = 0; i < part.path.size(); ++i)
            if (part.pathBone[i] >= 0 && (bone.empty() || part.pathBone[i] != bone.back())) {
                boneStart.push_back(at[i]);
                bone.push_back(part.pathBone[i]);
            }
    }
    // Finds the first segment that ends at or after s; the last segment takes anything beyond it.
    // The share is clamped, so s outside 0..total gives an end of the path. The path must have at
    // least one point.
    Vec3 pointAt(const Part& part, float s) const {
        for (size_t i = 1; i < at.size(); ++i)
            if (s <= at[i] || i + 1 == at.size()) {
                const float span = at[i] - at[i - 1];
                const float x = span > 0 ? std::clamp((s - at[i - 1]) / span, 0.0f, 1.0f) : 0.0f;
                return glm::mix(part.path[i - 1], part.path[i], x);
            }
        return part.path.front();
    }
    // The bone or pair of bones at arc length s. A hand-over gives equal shares at its own point
    // and spreads over blend on both sides: with a hand-over at 0.3 and a blend of 0.05, the next
    // bone has about 0.156 at 0.275 and 0.844 at 0.325. A blend of 0 switches bones at once.
    // Without ruling bones the binding stays on bone 0.
    Binding bindingAt(float s, float blend) const {
        Binding b;
        if (bone.empty()) return b;
        size_t k = 0;
        while (k + 1 < bone.size() && boneStart[k + 1] <= s) ++k;
        // Away from a hand-over both entries name the same bone, which write turns into a single
        // full weight.
        b.a = b.b = bone[k];
        // The nearest hand-over, either side of s.
        if (k + 1 < bone.size() && boneStart[k + 1] - s < blend) {
            b.a = bone[k];
            b.b = bone[k + 1];
            b.wb = smooth01(boneStart[k + 1] - blend, boneStart[k + 1] + blend, s);
        } else if (k > 0 && s - boneStart[k] < blend) {
            // Past the hand-over the pair and the curve are the same as just before it, so the
            // weights run on without a jump at s = boneStart[k].
            b.a = bone[k - 1];
            b.b = bone[k];
            b.wb = smooth01(boneStart[k] - blend, boneStart[k] + blend, s);
        }
        return b;
    }
};

// The section a part's rows give at t, straight between the rows either side.
Section rowAt(const std::vector<Section>& rows, float t) {
    for (size_t k = 1; k < rows.size(); ++k)
        if (t <= rows[k].t) {
            const float span = rows[k].t - rows[k - 1].t;
            const float x = span > 0 ? (t - rows[k - 1].t) / span : 0.0f;
            return {t, glm::mix(rows[k - 1].size, rows[k].size, x), glm::mix(rows[k - 1].offset, rows[k].offset, x)};
        }
    return {t, rows.back().size, rows.back().offset};
}

// The part of hint at right angles to the unit vector t, made unit length. When hint runs along t
// nothing is left of it, so another axis steps in: y, or z if t is itself nearly vertical. A path
// going straight up with the default up of (0, 1, 0) therefore gets (0, 0, 1).
Vec3 across(Vec3 t, Vec3 hint) {
    Vec3 y = hint - t * glm::dot(hint, t);
    if (glm::dot(y, y) < 1e-8f) {
        const Vec3 other = std::abs(t.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
        y = other - t * glm::dot(other, t);
    }
    return glm::normalize(y);
}

// Lofts one part into out and binds the vertices it added. A part with too few points or sections,
// or a path of no length, adds nothing. The weights are worked out from the same arc lengths the
// sections were placed at, so sections and sectionAt must stay in step.
void buildPart(const Part& part, Mesh& out) {
    if (part.path.size() < 2 || part.sections.size() < 2) return;
    const PathWalk walk(part);
    if (walk.total <= 0) return;
    const std::vector<Vec2> outline = part.outline.size() >= 3 ? part.outline : meshgen::ellipse(12);

    // Sections of its own at every hand-over between bones and either side of it, so joints
    // bend over the blend's width instead of stretching one long band.
    std::vector<Section> rows = part.sections;
    // Starts at 1 because the first ruling bone takes over from none. On a path 0.6 long with a
    // hand-over at 0.3 and a blend of 0.05, rows are added at t of about 0.417, 0.5 and 0.583.
    // Those at or beyond the end rows are left out, so the part keeps its declared extent.
    for (size_t j = 1; j < walk.boneStart.size(); ++j)
        for (float d : {-part.blend, 0.0f, part.blend}) {
            const float t = (walk.boneStart[j] + d) / walk.total;
            if (t <= part.sections.front().t || t >= part.sections.back().t) continue;
            rows.push_back(rowAt(part.sections, t));
        }
    std::sort(rows.begin(), rows.end(), [](const Section& a, const Section& b) { return a.t < b.t; });
    // Rows less than 0.0001 apart in t become one, so an added row that meets a declared one does
    // not make two rings in the same place. This needs the sort above, as unique compares
    // neighbours only.
    rows.erase(std::unique(rows.begin(), rows.end(), [](const Section& a, const Section& b) { return b.t - a.t < 1e-4f; }),
               rows.end());

    // The sections' frames along the path, carried like the loft's, for their offsets.
    std::vector<meshgen::LoftSection> sections;
    std::vector<float> sectionAt;
    Vec3 y = Vec3(0.0f);
    for (size_t k = 0; k < rows.size(); ++k) {
        const Section& s = rows[k];
        const float at = std::clamp(s.t, 0.0f, 1.0f) * walk.total;
        // The direction is taken across one hundredth of the path on either side, so a section at
        // a corner faces between the two segments. At the ends the reach is cut to one side.
        const float step = walk.total * 0.01f;
        Vec3 t = walk.pointAt(part, std::min(at + step, walk.total)) - walk.pointAt(part, std::max(at - step, 0.0f));
        // Two samples that coincide, as where a path folds back on itself, have no direction;
        // normalizing that would give NaN.
        t = glm::dot(t, t) > 0 ? glm::normalize(t) : Vec3(0, 1, 0);
        // Each frame starts from the previous section's y, not from part.up again, so the frames
        // turn no more than the path makes them.
        y = across(t, k == 0 ? part.up : y);
        const Vec3 x = glm::cross(t, y);
        sections.push_back({walk.pointAt(part, at) + x * s.offset.x + y * s.offset.y, s.size, 0.0f});
        sectionAt.push_back(at);
    }

    const size_t first = out.positions.size();
    meshgen::loft(out, outline, sections, part.up, true);
    // The indexing below relies on how the loft lays out its vertices: ring after ring, each with
    // one vertex more than the outline has points, then the caps. With 12 outline points the
    // stride is 13, and vertex first + 27 belongs to section 2. A change to that layout must be
    // matched here.
    const size_t stride = outline.size() + 1;
    const size_t ringEnd = first + sections.size() * stride;
    out.joints.resize(out.positions.size());
    out.weights.resize(out.positions.size());
    for (size_t v = first; v < out.positions.size(); ++v) {
        size_t section = 0;
        if (v < ringEnd) {
            section = (v - first) / stride;
        } else {
            // A cap's vertex: the end section it closes.
            const Vec3 p = out.positions[v];
            section = glm::length(p - sections.front().centre) <= glm::length(p - sections.back().centre) ? 0 : sections.size() - 1;
        }
        Binding b = walk.bindingAt(sectionAt[section], part.blend);
        // A split replaces the binding from the path, using the vertex's own height in the rest
        // pose. With height 1.95 and blend 0.02, a vertex at y = 1.94 follows the upper bone by
        // about 0.156 and the lower one by the rest. Both bones must be set.
        if (part.splitAbove >= 0 && part.splitBelow >= 0) {
            b.a = part.splitBelow;
            b.b = part.splitAbove;
            b.wb = smooth01(part.splitHeight - part.splitBlend, part.splitHeight + part.splitBlend, out.positions[v].y);
        }
        b.write(out.joints[v], out.weights[v]);
    }
}

// Changes the vertices from index from to the end, so it must run straight after the mirrored half
// is appended. Unused slots are swapped too, which does not matter at weight 0.
void remapBones(Mesh& m, size_t from, const Skeleton& skeleton) {
    for (size_t v = from; v < m.joints.size(); ++v)
        for (int k = 0; k < 4; ++k) m.joints[v][k] = static_cast<uint8_t>(mirroredBone(skeleton, m.joints[v][k]));
}

// Multiplied on the left of a placement, so a copy is first put in its place and then reflected
// across the plane x = 0.
const Mat4 kMirror = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));

// ---- reading a declaration ----

bool readSections(const DocNode& n, LoadContext& ctx, std::vector<Section>& out) {
    if (!n.isSequence() || n.size() < 2) {
        ctx.error(n, "a part needs sections: at least 2 rows of [t, half width, half depth(, sideways, forward)]");
        return false;
    }
    for (size_t i = 0; i < n.size(); ++i) {
        const DocNode& row = n[i];
        if (!row.isSequence() || (row.size() != 3 && row.size() != 5)) {
            ctx.error(row, "a section is [t, half width, half depth] or [t, half width, half depth, sideways, forward]");
            return false;
        }
        // A row of three leaves the last two at 0, which keeps the section centred on the path.
        float v[5] = {0, 0, 0, 0, 0};
        for (size_t k = 0; k < row.size(); ++k)
            if (!codec::readFloat(row[k], ctx, v[k])) return false;
        // Equal t values in neighbouring rows are accepted. Rising order matters because rowAt and
        // the range test in buildPart take the first and last rows as the ends.
        if (v[0] < 0 || v[0] > 1 || v[1] < 0 || v[2] < 0 || (!out.empty() && v[0] < out.back().t)) {
            ctx.error(row, "a section's t is 0..1 and does not go back, its sizes are 0 or more");
            return false;
        }
        out.push_back({v[0], {v[1], v[2]}, {v[3], v[4]}});
    }
    return true;
}

// Gives -1 both for a name that cannot be read and for one the skeleton lacks, so callers need a
// single test.
int boneNamed(const DocNode& n, LoadContext& ctx, const Skeleton& skeleton) {
    std::string name;
    if (!codec::readString(n, ctx, name)) return -1;
    const int b = skeleton.find(name);
    if (b < 0) ctx.error(n, "skeleton '" + skeleton.name() + "' has no bone '" + name + "'");
    return b;
}

// Fills path and pathBone together, one entry each per point, as PathWalk indexes both with the
// same i. An unknown key is reported but reading goes on, so further mistakes show up in the same
// load.
bool readPath(const DocNode& n, LoadContext& ctx, const Skeleton& skeleton, Part& part) {
    if (!n.isSequence() || n.size() < 2) {
        ctx.error(n, "a part needs a path of at least 2 points: bones, {bone, offset} or [x, y, z]");
        return false;
    }
    for (size_t i = 0; i < n.size(); ++i) {
        const DocNode& item = n[i];
        Vec3 p(0.0f);
        int bone = -1;
        if (item.isScalar()) {
            bone = boneNamed(item, ctx, skeleton);
            if (bone < 0) return false;
            p = skeleton.joint(bone);
        } else if (item.isMap()) {
            const DocNode* b = item.get("bone");
            for (const auto& [key, value] : item.entries())
                if (key->scalar() != "bone" && key->scalar() != "offset")
                    ctx.error(*key, "a path point has no key '" + key->scalar() + "' (keys: bone, offset)");
            if (!b || (bone = boneNamed(*b, ctx, skeleton)) < 0) {
                if (!b) ctx.error(item, "a path point {bone, offset} needs its bone");
                return false;
            }
            Vec3 offset(0.0f);
            if (const DocNode* o = item.get("offset"); o && !codec::readVec3(*o, ctx, offset)) return false;
            // The 1 in w makes the bone's rest position count as well as its rotation, so an
            // offset of zero lands on the origin of its rest frame.
            p = Vec3(skeleton.rest(bone) * Vec4(offset, 1.0f));
        } else if (!codec::readVec3(item, ctx, p)) {
            return false;
        }
        part.path.push_back(p);
        part.pathBone.push_back(bone);
    }
    // This also means a part read from a document has at least one ruling bone, starting at arc
    // length 0.
    if (part.pathBone.front() < 0) {
        ctx.error(n[0], "a part's path starts at a bone, so its first points have one to follow");
        return false;
    }
    return true;
}

// False means the part is to be dropped. The results of the optional reads are not tested here;
// build refuses the whole figure if the context gained errors.
bool readPart(const DocNode& n, LoadContext& ctx, const Skeleton& skeleton, Part& part) {
    if (!n.isMap()) {
        ctx.error(n, "expected a part: {name, path, sections, points, up, blend, mirror, split}");
        return false;
    }
    static constexpr const char* kKeys[] = {"name", "path", "sections", "points", "outline", "up", "blend", "mirror", "split"};
    for (const auto& [key, value] : n.entries())
        if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key->scalar() == k; }) == std::end(kKeys))
            ctx.error(*key, "a part has no key '" + key->scalar() +
                                "' (keys: name, path, sections, points, outline, up, blend, mirror, split)");
    if (const DocNode* v = n.get("name")) codec::readString(*v, ctx, part.name);
    const DocNode* path = n.get("path");
    const DocNode* sections = n.get("sections");
    if (!path || !sections) {
        ctx.error(n, "a part needs a path and sections");
        return false;
    }
    if (!readPath(*path, ctx, skeleton, part) || !readSections(*sections, ctx, part.sections)) return false;
    int points = 12;
    // Checked even when an outline is given, though it then has no effect.
    if (const DocNode* v = n.get("points")) {
        if (!codec::readInt(*v, ctx, points)) return false;
        if (points < 3 || points > 64) {
            ctx.error(*v, "points is 3..64");
            return false;
        }
    }
    if (const DocNode* v = n.get("outline")) {
        codecOf<std::vector<Vec2>>().load(&part.outline, *v, ctx);
        if (part.outline.size() < 3) {
            ctx.error(*v, "an outline needs at least 3 points");
            return false;
        }
    } else {
        part.outline = meshgen::ellipse(points);
    }
    if (const DocNode* v = n.get("up")) codec::readVec3(*v, ctx, part.up);
    if (const DocNode* v = n.get("blend")) codec::readFloat(*v, ctx, part.blend);
    if (const DocNode* v = n.get("mirror")) codec::readBool(*v, ctx, part.mirror);
    if (const DocNode* split = n.get("split")) {
        // A split that is not a map leaves all three null and so gets the same message as one with
        // a key left out.
        const DocNode* above = split->isMap() ? split->get("above") : nullptr;
        const DocNode* below = split->isMap() ? split->get("below") : nullptr;
        const DocNode* height = split->isMap() ? split->get("height") : nullptr;
        if (!above || !below || !height) {
            ctx.error(*split, "a split is {above: bone, below: bone, height: y, blend: metres}");
            return false;
        }
        part.splitAbove = boneNamed(*above, ctx, skeleton);
        part.splitBelow = boneNamed(*below, ctx, skeleton);
        codec::readFloat(*height, ctx, part.splitHeight);
        if (const DocNode* b = split->get("blend")) codec::readFloat(*b, ctx, part.splitBlend);
        // Tested after both lookups, so two wrong bone names are reported together.
        if (part.splitAbove < 0 || part.splitBelow < 0) return false;
    }
    return true;
}

bool readCopies(const DocNode& n, LoadContext& ctx, const Skeleton& skeleton, Copies& copies) {
    if (!n.isMap()) {
        ctx.error(n, "expected copies: {mesh, bone, at: [[x, y, z], ...], rotation: [...], scale: [...], mirror}");
        return false;
    }
    for (const auto& [key, value] : n.entries()) {
        const std::string& k = key->scalar();
        if (k != "mesh" && k != "bone" && k != "at" && k != "rotation" && k != "scale" && k != "mirror")
            ctx.error(*key, "copies have no key '" + k + "' (keys: mesh, bone, at, rotation, scale, mirror)");
    }
    const DocNode* mesh = n.get("mesh");
    const DocNode* bone = n.get("bone");
    const DocNode* at = n.get("at");
    if (!mesh || !bone || !at) {
        ctx.error(n, "copies need a mesh, a bone and the points they sit at");
        return false;
    }
    std::string meshName;
    if (!codec::readString(*mesh, ctx, meshName)) return false;
    // The lookup happens now, so the mesh must already be among the assets. Only a plain pointer
    // is kept, and it has to stay valid until build has copied the vertices.
    copies.mesh = ctx.assets().find<Mesh>(meshName);
    if (!copies.mesh) {
        ctx.error(*mesh, "no mesh named '" + meshName + "' (declare it above, or name a primitive)");
        return false;
    }
    if (copies.mesh->skinned()) {
        ctx.error(*mesh, "mesh '" + meshName + "' is skinned; copies are made of rigid meshes");
        return false;
    }
    copies.bone = boneNamed(*bone, ctx, skeleton);
    if (copies.bone < 0) return false;
    std::vector<Vec3> points;
    std::vector<Quat> rotations;
    std::vector<Vec3> scales;
    codecOf<std::vector<Vec3>>().load(&points, *at, ctx);
    if (const DocNode* r = n.get("rotation")) codecOf<std::vector<Quat>>().load(&rotations, *r, ctx);
    if (const DocNode* s = n.get("scale")) codecOf<std::vector<Vec3>>().load(&scales, *s, ctx);
    // For three points, one rotation serves all three, three are matched by index, and two are
    // refused. An empty list means no rotation, or a scale of 1.
    if (points.empty() || (rotations.size() > 1 && rotations.size() != points.size()) ||
        (scales.size() > 1 && scales.size() != points.size())) {
        ctx.error(n, "copies have one point each, and one rotation and scale for all or one for each");
        return false;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        const Quat q = rotations.empty() ? Quat(1, 0, 0, 0) : rotations[rotations.size() == 1 ? 0 : i];
        const Vec3 s = scales.empty() ? Vec3(1.0f) : scales[scales.size() == 1 ? 0 : i];
        // Read from right to left: scale, then rotate, then move, so the point in `at` is where
        // the mesh's own origin ends up.
        copies.placements.push_back(glm::translate(Mat4(1.0f), points[i]) * glm::mat4_cast(q) * glm::scale(Mat4(1.0f), s));
    }
    if (const DocNode* m = n.get("mirror")) codec::readBool(*m, ctx, copies.mirror);
    return true;
}

}  // namespace

// Swaps a final capital L or R in a copy of the name and looks that up. An index out of range, an
// unnamed bone or a name with another ending comes back unchanged, so bones on the middle line
// keep their own index when a part is mirrored.
int mirroredBone(const Skeleton& skeleton, int bone) {
    if (bone < 0 || bone >= skeleton.boneCount()) return bone;
    std::string name = skeleton.bones()[static_cast<size_t>(bone)].name;
    if (name.empty()) return bone;
    char& side = name.back();
    if (side == 'L') side = 'R';
    else if (side == 'R') side = 'L';
    else return bone;
    const int other = skeleton.find(name);
    return other >= 0 ? other : bone;
}

void build(const Figure& body, Mesh& out) {
    if (!body.skeleton) return;
    // The figure is made apart from out, so that subdividing, denting and smoothing leave alone
    // whatever out already holds.
    Mesh made(out.name());
    made.skeleton = body.skeleton;
    for (const Part& part : body.parts) {
        // Each part gets its own mesh first, so a mirrored one can be appended twice without
        // lofting it again.
        Mesh one(out.name());
        one.skeleton = body.skeleton;
        buildPart(part, one);
        meshgen::append(made, one, Mat4(1.0f));
        if (part.mirror) {
            const size_t from = made.positions.size();
            meshgen::append(made, one, kMirror);
            remapBones(made, from, *body.skeleton);
        }
    }
    for (const Copies& c : body.copies) {
        // A Figure filled in by code, not read by readCopies, may have no mesh here.
        if (!c.mesh) continue;
        for (int side = 0; side < (c.mirror ? 2 : 1); ++side)
            for (const Mat4& placement : c.placements) {
                // Marks where this copy's vertices begin. The resizes fill only entries that do
                // not exist yet, so the loop after them sets the bone for the whole range, even if
                // append has already added joints.
                const size_t from = made.positions.size();
                meshgen::append(made, *c.mesh, side == 0 ? placement : kMirror * placement);
                const int bone = side == 0 ? c.bone : mirroredBone(*body.skeleton, c.bone);
                made.joints.resize(made.positions.size(), glm::u8vec4(static_cast<uint8_t>(bone), 0, 0, 0));
                made.weights.resize(made.positions.size(), Vec4(1, 0, 0, 0));
                for (size_t v = from; v < made.positions.size(); ++v) made.joints[v] = glm::u8vec4(static_cast<uint8_t>(bone), 0, 0, 0);
            }
    }
    made.skeleton = body.skeleton;
    // Comes before the dents and noise, so these have the finer vertices to move.
    if (body.subdivide > 0) meshgen::subdivide(made, body.subdivide);
    if (!body.dents.empty()) {
        // Each dent fades as (1 - x²)² from its centre to nothing at its radius, so it leaves no
        // rim. With radius 0.04 and depth 0.03, a point 0.02 away has x = 0.5 and moves by
        // -0.0169. Overlapping dents add up, and the lower limit on the radius avoids dividing by
        // zero.
        meshgen::displace(made, [&](Vec3 p, Vec3) {
            float offset = 0;
            for (const Dent& d : body.dents) {
                const float x = glm::length(p - d.at) / std::max(d.radius, 1e-4f);
                if (x < 1) offset -= d.depth * (1 - x * x) * (1 - x * x);
            }
            return offset;
        });
    }
    if (body.roughen) meshgen::displace(made, body.noise);
    // Has to follow the displacements, which change the surface the normals describe.
    meshgen::smoothNormals(made, 180.0f);
    meshgen::append(out, made, Mat4(1.0f));
    out.skeleton = body.skeleton;
    // Taken over the whole of out, including anything it held before. A margin of 1.2 turns an
    // extent of -0.4..0.4 into -1.6..1.6 on each axis.
    const Mesh::Bounds rest = out.bounds();
    out.poseBounds = {rest.min - Vec3(body.poseMargin), rest.max + Vec3(body.poseMargin)};
    out.hasPoseBounds = true;
}

bool build(const DocNode& n, LoadContext& ctx, Mesh& out) {
    if (!n.isMap()) {
        ctx.error(n, "expected a figure: {skeleton, parts, copies, subdivide, dents, noise, poseMargin}");
        return false;
    }
    // The context may already hold errors from other declarations, so only growth of this count
    // marks the figure as bad.
    const size_t errorsBefore = ctx.errors().size();
    for (const auto& [key, value] : n.entries()) {
        const std::string& k = key->scalar();
        if (k != "skeleton" && k != "parts" && k != "copies" && k != "subdivide" && k != "dents" && k != "noise" &&
            k != "poseMargin")
            ctx.error(*key, "a figure has no key '" + k + "' (keys: skeleton, parts, copies, subdivide, dents, noise, poseMargin)");
    }
    Figure body;
    const DocNode* skeleton = n.get("skeleton");
    std::string skeletonName;
    if (!skeleton || !codec::readString(*skeleton, ctx, skeletonName)) {
        ctx.error(skeleton ? *skeleton : n, "a figure needs the skeleton it is modelled on");
        return false;
    }
    body.skeleton = ctx.assets().find<Skeleton>(skeletonName);
    if (!body.skeleton) {
        ctx.error(*skeleton, "no skeleton named '" + skeletonName + "' (declare it in a skeletons: section above)");
        return false;
    }
    if (const DocNode* parts = n.get("parts")) {
        if (!parts->isSequence()) ctx.error(*parts, "expected parts as a list");
        else
            for (size_t i = 0; i < parts->size(); ++i) {
                // A fresh Part for each entry, so a failed one leaves nothing behind and the loop
                // can go on to report faults in the rest.
                Part part;
                if (readPart((*parts)[i], ctx, *body.skeleton, part)) body.parts.push_back(std::move(part));
            }
    }
    if (const DocNode* copies = n.get("copies")) {
        if (!copies->isSequence()) ctx.error(*copies, "expected copies as a list");
        else
            for (size_t i = 0; i < copies->size(); ++i) {
                Copies c;
                if (readCopies((*copies)[i], ctx, *body.skeleton, c)) body.copies.push_back(std::move(c));
            }
    }
    // Entries that failed also leave both lists empty, but they have been reported; this message
    // is for a figure that declared none.
    if (body.parts.empty() && body.copies.empty() && ctx.errors().size() == errorsBefore) {
        ctx.error(n, "a figure needs parts or copies");
        return false;
    }
    if (const DocNode* v = n.get("subdivide")) {
        // An error here makes the function return before the estimate, whose shift relies on a
        // level of 0..3.
        if (codec::readInt(*v, ctx, body.subdivide) && (body.subdivide < 0 || body.subdivide > 3))
            ctx.error(*v, "a figure subdivides 0..3 times");
    }
    if (const DocNode* v = n.get("poseMargin")) codec::readFloat(*v, ctx, body.poseMargin);
    if (const DocNode* dents = n.get("dents")) {
        if (!dents->isSequence()) ctx.error(*dents, "expected dents as a list of {at, radius, depth}");
        else
            for (size_t i = 0; i < dents->size(); ++i) {
                const DocNode& d = (*dents)[i];
                Dent dent;
                const DocNode* at = d.isMap() ? d.get("at") : nullptr;
                if (!at || !codec::readVec3(*at, ctx, dent.at)) {
                    ctx.error(d, "a dent is {at: [x, y, z], radius: r, depth: d}");
                    continue;
                }
                if (const DocNode* r = d.get("radius")) codec::readFloat(*r, ctx, dent.radius);
                if (const DocNode* dp = d.get("depth")) codec::readFloat(*dp, ctx, dent.depth);
                body.dents.push_back(dent);
            }
    }
    if (const DocNode* v = n.get("noise")) {
        const DocNode* a = v->isMap() ? v->get("amplitude") : nullptr;
        if (!a) ctx.error(*v, "noise is {amplitude, frequency, octaves, seed}");
        else {
            // Noise is switched on by the presence of an amplitude; the other keys keep the
            // defaults of Displacement when left out.
            body.roughen = true;
            codec::readFloat(*a, ctx, body.noise.amplitude);
            if (const DocNode* f = v->get("frequency")) codec::readFloat(*f, ctx, body.noise.frequency);
            if (const DocNode* o = v->get("octaves")) codec::readInt(*o, ctx, body.noise.octaves);
            if (const DocNode* s = v->get("seed")) codec::readInt(*s, ctx, body.noise.seed);
        }
    }
    // Gathers the faults that did not stop the reading, such as unknown keys or a bad optional
    // value. Until the final build call out has not been touched, so a refused figure adds nothing
    // to it.
    if (ctx.errors().size() != errorsBefore) return false;
    // About two triangles per outline point and section (joints add three sections each),
    // four times over per level: refuse what would not fit in memory before making it.
    size_t estimate = 0;
    for (const Part& part : body.parts)
        estimate += (part.sections.size() + 3 * part.path.size() + 2) * part.outline.size() * 2 * (part.mirror ? 2 : 1);
    for (const Copies& c : body.copies) estimate += c.mesh->triangleCount() * c.placements.size() * (c.mirror ? 2 : 1);
    if (estimate << (2 * body.subdivide) > kMaxFigureTriangles) {
        ctx.error(n, "this figure would have about " + std::to_string(estimate << (2 * body.subdivide)) +
                         " triangles, more than " + std::to_string(kMaxFigureTriangles) + "; subdivide it less");
        return false;
    }
    build(body, out);
    return true;
}

}  // namespace gloam::figure
