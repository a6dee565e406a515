#include "app/App.h"

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameTypes.h"
#include "app/Bot.h"
#include "app/Console.h"
#include "app/InputRecording.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/navigation/NavMesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Textures.h"
#include "platform/render/gl/GlBackend.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/QualitySettings.h"
#include "platform/services/Screen.h"
#include "platform/services/SystemInfo.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/window/Window.h"
#if defined(SQ_INSPECTOR)
#include "platform/window/Inspector.h"
#endif

namespace sq {

namespace {

struct Options {
    bool headless = false;
    std::string script;
    std::string home;
    std::string assets;
    uint32_t seed = 0;
    float step = 1.0f / 60.0f;
    int memoryMb = -1;
    bool offline = false;
    bool online = false;
    bool handheld = false;
    std::string screen;
    std::string refreshRates;
    std::string record;  // write the run's input here at the end
    std::string replay;  // play this recording instead of a script
    std::string bot;     // "WORLD LEVEL": the bot plays that level instead of a script
    // The options that change what the game reads, as given: a recording
    // keeps them so that its replay runs the same game.
    std::vector<std::string> worldArgs;
    std::string screenshot;     // a picture after the script
    int width = 0, height = 0;  // --size: the drawing size
};

bool ParseSize(const std::string& text, int& w, int& h)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    auto a = std::from_chars(text.data(), text.data() + x, w);
    auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    return a.ec == std::errc() && b.ec == std::errc() && a.ptr == text.data() + x &&
           b.ptr == text.data() + text.size() && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

void Usage()
{
    std::fputs(
        "usage: serpent [--headless] [--script FILE|-] [--home DIR] [--assets DIR] [--seed N]\n"
        "               [--step SECONDS] [--memory-mb N] [--offline|--online] [--handheld]\n"
        "               [--screen WxH] [--refresh-rates LIST] [--record FILE] [--replay FILE]\n"
        "               [--bot WORLD LEVEL] [--screenshot FILE] [--size WxH]\n",
        stderr);
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const int first = i;
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--home") {
            if (!value(o.home)) return false;
        } else if (a == "--assets") {
            if (!value(o.assets)) return false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            auto r = std::from_chars(v.data(), v.data() + v.size(), o.seed);
            if (r.ec != std::errc()) return false;
        } else if (a == "--step") {
            if (!value(v)) return false;
            auto r = std::from_chars(v.data(), v.data() + v.size(), o.step);
            if (r.ec != std::errc() || !(o.step > 0) || o.step > 1) return false;
        } else if (a == "--memory-mb") {
            if (!value(v)) return false;
            auto r = std::from_chars(v.data(), v.data() + v.size(), o.memoryMb);
            if (r.ec != std::errc() || o.memoryMb < 0) return false;
        } else if (a == "--offline") {
            o.offline = true;
            o.online = false;
        } else if (a == "--online") {
            o.online = true;
            o.offline = false;
        } else if (a == "--handheld") {
            o.handheld = true;
        } else if (a == "--screen") {
            if (!value(o.screen)) return false;
        } else if (a == "--refresh-rates") {
            if (!value(o.refreshRates)) return false;
        } else if (a == "--record") {
            if (!value(o.record)) return false;
            continue;
        } else if (a == "--replay") {
            if (!value(o.replay)) return false;
        } else if (a == "--bot") {
            std::string world, level;
            if (!value(world) || !value(level)) return false;
            o.bot = world + " " + level;
            o.headless = true;
            continue;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
            continue;
        } else if (a == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height)) {
                std::fprintf(stderr, "serpent: --size wants WIDTHxHEIGHT, e.g. 1280x720\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "serpent: unknown option %s\n", a.c_str());
            return false;
        }
        if (a == "--seed" || a == "--step" || a == "--memory-mb" || a == "--offline" || a == "--online" ||
            a == "--handheld" || a == "--screen" || a == "--refresh-rates" || a == "--size") {
            for (int k = first; k <= i; ++k)
                o.worldArgs.emplace_back(argv[k]);
        }
    }
    return true;
}

// A replay runs with the options its recording was made with.
bool ApplyRecordedOptions(const InputRecording& recording, Options& o)
{
    std::vector<std::string> words{"serpent"};
    words.insert(words.end(), recording.args.begin(), recording.args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    Options recorded;
    if (!ParseOptions(static_cast<int>(argv.size()), argv.data(), recorded)) return false;
    recorded.headless = true;
    recorded.home = o.home;
    recorded.assets = o.assets;
    recorded.replay = o.replay;
    o = std::move(recorded);
    return true;
}

// The folder of the running program (through /proc, so a bare command name
// found on PATH works too), or "" where that cannot be read.
std::string ExecutableDir(const char* argv0)
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0 ? argv0 : "");
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// The assets folder: the option, else $SQ_ASSETS, else the first "assets"
// beside or above the working directory or the program, else the installed
// tree's share/serpent-quest/assets beside the program's bin/.
std::string FindAssets(const Options& o, const char* argv0)
{
    if (!o.assets.empty()) return o.assets;
    if (const char* env = std::getenv("SQ_ASSETS"); env && *env) return env;
    std::vector<std::string> starts{"."};
    const std::string exeDir = ExecutableDir(argv0);
    if (!exeDir.empty()) starts.push_back(exeDir);
    for (const std::string& start : starts) {
        std::string dir = start;
        for (int up = 0; up < 5; ++up) {
            if (FileSystem::Exists(dir + "/assets/build.json")) return dir + "/assets";
            dir += "/..";
        }
    }
    if (!exeDir.empty() && FileSystem::Exists(exeDir + "/../share/serpent-quest/assets/build.json"))
        return exeDir + "/../share/serpent-quest/assets";
    return "assets";
}

// The GPU side, made on first need: the player's window, or an off-screen
// one where only pictures are wanted, and the GL backend on its context.
class Graphics {
public:
    Graphics(const Options& o, std::string assets) : options_(o), assets_(std::move(assets)) {}
    ~Graphics()
    {
        // The backend's GL objects go while their context still exists.
        if (RenderSystem* rs = RenderSystem::currentOrNull(); rs && window_) rs->SetBackend(nullptr);
    }

    bool Ensure(bool offscreen)
    {
        if (window_) return true;
        if (tried_) return false;
        tried_ = true;
        WindowOptions w;
        w.offscreen = offscreen;
        w.handheld = options_.handheld;
        if (options_.width > 0) {
            w.width = options_.width;
            w.height = options_.height;
        } else {
            w.width = Screen::width();
            w.height = Screen::height();
        }
        std::string why;
        window_ = Window::Open(w, &why);
        if (!window_) {
            error_ = why;
            return false;
        }
        auto gl = std::make_unique<GlBackend>(assets_ + "/shaders");
        if (!gl->ok()) {
            error_ = "the shaders in " + assets_ + "/shaders did not build";
            window_.reset();
            return false;
        }
        Debug::Log("Renderer: " + window_->contextName() + ", " + gl->description());
        RenderSystem::Get().SetBackend(std::move(gl));
        return true;
    }

    Window* window() const { return window_.get(); }
    const std::string& error() const { return error_; }

    // Draws the world as it is now and writes the picture.
    bool Screenshot(const std::string& path)
    {
        if (!Ensure(true)) {
            Debug::LogError("Screenshot not taken: " + error_);
            return false;
        }
        RenderSystem& rs = RenderSystem::Get();
        if (window_->offscreen() || options_.width > 0) rs.SetTargetSize(window_->width(), window_->height());
        rs.DrawNow();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!rs.backend().ReadPixels(rgba, w, h)) {
            Debug::LogError("Screenshot not taken: nothing was drawn");
            return false;
        }
        return Textures::WritePng(path, rgba, w, h);
    }

private:
    const Options& options_;
    std::string assets_;
    std::unique_ptr<Window> window_;
    std::string error_;
    bool tried_ = false;
};

// The window app's recorder, for the crash handler: a signal handler can
// reach nothing else. Set only while PlayWindowed runs.
InputRecorder* crashRecorder = nullptr;

std::string RecordingPath(const char* why)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::error_code ignored;
    std::filesystem::create_directories(AppPaths::home() + "/recordings", ignored);
    return AppPaths::home() + "/recordings/" + why + "-" + stamp + ".rec";
}

bool WriteRecording(const InputRecorder& recorder, const char* why)
{
    const std::string path = RecordingPath(why);
    std::string error;
    if (!recorder.Finish().Save(path, &error)) {
        Debug::LogError("Recording not written: " + error);
        return false;
    }
    Debug::Log("Recording written to " + path + " (replay it with: serpent --replay FILE)");
    return true;
}

// On a crash the session's input is written for the bug report, best effort:
// the handler runs once (SA_RESETHAND), so a second fault ends the process.
void OnCrash(int signal)
{
    if (crashRecorder) {
        InputRecorder* recorder = crashRecorder;
        crashRecorder = nullptr;
        WriteRecording(*recorder, "crash");
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void WatchForCrashes()
{
    struct sigaction action {};
    action.sa_handler = OnCrash;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        sigaction(s, &action, nullptr);
}

// The player: events in, one frame, the picture out, paced to the target
// frame rate (vertical sync paces it too where the driver has it). The whole
// session's input is recorded (every 30th frame hashed, up to 30 minutes):
// F9 writes it, and so does a crash, into <app home>/recordings/.
int PlayWindowed(Engine& engine, Window& window, const Options& o)
{
    InputRecording start;
    start.version = SQ_VERSION;
    start.args = o.worldArgs;
    // A replay runs headless: it must see the display this window was.
    if (o.screen.empty() && window.width() > 0 && window.height() > 0) {
        start.args.push_back("--screen");
        start.args.push_back(std::to_string(window.width()) + "x" + std::to_string(window.height()));
    }
    start.SnapshotHome(AppPaths::home());
    InputRecorder recorder(engine, std::move(start), 30, 30 * 60 * 60);
    crashRecorder = &recorder;
    WatchForCrashes();
    std::optional<NetworkReachability> reachability;
    using Clock = std::chrono::steady_clock;
    AudioSystem::Get().OpenDevice();
    RenderSystem& rs = RenderSystem::Get();
    rs.SetContinuous(true);
#if defined(SQ_INSPECTOR)
    // F1: the live inspector over the game. What it edits is not in the input
    // recording, so a session changed through it replays differently.
    std::string inspectorWhy;
    std::unique_ptr<Inspector> inspector = Inspector::Create(
        window.nativeWindow(), window.nativeContext(), window.contextName().find("ES") != std::string::npos, &inspectorWhy);
    if (inspector) {
        window.SetEventFilter([&inspector](const void* e) { return inspector->HandleEvent(e); });
    } else {
        Debug::LogWarning("Inspector not available: " + inspectorWhy);
    }
#endif
    SceneManager::LoadScene(0);
    Clock::time_point last = Clock::now();
    int shownWidth = 0, shownHeight = 0;
    while (!Application::quitRequested()) {
        window.SetScreenSize(Screen::width(), Screen::height());
        if (!window.PumpEvents(engine.input())) break;
        // A resized window is a new display; the game's own resolution
        // setting otherwise stands and is stretched over the window.
        if (window.width() != shownWidth || window.height() != shownHeight) {
            shownWidth = window.width();
            shownHeight = window.height();
            if (shownWidth > 0 && shownHeight > 0) Screen::SetDisplay(shownWidth, shownHeight);
        }
        rs.SetTargetSize(window.width(), window.height());
        rs.SetQualityLevel(QualitySettings::GetQualityLevel());
        const Clock::time_point now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // The real network is outside input too: its changes go into the
        // recording as the console's reachability lines, so a replay sees them.
        if (const NetworkReachability now = Application::internetReachability(); now != reachability) {
            reachability = now;
            recorder.NoteConsoleLine(now == NetworkReachability::NotReachable                   ? "network offline"
                                     : now == NetworkReachability::ReachableViaCarrierDataNetwork ? "network carrier"
                                                                                                  : "network online");
        }
        engine.Frame(dt);
        if (recorder.TakeSaveRequest()) WriteRecording(recorder, "session");
#if defined(SQ_INSPECTOR)
        if (inspector) inspector->Draw(engine);
#endif
        window.SwapBuffers();
        const int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
        const Clock::time_point next = now + std::chrono::microseconds(1000000 / fps);
        if (Clock::now() < next) std::this_thread::sleep_until(next);
    }
    crashRecorder = nullptr;
    window.SetEventFilter(nullptr);
    if (!o.record.empty()) {
        std::string error;
        if (!recorder.Finish().Save(o.record, &error)) Debug::LogError("Recording not written: " + error);
    }
    return 0;
}

}  // namespace

int RunApp(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        Usage();
        return 2;
    }
    // A replay is a headless run of the recorded options, on a home made
    // from the recording's snapshot (a fresh folder unless --home names one).
    InputRecording replay;
    if (!o.replay.empty()) {
        std::string error;
        if (!InputRecording::Load(o.replay, replay, &error)) {
            std::fprintf(stderr, "serpent: recording not read: %s\n", error.c_str());
            return 2;
        }
        if (!ApplyRecordedOptions(replay, o)) {
            std::fprintf(stderr, "serpent: the recording's options are not this build's\n");
            return 2;
        }
        if (replay.version != SQ_VERSION)
            std::fprintf(stderr, "serpent: recorded by version %s, replayed by %s\n", replay.version.c_str(),
                         SQ_VERSION);
        if (o.home.empty()) {
            std::string pattern = "/tmp/serpent-replay-XXXXXX";
            if (!::mkdtemp(pattern.data())) return 2;
            o.home = pattern;
        }
        if (!replay.RestoreHome(o.home, &error)) {
            std::fprintf(stderr, "serpent: home not restored: %s\n", error.c_str());
            return 2;
        }
    }
    const std::string assets = FindAssets(o, argc > 0 ? argv[0] : nullptr);

    ConsoleLogSink sink;
    Debug::AddSink(&sink);
    // The headless console always logs; a window build logs only in development builds.
    Debug::SetEnabled(o.headless || !o.script.empty() || !o.replay.empty() || SQ_DEVELOPMENT_BUILD);

    AppPaths::SetHome(o.home.empty() ? AppPaths::DefaultHome() : o.home);
    // Baked navigation meshes are kept in the app home, keyed by content.
    NavMesh::SetCacheDirectory(AppPaths::home() + "/navmesh");
    auto store = PreferenceStore::Open(AppPaths::preferencesFile());
    PlayerPrefs::Use(store.get());

    RegisterGameTypes();
    int status = 0;
    {
        Engine engine(EngineOptions{assets, o.seed});
        engine.input().SetDeviceType(o.handheld ? DeviceType::Handheld : DeviceType::Desktop);
        engine.scenes().SetActivatedListener(
            [](const Scene& s) { std::printf("scene: %d %s\n", s.buildIndex(), s.name().c_str()); });
        // What the device reports, as the command line sets it.
        if (o.memoryMb >= 0) SystemInfo::SetMemoryOverride(o.memoryMb);
        if (o.offline || o.online) Application::SetOffline(o.offline);
        if (!o.screen.empty() && !Screen::ConfigureDisplay(o.screen)) return 2;
        if (o.screen.empty() && o.width > 0) Screen::SetDisplay(o.width, o.height);
        if (!o.refreshRates.empty() && !Screen::ConfigureRefreshRates(o.refreshRates)) return 2;
        Analytics::SetEventHook([](std::string_view name) {
            std::printf("event: %.*s\n", static_cast<int>(name.size()), name.data());
        });

        std::string error;
        if (!SceneManager::ReadBuildList(assets, &error)) {
            Debug::LogError("Build list not read: " + error);
            return 1;
        }
        Graphics graphics(o, assets);
        // The player's window, unless a script drives the run or there is no display.
        bool played = false;
        if (!o.headless && o.script.empty() && o.replay.empty() && o.bot.empty()) {
            if (graphics.Ensure(false)) {
                // The player's network is real; --offline or --online pins it (a test of the window build).
                if (!o.offline && !o.online) Application::UseReachabilityProbe();
                status = PlayWindowed(engine, *graphics.window(), o);
                PlayerPrefs::Save();
                played = true;
            } else {
                Debug::Log("No window (" + graphics.error() + "): playing the headless demo");
                o.script = assets + "/demo.script";
            }
        }
        if (!played) {
            // Scripts run one frame per step without drawing; pictures are drawn on demand.
            RenderSystem::Get().SetContinuous(false);
            Console console(engine, o.step, stdout);
            console.Add({"screenshot", 1, "screenshot FILE", [&graphics](Console&, const Console::Line& w) {
                             if (!graphics.Screenshot(w[1]))
                                 throw Console::Error{"no picture: " + graphics.error()};
                         }});
            Bot::AddCommand(console);
            std::unique_ptr<InputRecorder> recorder;
            if (!o.record.empty()) {
                InputRecording start;
                start.version = SQ_VERSION;
                start.args = o.worldArgs;
                start.SnapshotHome(AppPaths::home());
                recorder = std::make_unique<InputRecorder>(engine, std::move(start));
                console.SetLineObserver([&](std::string_view line) { recorder->NoteConsoleLine(line); });
            }
            SceneManager::LoadScene(0);

            bool ok;
            if (!o.replay.empty()) {
                ok = Replay(replay, engine, console, stdout);
            } else if (!o.bot.empty()) {
                console.Frames(1);
                std::istringstream line("bot " + o.bot + "\n");
                ok = console.Run(line);
            } else if (console.Frames(1); o.script == "-") {
                ok = console.Run(std::cin);
            } else {
                std::ifstream in(o.script);
                if (!in) {
                    Debug::LogError("Script not found: " + o.script);
                    return 1;
                }
                ok = console.Run(in);
            }
            if (!o.screenshot.empty() && !graphics.Screenshot(o.screenshot)) ok = false;
            status = ok ? 0 : 1;
            if (recorder) {
                const InputRecording recording = recorder->Finish();
                std::string error;
                if (recording.Save(o.record, &error)) {
                    std::printf("record: %zu frames in %s\n", recording.frames.size(), o.record.c_str());
                } else {
                    Debug::LogError("Recording not written: " + error);
                    status = 1;
                }
                recorder.reset();
            }
        }
        Analytics::Flush();
        Analytics::SetEventHook(nullptr);
    }
    PlayerPrefs::Use(nullptr);
    Debug::RemoveSink(&sink);
    std::fflush(stdout);
    return status;
}

}  // namespace sq
