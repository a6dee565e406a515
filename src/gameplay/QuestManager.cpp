#include "gameplay/QuestManager.h"

#include <algorithm>
#include <string>

#include "enemies/AnimalAI.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameMenu.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"

namespace sq {

namespace {

// An animal's distance to the snake as of its last vision check; an enemy
// without an AnimalAI is measured from the snake directly.
float DistanceToPlayer(const GameObject& enemy)
{
    if (const AnimalAI* animal = enemy.GetComponent<AnimalAI>()) return animal->getDistanceToPlayer();
    GameManager* director = GameManager::instance.get();
    Transform* snake = director ? director->getActiveSnake().get() : nullptr;
    if (!snake) return 0;
    return Vector3::Distance(enemy.transform().position(), snake->position());
}

}  // namespace

void QuestManager::Awake()
{
    instance = this;
    enemies.clear();
    for (ModesAndLevels* mode : {&forest, &snow, &story}) {
        if (mode->gameMode) mode->gameMode->SetActive(false);
    }
}

void QuestManager::OnDestroy()
{
    if (instance.get() == this) instance = nullptr;
}

void QuestManager::Start()
{
    GameManager* director = GameManager::instance.get();
    CurrentPlayerData* carrier = director ? director->getPlayerData().get() : nullptr;
    const MenuSelections selections = carrier ? carrier->GetSelections() : MenuSelections{};
    const std::string& mode = selections.gameMode;
    _currentLevelNo = selections.questNo;
    const int index = selections.questNo - 1;

    ModesAndLevels* chosen = nullptr;
    if (mode == "Forest") chosen = &forest;
    if (mode == "Snow") chosen = &snow;
    if (mode == "Story") chosen = &story;
    if (!chosen) {
        Debug::LogError("No Mode " + mode, this);
        _currentLevelTime = 0;
        setEnabled(false);
        return;
    }
    if (index < 0 || index >= static_cast<int>(chosen->levels.size()) || !chosen->levels[index].level ||
        !chosen->gameMode) {
        Debug::LogError(Cat("No Level ", selections.questNo, " in mode ", mode), this);
        _currentLevelTime = 0;
        setEnabled(false);
        return;
    }

    chosen->gameMode->SetActive(true);
    _currentActiveMode = chosen->gameMode;
    const Level& level = chosen->levels[static_cast<size_t>(index)];
    level.level->SetActive(true);
    _currentLevelTime = level.time;
    _currentActiveLevel = &level.level->transform();

    Debug::Log("ActiveMode: " + _currentActiveMode->name);
    Debug::Log("ActiveLevel: " + level.level->name);

    Transform& root = *_currentActiveLevel;
    if (root.childCount() < 2) {
        Debug::LogError("Level " + level.level->name + " needs a spawn point (child 0) and enemies (child 1)",
                        this);
        return;
    }
    director->UpdatePlayerPosition(root.GetChild(0));
    for (Transform* enemy : root.GetChild(1).children())
        enemies.emplace_back(&enemy->gameObject());

    if (GameMenu* menu = director->getGameMenu().get()) {
        menu->setRemainingTargets(static_cast<int32_t>(enemies.size()));
        menu->setTime(_currentLevelTime);
        menu->setInstructionalText(level.instructionalText);
    }
}

void QuestManager::RegisterKill(int32_t instanceID)
{
    const auto killed = std::find_if(enemies.begin(), enemies.end(), [instanceID](const Ref<GameObject>& e) {
        return e && e->transform().GetInstanceID() == instanceID;
    });
    if (killed != enemies.end()) enemies.erase(killed);

    GameManager* director = GameManager::instance.get();
    GameMenu* menu = director ? director->getGameMenu().get() : nullptr;
    if (menu) menu->setRemainingTargets(static_cast<int32_t>(enemies.size()));

    if (enemies.empty()) {
        allObjectivesCompleted = true;
        if (director) StartCoroutine(director->GameWon(winDelay));
    }
}

std::vector<EnemyWithDistance> QuestManager::GetEnemiesWithDistances() const
{
    std::vector<EnemyWithDistance> out;
    out.reserve(enemies.size());
    for (const Ref<GameObject>& enemy : enemies) {
        if (!enemy) continue;
        out.push_back({&enemy->transform(), DistanceToPlayer(*enemy)});
    }
    std::stable_sort(out.begin(), out.end(), [](const EnemyWithDistance& a, const EnemyWithDistance& b) {
        return a.distance < b.distance;
    });
    return out;
}

void QuestManager::Reflect(Reflector& r)
{
    r.Field("forest", &QuestManager::forest);
    r.Field("snow", &QuestManager::snow);
    r.Field("story", &QuestManager::story);
    r.Field("winDelay", &QuestManager::winDelay);
    r.Field("_currentActiveMode", &QuestManager::_currentActiveMode);
    r.Field("_currentActiveLevel", &QuestManager::_currentActiveLevel);
    r.Field("_currentLevelNo", &QuestManager::_currentLevelNo);
    r.Field("enemies", &QuestManager::enemies);
    r.Field("_currentLevelTime", &QuestManager::_currentLevelTime);
    r.Field("allObjectivesCompleted", &QuestManager::allObjectivesCompleted);
    r.Static("instance", &QuestManager::instance);
    r.Operation("getCurrentLevelNo", &QuestManager::getCurrentLevelNo);
    r.Operation("getCurrentLevelTime", &QuestManager::getCurrentLevelTime);
    r.Operation("RegisterKill", &QuestManager::RegisterKill);
    r.Operation("GetAllObjectivesCompletionStatus", &QuestManager::GetAllObjectivesCompletionStatus);
    r.Operation("GetEnemiesList", &QuestManager::GetEnemiesList);
    r.Operation("GetEnemiesWithDistances", &QuestManager::GetEnemiesWithDistances);
}

}  // namespace sq
