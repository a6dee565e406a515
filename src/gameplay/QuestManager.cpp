/*
 * Sets up the level chosen in the menu and decides when it is won. Awake hides the three mode
 * worlds; Start then checks the selections with Problem, shows one mode and one level, moves the
 * snake to the spawn point and lists the enemies. From then on that list is the score:
 * RegisterKill shortens it and CheckCompletion starts the director's win once it is empty. A level
 * that can't be set up goes through StopLevel, which also stops the director.
 */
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
    // With no snake to measure from, the distance is 0, so the enemy sorts ahead of those with a
    // positive distance.
    if (!snake) return 0;
    return Vector3::Distance(enemy.transform().position(), snake->position());
}

}  // namespace

void QuestManager::Awake()
{
    instance = this;
    enemies.clear();
    // All three worlds go dark first, because Start only switches the chosen one on and never
    // hides the others.
    for (ModesAndLevels* mode : {&forest, &snow, &story}) {
        if (mode->gameMode) mode->gameMode->SetActive(false);
    }
}

void QuestManager::OnDestroy()
{
    // The pointer is cleared only while it still names this object; a newer manager that has
    // already taken it over keeps it.
    if (instance.get() == this) instance = nullptr;
}

// Returns the first obstacle found as text, or an empty string when the level can be set up. On
// success it also fills `chosen`, when given, with pointers into this component's own tables, so
// those tables must not be resized while the pointers are in use.
std::string QuestManager::Problem(const MenuSelections& selections, Chosen* chosen) const
{
    const std::string& mode = selections.gameMode;
    const ModesAndLevels* table = nullptr;
    if (mode == "Forest") table = &forest;
    if (mode == "Snow") table = &snow;
    if (mode == "Story") table = &story;
    if (!table) return "No Mode " + mode;

    // Quest numbers start at 1 and the table at 0: quest 1 reads element 0, while quest 0 gives -1
    // and is refused. The range test must stay first in the condition, since the later parts index
    // the table.
    const int index = selections.questNo - 1;
    if (index < 0 || index >= static_cast<int>(table->levels.size()) || !table->levels[index].level ||
        !table->gameMode) {
        return Cat("No Level ", selections.questNo, " in mode ", mode);
    }
    const Level& level = table->levels[static_cast<size_t>(index)];
    if (level.level->transform().childCount() < 2)
        return "Level " + level.level->name + " needs a spawn point (child 0) and enemies (child 1)";
    if (chosen) *chosen = {table, &level};
    return {};
}

void QuestManager::StopLevel(const std::string& why)
{
    Debug::LogError(why, this);
    _currentLevelTime = 0;
    setEnabled(false);
    if (GameManager* director = GameManager::instance.get()) director->StopLevel();
}

void QuestManager::Start()
{
    GameManager* director = GameManager::instance.get();
    CurrentPlayerData* carrier = director ? director->getPlayerData().get() : nullptr;
    const MenuSelections selections = carrier ? carrier->GetSelections() : MenuSelections{};
    _currentLevelNo = selections.questNo;

    Chosen chosen;
    if (const std::string why = Problem(selections, &chosen); !why.empty()) {
        StopLevel(why);
        return;
    }
    if (director->levelStopped()) {
        // The director could not start its side (no snake, say): the level stays unset.
        setEnabled(false);
        return;
    }

    chosen.mode->gameMode->SetActive(true);
    _currentActiveMode = chosen.mode->gameMode;
    const Level& level = *chosen.level;
    level.level->SetActive(true);
    _currentLevelTime = level.time;
    _currentActiveLevel = &level.level->transform();

    Debug::Log("ActiveMode: " + _currentActiveMode->name);
    Debug::Log("ActiveLevel: " + level.level->name);

    Transform& root = *_currentActiveLevel;
    director->UpdatePlayerPosition(root.GetChild(0));
    // Only direct children of the container count as enemies; objects nested deeper belong to
    // their parent and don't hold up the win.
    for (Transform* enemy : root.GetChild(1).children())
        enemies.emplace_back(&enemy->gameObject());

    if (GameMenu* menu = director->getGameMenu().get()) {
        menu->setRemainingTargets(static_cast<int32_t>(enemies.size()));
        menu->setTime(_currentLevelTime);
        menu->setInstructionalText(level.instructionalText);
    }
}

// Removes the enemy whose transform has this identifier, then refreshes the counter and tests for
// the win. With three enemies, a first kill shows 2 and starts nothing; the third shows 0 and
// starts the win. An unknown or repeated identifier removes nothing, but the counter and the test
// still run.
void QuestManager::RegisterKill(int32_t instanceID)
{
    const auto killed = std::find_if(enemies.begin(), enemies.end(), [instanceID](const Ref<GameObject>& e) {
        return e && e->transform().GetInstanceID() == instanceID;
    });
    if (killed != enemies.end()) enemies.erase(killed);

    GameManager* director = GameManager::instance.get();
    GameMenu* menu = director ? director->getGameMenu().get() : nullptr;
    if (menu) menu->setRemainingTargets(static_cast<int32_t>(enemies.size()));

    CheckCompletion();
}

void QuestManager::CheckCompletion()
{
    if (!enemies.empty()) return;
    GameManager* director = GameManager::instance.get();
    // A level ends once: a late or repeated report after the win, or a kill
    // during the fail's wait, leaves the ending that began first in charge.
    if (allObjectivesCompleted || (director && (director->getGameOverState() || director->levelStopped()))) {
        Debug::Log("The level has already ended; this kill starts no win", this);
        return;
    }
    // Set before the win sequence starts, so another call during the `winDelay` wait finds it true
    // and can't start a second one.
    allObjectivesCompleted = true;
    if (director) StartCoroutine(director->GameWon(winDelay));
}

std::vector<EnemyWithDistance> QuestManager::GetEnemiesWithDistances() const
{
    std::vector<EnemyWithDistance> out;
    out.reserve(enemies.size());
    for (const Ref<GameObject>& enemy : enemies) {
        // Entries whose object is gone are left out here but stay in `enemies`, so the result can
        // be shorter than that list.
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
    r.Operation("CheckCompletion", &QuestManager::CheckCompletion);
}

}  // namespace sq
