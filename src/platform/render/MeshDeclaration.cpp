// The `meshes:` section of a scene file: meshes made by the generators of MeshGenerators.h
// and named like the primitives wherever a mesh is named.
//
//   meshes:
//     - name: Vase
//       lathe: {profile: [[0, 0], [0.3, 0.05], [0.35, 0.6], [0.2, 0.9]], segments: 24}
//       subdivide: 1
//       displace: {amplitude: 0.01, frequency: 6, octaves: 3, seed: 2}
//     - name: Horn
//       loft: {sections: [{at: [0, 0, 0], size: [0.1, 0.1]}, {at: [0, 0.3, 0.1], size: [0, 0]}], points: 10}
//     - name: Pipe
//       extrude: {path: [[0, 0, 0], [0, 2, 0], [1, 2, 0]], radii: [0.05, 0.05], points: 10}
//     - name: MonsterSkin
//       figure: {skeleton: Gaunt, parts: [...]}       # see FigureMesh.h
//
// One generator a mesh; `subdivide` (0..4 levels) and then `displace` shape it further.
// Outlines are ellipses of `points` corners and `radii`, or an `outline` of 2-D points.

#include "platform/render/FigureMesh.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshGenerators.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/LoadContext.h"

#include <cmath>

namespace gloam {
namespace {

// Checked after the generator has run and before subdividing, against the count the subdivided
// mesh would reach.
constexpr int kMaxTriangles = 400000;

struct LatheSpec {
    // Each point is [radius, height]. The points may run up or down, since meshgen::lathe reverses
    // the profile when its signed area is negative.
    std::vector<Vec2> profile;
    int segments = 24;
    // An end whose radius is practically 0 gets no cap, because the surface already closes on the
    // axis there.
    bool caps = true;
    GLOAM_RECORD(LatheSpec) {
        r.field("profile", &LatheSpec::profile);
        r.field("segments", &LatheSpec::segments);
        r.field("caps", &LatheSpec::caps);
    }
};

struct SectionSpec {
    Vec3 at{0.0f};
    // Multiplies the outline's x and y at this section. [0, 0] draws the section to a point: its
    // zero-area triangles are dropped and an end there gets no cap.
    Vec2 size{1, 1};
    // Degrees about the loft's direction, for this section alone; twists do not add up along the
    // loft.
    float twist = 0;
    GLOAM_RECORD(SectionSpec) {
        r.field("at", &SectionSpec::at);
        r.field("size", &SectionSpec::size);
        r.field("twist", &SectionSpec::twist);
    }
};

struct LoftSpec {
    std::vector<SectionSpec> sections;
    // Read together with `radii` only when `outline` is empty.
    int points = 12;
    Vec2 radii{1, 1};
    std::vector<Vec2> outline;
    // Steers the frame of the first section only; later frames are carried on from the one before.
    // If it runs along the first direction, meshgen picks another axis.
    Vec3 up{0, 1, 0};
    bool caps = true;
    GLOAM_RECORD(LoftSpec) {
        r.field("sections", &LoftSpec::sections);
        r.field("points", &LoftSpec::points);
        r.field("radii", &LoftSpec::radii);
        r.field("outline", &LoftSpec::outline);
        r.field("up", &LoftSpec::up);
        r.field("caps", &LoftSpec::caps);
    }
};

struct ExtrudeSpec {
    std::vector<Vec3> path;
    // Either empty, for a scale of 1 everywhere, or one entry per path point.
    std::vector<float> scales;
    int points = 12;
    Vec2 radii{0.5f, 0.5f};
    std::vector<Vec2> outline;
    Vec3 up{0, 1, 0};
    bool caps = true;
    GLOAM_RECORD(ExtrudeSpec) {
        r.field("path", &ExtrudeSpec::path);
        r.field("scales", &ExtrudeSpec::scales);
        r.field("points", &ExtrudeSpec::points);
        r.field("radii", &ExtrudeSpec::radii);
        r.field("outline", &ExtrudeSpec::outline);
        r.field("up", &ExtrudeSpec::up);
        r.field("caps", &ExtrudeSpec::caps);
    }
};

struct DisplaceSpec {
    float amplitude = 0.02f;
    float frequency = 4;
    int octaves = 3;
    // Cast to unsigned before hashing, so a negative seed works too and needs no range check.
    int seed = 0;
    GLOAM_RECORD(DisplaceSpec) {
        r.field("amplitude", &DisplaceSpec::amplitude);
        r.field("frequency", &DisplaceSpec::frequency);
        r.field("octaves", &DisplaceSpec::octaves);
        r.field("seed", &DisplaceSpec::seed);
    }
};

// Both bounds are allowed. A failure is reported here, so a caller may ignore the result if it
// compares the error count later.
bool inRange(const DocNode& at, LoadContext& ctx, const char* what, int value, int lo, int hi) {
    if (value >= lo && value <= hi) return true;
    ctx.error(at, std::string(what) + " is " + std::to_string(lo) + ".." + std::to_string(hi) + ", not " +
                      std::to_string(value));
    return false;
}

// The outline of a loft or extrusion: its own points, or an ellipse.
bool outlineOf(const DocNode& at, LoadContext& ctx, const std::vector<Vec2>& points, int count, Vec2 radii,
               std::vector<Vec2>& out) {
    // Given points win, and `count` is then not even checked. The loft joins the last point back
    // to the first, so the first need not be repeated.
    if (!points.empty()) {
        if (points.size() < 3) {
            ctx.error(at, "an outline needs at least 3 points");
            return false;
        }
        out = points;
        return true;
    }
    // meshgen::ellipse would quietly raise a smaller count to 3, so a wrong one has to be caught
    // here.
    if (!inRange(at, ctx, "points", count, 3, 128)) return false;
    out = meshgen::ellipse(count, radii);
    return true;
}

bool buildLathe(const DocNode& n, LoadContext& ctx, Mesh& mesh) {
    LatheSpec s;
    codecOf<LatheSpec>().load(&s, n, ctx);
    if (s.profile.size() < 2) {
        ctx.error(n, "a lathe needs a profile of at least 2 [radius, height] points");
        return false;
    }
    // meshgen::lathe clamps negative radii to 0, which would change the shape without a word.
    for (const Vec2& p : s.profile)
        if (p.x < 0) {
            ctx.error(n, "a lathe's profile has radii of 0 or more");
            return false;
        }
    if (!inRange(n, ctx, "segments", s.segments, 3, 256)) return false;
    meshgen::lathe(mesh, s.profile, s.segments, s.caps);
    return true;
}

bool buildLoft(const DocNode& n, LoadContext& ctx, Mesh& mesh) {
    LoftSpec s;
    codecOf<LoftSpec>().load(&s, n, ctx);
    if (s.sections.size() < 2) {
        ctx.error(n, "a loft needs at least 2 sections");
        return false;
    }
    std::vector<Vec2> outline;
    if (!outlineOf(n, ctx, s.outline, s.points, s.radii, outline)) return false;
    std::vector<meshgen::LoftSection> sections;
    for (const SectionSpec& q : s.sections) sections.push_back({q.at, q.size, q.twist});
    meshgen::loft(mesh, outline, sections, s.up, s.caps);
    return true;
}

bool buildExtrusion(const DocNode& n, LoadContext& ctx, Mesh& mesh) {
    ExtrudeSpec s;
    codecOf<ExtrudeSpec>().load(&s, n, ctx);
    if (s.path.size() < 2) {
        ctx.error(n, "an extrusion needs a path of at least 2 points");
        return false;
    }
    // meshgen::extrude uses a scale of 1 throughout when the counts differ, so a mismatch has to
    // be refused here.
    if (!s.scales.empty() && s.scales.size() != s.path.size()) {
        ctx.error(n, "an extrusion has one scale per path point, or none");
        return false;
    }
    std::vector<Vec2> outline;
    if (!outlineOf(n, ctx, s.outline, s.points, s.radii, outline)) return false;
    meshgen::extrude(mesh, outline, s.path, s.scales, s.up, s.caps);
    return true;
}

// Checks the declaration's own keys first, then builds, shapes and checks the mesh, and adds it to
// the assets only if no step reported an error.
void loadMeshDeclaration(const DocNode& decl, LoadContext& ctx) {
    static constexpr const char* kGenerators[] = {"lathe", "loft", "extrude", "figure"};
    if (!decl.isMap()) {
        ctx.error(decl, "expected a mesh declaration: {name: x, lathe: {...}} (or loft, extrude, figure)");
        return;
    }
    // Errors are compared with this count, so those already in the context do not stop this mesh.
    const size_t errorsBefore = ctx.errors().size();
    const DocNode* generator = nullptr;
    std::string generatorName;
    for (const auto& [key, value] : decl.entries()) {
        const std::string& k = key->scalar();
        bool isGenerator = false;
        for (const char* g : kGenerators) isGenerator = isGenerator || k == g;
        if (isGenerator) {
            // The later generator replaces the earlier one, but only so that the checks can go on;
            // the error keeps either from being built.
            if (generator) ctx.error(*key, "a mesh has one generator; this one has '" + generatorName + "' already");
            generator = value.get();
            generatorName = k;
        } else if (k != "name" && k != "subdivide" && k != "displace") {
            ctx.error(*key, "a mesh has no key '" + k + "' (keys: name, lathe, loft, extrude, figure, subdivide, displace)");
        }
    }
    std::string name;
    const DocNode* nameNode = decl.get("name");
    if (!nameNode || !codec::readString(*nameNode, ctx, name) || name.empty()) {
        ctx.error(nameNode ? *nameNode : decl, "a mesh declaration needs a name");
        return;
    }
    if (!generator) {
        ctx.error(decl, "mesh '" + name + "' needs a generator: lathe, loft, extrude or figure");
        return;
    }
    for (const std::string& p : Mesh::primitiveNames())
        if (p == name) {
            ctx.error(*nameNode, "'" + name + "' is a built-in primitive; give the mesh another name");
            return;
        }
    int levels = 0;
    // The result of inRange is dropped on purpose: the error count below stops a bad level.
    if (const DocNode* n = decl.get("subdivide"))
        if (codec::readInt(*n, ctx, levels)) inRange(*n, ctx, "subdivide", levels, 0, 4);
    DisplaceSpec displacement;
    const DocNode* displaceNode = decl.get("displace");
    if (displaceNode) {
        codecOf<DisplaceSpec>().load(&displacement, *displaceNode, ctx);
        if (!std::isfinite(displacement.amplitude) || !std::isfinite(displacement.frequency))
            ctx.error(*displaceNode, "a displacement's amplitude and frequency are numbers");
        else inRange(*displaceNode, ctx, "octaves", displacement.octaves, 1, 8);
    }
    // Mistakes in keys, `subdivide` and `displace` are gathered up to here, so one load can show
    // several of them.
    if (ctx.errors().size() != errorsBefore) return;

    auto mesh = std::make_unique<Mesh>(name);
    bool built = false;
    // The last branch takes whatever is left, which is `figure` today. A new generator needs a
    // branch here as well as an entry in kGenerators, or it would be built as a figure.
    if (generatorName == "lathe") built = buildLathe(*generator, ctx, *mesh);
    else if (generatorName == "loft") built = buildLoft(*generator, ctx, *mesh);
    else if (generatorName == "extrude") built = buildExtrusion(*generator, ctx, *mesh);
    else built = figure::build(*generator, ctx, *mesh);
    // A builder may return true although an error was reported on its way, so both are tested.
    if (!built || ctx.errors().size() != errorsBefore) return;
    // Each level turns one triangle into four, hence two bits a level: at 4 levels 1500 triangles
    // become 384000 and pass, while 1600 become 409600 and are refused.
    if (mesh->triangleCount() << (2 * levels) > static_cast<size_t>(kMaxTriangles)) {
        ctx.error(*decl.get("subdivide"), "mesh '" + name + "' would have more than " + std::to_string(kMaxTriangles) +
                                              " triangles; subdivide it less");
        return;
    }
    // Subdividing comes first because it smooths the shape, which would soften the relief, and
    // because the noise needs the finer vertices to show detail.
    if (levels > 0) meshgen::subdivide(*mesh, levels);
    if (displaceNode)
        meshgen::displace(*mesh, {displacement.amplitude, displacement.frequency, displacement.octaves, displacement.seed});
    // Generators leave out triangles without area, so a loft whose sections all have size [0, 0]
    // ends up here.
    if (mesh->triangleCount() == 0) {
        ctx.error(*generator, "mesh '" + name + "' has no triangles");
        return;
    }
    if (std::string problem = mesh->problem(); !problem.empty()) {
        ctx.error(*generator, "mesh '" + name + "' came out unusable: " + problem);
        return;
    }
    ctx.assets().add(std::move(mesh));
}

// Runs during static initialisation; the returned value only gives the constant something to hold.
const bool g_registered = [] {
    AssetStore::registerSection("meshes", loadMeshDeclaration);
    return true;
}();

}  // namespace
}  // namespace gloam
