#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gameplay/EnemyWithDistance.h"
#include "gameplay/ModesAndLevels.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"
#include "records/MenuSelections.h"

namespace sq {

// The level objectives: the three modes' level tables, the chosen level set
// up at the start, and the kills counted until the last enemy starts the win.
class QuestManager : public Component {
public:
    static inline Ref<QuestManager> instance;

    ModesAndLevels forest;
    ModesAndLevels snow;
    ModesAndLevels story;
    float winDelay = 3;  // seconds from the last kill's win sequence step to the complete panel

    static void Reflect(Reflector& r);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    int32_t getCurrentLevelNo() const { return _currentLevelNo; }
    float getCurrentLevelTime() const { return _currentLevelTime; }
    // instanceID: the instance identifier of the dead animal's own transform.
    void RegisterKill(int32_t instanceID);
    bool GetAllObjectivesCompletionStatus() const { return allObjectivesCompleted; }
    std::vector<Ref<GameObject>>& GetEnemiesList() { return enemies; }
    // The living enemies nearest first; equal distances keep the level's order.
    std::vector<EnemyWithDistance> GetEnemiesWithDistances() const;

    // Whether the chosen level exists and can be set up: a known mode, a level
    // number within its table, and a level root with a spawn point and an
    // enemies container. Logs nothing; the first-frame step says why not.
    bool CanSetUp(const MenuSelections& selections) const { return Problem(selections).empty(); }
    // Starts the win when every enemy is dead and no ending is under way.
    void CheckCompletion();

private:
    struct Chosen {
        const ModesAndLevels* mode = nullptr;
        const Level* level = nullptr;
    };
    // What keeps the level from being set up, empty when nothing does.
    std::string Problem(const MenuSelections& selections, Chosen* chosen = nullptr) const;
    void StopLevel(const std::string& why);

    Ref<GameObject> _currentActiveMode;
    Ref<Transform> _currentActiveLevel;
    int32_t _currentLevelNo = 0;
    std::vector<Ref<GameObject>> enemies;
    float _currentLevelTime = 0;
    bool allObjectivesCompleted = false;
};

}  // namespace sq
