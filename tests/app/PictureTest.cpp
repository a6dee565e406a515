#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Console.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlBackend.h"
#include "platform/reflect/ValueText.h"
#include "platform/services/Screen.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/window/Window.h"

// Mesa's software rasteriser keeps a few compiled-shader blocks to the end of
// the process, allocated from its generated code where no stack can be
// walked, so no suppression can name them. This program holds only GPU
// picture tests; every other test program keeps leak checks on.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace sq {
namespace {

// The size the HUD is laid out for (its canvases keep a constant pixel size).
constexpr int kWidth = 1280, kHeight = 720;

std::string Assets()
{
    const char* env = std::getenv("SQ_ASSETS");
    return env && *env ? env : "assets";
}

// One off-screen GL context for the whole program: pictures need no display.
struct Gpu {
    std::unique_ptr<Window> window;
    std::string why;
};
Gpu& SharedGpu()
{
    static Gpu gpu = [] {
        Gpu g;
        WindowOptions o;
        o.offscreen = true;
        o.width = kWidth;
        o.height = kHeight;
        g.window = Window::Open(o, &g.why);
        return g;
    }();
    return gpu;
}

struct Pixels {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    const uint8_t* At(int x, int yFromTop) const
    {
        return &rgba[(static_cast<size_t>(yFromTop) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }
    // The mean colour of a box, in fractions of the picture from the top left.
    std::array<float, 3> Mean(float x0, float y0, float x1, float y1) const
    {
        std::array<float, 3> sum{};
        int n = 0;
        for (int y = static_cast<int>(y0 * static_cast<float>(height)); y < static_cast<int>(y1 * static_cast<float>(height)); ++y) {
            for (int x = static_cast<int>(x0 * static_cast<float>(width)); x < static_cast<int>(x1 * static_cast<float>(width)); ++x) {
                for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c)] += At(x, y)[c];
                ++n;
            }
        }
        for (float& s : sum) s /= static_cast<float>(std::max(n, 1));
        return sum;
    }
};

// Pixels of a screen rectangle (bottom-left origin) that differ between two pictures.
int Differing(const Pixels& a, const Pixels& b, const Rect& r)
{
    int n = 0;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(a.height, static_cast<int>(r.yMax())); ++y) {
        for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(a.width, static_cast<int>(r.xMax())); ++x) {
            const uint8_t* p = a.At(x, a.height - 1 - y);
            const uint8_t* q = b.At(x, b.height - 1 - y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 40) ++n;
        }
    }
    return n;
}

// The game's level scene, played for a second, drawn by the GL backend.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SharedGpu().window) GTEST_SKIP() << "no GL context here: " << SharedGpu().why;
        home_ = ::testing::TempDir() + "sq_pictures_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        AppPaths::SetHome(home_);
        store_ = PreferenceStore::Open(AppPaths::preferencesFile());
        PlayerPrefs::Use(store_.get());
        engine_ = std::make_unique<Engine>(EngineOptions{Assets(), 0});
        Screen::SetDisplay(kWidth, kHeight);
        auto gl = std::make_unique<GlBackend>(Assets() + "/shaders");
        ASSERT_TRUE(gl->ok());
        RenderSystem::Get().SetBackend(std::move(gl));
        RenderSystem::Get().SetContinuous(false);
        RenderSystem::Get().SetTargetSize(kWidth, kHeight);
        std::string error;
        ASSERT_TRUE(SceneManager::ReadBuildList(Assets(), &error)) << error;
        sink_ = std::fopen("/dev/null", "w");
        console_ = std::make_unique<Console>(*engine_, 1.0f / 60, sink_);
        SceneManager::LoadScene(0);
        console_->Frames(1);
    }
    void TearDown() override
    {
        console_.reset();
        engine_.reset();
        PlayerPrefs::Use(nullptr);
        store_.reset();
        if (sink_) std::fclose(sink_);
        std::system(("rm -rf '" + home_ + "'").c_str());
    }

    void PlayLevel()
    {
        for (const char* line : {"call CurrentPlayerData.SetSelections 1 none 1 1 \"Forest\"", "keep /CurrentPlayerData",
                                 "load 1", "click /Canvas/InstructionsPanel/PlayBtn", "advance 1"}) {
            ASSERT_TRUE(console_->RunLine(line, 1)) << line;
        }
    }

    // The level without its canvases, seen from its south edge over open
    // ground, so that whatever a test puts 3-4 m ahead fills the middle.
    void FaceOpenGround()
    {
        PlayLevel();
        for (Canvas* c : GameObject::FindObjectsOfType<Canvas>()) c->setEnabled(false);
        Camera* camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        camera->transform().setPosition({0, 2, -30});
        camera->transform().LookAt({0, 2, -20});
    }
    // The middle tenth of the picture (bottom-left origin).
    static Rect Middle() { return {kWidth * 0.45f, kHeight * 0.45f, kWidth * 0.1f, kHeight * 0.1f}; }

    Pixels Capture()
    {
        Pixels p;
        RenderSystem::Get().DrawNow();
        EXPECT_TRUE(RenderSystem::Get().backend().ReadPixels(p.rgba, p.width, p.height));
        return p;
    }

    // A screen rectangle (the game's drawing resolution, bottom-left origin)
    // on the picture, which stretches that resolution over its own size.
    static Rect ToPicture(const Rect& r)
    {
        const float sx = static_cast<float>(kWidth) / static_cast<float>(Screen::width());
        const float sy = static_cast<float>(kHeight) / static_cast<float>(Screen::height());
        return {r.x * sx, r.y * sy, r.width * sx, r.height * sy};
    }
    // The mean colour of a small box at the middle of a screen rectangle.
    static std::array<float, 3> MeanAtMiddle(const Pixels& shot, const Rect& screen)
    {
        const Rect r = ToPicture(screen);
        return shot.Mean(r.center().x / kWidth - 0.01f, 1 - r.center().y / kHeight - 0.005f,
                         r.center().x / kWidth + 0.01f, 1 - r.center().y / kHeight + 0.005f);
    }

    static GameObject* Object(const char* path)
    {
        return static_cast<GameObject*>(ResolveScenePath(path, TypeOf<Ref<GameObject>>(), nullptr));
    }
    template <class T>
    T* At(const char* path)
    {
        GameObject* go = Object(path);
        return go ? go->GetComponent<T>() : nullptr;
    }

    std::string home_;
    std::unique_ptr<PreferenceStore> store_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Console> console_;
    std::FILE* sink_ = nullptr;
};

TEST_F(PictureTest, ALevelShowsSkyLitGroundTheSnakeAndTheHud)
{
    PlayLevel();
    // The view from a few metres behind the player, whatever the camera rig does.
    GameObject* player = Object("/Snakes/Snake1");
    ASSERT_NE(player, nullptr);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vector3 at = player->transform().position();
    camera->transform().setPosition(at + Vector3{0, 2.5f, -6});
    camera->transform().LookAt(at + Vector3{0, 0.3f, 0});
    const Pixels shot = Capture();
    ASSERT_EQ(shot.width, kWidth);

    // Some sky in the upper third: bright and blue over red.
    int skyPixels = 0;
    for (int y = 0; y < kHeight / 3; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = shot.At(x, y);
            if (p[2] > 180 && p[2] > p[0] + 10) ++skyPixels;
        }
    }
    EXPECT_GT(skyPixels, kWidth * kHeight / 300);
    // Lit grass below: green over red and blue, neither black nor washed out.
    const auto ground = shot.Mean(0.4f, 0.85f, 0.6f, 0.98f);
    EXPECT_GT(ground[1], ground[0] + 30);
    EXPECT_GT(ground[1], ground[2] + 30);
    EXPECT_GT(ground[1], 90);
    EXPECT_LT(ground[1], 250);

    // Health and shield bars show their own colours.
    const Image* health = At<Image>("/Canvas/GamePlayPanel/HealthBar");
    const Image* shield = At<Image>("/Canvas/GamePlayPanel/ShieldBar");
    ASSERT_TRUE(health && shield);
    // Canvases lay out on the game's drawing resolution, stretched over the picture.
    const auto red = MeanAtMiddle(shot, health->GetScreenRect());
    const auto blue = MeanAtMiddle(shot, shield->GetScreenRect());
    EXPECT_GT(red[0], red[1] + 60) << "health bar";
    EXPECT_GT(blue[2], blue[0] + 60) << "shield bar";

    // The snake near the middle: hiding it changes the picture there.
    const std::vector<MeshRenderer*> snake = player->GetComponentsInChildren<MeshRenderer>();
    ASSERT_FALSE(snake.empty());
    // With the HUD hidden, which covers the middle on small drawing resolutions.
    Canvas* hud[2] = {At<Canvas>("/Canvas"), At<Canvas>("/HUDCanvas")};
    for (Canvas* c : hud)
        if (c) c->setEnabled(false);
    const Pixels withSnake = Capture();
    for (MeshRenderer* r : snake) r->setEnabled(false);
    const Pixels noSnake = Capture();
    for (MeshRenderer* r : snake) r->setEnabled(true);
    for (Canvas* c : hud)
        if (c) c->setEnabled(true);
    const Rect middle{kWidth * 0.3f, kHeight * 0.3f, kWidth * 0.4f, kHeight * 0.4f};
    EXPECT_GT(Differing(withSnake, noSnake, middle), 500);

    // The countdown's label is drawn where its text sits: hiding the text changes exactly there.
    Text* timer = At<Text>("/Canvas/GamePlayPanel/TimerText");
    ASSERT_NE(timer, nullptr);
    timer->setEnabled(false);
    const Pixels noTimer = Capture();
    timer->setEnabled(true);
    EXPECT_GT(Differing(shot, noTimer, ToPicture(timer->GetScreenRect())), 30);
    const Rect farFromTimer{0, 0, kWidth * 0.25f, kHeight * 0.25f};
    EXPECT_EQ(Differing(shot, noTimer, farFromTimer), 0);
}

TEST_F(PictureTest, TheMenuShowsItsColouredButtonsTheirLabelsTheCoinsAndLockPictures)
{
    ASSERT_TRUE(console_->RunLine("advance 1", 1));
    const Pixels shot = Capture();
    ASSERT_EQ(shot.width, kWidth);

    // Each button in its own colour: green to play, blue for settings, red to leave.
    const Image* play = At<Image>("/Canvas/Menu/PlayBtn");
    const Image* settings = At<Image>("/Canvas/Menu/SettingsBtn");
    const Image* exit = At<Image>("/Canvas/Menu/ExitBtn");
    const Image* coin = At<Image>("/Canvas/Menu/CoinBadge/Coin");
    ASSERT_TRUE(play && settings && exit && coin);
    // The labels sit in the middle of the buttons: sample just under them.
    auto body = [](const Image* i) {
        const Rect r = i->GetScreenRect();
        return Rect{r.x, r.y, r.width, r.height * 0.2f};
    };
    const auto green = MeanAtMiddle(shot, body(play));
    const auto blue = MeanAtMiddle(shot, body(settings));
    const auto red = MeanAtMiddle(shot, body(exit));
    const auto gold = MeanAtMiddle(shot, coin->GetScreenRect());
    EXPECT_GT(green[1], green[0] + 60) << "play";
    EXPECT_GT(green[1], green[2] + 60) << "play";
    EXPECT_GT(blue[2], blue[0] + 80) << "settings";
    EXPECT_GT(red[0], red[1] + 80) << "exit";
    EXPECT_GT(gold[0], 200) << "coin";
    EXPECT_GT(gold[1], 150) << "coin";
    EXPECT_LT(gold[2], 120) << "coin";

    // The play label is drawn on its button: hiding it changes the picture there and nowhere far off.
    Text* label = At<Text>("/Canvas/Menu/PlayBtn/Label");
    ASSERT_NE(label, nullptr);
    label->setEnabled(false);
    const Pixels noLabel = Capture();
    label->setEnabled(true);
    const Rect labelBox = ToPicture(play->GetScreenRect());
    EXPECT_GT(Differing(shot, noLabel, labelBox), static_cast<int>(labelBox.width * labelBox.height * 0.03f));
    EXPECT_EQ(Differing(shot, noLabel, {0, 0, kWidth * 0.2f, kHeight * 0.2f}), 0);

    // In the shop a locked skin shows a padlock: a light shape with dark around and inside it,
    // not a plain light square (a padlock covers about two fifths of its box).
    ASSERT_TRUE(console_->RunLine("click /Canvas/Menu/PlayBtn", 1));
    ASSERT_TRUE(console_->RunLine("advance 1", 1));
    const Pixels shop = Capture();
    const Image* lock = At<Image>("/Canvas/SnakeSelection/SkinSelector/Slot2/Lock");
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(lock->IsShown());
    const Rect box = ToPicture(lock->GetScreenRect());
    int light = 0, all = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.yMax()); ++y) {
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.xMax()); ++x) {
            const uint8_t* p = shop.At(x, kHeight - 1 - y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light;
            ++all;
        }
    }
    ASSERT_GT(all, 100);
    EXPECT_GT(light, all / 5);
    EXPECT_LT(light, all * 3 / 5);
}

TEST_F(PictureTest, TheSameSceneDrawsTheSamePictureTwice)
{
    PlayLevel();
    const Pixels a = Capture();
    const Pixels b = Capture();
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    EXPECT_TRUE(a.rgba == b.rgba);
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

TEST_F(PictureTest, ABrightParticleSystemInFrontOfTheCameraLightsTheMiddle)
{
    ASSERT_NO_FATAL_FAILURE(FaceOpenGround());
    const Pixels before = Capture();

    GameObject& glow = GameObject::Create("Glow");
    glow.transform().setPosition({0, 2, -27});
    auto& ps = glow.AddComponent<ParticleSystem>();
    ps.main.playOnAwake = false;
    ps.main.startSpeed = 0;
    ps.main.startSize = 0.8f;
    ps.main.startColor = Color{1, 0.8f, 0.3f, 1};
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.shape.enabled = false;
    ps.emission.enabled = false;
    ps.Emit(10);
    const Pixels after = Capture();

    // The glow covers about a quarter of the picture's height around the middle.
    const Rect middle = Middle();
    const Rect corner{0, 0, kWidth * 0.1f, kHeight * 0.1f};
    EXPECT_GT(Differing(before, after, middle), static_cast<int>(middle.width * middle.height * 0.8f));
    EXPECT_EQ(Differing(before, after, corner), 0);
    const auto lit = after.Mean(0.48f, 0.48f, 0.52f, 0.52f);
    const auto was = before.Mean(0.48f, 0.48f, 0.52f, 0.52f);
    EXPECT_GT(lit[0], was[0]);  // added light only brightens
}

// Meshes die with their scenes and new ones often land at the same address:
// what is drawn must be the new mesh, never the upload of the one before.
TEST_F(PictureTest, AMeshMadeWhereADeadOneWasDrawsItsOwnTriangles)
{
    ASSERT_NO_FATAL_FAILURE(FaceOpenGround());
    const Pixels before = Capture();

    GameObject& probe = GameObject::Create("Probe");
    probe.transform().setPosition({0, 2, -26});
    auto& filter = probe.AddComponent<MeshFilter>();
    auto& renderer = probe.AddComponent<MeshRenderer>();
    renderer.material.shader = Shader::Unlit;
    renderer.material.color = Color{1, 0, 0, 1};

    alignas(Mesh) unsigned char storage[sizeof(Mesh)];
    Mesh* box = new (storage) Mesh();
    MeshBuilder::Box(*box, {3, 3, 3});  // fills the middle of the view
    filter.setSharedMesh(box);
    const Pixels withBox = Capture();
    const Rect middle = Middle();
    ASSERT_GT(Differing(before, withBox, middle), static_cast<int>(middle.width * middle.height * 0.8f));

    filter.setSharedMesh(nullptr);
    const uint32_t boxVersion = box->version();
    box->~Mesh();
    Mesh* speck = new (storage) Mesh();  // same address, same version, far smaller
    MeshBuilder::Box(*speck, {0.01f, 0.01f, 0.01f});
    ASSERT_EQ(speck->version(), boxVersion);
    filter.setSharedMesh(speck);
    const Pixels withSpeck = Capture();
    EXPECT_LT(Differing(before, withSpeck, middle), static_cast<int>(middle.width * middle.height * 0.05f));
    filter.setSharedMesh(nullptr);
    speck->~Mesh();
}

}  // namespace
}  // namespace sq
