#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderFields.h"
#include "engine/ui/UI.h"

namespace game {

// The registry of a level, on the scene object "AssetsHolder": the level's interface objects,
// looked up by their scene paths when it is created, and the templates, sprites, materials and
// animation data the scene assigns to it. Others find it by name when they are created.
//
// Interface elements kept as an image, text, slider, toggle or button are held as that component
// of the object at the path; anything the canvas lacks stays absent.
class AssetsHolder : public ash::Component {
    ASH_COMPONENT(AssetsHolder)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // Bound by path at creation, in this order.
    Obj noiseBarObj;
    ash::Ref<ash::Image> noiseBarGreenFill;
    ash::Ref<ash::Image> plusImage;
    Obj alcoholButtonObj;
    Obj joystickObj;
    Obj attackButtonObj;
    Obj attackArrowObj;
    Obj throwColaButtonObj;
    Obj lightSourceToggleObj;
    Obj noRunToggleObj;
    Obj mainMenuButton;
    Obj mainMenuObj;
    ash::Ref<ash::Slider> musicSlider;
    ash::Ref<ash::Slider> soundSlider;
    Obj musicForbidObj;
    Obj soundForbidObj;
    ash::Ref<ash::Toggle> chooseHandToggle;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    ash::Ref<ash::Toggle> lowPerformanceToggle;
    ash::Ref<ash::Toggle> turnOffNoiseBarToggle;
    Obj googleButtonObj;
    Obj showAchievementsButtonObj;
    Obj showLBButtonObj;
    Obj restartMenuButton;
    Obj restartMenuObj;
    Obj lostMenuObj;
    Obj winMenuObj;
    Obj levelTextObj;
    Obj equipmentMenuButton;
    Obj equipmentMenuObj;
    ash::Ref<ash::Image> headProtectionImage;
    ash::Ref<ash::Text> headProtectionName;
    ash::Ref<ash::Image> bodyProtectionImage;
    ash::Ref<ash::Text> bodyProtectionName;
    ash::Ref<ash::Image> shoeImage;
    ash::Ref<ash::Text> shoeName;
    ash::Ref<ash::Image> weaponImage;
    ash::Ref<ash::Text> weaponName;
    ash::Ref<ash::Text> scoreValue;
    Obj shopMenuButton;
    ash::Ref<ash::Text> coinsText;
    Obj shopMenuObj;
    ash::Ref<ash::Text> shopMenuCoinsText;
    Obj noAdsObj;
    Obj alcoholObj;
    Obj SWATHelmetObj;
    Obj SWATUniformObj;
    Obj moccasinsObj;
    Obj LucyObj;
    Obj magnumAmmoObj;
    ash::Ref<ash::Text> magnumAmmoText;
    Obj shotgunAmmoObj;
    ash::Ref<ash::Text> shotgunAmmoText;
    Obj magnumSilencerObj;
    Obj shotgunSilencerObj;
    Obj buyMoneyMenuObj;
    ash::Ref<ash::Button> watchAdsButton;
    ash::Ref<ash::Text> coinsForWatchAdsText;
    Obj coinsForFBLikeObj;
    ash::Ref<ash::Text> coinsResultText;
    Obj notEnoughCoinsMenu;
    std::vector<Obj> weaponButtonObjs;
    std::vector<ash::Ref<ash::Text>> bulletsValue;
    Obj infoMenuHuman;
    ash::Ref<ash::Text> infoMenuHumanName;
    ash::Ref<ash::Image> infoMenuHumanImage;
    ash::Ref<ash::Image> protectionImage;
    ash::Ref<ash::Image> humanSpeedImage;
    ash::Ref<ash::Image> humanWeaponImage;
    Obj infoMenuZombie;
    ash::Ref<ash::Text> infoMenuZombieName;
    ash::Ref<ash::Image> infoMenuZombieImage;
    ash::Ref<ash::Image> hungerImage;
    ash::Ref<ash::Image> zombieAttackImage;
    ash::Ref<ash::Image> zombieSpeedImage;
    ash::Ref<ash::Text> infoMenuZombieDescription;
    Obj infoMenuObject;
    ash::Ref<ash::Text> infoMenuObjectName;
    ash::Ref<ash::Image> infoMenuObjectImage;
    ash::Ref<ash::Text> infoMenuObjectDescription;
    Obj googleSaveMenuObj;
    ash::Ref<ash::Image> sceneFadeImage;
    Obj directionalLight;

    // Assigned with the scene (content); templates are copied at run time.
    Obj zombieTemplate, hearSignTemplate, headShotParticle, bloodSplatterParticle, keyStarParticle, ringParticle,
        bloodPuddleTemplate, doorBreakRubble, doorSmallDustPuff, healthBarTemplate;
    std::vector<Obj> speechTemplates;
    Obj reanimationTemplate;
    std::vector<Obj> gunshotParticles, pickUpObjTemplates, pickUpModelTemplates;
    Obj dialogMenuTemplate, colaTemplate, flashlightTemplate;
    // Templates the low-performance setting makes cheaper (none: the blood and breakage effects),
    // and the eight materials it swaps on them (see GameMenuHandler::LowPerformance).
    std::vector<Obj> lowPerformanceTemplates;
    std::vector<ash::MaterialPtr> lowPerformanceMat;  // eight: swapped by the low-performance setting
    Obj collectedCoinTemplate, greenTargetTemplate;
    // Sprite tables; one the scene leaves empty is the interface's own table of that name.
    std::vector<ash::SpritePtr> emojiSprites;
    // Skin tints of the dead and the rising, multiplied over the head and body colours: [0] bitten,
    // [1] first and [2] second rising stage, [3] risen zombie; [6] to [9] the same for light mode.
    std::vector<ash::MaterialPtr> deadCitizensMat;
    std::vector<ash::SpritePtr> weaponButtonSprites, equipmentSprites, lightSourceSprites, joystickBackgroundSprites;
    std::shared_ptr<const ash::RuntimeAnimatorController> Z_AnimController;
    // [0] idle, [1] walk, [2] run, per weapon kind.
    std::vector<ash::AnimationClipPtr> maleFightAnimClip, maleMeleeAnimClip, malePrimaryAnimClip, femaleFightAnimClip,
        femaleMeleeAnimClip, femalePrimaryAnimClip;

    void Awake() override;

    // Parking: hides `obj` and moves it to x 0 of its anchored position, so menus laid out side by
    // side in the scene open centred.
    static void SetMenuPos(ash::GameObject* obj);
};

}  // namespace game
