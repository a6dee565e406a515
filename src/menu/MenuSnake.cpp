/*
 * Drives the main menu: which panel is visible, what the back key does, the exit dialog, ads,
 * resetting progress and the start of a level. Panels are addressed by their index in
 * `menuPanels`, while the back key goes by the name of the active panel, which a repeating call
 * keeps in `currentPanel`. Starting a level hands the player's choices to CurrentPlayerData, which
 * is kept through the scene change, and then loads the gameplay scene while Update moves the
 * progress image. Ads run as separate coroutines beside these steps.
 */
#include "menu/MenuSnake.h"

#include "ads/GoogleAdMobControllerM.h"
#include "gameplay/GameManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PlayerPrefs.h"
#include "records/CurrentPlayerData.h"
#include "records/PrefKeys.h"
#include "settings/Settings.h"

namespace sq {

namespace {

constexpr float kPanelRefresh = 0.5f;     // seconds between refreshes of currentPanel
constexpr float kExitDelay = 0.3f;        // seconds before the exit panel shows
constexpr float kFirstSpecial = 3.0f;     // seconds before the first display attack
constexpr float kLaunchEventWindow = 15;  // real seconds after start-up
constexpr float kAdWaitSeconds = 1.0f;    // the ad-wait panel shows this long
constexpr float kOfflineSeconds = 2.0f;   // the no-connection panel shows this long
constexpr float kLoadDelay = 3.0f;        // seconds between a level pick and the scene load
constexpr int kGameplayScene = 1;

// What the back key does on each named panel: the panels it hides and the one it shows.
struct BackStep {
    // Compared with the panel object's name, so renaming a panel in the scene without changing
    // this table leaves the back key without effect there.
    std::string_view panel;
    int hide;
    int show;
    bool models;  // the display snakes go (or come) with the snake selection
};
// With "ModeSelection" active, back hides that panel, shows the snake selection and brings the
// display snakes back. Panels without a row, such as the ad-wait panel, ignore the key.
constexpr BackStep kBackSteps[] = {
    {"Menu", MenuSnake::kMenu, MenuSnake::kExit, false},
    {"SnakeSelection", MenuSnake::kSnakeSelection, MenuSnake::kMenu, true},
    {"ModeSelection", MenuSnake::kModeSelection, MenuSnake::kSnakeSelection, true},
    {"Forest", MenuSnake::kForest, MenuSnake::kModeSelection, false},
    {"Snow", MenuSnake::kSnow, MenuSnake::kModeSelection, false},
    {"Story", MenuSnake::kStory, MenuSnake::kModeSelection, false},
    {"Settings", MenuSnake::kSettings, MenuSnake::kMenu, false},
    {"Exit", MenuSnake::kExit, MenuSnake::kMenu, false},
};

}  // namespace

void MenuSnake::Awake()
{
    instance = this;
#if SQ_DEVELOPMENT_BUILD
    Debug::SetEnabled(true);
#endif
    if (Text* version = versionNo.get()) version->text = std::string("v") + Application::version();
    // A panel list set in the scene is kept; only an empty one is collected from the canvas.
    if (menuPanels.empty() && canvas) UpdateMenuPanels();
}

void MenuSnake::OnDestroy()
{
    // Leaves the pointer alone when another menu has already put itself there.
    if (instance.get() == this) instance = nullptr;
}

void MenuSnake::Start()
{
    if (Settings* s = settings.get()) {
        s->UpdateSettings();
    } else {
        Debug::LogError("No Settings in the menu: the settings file is neither read nor applied", this);
    }
    if (!sSInfoBox) {
        Debug::LogError("No InfoBox from snake selection panel", this);
        setEnabled(false);
    }
    UnlockSnakesWithSkins(false);
    UnlockLevels();
    UpdateLockedStamps();
    // The method is given by name, as in the Invoke calls, and the same name is registered in
    // Reflect; renaming the method means changing both strings.
    InvokeRepeating("UpdateCurrentPanelName", kPanelRefresh, kPanelRefresh);
    UpdateCoinsOnPanels();
    Analytics::Initialize();
    // The time counts from the start of the application, not of this scene. A menu opened at 5 s
    // sends the event, while one reached again from a level at 40 s doesn't.
    if (Time::realtimeSinceStartup < kLaunchEventWindow) Analytics::NewDesignEvent("GameLaunched_MenuOnce");
    GameManager::gameRestarted = false;
    // The time scale is global, and a level can set it to 0 while it is frozen, so the menu puts
    // it back to normal speed.
    Time::timeScale = 1;
    UpdateModeLocking();
    Invoke("PlaySpecial", kFirstSpecial);
    if (GoogleAdMobControllerM* ads = GoogleAdMobControllerM::Instance.get()) ads->HideRectBanner();
}

void MenuSnake::Update()
{
    Loading();
    // `currentPanel` is refreshed every half second, not on each change, so it can trail the
    // visible panel by that long. While it is empty the key does nothing.
    if (!Input::GetKeyDown(KeyCode::Escape) || currentPanel.empty()) return;
    for (const BackStep& step : kBackSteps) {
        if (step.panel != currentPanel) continue;
        ShowPanel(step.hide, false);
        // The display snakes are not children reached through the panel index, so they are
        // switched separately. `models` marks the rows concerned, and the panel test tells whether
        // the snakes leave or arrive.
        if (step.models && step.hide == kSnakeSelection) ShowModels(false);
        ShowPanel(step.show, true);
        if (step.models && step.show == kSnakeSelection) ShowModels(true);
        return;
    }
}

// Gives null both for an index outside the list and for an unset entry, so callers need a single
// test. The order of `menuPanels` has to match the index constants.
GameObject* MenuSnake::Panel(int index) const
{
    if (index < 0 || index >= static_cast<int>(menuPanels.size())) return nullptr;
    return menuPanels[static_cast<size_t>(index)].get();
}

// A missing panel is logged and otherwise ignored, so the remaining steps of a panel change still
// take place.
void MenuSnake::ShowPanel(int index, bool shown) const
{
    if (GameObject* panel = Panel(index)) {
        panel->SetActive(shown);
    } else {
        Debug::LogError(Cat("No menu panel ", index), this);
    }
}

void MenuSnake::ShowModels(bool shown) const
{
    if (GameObject* models = snakeModels.get()) models->SetActive(shown);
}

void MenuSnake::MainNext()
{
    ShowPanel(kMenu, false);
    ShowPanel(kSnakeSelection, true);
    ShowModels(true);
    // Called on entering the selection, so that it is brought up to date each time it opens from
    // the main menu.
    UpdateSnake();
}

void MenuSnake::BackToMenu()
{
    ShowPanel(kMenu, true);
    ShowPanel(kSnakeSelection, false);
    ShowModels(false);
}

void MenuSnake::OpenModes()
{
    ShowPanel(kModeSelection, true);
    ShowPanel(kSnakeSelection, false);
    ShowModels(false);
}

void MenuSnake::Backtoplayerselection()
{
    ShowPanel(kSnakeSelection, true);
    ShowModels(true);
    ShowPanel(kModeSelection, false);
}

void MenuSnake::Exit()
{
    // Only schedules the dialog; ExitDelay does the switch 0.3 s later.
    Invoke("ExitDelay", kExitDelay);
}

void MenuSnake::ExitDelay()
{
    ShowPanel(kMenu, false);
    ShowPanel(kExit, true);
    // Type 0 may put up a banner next to the exit dialog; answering no in Exit(bool) takes it down
    // again.
    StartCoroutine(IEShowAd(0));
}

// The answer to the exit dialog: true quits the application, false removes the banner and goes
// back to the main menu.
void MenuSnake::Exit(bool value)
{
    if (value) {
        Application::Quit();
        return;
    }
    if (GoogleAdMobControllerM* ads = GoogleAdMobControllerM::Instance.get()) ads->HideRectBanner();
    ShowPanel(kExit, false);
    ShowPanel(kMenu, true);
}

void MenuSnake::RewardVideoPlay()
{
    // Type 1 asks for the rewarded ad, which unlike type 0 tells the player when there is no
    // connection.
    StartCoroutine(IEShowAd(1));
}

void MenuSnake::OpenURL(const std::string& url)
{
    Application::OpenURL(url);
}

void MenuSnake::Sound()
{
    // Applies `issound` as full volume or silence, but only once the stored flag is 1; with
    // another value the volume stays as it is.
    if (PlayerPrefs::GetInt(PrefKeys::kNotfirstTime, PrefKeys::kNotfirstTimeDefault) == 1)
        AudioListener::volume = issound ? 1.0f : 0.0f;
}

void MenuSnake::BackGroundMusic(bool value)
{
    if (AudioSource* music = bGMusic.get()) music->setEnabled(value);
}

// Wipes progress in three places: the files, the stored preferences and the level counters in
// memory. All three have to go together, or values left in one would disagree with the others.
void MenuSnake::ResetStats()
{
    const std::string data = AppPaths::persistentDataPath();
    const std::string unlocked = PlayerData::FilePath(data);
    if (FileSystem::Exists(unlocked)) {
        FileSystem::Delete(unlocked);
        // The last good copy goes too, or the next start would bring the purchases back.
        FileSystem::Delete(BackupPath(unlocked));
        PlayerPrefs::DeleteKey(PrefKeys::kCoins);
    }
    // The parts are joined without adding a separator, so the path and the file name have to
    // supply it between them.
    const std::string settingsFile = data + std::string(Settings::kFileName);
    if (FileSystem::Exists(settingsFile)) FileSystem::Delete(settingsFile);
    for (std::string_view key : PrefKeys::kResetKeys)
        PlayerPrefs::DeleteKey(key);
    // These fields were filled before the reset and don't follow the deleted keys by themselves,
    // so they return to level 1 here.
    levelsToLoadForest = 1;
    levelsToLoadSnow = 1;
    levelsToLoadStory = 1;
}

// Rebuilds the list from the canvas's direct children in their order, so a child's position
// becomes its panel index. Moving a child in the scene therefore changes what the index constants
// refer to. Without a canvas the list ends up empty.
void MenuSnake::UpdateMenuPanels()
{
    menuPanels.clear();
    if (!canvas) return;
    Transform& t = canvas->transform();
    for (int i = 0; i < t.childCount(); ++i)
        menuPanels.emplace_back(&t.GetChild(i).gameObject());
}

void MenuSnake::UpdateCurrentPanelName()
{
    // The first active panel in list order gives the name, so when two are visible the one with
    // the lower index wins. When none is active the previous name stays.
    for (const Ref<GameObject>& panel : menuPanels) {
        if (panel && panel->activeInHierarchy()) {
            currentPanel = panel->name;
            break;
        }
    }
    Debug::Log("CurrentPanel: " + currentPanel, this);
}

void MenuSnake::TurnOffPanels(const std::vector<Ref<GameObject>>& panels)
{
    for (const Ref<GameObject>& panel : panels) {
        if (panel) panel->SetActive(false);
    }
}

void MenuSnake::Loading()
{
    // `loading` is empty until LoadScene has started the load, so before that the image is left
    // untouched.
    if (loading && loadingimage) loadingimage->setFillAmount(loading->progress());
}

// Checks the chosen skin, passes the selections on, starts an ad and loads the gameplay scene
// after three seconds. Snakes count from 0 in this class but from 1 in the selections, while skins
// count from 1 in both: `selectedSnakeNo` 2 with skin 3 is passed on as snake 3, with the texture
// from `skins[2]`.
Coroutine MenuSnake::LoadScene()
{
    Snakes* snake = CurrentSnake();
    // A missing snake counts as having no skins, so the check below always falls back to skin
    // number 1, and the texture stays null because there is nothing to index.
    const int skins = snake ? static_cast<int>(snake->skins.size()) : 0;
    if (selectedSnakeSkinNo < 1 || selectedSnakeSkinNo > skins) {
        Debug::LogError(Cat("Skin ", selectedSnakeSkinNo, " of snake ", selectedSnakeNo + 1,
                            " does not exist: the level gets skin 1"),
                        this);
        selectedSnakeSkinNo = 1;
    }
    Texture* skin = skins > 0 ? snake->skins[static_cast<size_t>(selectedSnakeSkinNo - 1)].skin.get() : nullptr;
    selectedSnakeSkin = skin;
    if (CurrentPlayerData* carrier = CurrentPlayerData::instance.get()) {
        carrier->SetSelections(selectedSnakeNo + 1, skin, selectedSnakeSkinNo, selectedLevelNo, selectedMode);
        // The object must outlive this scene, because the gameplay side reads the selections from
        // it: QuestManager::Start picks the level this way.
        if (carrier->attached()) DontDestroyOnLoad(carrier->gameObject());
    } else {
        Debug::LogError("No CurrentPlayerData: the level starts without the menu's choices", this);
    }
    // Started without waiting for it, so the ad runs inside the three-second delay. The ad-wait
    // panel takes one of those seconds and is gone before the load begins.
    StartCoroutine(IEShowAd(0));
    co_await WaitForSeconds{kLoadDelay};
    loading = SceneManager::LoadSceneAsync(kGameplayScene);
}

// Type 0 shows the wait panel for a second, then the banner and the interstitial; type 1 requests
// the rewarded ad at once. Without a connection, type 0 passes silently, since the player didn't
// ask for it, while type 1 shows the no-connection panel for two seconds. Other types do nothing
// but wait a frame.
Coroutine MenuSnake::IEShowAd(int16_t adtype)
{
    if (Application::internetReachability() != NetworkReachability::NotReachable) {
        if (adtype == 0) {
            ShowPanel(kAdWait, true);
            co_await WaitForSeconds{kAdWaitSeconds};
            // Looked up after the wait rather than before it, so a controller that went away
            // during that second is not used.
            if (GoogleAdMobControllerM* ads = GoogleAdMobControllerM::Instance.get()) {
                ads->ShowRectBanner();
                ads->ShowInterstitialAd();
            }
            ShowPanel(kAdWait, false);
        } else if (adtype == 1) {
            if (GoogleAdMobControllerM* ads = GoogleAdMobControllerM::Instance.get()) ads->ShowRewardedAd();
        }
    } else if (adtype == 1) {
        ShowPanel(kNoConnection, true);
        co_await WaitForSeconds{kOfflineSeconds};
        ShowPanel(kNoConnection, false);
    }
    co_await NextFrame{};
}

// Plays the display snake's attack when the models are visible, then schedules itself again. The
// new call is made even when nothing was played, so the attacks resume by themselves once the
// player returns to the snake selection.
void MenuSnake::PlaySpecial()
{
    if (snakeModels && snakeModels->activeInHierarchy()) {
        if (Snakes* snake = CurrentSnake(); snake && snake->snake) {
            // The display snake's own component plays the attack.
            static const TypeInfo* display = TypeRegistry::Find("DisplayControllerSnake");
            // The component is found by its registered type name, so this code doesn't depend on
            // its class. The type lookup is static and runs once; the component and its operation
            // are looked up on each call, because the selected snake can change.
            Component* player = display ? snake->snake->GetComponent(*display) : nullptr;
            const OperationInfo* op = player ? display->FindOperation("SpecialAttack", 0) : nullptr;
            if (op) {
                op->invoke(*op, static_cast<Object*>(player), nullptr, nullptr);
            } else {
                Debug::LogWarning("The display snake " + snake->name + " has no special attack to play", this);
            }
        }
    }
    // A new random pause of 3 to 7 seconds each time keeps the attacks from falling into a fixed
    // rhythm.
    Invoke("PlaySpecial", Random::Range(3.0f, 7.0f));
}

// Registers fields and operations under text names. Scene data and calls by name depend on these
// strings, so a renamed member should keep its old string unless its users change too.
void MenuSnake::Reflect(Reflector& r)
{
    r.Static("instance", &MenuSnake::instance);
    r.Static("issound", &MenuSnake::issound);
    r.Field("canvas", &MenuSnake::canvas);
    r.Field("menuPanels", &MenuSnake::menuPanels);
    r.Field("settings", &MenuSnake::settings);
    r.Field("versionNo", &MenuSnake::versionNo);
    r.Field("snakeModels", &MenuSnake::snakeModels);
    r.Field("loadingimage", &MenuSnake::loadingimage);
    r.Field("bGMusic", &MenuSnake::bGMusic);
    r.Field("currentPanel", &MenuSnake::currentPanel);
    r.Field("snakes", &MenuSnake::snakes);
    r.Field("snakecounter", &MenuSnake::snakecounter);
    r.Field("selectedSnakeNo", &MenuSnake::selectedSnakeNo);
    r.Field("selectedSnakeSkinNo", &MenuSnake::selectedSnakeSkinNo);
    r.Field("selectedSnakeSkin", &MenuSnake::selectedSnakeSkin);
    r.Field("sSInfoBox", &MenuSnake::sSInfoBox);
    r.Field("iBSkinSelector", &MenuSnake::iBSkinSelector);
    r.Field("sSUnlock", &MenuSnake::sSUnlock);
    r.Field("sSNext", &MenuSnake::sSNext);
    r.Field("sSNotEnoughCoins", &MenuSnake::sSNotEnoughCoins);
    r.Field("snakeNavigateLBtn", &MenuSnake::snakeNavigateLBtn);
    r.Field("snakeNavigateRBtn", &MenuSnake::snakeNavigateRBtn);
    r.Field("coinsText", &MenuSnake::coinsText);
    r.Field("levelsToLoadForest", &MenuSnake::levelsToLoadForest);
    r.Field("levelsToLoadSnow", &MenuSnake::levelsToLoadSnow);
    r.Field("levelsToLoadStory", &MenuSnake::levelsToLoadStory);
    r.Field("snowModeBtn", &MenuSnake::snowModeBtn);
    r.Field("storyModeBtn", &MenuSnake::storyModeBtn);
    r.Field("snowModeLock", &MenuSnake::snowModeLock);
    r.Field("storyModeLock", &MenuSnake::storyModeLock);
    r.Field("snowModeText", &MenuSnake::snowModeText);
    r.Field("storyModeText", &MenuSnake::storyModeText);
    r.Field("modes", &MenuSnake::modes);
    r.Field("forestSubPanels", &MenuSnake::forestSubPanels);
    r.Field("snowSubPanels", &MenuSnake::snowSubPanels);
    r.Field("storySubPanels", &MenuSnake::storySubPanels);
    r.Field("forestLevelbtns", &MenuSnake::forestLevelbtns);
    r.Field("snowLevelbtns", &MenuSnake::snowLevelbtns);
    r.Field("storyLevelbtns", &MenuSnake::storyLevelbtns);
    r.Field("forestLevelCompleteStamp", &MenuSnake::forestLevelCompleteStamp);
    r.Field("snowLevelCompleteStamp", &MenuSnake::snowLevelCompleteStamp);
    r.Field("storyLevelCompleteStamp", &MenuSnake::storyLevelCompleteStamp);
    r.Field("forestKilled", &MenuSnake::forestKilled);
    r.Field("snowKilled", &MenuSnake::snowKilled);
    r.Field("storyKilled", &MenuSnake::storyKilled);
    r.Field("forestLevelUpcomingStamp", &MenuSnake::forestLevelUpcomingStamp);
    r.Field("snowLevelUpcomingStamp", &MenuSnake::snowLevelUpcomingStamp);
    r.Field("storyLevelUpcomingStamp", &MenuSnake::storyLevelUpcomingStamp);
    r.Field("modeIndex", &MenuSnake::modeIndex);
    r.Field("levelPanelSelector", &MenuSnake::levelPanelSelector);
    r.Field("selectedMode", &MenuSnake::selectedMode);
    r.Field("selectedLevelNo", &MenuSnake::selectedLevelNo);

    r.Operation("MainNext", &MenuSnake::MainNext);
    r.Operation("BackToMenu", &MenuSnake::BackToMenu);
    r.Operation("OpenModes", &MenuSnake::OpenModes);
    r.Operation("Backtoplayerselection", &MenuSnake::Backtoplayerselection);
    // Exit has two overloads, so each address needs a cast to pick one. Both share a name: the
    // version without a parameter opens the dialog, the one with a bool answers it.
    r.Operation("Exit", static_cast<void (MenuSnake::*)()>(&MenuSnake::Exit));
    r.Operation("Exit", static_cast<void (MenuSnake::*)(bool)>(&MenuSnake::Exit));
    r.Operation("ExitDelay", &MenuSnake::ExitDelay);
    r.Operation("RewardVideoPlay", &MenuSnake::RewardVideoPlay);
    r.Operation("OpenURL", &MenuSnake::OpenURL);
    r.Operation("Sound", &MenuSnake::Sound);
    r.Operation("BackGroundMusic", &MenuSnake::BackGroundMusic);
    r.Operation("ResetStats", &MenuSnake::ResetStats);
    r.Operation("UpdateMenuPanels", &MenuSnake::UpdateMenuPanels);
    r.Operation("UpdateCurrentPanelName", &MenuSnake::UpdateCurrentPanelName);
    r.Operation("Loading", &MenuSnake::Loading);
    // The name IEShowAd leads to IEShowAdNumbered here, not to the coroutine that carries the same
    // name.
    r.Operation("IEShowAd", &MenuSnake::IEShowAdNumbered);
    r.Operation("PlaySpecial", &MenuSnake::PlaySpecial);

    r.Operation("SnakeLeft", &MenuSnake::SnakeLeft);
    r.Operation("SnakeRight", &MenuSnake::SnakeRight);
    r.Operation("SkinUpdate", &MenuSnake::SkinUpdate);
    r.Operation("Buy", &MenuSnake::Buy);
    r.Operation("BuySkin", &MenuSnake::BuySkin);
    r.Operation("UpdateSnake", &MenuSnake::UpdateSnake);
    r.Operation("UpdateCoinsOnPanels", &MenuSnake::UpdateCoinsOnPanels);
    r.Operation("UnlockSnakesWithSkins", &MenuSnake::UnlockSnakesWithSkins);
    r.Operation("UpdateSkinSelector", &MenuSnake::UpdateSkinSelector);
    r.Operation("UnlockSnake", &MenuSnake::UnlockSnake);

    r.Operation("UnlockLevels", &MenuSnake::UnlockLevels);
    r.Operation("UpdateLockedStamps", &MenuSnake::UpdateLockedStamps);
    r.Operation("UpdateModeLocking", &MenuSnake::UpdateModeLocking);
    r.Operation("ModeSelection", &MenuSnake::ModeSelection);
    r.Operation("UpdateSubPanel", &MenuSnake::UpdateSubPanel);
    r.Operation("levelRight", &MenuSnake::levelRight);
    r.Operation("levelLeft", &MenuSnake::levelLeft);
    r.Operation("LevelSelection", &MenuSnake::LevelSelection);
}

}  // namespace sq
