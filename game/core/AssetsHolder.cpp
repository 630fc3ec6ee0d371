/*
 * Connects a level's registry to its scene: the scene's data fills the templates, sprites,
 * materials and animation clips, and Awake looks up the interface objects by path. Lookups, hiding
 * and parking form one ordered sequence, because a path leads to nothing below an object once that
 * object is hidden. A menu therefore has its inner elements bound first and is parked last. A path
 * that finds nothing leaves an empty reference, which the hiding helpers pass over. Sprite tables
 * still empty at the end are taken from the sprite library.
 */
#include "game/core/AssetsHolder.h"

#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"

namespace game {

ASH_DEFINE_COMPONENT(AssetsHolder)

void AssetsHolder::Reflect(ash::TypeInfo& t) {
    // The strings are the names the scene's data sets these members by, so renaming one means
    // changing the content too. Members bound by path are left out, since Awake assigns them
    // whatever they held before.
    ash::TypeBuilder<AssetsHolder>(t)
        .Field("zombieTemplate", &AssetsHolder::zombieTemplate)
        .Field("hearSignTemplate", &AssetsHolder::hearSignTemplate)
        .Field("headShotParticle", &AssetsHolder::headShotParticle)
        .Field("bloodSplatterParticle", &AssetsHolder::bloodSplatterParticle)
        .Field("keyStarParticle", &AssetsHolder::keyStarParticle)
        .Field("ringParticle", &AssetsHolder::ringParticle)
        .Field("bloodPuddleTemplate", &AssetsHolder::bloodPuddleTemplate)
        .Field("doorBreakRubble", &AssetsHolder::doorBreakRubble)
        .Field("doorSmallDustPuff", &AssetsHolder::doorSmallDustPuff)
        .Field("healthBarTemplate", &AssetsHolder::healthBarTemplate)
        .Field("speechTemplates", &AssetsHolder::speechTemplates)
        .Field("reanimationTemplate", &AssetsHolder::reanimationTemplate)
        .Field("gunshotParticles", &AssetsHolder::gunshotParticles)
        .Field("pickUpObjTemplates", &AssetsHolder::pickUpObjTemplates)
        .Field("pickUpModelTemplates", &AssetsHolder::pickUpModelTemplates)
        .Field("dialogMenuTemplate", &AssetsHolder::dialogMenuTemplate)
        .Field("colaTemplate", &AssetsHolder::colaTemplate)
        .Field("flashlightTemplate", &AssetsHolder::flashlightTemplate)
        .Field("lowPerformanceTemplates", &AssetsHolder::lowPerformanceTemplates)
        .Field("lowPerformanceMat", &AssetsHolder::lowPerformanceMat)
        .Field("collectedCoinTemplate", &AssetsHolder::collectedCoinTemplate)
        .Field("greenTargetTemplate", &AssetsHolder::greenTargetTemplate)
        .Field("emojiSprites", &AssetsHolder::emojiSprites)
        .Field("deadCitizensMat", &AssetsHolder::deadCitizensMat)
        .Field("weaponButtonSprites", &AssetsHolder::weaponButtonSprites)
        .Field("equipmentSprites", &AssetsHolder::equipmentSprites)
        .Field("lightSourceSprites", &AssetsHolder::lightSourceSprites)
        .Field("joystickBackgroundSprites", &AssetsHolder::joystickBackgroundSprites)
        .Field("Z_AnimController", &AssetsHolder::Z_AnimController)
        .Field("maleFightAnimClip", &AssetsHolder::maleFightAnimClip)
        .Field("maleMeleeAnimClip", &AssetsHolder::maleMeleeAnimClip)
        .Field("malePrimaryAnimClip", &AssetsHolder::malePrimaryAnimClip)
        .Field("femaleFightAnimClip", &AssetsHolder::femaleFightAnimClip)
        .Field("femaleMeleeAnimClip", &AssetsHolder::femaleMeleeAnimClip)
        .Field("femalePrimaryAnimClip", &AssetsHolder::femalePrimaryAnimClip);
}

// Null is accepted, so a canvas without a given menu needs no check at the call. Only x is
// written: a menu laid out at x 1200, y 40 ends at x 0, y 40. An object without a RectTransform is
// hidden and keeps its place.
void AssetsHolder::SetMenuPos(ash::GameObject* obj) {
    if (!obj) return;
    obj->SetActive(false);
    if (auto* rt = obj->GetComponent<ash::RectTransform>()) rt->anchoredPosition.x = 0.0f;
}

namespace {

ash::GameObject* At(std::string_view path) { return ash::GameObject::Find(path); }

// An absent object and an object without a T both end as an empty reference, so the result does
// not tell which was missing. The T is taken from the object at the path itself, so the path has
// to run all the way down to it.
template <class T>
ash::Ref<T> Element(std::string_view path) {
    ash::GameObject* g = At(path);
    return g ? ash::Ref<T>(g->GetComponent<T>()) : ash::Ref<T>();
}

// The reference still reaches the object after this, which is how it can be shown again later; a
// lookup by path is no substitute once it is hidden.
void Hide(const ash::Ref<ash::GameObject>& g) {
    if (g) g->SetActive(false);
}

}  // namespace

void AssetsHolder::Awake() {
    // Drawing order of the canvas: the fade image over everything, the stick under everything.
    if (ash::GameObject* fade = At("Canvas/SceneFadeImage")) fade->transform()->SetAsLastSibling();
    // Both moves go by path because the members for the fade image and the stick are still empty
    // here; they are bound further down.
    if (ash::GameObject* stick = At("Canvas/FixedJoystick")) stick->transform()->SetAsFirstSibling();

    noiseBarObj = At("Canvas/NoiseBar");
    noiseBarGreenFill = Element<ash::Image>("Canvas/NoiseBar/GreenFill");
    plusImage = Element<ash::Image>("Canvas/NoiseBar/PlusImage");
    alcoholButtonObj = At("Canvas/AlcoholButton");
    joystickObj = At("Canvas/FixedJoystick");
    attackButtonObj = At("Canvas/AttackButton");
    attackArrowObj = At("Canvas/AttackArrow");
    // Bound first and hidden second, so the arrow starts out of sight but stays within reach
    // through its member.
    Hide(attackArrowObj);
    throwColaButtonObj = At("Canvas/ThrowColaButton");
    lightSourceToggleObj = At("Canvas/LightSourceToggle");
    noRunToggleObj = At("Canvas/NoRunToggle");
    mainMenuButton = At("Canvas/MainMenuButton");
    mainMenuObj = At("Canvas/MainMenu");
    // Lookups below Canvas/MainMenu belong between here and the parking of that menu. One added
    // after the parking would give an empty reference even with a correct path.
    musicSlider = Element<ash::Slider>("Canvas/MainMenu/Music/Slider");
    soundSlider = Element<ash::Slider>("Canvas/MainMenu/Sound/Slider");
    // The path names the inner of two nested objects both called Image, so hiding it leaves the
    // outer one showing.
    musicForbidObj = At("Canvas/MainMenu/Music/Image/Image");
    Hide(musicForbidObj);
    soundForbidObj = At("Canvas/MainMenu/Sound/Image/Image");
    Hide(soundForbidObj);
    chooseHandToggle = Element<ash::Toggle>("Canvas/MainMenu/ChooseHand/Toggle");
    turnOffHelpToggle = Element<ash::Toggle>("Canvas/MainMenu/TurnOffHelp/Toggle");
    lowPerformanceToggle = Element<ash::Toggle>("Canvas/MainMenu/LowPerformance/Toggle");
    turnOffNoiseBarToggle = Element<ash::Toggle>("Canvas/MainMenu/TurnOffNoiseBar/Toggle");
    googleButtonObj = At("Canvas/MainMenu/GoogleButton");
    showAchievementsButtonObj = At("Canvas/MainMenu/ShowAchievementsButton");
    showLBButtonObj = At("Canvas/MainMenu/ShowLBButton");
    // Parked after its fields: a hidden menu's children are no longer found by path.
    SetMenuPos(mainMenuObj.Get());
    restartMenuButton = At("Canvas/RestartMenuButton");
    restartMenuObj = At("Canvas/RestartMenu");
    SetMenuPos(restartMenuObj.Get());
    // Nothing inside the lost and win menus is kept here, so each can be parked as soon as it is
    // found.
    lostMenuObj = At("Canvas/LostMenu");
    SetMenuPos(lostMenuObj.Get());
    winMenuObj = At("Canvas/WinMenu");
    SetMenuPos(winMenuObj.Get());
    levelTextObj = At("Canvas/LevelText");
    equipmentMenuButton = At("Canvas/EquipmentMenuButton");
    equipmentMenuObj = At("Canvas/EquipmentMenu");
    // Each equipment row gives two elements: the picture, which sits inside the row's button, and
    // the name text, which is a direct child of the row.
    headProtectionImage = Element<ash::Image>("Canvas/EquipmentMenu/HeadwearText/Button/Image");
    headProtectionName = Element<ash::Text>("Canvas/EquipmentMenu/HeadwearText/NameText");
    bodyProtectionImage = Element<ash::Image>("Canvas/EquipmentMenu/ClothesText/Button/Image");
    bodyProtectionName = Element<ash::Text>("Canvas/EquipmentMenu/ClothesText/NameText");
    shoeImage = Element<ash::Image>("Canvas/EquipmentMenu/FootwearText/Button/Image");
    shoeName = Element<ash::Text>("Canvas/EquipmentMenu/FootwearText/NameText");
    weaponImage = Element<ash::Image>("Canvas/EquipmentMenu/WeaponText/Button/Image");
    weaponName = Element<ash::Text>("Canvas/EquipmentMenu/WeaponText/NameText");
    scoreValue = Element<ash::Text>("Canvas/EquipmentMenu/ScoreText/ScoreValue");
    SetMenuPos(equipmentMenuObj.Get());
    shopMenuButton = At("Canvas/ShopMenuButton");
    // This text hangs under the button that stays on the canvas, not under the shop menu, so
    // parking the shop does not affect it. The coins text inside the shop is a separate element
    // with its own member.
    coinsText = Element<ash::Text>("Canvas/ShopMenuButton/Text");
    shopMenuObj = At("Canvas/ShopMenu");
    shopMenuCoinsText = Element<ash::Text>("Canvas/ShopMenu/Coins/Text");
    noAdsObj = At("Canvas/ShopMenu/Scroll/Panel/NoAds");
    alcoholObj = At("Canvas/ShopMenu/Scroll/Panel/Alcohol");
    SWATHelmetObj = At("Canvas/ShopMenu/Scroll/Panel/SWATHelmet");
    SWATUniformObj = At("Canvas/ShopMenu/Scroll/Panel/SWATUniform");
    moccasinsObj = At("Canvas/ShopMenu/Scroll/Panel/Moccasins");
    LucyObj = At("Canvas/ShopMenu/Scroll/Panel/Lucy");
    magnumAmmoObj = At("Canvas/ShopMenu/Scroll/Panel/MagnumAmmo");
    // The ammunition entries are bound twice over, once as the whole entry and once as the text
    // inside its ButtonInfo that holds the bullet count.
    magnumAmmoText = Element<ash::Text>("Canvas/ShopMenu/Scroll/Panel/MagnumAmmo/ButtonInfo/BulletsValue");
    shotgunAmmoObj = At("Canvas/ShopMenu/Scroll/Panel/ShotgunAmmo");
    shotgunAmmoText = Element<ash::Text>("Canvas/ShopMenu/Scroll/Panel/ShotgunAmmo/ButtonInfo/BulletsValue");
    magnumSilencerObj = At("Canvas/ShopMenu/Scroll/Panel/MagnumSilencer");
    shotgunSilencerObj = At("Canvas/ShopMenu/Scroll/Panel/ShotgunSilencer");
    buyMoneyMenuObj = At("Canvas/ShopMenu/BuyMoneyMenu");
    watchAdsButton = Element<ash::Button>("Canvas/ShopMenu/BuyMoneyMenu/WatchAdsButton");
    // The text is a child of the button bound just before, so the button must still be visible
    // here.
    coinsForWatchAdsText = Element<ash::Text>("Canvas/ShopMenu/BuyMoneyMenu/WatchAdsButton/TextCoinsForWatchAds");
    coinsForFBLikeObj = At("Canvas/ShopMenu/BuyMoneyMenu/CoinsForFBLike");
    coinsResultText = Element<ash::Text>("Canvas/ShopMenu/BuyMoneyMenu/CoinsResultText");
    // Hidden only once its own children are bound.
    Hide(buyMoneyMenuObj);
    // Has to be found before the shop is parked, as it lies inside the shop. It is hidden on its
    // own as well, apart from the shop around it.
    notEnoughCoinsMenu = At("Canvas/ShopMenu/NotEnoughCoinsMenu");
    Hide(notEnoughCoinsMenu);
    SetMenuPos(shopMenuObj.Get());
    // Index 0 is the button itself, and 1 to 3 are the melee, secondary and primary choices nested
    // under it.
    weaponButtonObjs = {At("Canvas/WeaponButton"), At("Canvas/WeaponButton/MeleeButton"),
                        At("Canvas/WeaponButton/SocondaryButton"), At("Canvas/WeaponButton/PrimaryButton")};
    // There is no melee entry, so the indexes do not match those of the buttons: 0 is the main
    // button's text, 1 the secondary's and 2 the primary's. The secondary weapon is thus button 2
    // but text 1.
    bulletsValue = {Element<ash::Text>("Canvas/WeaponButton/BulletsValue"),
                    Element<ash::Text>("Canvas/WeaponButton/SocondaryButton/BulletsValue"),
                    Element<ash::Text>("Canvas/WeaponButton/PrimaryButton/BulletsValue")};
    // Starts at 1 to keep the main button visible. It runs after the bullet texts are bound,
    // because two of them lie under the buttons hidden here.
    for (size_t i = 1; i < weaponButtonObjs.size(); ++i) Hide(weaponButtonObjs[i]);
    infoMenuHuman = At("Canvas/InfoMenuHuman");
    infoMenuHumanName = Element<ash::Text>("Canvas/InfoMenuHuman/TitleText");
    infoMenuHumanImage = Element<ash::Image>("Canvas/InfoMenuHuman/ObjImage");
    // The bars in this menu are filled by a GreenFill object, while those of the zombie menu use
    // RedFill, so a path copied between the two needs its last part changed.
    protectionImage = Element<ash::Image>("Canvas/InfoMenuHuman/Protection/HealthBar/GreenFill");
    humanSpeedImage = Element<ash::Image>("Canvas/InfoMenuHuman/Speed/HealthBar/GreenFill");
    humanWeaponImage = Element<ash::Image>("Canvas/InfoMenuHuman/Weapon/Image");
    SetMenuPos(infoMenuHuman.Get());
    infoMenuZombie = At("Canvas/InfoMenuZombie");
    infoMenuZombieName = Element<ash::Text>("Canvas/InfoMenuZombie/TitleText");
    infoMenuZombieImage = Element<ash::Image>("Canvas/InfoMenuZombie/ObjImage");
    hungerImage = Element<ash::Image>("Canvas/InfoMenuZombie/Hunger/HealthBar/RedFill");
    zombieAttackImage = Element<ash::Image>("Canvas/InfoMenuZombie/Attack/HealthBar/RedFill");
    zombieSpeedImage = Element<ash::Image>("Canvas/InfoMenuZombie/Speed/HealthBar/RedFill");
    infoMenuZombieDescription = Element<ash::Text>("Canvas/InfoMenuZombie/Description");
    SetMenuPos(infoMenuZombie.Get());
    infoMenuObject = At("Canvas/InfoMenuObject");
    infoMenuObjectName = Element<ash::Text>("Canvas/InfoMenuObject/TitleText");
    infoMenuObjectImage = Element<ash::Image>("Canvas/InfoMenuObject/ObjImage");
    infoMenuObjectDescription = Element<ash::Text>("Canvas/InfoMenuObject/Description");
    SetMenuPos(infoMenuObject.Get());
    googleSaveMenuObj = At("Canvas/GoogleSaveMenu");
    SetMenuPos(googleSaveMenuObj.Get());
    sceneFadeImage = Element<ash::Image>("Canvas/SceneFadeImage");
    directionalLight = At("Directional Light");

    // Only a wholly empty table is replaced. One the scene fills in part is kept as it is, with no
    // missing entries added from the library.
    if (emojiSprites.empty()) emojiSprites = ash::SpriteLibrary::EmojiSprites();
    if (weaponButtonSprites.empty()) weaponButtonSprites = ash::SpriteLibrary::WeaponButtonSprites();
    if (equipmentSprites.empty()) equipmentSprites = ash::SpriteLibrary::EquipmentSprites();
    if (lightSourceSprites.empty()) lightSourceSprites = ash::SpriteLibrary::LightSourceSprites();
    if (joystickBackgroundSprites.empty()) joystickBackgroundSprites = ash::SpriteLibrary::JoystickBackgroundSprites();
}

}  // namespace game
