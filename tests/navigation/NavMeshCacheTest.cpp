// The navigation mesh kept in the data folder: a scene loaded again reads its mesh instead
// of baking it, paths on the read mesh are those of the baked one, other geometry or other
// settings make another key, and a damaged file is refused, baked again and replaced.

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavGate.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace gloam {
namespace {

namespace fs = std::filesystem;

int logLinesContaining(const std::string& fragment) {
    int n = 0;
    for (const std::string& line : log::recent())
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

// Two rooms joined by a doorway; the wall's position along z is the test's to choose.
std::string level(float wallZ = 0, float agentRadius = 0.4f) {
    return "settings:\n  navigation: {agentRadius: " + std::to_string(agentRadius) + "}\n" +
           R"(objects:
  - name: Floor
    position: [0, -0.1, 0]
    components:
      - BoxCollider: {size: [12, 0.2, 12]}
  - name: WallLeft
    position: [-3.5, 1, )" +
           std::to_string(wallZ) + R"(]
    components:
      - BoxCollider: {size: [5, 2, 0.2]}
  - name: WallRight
    position: [3.5, 1, )" +
           std::to_string(wallZ) + R"(]
    components:
      - BoxCollider: {size: [5, 2, 0.2]}
)";
}

class NavMeshCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::clearRecent();
        dir = fs::temp_directory_path() / ("gloam_navcache_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Loads the level in a fresh run time on the test's data folder and returns the path
    // corners from one room to the other.
    std::vector<Vec3> loadAndWalk(const std::string& yaml) {
        Runtime runtime({dir.string(), 1});
        EXPECT_TRUE(runtime.scenes().loadFromText(yaml, "CacheLevel"));
        NavigationWorld* nav = NavigationWorld::of(*runtime.scene());
        std::vector<Vec3> corners;
        if (!nav || !nav->hasMesh()) {
            ADD_FAILURE() << "no navigation mesh";
            return corners;
        }
        EXPECT_EQ(nav->findPath({-4, 0, -4}, {4, 0, 4}, corners), NavPathStatus::Complete);
        return corners;
    }

    std::vector<fs::path> cacheFiles() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir / "navcache", ec)) files.push_back(e.path());
        return files;
    }

    fs::path dir;
};

TEST_F(NavMeshCacheTest, ASecondLoadReadsTheMeshTheFirstBakedAndWalksTheSamePath) {
    const std::vector<Vec3> baked = loadAndWalk(level());
    EXPECT_EQ(logLinesContaining("baked in"), 1);
    ASSERT_EQ(cacheFiles().size(), 1u) << "the bake is kept";

    const std::vector<Vec3> read = loadAndWalk(level());
    EXPECT_EQ(logLinesContaining("baked in"), 1) << "not baked again";
    EXPECT_EQ(logLinesContaining("read from the cache"), 1);
    EXPECT_EQ(read, baked) << "the same corners, bit for bit";
}

// A closed gate clears the flags of its polygons as the mesh is adopted; the cache keeps
// the mesh as baked, so a gate on a read mesh still finds its floor, shuts it and opens it.
TEST_F(NavMeshCacheTest, AGateOnAReadMeshShutsItsDoorwayAsOnTheBakedOne) {
    const std::string gated = level() + R"(  - name: Doorway
    position: [0, 1, 0]
    components:
      - NavGate: {size: [2, 2, 0.6], closed: true}
)";
    for (const char* load : {"baked in", "read from the cache"}) {
        Runtime runtime({dir.string(), 1});
        ASSERT_TRUE(runtime.scenes().loadFromText(gated, "CacheLevel"));
        EXPECT_EQ(logLinesContaining(load), 1) << load;
        NavigationWorld& nav = *NavigationWorld::of(*runtime.scene());
        NavGate& gate = *runtime.scene()->findFirst<NavGate>();
        EXPECT_GT(gate.polygonCount(), 0) << load;
        std::vector<Vec3> corners;
        EXPECT_EQ(nav.findPath({-4, 0, -4}, {4, 0, 4}, corners), NavPathStatus::Partial) << load;
        gate.setClosed(false);
        EXPECT_EQ(nav.findPath({-4, 0, -4}, {4, 0, 4}, corners), NavPathStatus::Complete) << load;
    }
    EXPECT_EQ(logLinesContaining("blocks nothing"), 0);
}

TEST_F(NavMeshCacheTest, OtherGeometryOrSettingsMakeAnotherKeyAndOnlyTheNewestFileStays) {
    loadAndWalk(level());
    const std::vector<fs::path> first = cacheFiles();
    ASSERT_EQ(first.size(), 1u);

    loadAndWalk(level(1.0f));
    EXPECT_EQ(logLinesContaining("baked in"), 2) << "a moved wall is baked";
    const std::vector<fs::path> second = cacheFiles();
    ASSERT_EQ(second.size(), 1u) << "the scene's older mesh is removed";
    EXPECT_NE(second.front(), first.front());

    loadAndWalk(level(1.0f, 0.3f));
    EXPECT_EQ(logLinesContaining("baked in"), 3) << "another agent radius is baked";

    NavGeometry g;
    g.addBox({-6, -0.2f, -6}, {6, 0, 6});
    const uint64_t key = navMeshCacheKey(g, {});
    g.vertices[0] += 0.001f;
    EXPECT_NE(navMeshCacheKey(g, {}), key) << "a millimetre counts";
}

TEST_F(NavMeshCacheTest, ADamagedFileIsRefusedBakedAgainAndReplaced) {
    const std::vector<Vec3> baked = loadAndWalk(level());
    ASSERT_EQ(cacheFiles().size(), 1u);
    const fs::path file = cacheFiles().front();
    std::vector<char> good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(good.size(), 200u);

    // A damage that keeps the checksum right, as a file written wrong would be.
    auto reseal = [](std::vector<char>& b) {
        uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i + 8 < b.size(); ++i) {
            h ^= static_cast<uint8_t>(b[i]);
            h *= 1099511628211ull;
        }
        std::memcpy(b.data() + b.size() - 8, &h, 8);
    };
    // The first tile's header follows the file's header (52 bytes) and the tile's size;
    // its polygon count is the header's seventh field.
    constexpr size_t kFirstPolygonCount = 52 + 4 + 6 * 4;
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"empty", [](std::vector<char>& b) { b.clear(); }, "cut short"},
        {"cut in half", [](std::vector<char>& b) { b.resize(b.size() / 2); }, "checksum"},
        {"one byte flipped in a tile", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x40; }, "checksum"},
        {"garbage", [](std::vector<char>& b) { std::fill(b.begin(), b.end(), 'x'); }, "checksum"},
        {"a byte more", [](std::vector<char>& b) { b.push_back(0); }, "checksum"},
        {"a tile claiming a polygon more than it holds, checksum right",
         [&](std::vector<char>& b) {
             b[kFirstPolygonCount] = static_cast<char>(b[kFirstPolygonCount] + 1);
             reseal(b);
         },
         "is not used: a tile"},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes = good;
        c.damage(bytes);
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        log::clearRecent();
        EXPECT_EQ(loadAndWalk(level()), baked) << c.what << ": the same mesh, baked again";
        EXPECT_EQ(logLinesContaining("is not used"), 1) << c.what;
        EXPECT_EQ(logLinesContaining(c.why), 1) << c.what;
        EXPECT_EQ(logLinesContaining("baked in"), 1) << c.what;

        std::ifstream in(file, std::ios::binary);
        const std::vector<char> rewritten{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(rewritten, good) << c.what << ": a good file in its place";
    }
}

TEST_F(NavMeshCacheTest, AFileOfAnotherKeyUnderTheRightNameIsRefused) {
    loadAndWalk(level());
    const fs::path file = cacheFiles().front();
    NavBakeResult result;
    EXPECT_EQ(readNavMeshCache(file.string(), 12345, result), NavCacheRead::Refused);
    EXPECT_EQ(logLinesContaining("other geometry"), 1);
    EXPECT_EQ(result.mesh, nullptr);
    EXPECT_EQ(readNavMeshCache((dir / "navcache" / "nothing.nav").string(), 1, result), NavCacheRead::Missing);
}

TEST(NavMeshCacheRunTimeTest, WithoutADataFolderNothingIsWritten) {
    log::clearRecent();
    Runtime runtime;
    ASSERT_TRUE(runtime.scenes().loadFromText(level(), "CacheLevel"));
    EXPECT_EQ(logLinesContaining("baked in"), 1);
    EXPECT_EQ(logLinesContaining("cache"), 0);
}

}  // namespace
}  // namespace gloam
