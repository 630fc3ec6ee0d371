#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/FieldSlice.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/ui/SpriteLibrary.h"

namespace ash {
class GameObject;
}

namespace game {

// The templates, pictures and skins a fight shows, as the level's assets holder lists them.
struct FightAssets {
    ash::Ref<ash::GameObject> healthBarTemplate;
    // [0] revolver muzzle flash, [1] shotgun muzzle flash, [2] ricochet sparks, [3] muzzle light.
    std::vector<ash::Ref<ash::GameObject>> gunshotParticles;
    ash::Ref<ash::GameObject> bloodSplatterParticle;
    ash::Ref<ash::GameObject> bloodPuddleTemplate;
    ash::Ref<ash::GameObject> headShotParticle;
    ash::Ref<ash::GameObject> zombieTemplate;  // the zombie a risen body copies
    ash::Ref<ash::GameObject> reanimationTemplate;  // carries the ReanimationScript that turns a body
    std::shared_ptr<const ash::RuntimeAnimatorController> Z_AnimController;  // a risen body's animator
    std::vector<ash::SpritePtr> emojiSprites;  // strong, middling, weak, bitten
    // Skin tints: [0] bitten, [1] [2] rising stages, [3] risen; [6] to [9] the same in light mode.
    std::vector<ash::MaterialPtr> deadCitizensMat;
};

// The fields of FightAssets taken from the assets holder's fields of the same names.
const ash::FieldSlice<FightAssets>& FightAssetFields();

// The stand-in's skin table, used when no assets holder is there (tools, bare test scenes).
std::vector<ash::MaterialPtr> DefaultDeadCitizensMat();

// What a fight books outside the people: the kill counters of the level's summary, the saved kill
// count, achievements and the lost menu. The stand-in keeps the counters itself and logs the
// achievements; the level's menu handler and the game services take over when they are wired in.
// The back bone of a character dressed from the model library carries its torso: the box zombies
// see and eat a body by (and a lying zombie rests on), put on `layer` and switched on or off by
// `boxOn`, and the volume that cuts a lying body out of the navigation mesh (off while it
// stands). Parts a prefab already gives are left as they are.
void GiveTorsoParts(ash::GameObject* torso, int layer, bool boxOn);

class FightRecord {
public:
    virtual ~FightRecord() = default;

    static FightRecord& Get();
    static void Install(std::shared_ptr<FightRecord> record);

    // Kills already in the save.
    virtual int ZombiesKilled() const { return zombiesKilled; }
    virtual void AddKill(int score) {
        zombiesKilledToAdd += 1;
        scoreToAdd += score;
    }
    virtual bool SignedIn() const { return signedIn; }
    // Kills of this level not yet in the save: the level's menu handler's count when there is one.
    virtual int KillsToAdd() const;
    // 100 % progress of one achievement; true when the services took it.
    virtual bool ReportAchievement(const std::string& id);
    // The lost state for the steered survivor.
    virtual void OpenLostMenu() { lostMenuOpened = true; }

    // The level's assets holder when the game manager has one, else the content prefabs and the
    // stand-in skins.
    virtual const FightAssets& Assets();
    // The low-performance setting: no muzzle light in lit levels.
    virtual bool LowPerformance() const;
    // A body started or stopped lying in the way: the navigation mesh may need rebuilding.
    virtual void CheckRebake();
    // A body rose as a zombie: an information panel open on it closes.
    virtual void ResetInfoMenu(const std::string& personName);
    // Coins the zombie carries: the preference "rnd" + its first index in the level's list of
    // characters; 0 when it is not listed.
    virtual int CoinsCarried(const ash::GameObject* zombie) const;
    // The pulsing arrow over the attack button while the steered survivor is held, or null.
    virtual ash::GameObject* AttackArrow();
    // The steered survivor is held: taps on the level open no information panel meanwhile.
    virtual void SetPlayerAttacked(bool on);
    // The steered survivor's shots left, on the weapon button.
    virtual void ShowBullets(int bullets);
    // A pool of blood under a fallen head, on the floor of "EnviromentStatic/Blood"; a zombie's
    // (`human` false) lets a later body's pool be told apart. Null without a head or a template.
    ash::GameObject* SpillBlood(ash::GameObject* head, bool human);

    int zombiesKilled = 0;
    int zombiesKilledToAdd = 0;
    int scoreToAdd = 0;
    bool signedIn = false;
    bool lostMenuOpened = false;
    // Stand-in state used when no game manager is there.
    bool lowPerformance = false;
    int rebakes = 0;
    int infoMenuResets = 0;
    bool playerAttacked = false;
    std::vector<ash::Ref<ash::GameObject>> commonList;

protected:
    FightAssets assets_;
    ash::Ref<ash::Object> assetsFrom_;  // the assets holder `assets_` was taken from
    bool contentLoaded_ = false;        // `assets_` holds the content prefabs
    bool contentFound_ = false;         // and they were there
};

// Score of a head-shot kill by the zombie's kind: "Zombie" 10, "FatZombie" 15, "SWATZombie" 20,
// "ZombieMarine" 25, anything else 0.
int KillScore(const std::string& zombieName);

}  // namespace game
