#include "platform/navigation/NavMesh.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/HeightField.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMeshBaker.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshBuildSettings.h"
#include "platform/navigation/NavMeshGeometry.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {
namespace {

constexpr float kDelta = 1.0f / 60;

NavMeshSource& Source(const char* name, NavMeshSourceShape shape, const Vector3& at)
{
    GameObject& go = GameObject::Create(name);
    go.transform().setPosition(at);
    auto& source = go.AddComponent<NavMeshSource>();
    source.shape = shape;
    return source;
}

// Every shape, placed by its transform, gives ground where it should: the
// winding each one is read with, mirroring included, and the terrain's
// height-field layout.
TEST(NavMeshTest, EachShapeBakesWalkableGroundWhereItLies)
{
    struct Case {
        const char* name;
        std::function<void()> build;
        Vector3 probe;
        bool walkable;
        float groundY;
    };
    const Case cases[] = {
        {"box",
         [] {
             Source("Box", NavMeshSourceShape::Box, {0, -0.5f, 0}).size = {10, 1, 10};
         },
         {1, 0.3f, 1},
         true,
         0},
        {"mirrored box",
         [] {
             NavMeshSource& s = Source("Box", NavMeshSourceShape::Box, {0, -0.5f, 0});
             s.size = {10, 1, 10};
             s.transform().setLocalScale({-1, 1, 1});
         },
         {1, 0.3f, 1},
         true,
         0},
        {"terrain rising along x",
         [] {
             NavMeshSource& s = Source("Terrain", NavMeshSourceShape::Terrain, {-5, 0, -5});
             s.resolution = 11;
             s.size = {10, 2, 10};
             for (int z = 0; z < 11; ++z) {
                 for (int x = 0; x < 11; ++x)
                     s.heights.push_back(static_cast<float>(x) / 10);
             }
         },
         {0, 2, 1},
         true,
         1.0f},
        {"terrain from a shared height field",
         [] {
             NavMeshSource& s = Source("Terrain", NavMeshSourceShape::Terrain, {-5, 0, -5});
             HeightField* field = Assets::Named<HeightField>("NavMeshTestRamp");
             // Rises 2 m over the 10 m along x, as the case above does from its own list.
             field->Generate(11, {10, 2, 10}, [](float x, float) { return x / 10; });
             s.heightField = field;
         },
         {0, 2, 1},
         true,
         1.0f},
        {"mesh wound clockwise from above",
         [] {
             NavMeshSource& s = Source("Mesh", NavMeshSourceShape::Mesh, {0, 1, 0});
             s.vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
             s.indices = {0, 1, 2, 0, 2, 3};
         },
         {1, 1.5f, -1},
         true,
         1.0f},
        {"mesh wound the other way faces down",
         [] {
             NavMeshSource& s = Source("Mesh", NavMeshSourceShape::Mesh, {0, 1, 0});
             s.vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
             s.indices = {0, 2, 1, 0, 3, 2};
         },
         {1, 1.5f, -1},
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        c.build();
        NavMeshHit hit;
        ASSERT_EQ(NavMesh::SamplePosition(c.probe, hit, 3.0f), c.walkable);
        EXPECT_EQ(hit.hit, c.walkable);
        if (!c.walkable) continue;
        EXPECT_NEAR(hit.position.x, c.probe.x, 1e-3f);
        EXPECT_NEAR(hit.position.z, c.probe.z, 1e-3f);
        EXPECT_NEAR(hit.position.y, c.groundY, 0.05f);  // half a cell height
        EXPECT_NEAR(hit.distance, Vector3::Distance(c.probe, hit.position), 1e-4f);
    }
}

// A level switched on during play brings its obstacles into the mesh six
// frames after the frame that noticed it (baked meanwhile on a worker
// thread; the same frame on every run), never in that frame; a source
// toggled off and on again in between changes nothing and costs no bake.
TEST(NavMeshTest, RebakesOffTheFrameAFixedNumberOfFramesAfterTheSourcesChange)
{
    Engine engine;
    Source("Ground", NavMeshSourceShape::Box, {0, -0.5f, 0}).size = {20, 1, 20};
    NavMeshSource& crate = Source("Crate", NavMeshSourceShape::Box, {0, 1, 0});
    crate.size = {4, 2, 4};
    crate.gameObject().SetActive(false);
    engine.Frame(kDelta);

    NavigationWorld& world = NavigationWorld::Get();
    const int bakes = world.bakeCount();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    EXPECT_EQ(path.corners.size(), 2u);  // straight across

    crate.gameObject().SetActive(true);
    for (int frame = 1; frame <= 6; ++frame) {
        engine.Frame(kDelta);
        ASSERT_EQ(world.bakeCount(), bakes) << "frame " << frame;
        ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
        ASSERT_EQ(path.corners.size(), 2u) << "the old mesh serves until the new one is in place";
    }
    engine.Frame(kDelta);
    EXPECT_EQ(world.bakeCount(), bakes + 1);
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    EXPECT_GT(path.corners.size(), 2u);  // around the crate
    for (const Vector3& corner : path.corners) {
        EXPECT_FALSE(std::fabs(corner.x) < 2 && std::fabs(corner.z) < 2) << corner.x << ", " << corner.z;
    }

    crate.setEnabled(false);
    crate.setEnabled(true);
    for (int frame = 0; frame < 8; ++frame)
        engine.Frame(kDelta);
    EXPECT_EQ(world.bakeCount(), bakes + 1);
}

// Marks, at its first Update, whether the scene's navigation mesh was already
// there. Its Start switches on the ground, as a level director does.
class MeshProbe final : public Component {
public:
    static void Reflect(Reflector&) {}
    void Start() override
    {
        if (ground) ground->SetActive(true);
    }
    void Update() override
    {
        if (started >= 0) return;
        started = Time::frameCount;
        meshAtStart = NavigationWorld::Get().hasMesh();
        bakesAtStart = NavigationWorld::Get().bakeCount();
    }
    Ref<GameObject> ground;
    int started = -1;
    bool meshAtStart = false;
    int bakesAtStart = -1;
};

// A scene's mesh is baked by its load: a plain load and an asynchronous one
// both have it, with what the scene's Starts switched on, before the scene's
// first Update; the asynchronous operation is done in the frame the scene
// arrives and no sooner, and no later frame bakes.
TEST(NavMeshTest, ASceneLoadBakesItsMeshBeforeTheSceneRuns)
{
    Engine engine;
    TypeRegistry::Register<MeshProbe>();
    auto level = [](float crateX) {
        return [crateX] {
            NavMeshSource& ground = Source("Ground", NavMeshSourceShape::Box, {0, -0.5f, 0});
            ground.size = {20, 1, 20};
            ground.gameObject().SetActive(false);
            Source("Crate", NavMeshSourceShape::Box, {crateX, 1, 0}).size = {2, 2, 2};
            GameObject::Create("Probe").AddComponent<MeshProbe>().ground = &ground.gameObject();
        };
    };
    SceneManager::SetBuildList({{"West", "", level(-4)}, {"East", "", level(4)}});
    NavigationWorld& world = NavigationWorld::Get();

    SceneManager::LoadScene("West");
    engine.Frame(kDelta);
    const MeshProbe* probe = GameObject::Find("Probe")->GetComponent<MeshProbe>();
    EXPECT_EQ(probe->started, Time::frameCount);
    EXPECT_TRUE(probe->meshAtStart);
    const int bakes = probe->bakesAtStart;
    for (int i = 0; i < 3; ++i)
        engine.Frame(kDelta);
    EXPECT_EQ(world.bakeCount(), bakes);
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({-4, 0, 0}, hit, 0.5f)) << "the crate stands there";

    const auto op = SceneManager::LoadSceneAsync("East");
    int frames = 0;
    while (!op->isDone() && frames < 20) {
        ASSERT_LT(op->progress(), 1.0f);
        ASSERT_EQ(SceneManager::GetActiveScene().name(), "West");
        engine.Frame(kDelta);
        ++frames;
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_TRUE(op->error().empty());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "East");
    probe = GameObject::Find("Probe")->GetComponent<MeshProbe>();
    EXPECT_EQ(probe->started, Time::frameCount);
    EXPECT_TRUE(probe->meshAtStart);
    EXPECT_EQ(probe->bakesAtStart, bakes + 1);
    EXPECT_TRUE(NavMesh::SamplePosition({-4, 0, 0}, hit, 0.5f));
    EXPECT_FALSE(NavMesh::SamplePosition({4, 0, 0}, hit, 0.5f));
}

// Two tiles of ground, 40 m along x from x = -20 (a tile is 128 cells of
// 1/6 m, 21.3 m): the first full of small obstacles, each a hole its
// polygons must go round, the second bare, a rectangle that takes a few
// polygons. What the bake makes from them.
NavMeshGeometry TwoTiles()
{
    Source("Ground", NavMeshSourceShape::Box, {0, -0.5f, 0}).size = {40, 1, 10};
    for (int i = 0; i < 12; ++i) {
        NavMeshSource& post = Source("Post", NavMeshSourceShape::Box,
                                     {-17.0f + 3.0f * static_cast<float>(i % 6), 1, i < 6 ? -2.5f : 2.5f});
        post.size = {0.6f, 2, 0.6f};
        post.walkable = false;
    }
    NavMeshGeometry geometry;
    for (NavMeshSource* s : GameObject::FindObjectsOfType<NavMeshSource>())
        s->AppendGeometry(geometry);
    return geometry;
}

// A tile with more polygons than a tile may hold is left out with an error
// naming it; the other tile is kept, byte for byte as it is without a limit,
// and the mesh still goes together.
TEST(NavMeshBakerTest, ATileOverItsPolygonBudgetIsLeftOutAndTheRestStands)
{
    Engine engine;
    const NavMeshGeometry geometry = TwoTiles();
    const NavMeshTiles whole = NavMeshBaker::Bake(geometry, {});
    ASSERT_EQ(whole.tiles.size(), 2u);

    MemoryLogSink log;
    NavMeshBakeOptions options;
    options.maxTilePolys = 10;
    const NavMeshTiles limited = NavMeshBaker::Bake(geometry, {}, options);
    ASSERT_EQ(limited.tiles.size(), 1u);
    EXPECT_EQ(limited.tiles[0], whole.tiles[1]);
    EXPECT_TRUE(log.Contains("tile (0, 0) has "));
    EXPECT_TRUE(log.Contains("more than a tile may hold (10)"));
    EXPECT_FALSE(log.Contains("tile (1, 0)"));
    EXPECT_NE(NavMeshBaker::Assemble(limited), nullptr);
}

// However many threads bake it, and whether or not an earlier bake lends
// its unchanged tiles, the mesh is the same bytes: replays compare by hash.
TEST(NavMeshBakerTest, TheMeshIsTheSameWhateverBakesIt)
{
    Engine engine;
    const NavMeshGeometry geometry = TwoTiles();
    const NavMeshTiles alone = NavMeshBaker::Bake(geometry, {});
    NavMeshBakeOptions options;
    options.threads = 4;
    const NavMeshTiles together = NavMeshBaker::Bake(geometry, {}, options);
    EXPECT_EQ(together.tiles, alone.tiles);
    EXPECT_EQ(together.inputs, alone.inputs);
    options.previous = &alone;
    const NavMeshTiles lent = NavMeshBaker::Bake(geometry, {}, options);
    EXPECT_EQ(lent.tiles, alone.tiles);
}

// A bake is kept on disk and reused unchanged by the next load of the same
// content; a damaged file is noticed, replaced, and costs nothing but a bake.
TEST(NavMeshTest, CachesBakesOnDiskAndRecoversFromADamagedFile)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sq-navmesh-cache-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    NavMesh::SetCacheDirectory(dir.string());
    auto bake = [] {
        Engine engine;
        Source("Ground", NavMeshSourceShape::Box, {0, -0.5f, 0}).size = {20, 1, 20};
        Source("Crate", NavMeshSourceShape::Box, {0, 1, 0}).size = {4, 2, 4};
        NavMeshPath path;
        EXPECT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
        return path.corners;
    };
    auto cacheFile = [&] {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::filesystem::path() : files[0];
    };
    auto inode = [](const std::filesystem::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    };

    const std::vector<Vector3> baked = bake();
    ASSERT_GT(baked.size(), 2u);
    const std::filesystem::path file = cacheFile();
    const auto written = inode(file);
    const auto size = std::filesystem::file_size(file);

    // Loaded, not baked and stored again: the very same file is still there.
    EXPECT_EQ(bake(), baked);
    EXPECT_EQ(inode(cacheFile()), written);

    std::filesystem::resize_file(file, size / 2);
    MemoryLogSink log;
    EXPECT_EQ(bake(), baked);
    EXPECT_TRUE(log.Contains("is damaged"));
    EXPECT_EQ(std::filesystem::file_size(cacheFile()), size);

    NavMesh::SetCacheDirectory("");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// A full cache lets go of the mesh used longest ago, not the one written
// first: a level played every day keeps its mesh however many others come.
TEST(NavMeshCacheTest, PrunesTheFilesUsedLongestAgo)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("sq-navmesh-prune-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    NavMeshCache::SetDirectory(dir.string());
    NavMeshTiles tiles;
    tiles.maxTiles = 1;
    tiles.maxPolys = 1;
    tiles.tiles.push_back({1, 2, 3});
    auto files = [&] {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path());
        return out;
    };
    // Written an hour apart, the first the oldest.
    const auto start = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (uint64_t hash = 1; hash <= static_cast<uint64_t>(NavMeshCache::kMaxFiles); ++hash) {
        const auto before = files();
        NavMeshCache::Store(hash, tiles);
        for (const fs::path& f : files()) {
            if (std::find(before.begin(), before.end(), f) == before.end())
                fs::last_write_time(f, start + std::chrono::hours(hash));
        }
    }
    NavMeshTiles read;
    ASSERT_TRUE(NavMeshCache::Load(1, read));  // the oldest, used again today
    NavMeshCache::Store(100, tiles);
    EXPECT_EQ(files().size(), static_cast<size_t>(NavMeshCache::kMaxFiles));
    EXPECT_TRUE(NavMeshCache::Load(1, read));
    EXPECT_FALSE(NavMeshCache::Load(2, read)) << "the one used longest ago goes";
    EXPECT_TRUE(NavMeshCache::Load(100, read));
    NavMeshCache::SetDirectory("");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sq
