#pragma once

#include <cstdint>
#include <vector>

#include "gameplay/EnemyWithDistance.h"
#include "gameplay/ModesAndLevels.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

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

private:
    Ref<GameObject> _currentActiveMode;
    Ref<Transform> _currentActiveLevel;
    int32_t _currentLevelNo = 0;
    std::vector<Ref<GameObject>> enemies;
    float _currentLevelTime = 0;
    bool allObjectivesCompleted = false;
};

}  // namespace sq
