#include "GameTypes.h"

#include "platform/animation/AnimationTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/reflect/EngineTypes.h"
#include "platform/reflect/TypeInfo.h"
#include "records/Coins.h"
#include "records/CurrentPlayerData.h"
#include "records/MenuSelections.h"
#include "records/PlayerData.h"
#include "records/PlayerGameSettings.h"
#include "records/SkinWithPrice.h"
#include "records/Snakes.h"
#include "records/UnlockedStats.h"

namespace sq {

void RegisterGameTypes()
{
    RegisterEngineTypes();
    RegisterAnimationTypes();
    RegisterAudioTypes();

    TypeRegistry::Register<CurrentPlayerData>();
    TypeRegistry::Register<Coins>();
    TypeRegistry::Register<MenuSelections>();
    TypeRegistry::Register<PlayerGameSettings>();
    TypeRegistry::Register<SkinWithPrice>();
    TypeRegistry::Register<Snakes>();
    TypeRegistry::Register<UnlockedStats>();
    TypeRegistry::Register<PlayerData>();
}

}  // namespace sq
