/*
 * Checks listeners that are written in a scene file as text, from loading to the calls they make.
 * SetUp builds the scene and keeps its UiProbe, the tests work controls found by path, and the
 * probe's list of calls shows which operations ran, in which order and with what argument. The
 * last test parses the text form alone and needs no scene.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "UiFixture.h"
#include "platform/core/Debug.h"
#include "platform/reflect/SceneFile.h"
#include "platform/reflect/ValueText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Toggle.h"

namespace sq {
namespace {

class ListenerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The path starts from __FILE__, so the scene has to stay in data/ beside this source.
        const std::string file =
            (std::filesystem::path(__FILE__).parent_path() / "data/Listeners.scene").string();
        std::string error;
        // A fatal failure here keeps GoogleTest from running the test body, so no test uses a null
        // probe.
        ASSERT_TRUE(SceneFile::Build(file, {}, &error)) << error;
        probe = GameObject::Find("Probe")->GetComponent<UiProbe>();
        Frame();
    }
    GameObject& At(const char* path)
    {
        auto* go = static_cast<GameObject*>(ResolveScenePath(path, TypeOf<Ref<GameObject>>(), nullptr));
        EXPECT_NE(go, nullptr) << path;
        return *go;
    }
    UiProbe* probe = nullptr;
};

TEST_F(ListenerTest, SceneListenersCallOperationsByNameWithTheirArgument)
{
    ASSERT_TRUE(EventSystem::Click(At("/Canvas/Next")));
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Hit", "Take:2", "Take:7"}));
    // The one-string form is also how they read back.
    const auto* button = At("/Canvas/Next").GetComponent<Button>();
    // Reads the listeners by reflection. Read and FormatValue take the value through a plain
    // pointer, so calls must have exactly the field's type.
    const FieldInfo* f = button->type().FindField("onClick");
    std::vector<PersistentCall> calls;
    f->Read(static_cast<Object*>(const_cast<Button*>(button)), &calls);
    EXPECT_EQ(FormatValue(*f->type, &calls), "[UiProbe.Hit, /Probe:UiProbe.Take(2), /Probe:UiProbe.Take(7)]");
}

TEST_F(ListenerTest, LoadedValuesRunNoHandlerAndChangesPassTheNewValue)
{
    EXPECT_TRUE(probe->calls.empty());  // "isOn" and "value" in the file are shown, not announced
    EXPECT_TRUE(At("/Canvas/Music").GetComponent<Toggle>()->isOn());
    ASSERT_TRUE(EventSystem::SetToggle(At("/Canvas/Music"), false));
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Flag:false", "Hit"}));
}

TEST_F(ListenerTest, BrokenListenersLogAndTheRestStillRun)
{
    // Must exist before the dropdown is set, since the messages are logged while the listeners
    // run.
    MemoryLogSink log;
    ASSERT_TRUE(EventSystem::SetDropdown(At("/Canvas/Quality"), 0));
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Take:0", "Amount:0.000000"}));
    EXPECT_TRUE(log.Contains("UiProbe has no operation Missing"));
    EXPECT_TRUE(log.Contains("no component type Nobody"));
}

TEST(PersistentCallText, ParsesAndRejectsTheOneStringForm)
{
    PersistentCall call;
    ASSERT_TRUE(PersistentCall::Parse(" /Canvas/Menu:MenuSnake.SetPanel(2) ", call, nullptr));
    EXPECT_EQ(call.target, "/Canvas/Menu");
    EXPECT_EQ(call.call, "MenuSnake.SetPanel");
    EXPECT_EQ(call.arg, "2");
    EXPECT_EQ(call.ToString(), "/Canvas/Menu:MenuSnake.SetPanel(2)");
    // In turn: no dot, no type, no operation, a target without a call, and an unclosed argument.
    for (const char* bad : {"MainNext", ".Op", "Type.", "/Canvas/Menu", "Type.Op(1"}) {
        std::string error;
        EXPECT_FALSE(PersistentCall::Parse(bad, call, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
}  // namespace sq
