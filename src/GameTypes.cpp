/*
 * Fills the type registry that lets scene files, delayed calls and the console refer to types by
 * name. A single function does it in one pass: first the platform groups, then the record types,
 * then the game's components together with the sound, skin and animal content, and last the world
 * types. The long include list belongs to that pass, because each templated registration needs the
 * full definition of its type. RunApp makes the call before it creates the Engine and loads the
 * first scene.
 */
#include "GameTypes.h"

#include "ads/AdsIds.h"
#include "ads/GoogleAdMobControllerM.h"
#include "camera/FixedTouchField.h"
#include "camera/cameraControl.h"
#include "camera/cameraFollow.h"
#include "camera/cameraPivot.h"
#include "camera/cameraTrigger.h"
#include "content/animals/AnimalSounds.h"
#include "content/snake/SnakeSkins.h"
#include "content/sound/GameSounds.h"
#include "camera/TouchTranslator.h"
#include "effects/CoinsCollectSoundManager.h"
#include "effects/IceShards.h"
#include "effects/ParticleManager.h"
#include "effects/SceneSoundManager.h"
#include "effects/Particles.h"
#include "effects/SoundManager.h"
#include "effects/Sound.h"
#include "effects/Sounds.h"
#include "enemies/AnimalAI.h"
#include "enemies/Breakable.h"
#include "enemies/EnemyAnimatorParameters.h"
#include "enemies/FloatingHealthBars.h"
#include "enemies/Ragdoll.h"
#include "gameplay/CollectCoins.h"
#include "gameplay/Collectables.h"
#include "gameplay/EnemyWithDistance.h"
#include "gameplay/FPSCounter.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameMenu.h"
#include "gameplay/Level.h"
#include "content/world/WorldTypes.h"
#include "gameplay/ModesAndLevels.h"
#include "gameplay/PanelCloser.h"
#include "gameplay/PlaceCoinsInGame.h"
#include "gameplay/QuestManager.h"
#include "gameplay/TimedText.h"
#include "gameplay/Timer.h"
#include "gameplay/Tutorial.h"
#include "menu/CoinsStore.h"
#include "menu/MenuSnake.h"
#include "menu/PanelSwitch.h"
#include "menu/Turntable.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/cameras/CameraTypes.h"
#include "platform/navigation/NavigationTypes.h"
#include "platform/particles/ParticlesTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/reflect/EngineTypes.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/render/RenderTypes.h"
#include "platform/services/ServicesTypes.h"
#include "platform/ui/UiTypes.h"
#include "records/Coins.h"
#include "records/CurrentPlayerData.h"
#include "records/MenuSelections.h"
#include "records/PlayerData.h"
#include "records/PlayerGameSettings.h"
#include "records/SkinWithPrice.h"
#include "records/Snakes.h"
#include "records/UnlockedStats.h"
#include "settings/Settings.h"
#include "snake/AutoAttack.h"
#include "snake/DisplayControllerSnake.h"
#include "snake/feetik.h"
#include "snake/FireballFlight.h"
#include "snake/HandleParticle.h"
#include "snake/SnakeBody.h"
#include "snake/SnakeController.h"

namespace sq {

// RunApp calls this once, after the preference store is in use. Windowed, scripted, bot and replay
// runs share that call, so they know the same set of types. Anything a scene names has to be
// registered by the time that scene is read, so the call must stay ahead of the first LoadScene.
void RegisterGameTypes()
{
    // Each platform module registers its own group of types, so a new type in one of these modules
    // belongs in that module's function and not in this list.
    RegisterEngineTypes();
    RegisterAnimationTypes();
    RegisterAudioTypes();
    RegisterPhysicsTypes();
    RegisterNavigationTypes();
    RegisterParticlesTypes();
    RegisterUiTypes();
    RegisterCameraTypes();
    RegisterServicesTypes();
    RegisterRenderTypes();

    // The types from the records folder. Adding one takes an include above and a line here;
    // without the line it cannot be found by name.
    TypeRegistry::Register<CurrentPlayerData>();
    TypeRegistry::Register<Coins>();
    TypeRegistry::Register<MenuSelections>();
    TypeRegistry::Register<PlayerGameSettings>();
    TypeRegistry::Register<SkinWithPrice>();
    TypeRegistry::Register<Snakes>();
    TypeRegistry::Register<UnlockedStats>();
    TypeRegistry::Register<PlayerData>();

    TypeRegistry::Register<GameManager>();
    TypeRegistry::Register<QuestManager>();
    TypeRegistry::Register<Level>();
    TypeRegistry::Register<ModesAndLevels>();
    TypeRegistry::Register<EnemyWithDistance>();
    TypeRegistry::Register<Timer>();
    TypeRegistry::Register<GameMenu>();
    TypeRegistry::Register<FPSCounter>();
    TypeRegistry::Register<Tutorial>();
    TypeRegistry::Register<CollectCoins>();
    TypeRegistry::Register<Collectables>();
    TypeRegistry::Register<PlaceCoinsInGame>();
    TypeRegistry::Register<TimedText>();
    TypeRegistry::Register<PanelCloser>();
    // These three content classes are not passed to TypeRegistry here. Each has a static function
    // of its own, so new content of this kind needs its own call.
    GameSounds::Register();
    SnakeSkins::Generate();
    AnimalSounds::Register();
    TypeRegistry::Register<SnakeController>();
    TypeRegistry::Register<AutoAttack>();
    TypeRegistry::Register<HandleParticle>();
    TypeRegistry::Register<FireballFlight>();
    TypeRegistry::Register<IceShards>();
    TypeRegistry::Register<feetik>();
    TypeRegistry::Register<SnakeBody>();
    TypeRegistry::Register<DisplayControllerSnake>();
    TypeRegistry::Register<TouchTranslator>();
    TypeRegistry::Register<FixedTouchField>();
    TypeRegistry::Register<cameraFollow>();
    TypeRegistry::Register<cameraControl>();
    TypeRegistry::Register<cameraTrigger>();
    TypeRegistry::Register<cameraPivot>();
    TypeRegistry::Register<SoundManager>();
    TypeRegistry::Register<SceneSoundManager>();
    TypeRegistry::Register<CoinsCollectSoundManager>();
    TypeRegistry::Register<Sounds>();
    TypeRegistry::Register<ParticleManager>();
    TypeRegistry::Register<Particles>();
    // AdsIds is a plain struct, not a component. It is registered because GoogleAdMobControllerM
    // exposes two fields of this type, AndroidIds and currentIds, through its Reflect.
    TypeRegistry::Register<AdsIds>();
    TypeRegistry::Register<GoogleAdMobControllerM>();
    TypeRegistry::Register<MenuSnake>();
    TypeRegistry::Register<Settings>();
    TypeRegistry::Register<CoinsStore>();
    TypeRegistry::Register<PanelSwitch>();
    TypeRegistry::Register<Turntable>();
    TypeRegistry::Register<Sound>();
    TypeRegistry::Register<EnemyAnimatorParameters>();
    TypeRegistry::Register<AnimalAI>();
    TypeRegistry::Register<Ragdoll>();
    TypeRegistry::Register<FloatingHealthBars>();
    TypeRegistry::Register<Breakable>();
    // World content has its own registration function, like the platform groups at the top.
    RegisterWorldTypes();
}

}  // namespace sq
