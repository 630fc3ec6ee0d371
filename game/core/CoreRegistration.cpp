#include "game/core/CoreRegistration.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/Advertising.h"
#include "game/ads/AdsInitializer.h"
#include "game/ads/AdvertCard.h"
#include "game/ads/InterstitialAdsManager.h"
#include "game/ads/RewardedAdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/CameraConstantWidth.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanScript.h"
#include "game/persistence/LevelLoader.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/LocalizedText.h"
#include "game/ui/SaveFailedNotice.h"
#include "game/world/WorldInstall.h"
#include "game/zombies/ZombieScript.h"

namespace game {

void RegisterCoreComponents() {
    // The sound manager's sources are content of the manager's prefab; the registry's templates carry
    // renderers and effects.
    ash::TypeOf<ash::AudioSource>();
    ash::RegisterRenderTypes();
    ash::TypeOf<GameManagerScript>();
    ash::TypeOf<AssetsHolder>();
    ash::TypeOf<CameraConstantWidth>();
    ash::TypeOf<SoundManager>();
    ash::TypeOf<LevelLoader>();
    ash::TypeOf<GameMenuHandler>();
    ash::TypeOf<LocalizedText>();
    ash::TypeOf<InterstitialAdsManager>();
    ash::TypeOf<AdsInitializer>();
    ash::TypeOf<RewardedAdsManager>();
    ash::TypeOf<AdvertCard>();
    // The local advertising facility starts afresh with each run and shows our own cards.
    ash::InstallAdvertising();
    AdvertCard::Install();
    ash::TypeOf<SaveFailedNotice>();
    SaveFailedNotice::Install();
    // The levels' prefabs name the people's, zombies' and world objects' types too.
    InstallHumans();
    InstallZombies();
    InstallWorld();
    RegisterDialogTypes();
}

bool BuildLoaderScene() {
    ash::GameObject::Create("LevelLoader")->AddComponent<LevelLoader>();
    return true;
}

}  // namespace game
