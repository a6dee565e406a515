/*
 * Draws a debugging overlay with Dear ImGui and lets its user change the running game. Create
 * starts the ImGui context and its SDL and GL back ends, HandleEvent feeds them input, and Draw
 * rebuilds all four windows from the live engine on each call. What must last between frames, such
 * as the selection, half-typed text and log lines, sits in State. ImGui keeps its context in a
 * global, so the code assumes one inspector at a time.
 */
#include "platform/window/Inspector.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui_stdlib.h>

#include <deque>
#include <unordered_map>

#include "platform/core/Component.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameSteps.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/reflect/MemberPath.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

namespace {

// The last lines of the log, kept while the inspector lives.
class LogTail final : public LogSink {
public:
    struct Line {
        LogType type;
        std::string text;
    };
    static constexpr size_t kLines = 300;

    // The log holds this object's address until the destructor takes it back, so a LogTail must
    // not be copied or moved. State lives on the heap and keeps it in place.
    LogTail() { Debug::AddSink(this); }
    ~LogTail() override { Debug::RemoveSink(this); }
    void Write(LogType type, std::string_view message, const Object*) override
    {
        // At 300 lines the oldest goes before the new one is added, so the tail never grows past
        // kLines.
        if (lines.size() == kLines) lines.pop_front();
        lines.push_back({type, std::string(message)});
        ++added;
    }

    std::deque<Line> lines;
    // Counts every line ever written. The size of the deque stops at 300 and could not show that a
    // new line came in.
    size_t added = 0;
};

}  // namespace

struct Inspector::State {
    LogTail log;
    Ref<GameObject> selected;
    // What the player is typing into a field, by member path, kept while it has focus.
    std::unordered_map<std::string, std::string> editing;
    std::string lastError;
    // The value of log.added when the log window last scrolled down.
    size_t logSeen = 0;
    // Smoothed step times (ms): a single frame's figures flicker too fast to read.
    double smoothed[FrameStepTimes::kCount] = {};
};

// Log lines are collected from here on, even while the inspector is hidden.
Inspector::Inspector() : s_(std::make_unique<State>()) {}

// Each failure undoes the steps already taken, newest first, so that a failed start leaves no
// ImGui context behind. The reason is written only if the caller passed a place for it.
std::unique_ptr<Inspector> Inspector::Create(void* sdlWindow, void* glContext, bool gles, std::string* why)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the game
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdlWindow), glContext)) {
        if (why) *why = "the SDL side of the inspector did not start";
        ImGui::DestroyContext();
        return nullptr;
    }
    // The shader version line has to suit the kind of context: GLSL ES 3.00 on GLES, GLSL 3.30
    // core on desktop GL.
    if (!ImGui_ImplOpenGL3_Init(gles ? "#version 300 es" : "#version 330 core")) {
        if (why) *why = "the GL side of the inspector did not start";
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return nullptr;
    }
    return std::unique_ptr<Inspector>(new Inspector());
}

// Takes things down in the reverse order of Create. The GL back end deletes its GL objects here,
// so the GL context must still exist and be current.
Inspector::~Inspector()
{
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool Inspector::HandleEvent(const void* sdlEvent)
{
    const auto* e = static_cast<const SDL_Event*>(sdlEvent);
    // Tested before the shown check, or a hidden inspector could not be opened. Key repeats are
    // left out so that holding F1 does not make it flicker.
    if (e->type == SDL_KEYDOWN && !e->key.repeat && e->key.keysym.scancode == SDL_SCANCODE_F1) {
        shown_ = !shown_;
        return true;
    }
    if (!shown_) return false;
    ImGui_ImplSDL2_ProcessEvent(e);
    // ImGui works out these flags in NewFrame, so the answer rests on the last frame drawn.
    const ImGuiIO& io = ImGui::GetIO();
    switch (e->type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        return io.WantCaptureKeyboard;
    default:
        return false;
    }
}

namespace {

// Draws one object and, if its node is open, its children by recursion. The object's address is
// the node's ID, so objects with equal names stay apart.
void TreeOf(GameObject& go, Ref<GameObject>& selected)
{
    Transform& t = go.transform();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (t.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected.get() == &go) flags |= ImGuiTreeNodeFlags_Selected;
    if (!go.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
    const bool open = ImGui::TreeNodeEx(static_cast<void*>(&go), flags, "%s", go.name.c_str());
    if (!go.activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow only opens or closes the node; a click elsewhere on the row selects.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected = Ref<GameObject>(&go);
    // A closed node has pushed nothing, so it must not reach TreePop.
    if (!open) return;
    for (int i = 0; i < t.childCount(); ++i) TreeOf(t.GetChild(i).gameObject(), selected);
    ImGui::TreePop();
}

}  // namespace

void Inspector::Draw(Engine& engine)
{
    if (!shown_) return;
    State& s = *s_;
    // The back ends go first: they supply the display size, time and input that ImGui::NewFrame
    // reads.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    // The frame, step by step.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(260, 290), ImGuiCond_FirstUseEver);
    // Begin returns false for a collapsed window, yet End must be called either way; this holds
    // for all four windows.
    if (ImGui::Begin("Frame")) {
        const FrameStepTimes& steps = engine.lastFrameSteps();
        double total = 0;
        for (size_t i = 0; i < FrameStepTimes::kCount; ++i) {
            const auto step = static_cast<FrameStep>(i);
            const double ms = steps.seconds(step) * 1000.0;
            // Moves a tenth of the way to the new figure: from 2 ms, a 12 ms frame shows as 3 ms.
            // It starts at 0, so a steady 10 ms reads 1, 1.9, 2.71 and so on at first.
            s.smoothed[i] += (ms - s.smoothed[i]) * 0.1;
            total += s.smoothed[i];
            ImGui::Text("%-13s %7.2f ms", FrameStepTimes::Name(step), s.smoothed[i]);
        }
        ImGui::Separator();
        ImGui::Text("%-13s %7.2f ms", "Engine frame", total);
        ImGui::Text("%-13s %7.1f fps", "Shown", static_cast<double>(ImGui::GetIO().Framerate));
    }
    ImGui::End();

    // The loaded scenes' objects.
    ImGui::SetNextWindowPos(ImVec2(10, 310), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(260, 400), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Scene")) {
        for (Scene* scene : engine.loadedScenes()) {
            if (!scene) continue;
            if (ImGui::CollapsingHeader(scene->name().c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
                for (GameObject* root : scene->rootObjects())
                    if (root) TreeOf(*root, s.selected);
            }
        }
    }
    ImGui::End();

    // The selected object's components and their reflected fields.
    ImGui::SetNextWindowPos(ImVec2(280, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(380, 500), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Object")) {
        GameObject* go = s.selected.get();
        if (!go) {
            ImGui::TextUnformatted("Pick an object in the scene tree.");
        } else {
            const std::string path = go->path();
            ImGui::TextUnformatted(path.c_str());
            bool active = go->activeSelf();
            if (ImGui::Checkbox("active", &active)) go->SetActive(active);
            for (const std::unique_ptr<Component>& c : go->components()) {
                if (!c) continue;
                const TypeInfo& type = c->type();
                // Keeps the widgets of two components of one type apart.
                ImGui::PushID(c.get());
                if (ImGui::CollapsingHeader(type.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
                    // Fields of the type and of the types it builds on, base first.
                    std::vector<const TypeInfo*> chain;
                    // Inserting at the front turns the walk from derived to base around: for a
                    // Toggle, Selectable's fields come above its own.
                    for (const TypeInfo* t = &type; t; t = t->base) chain.insert(chain.begin(), t);
                    for (const TypeInfo* t : chain) {
                        for (const FieldInfo& f : t->fields) {
                            if (f.isStatic()) continue;
                            // Uses the component's own type name even for an inherited field, so a
                            // slider's interactable flag is looked up under Slider.
                            const std::string member = path + ":" + type.name + "." + f.name;
                            MemberPath mp;
                            std::string value, error;
                            // A path names a component by type, so it may lead to a different one,
                            // such as another of the same type. Such fields are skipped, and an
                            // edit cannot land on the wrong component.
                            if (!mp.Parse(member, &error) || mp.component() != c.get() || !mp.Read(value, &error)) continue;
                            ImGui::PushID(f.name.c_str());
                            if (f.type && f.type->kind == ValueKind::Bool) {
                                bool on = value == "true" || value == "True";
                                if (ImGui::Checkbox(f.name.c_str(), &on) && !mp.Write(on ? "true" : "false", &error))
                                    s.lastError = error;
                            } else {
                                auto it = s.editing.find(member);
                                std::string& text = it != s.editing.end() ? it->second : s.editing[member];
                                if (it == s.editing.end()) text = value;
                                const ImGuiInputTextFlags flags =
                                    f.isReadOnly() ? ImGuiInputTextFlags_ReadOnly : ImGuiInputTextFlags_EnterReturnsTrue;
                                // Typed text reaches the game only on Enter. Leaving the field
                                // without it erases the entry below, and the next frame shows the
                                // game's value again.
                                if (ImGui::InputText(f.name.c_str(), &text, flags)) {
                                    if (!mp.Write(text, &error)) s.lastError = member + ": " + error;
                                }
                                // Only the field being typed in keeps its text; the rest follow the game.
                                if (!ImGui::IsItemActive()) s.editing.erase(member);
                            }
                            ImGui::PopID();
                        }
                    }
                }
                ImGui::PopID();
            }
            if (!s.lastError.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", s.lastError.c_str());
        }
    }
    ImGui::End();

    // The log, newest at the bottom.
    ImGui::SetNextWindowPos(ImVec2(280, 520), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(600, 190), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Log")) {
        for (const LogTail::Line& line : s.log.lines) {
            const ImVec4 colour = line.type == LogType::Error     ? ImVec4(1, 0.45f, 0.45f, 1)
                                  : line.type == LogType::Warning ? ImVec4(1, 0.85f, 0.4f, 1)
                                                                  : ImVec4(0.85f, 0.85f, 0.85f, 1);
            // Passed through "%s" so that a percent sign in a message is not read as a format.
            ImGui::TextColored(colour, "%s", line.text.c_str());
        }
        // Scrolls only when something was added, so older lines can be read while the log is
        // quiet.
        if (s.log.added != s.logSeen) {
            s.logSeen = s.log.added;
            ImGui::SetScrollHereY(1.0f);
        }
    }
    ImGui::End();

    // Render closes the ImGui frame and makes the draw data that the GL back end then draws, so
    // the order matters.
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace sq
