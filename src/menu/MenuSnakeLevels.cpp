// Modes and their level maps: what the stored progress opens, and the pick
// of a level that launches it.
#include "menu/MenuSnake.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/storage/PlayerPrefs.h"
#include "records/PrefKeys.h"

namespace sq {

namespace {

constexpr int kLevelsPerMode = 10;
constexpr int kAllWon = kLevelsPerMode + 1;  // stored once the last level is won
constexpr int kModeOpensAt = 4;              // three won levels of the mode before
constexpr int kLastPage = 3;

template <class T>
T* At(const std::vector<Ref<T>>& list, int i)
{
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}

void Show(GameObject* object, bool shown)
{
    if (object) object->SetActive(shown);
}

void Show(RectTransform* marker, bool shown)
{
    if (marker) marker->gameObject().SetActive(shown);
}

void ShowAnimated(Button* button)
{
    if (!button) return;
    if (Animator* animator = button->GetComponent<Animator>()) animator->setEnabled(true);
}

// The count a stored progress value gives: it only grows, and 11 shows as ten won levels.
int32_t CountFor(int32_t stored, int32_t count, bool& allWon)
{
    allWon = false;
    if (stored < count) return count;
    if (stored >= kAllWon) {
        allWon = stored == kAllWon;
        return kLevelsPerMode;
    }
    return stored;
}

}  // namespace

void MenuSnake::UnlockMode(int32_t count, bool allWon, const std::vector<Ref<Button>>& buttons,
                           const std::vector<Ref<GameObject>>& stamps, const std::vector<Ref<RectTransform>>& killed)
{
    for (int i = 0; i < count; ++i) {
        if (Button* b = At(buttons, i)) b->setInteractable(true);
        Show(At(stamps, i), true);
        Show(At(killed, i), true);
    }
    const int next = count - 1;
    Show(At(stamps, next), false);
    ShowAnimated(At(buttons, next));
    Show(At(killed, next), false);
    if (allWon) Show(At(stamps, next), true);
}

void MenuSnake::UnlockLevels()
{
    struct Mode {
        std::string_view key;
        int32_t& count;
        const std::vector<Ref<Button>>& buttons;
        const std::vector<Ref<GameObject>>& stamps;
        const std::vector<Ref<RectTransform>>& killed;
        bool allWon = false;
    };
    Mode list[] = {
        {PrefKeys::kForestLevels, levelsToLoadForest, forestLevelbtns, forestLevelCompleteStamp, forestKilled},
        {PrefKeys::kSnowLevels, levelsToLoadSnow, snowLevelbtns, snowLevelCompleteStamp, snowKilled},
        {PrefKeys::kStoryLevels, levelsToLoadStory, storyLevelbtns, storyLevelCompleteStamp, storyKilled},
    };
    for (Mode& m : list) {
        const int32_t stored = PlayerPrefs::GetInt(m.key, PrefKeys::kLevelsDefault);
        if (stored > kAllWon || stored < 1) {
            Debug::LogWarning(Cat("Stored progress ", m.key, " = ", stored, " is out of range 1 to 11"), this);
        }
        m.count = std::clamp(CountFor(stored, m.count, m.allWon), 1, kLevelsPerMode);
    }
    for (Mode& m : list)
        UnlockMode(m.count, m.allWon, m.buttons, m.stamps, m.killed);
}

void MenuSnake::ShowLockedStamps(const std::vector<Ref<Button>>& buttons, const std::vector<Ref<GameObject>>& upcoming)
{
    for (int i = 0; i + 1 < static_cast<int>(buttons.size()); ++i) {
        Button* next = At(buttons, i + 1);
        Show(At(upcoming, i), next && !next->interactable());
    }
}

void MenuSnake::UpdateLockedStamps()
{
    ShowLockedStamps(forestLevelbtns, forestLevelUpcomingStamp);
    ShowLockedStamps(snowLevelbtns, snowLevelUpcomingStamp);
    ShowLockedStamps(storyLevelbtns, storyLevelUpcomingStamp);
}

void MenuSnake::UpdateModeLocking()
{
    const bool snowOpen = levelsToLoadForest >= kModeOpensAt;
    const bool storyOpen = snowOpen && levelsToLoadSnow >= kModeOpensAt;
    auto lock = [](Button* button, Image* padlock, Text* text, bool open) {
        if (button) button->setInteractable(open);
        if (padlock) padlock->gameObject().SetActive(!open);
        if (text) text->gameObject().SetActive(!open);
    };
    lock(snowModeBtn.get(), snowModeLock.get(), snowModeText.get(), snowOpen);
    lock(storyModeBtn.get(), storyModeLock.get(), storyModeText.get(), storyOpen);
}

void MenuSnake::ModeSelection(int32_t mode)
{
    modeIndex = mode - 1;
    TurnOffPanels(modes);
    ShowPanel(kModeSelection, false);
    if (GameObject* panel = At(modes, modeIndex)) {
        panel->SetActive(true);
    } else {
        Debug::LogError(Cat("No mode panel ", mode), this);
    }
}

void MenuSnake::UpdateSubPanel()
{
    const std::vector<Ref<GameObject>>* pages = nullptr;
    const char* name = nullptr;
    switch (modeIndex) {
        case 0: name = "Forest", pages = &forestSubPanels; break;
        case 1: name = "Snow", pages = &snowSubPanels; break;
        case 2: name = "Story", pages = &storySubPanels; break;
        default: Debug::LogError("Invalid Mode Selected", this); return;
    }
    TurnOffPanels(*pages);
    Show(At(*pages, levelPanelSelector), true);
    selectedMode = name;
}

void MenuSnake::levelRight()
{
    if (levelPanelSelector < kLastPage) ++levelPanelSelector;
    UpdateSubPanel();
}

void MenuSnake::levelLeft()
{
    if (levelPanelSelector > 0) --levelPanelSelector;
    UpdateSubPanel();
}

void MenuSnake::LevelSelection(int32_t value)
{
    if (launching_) {
        Debug::LogWarning(Cat("Level ", selectedLevelNo, " is launching already: level ", value, " ignored"), this);
        return;
    }
    // The gameplay scene knows only the three modes and levels 1 to 10.
    if (selectedMode != "Forest" && selectedMode != "Snow" && selectedMode != "Story") {
        Debug::LogError("No mode chosen before the level: nothing is launched", this);
        return;
    }
    if (value < 1 || value > kLevelsPerMode) {
        Debug::LogError(Cat("No level ", value, " in a mode: nothing is launched"), this);
        return;
    }
    selectedLevelNo = value;
    launching_ = true;
    ShowPanel(kLoading, true);
    Loading();
    StartCoroutine(LoadScene());
}

}  // namespace sq
