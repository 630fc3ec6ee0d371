// The equipment menu and the shop of the menu handler: what the steered survivor wears and carries
// with graded words for each value, and the ten products bought with coins. Every purchase is
// written to the save file at once and shows on the survivor.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/InterstitialAdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/GoogleSaveScript.h"
#include "game/persistence/SaveClass.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/ui/MenuParts.h"

namespace game {

using namespace menu;
using GM = GameManagerScript;

namespace {

// One scale serves the graded words: red is the worst grade, then orange, amber, blue and cyan
// lead up to green as the best. For shoe noise the best is the quietest.
const ash::Color kRed(1, 0, 0, 1);
const ash::Color kGreen(0, 1, 0, 1);
const ash::Color kBlue(0, 0, 1, 1);
const ash::Color kCyan(0, 1, 1, 1);
const ash::Color kAmber(0.71f, 0.43f, 0, 1);
const ash::Color kOrange(1, 0.34f, 0, 1);
const ash::Color kGrey(0.5f, 0.5f, 0.5f, 1);
const ash::Color kCaptionOff(0.7f, 0.7f, 0, 1);
const ash::Color kCaptionOn(1, 0.92f, 0.016f, 1);

// A replaced item lands 1.6 m from the survivor, on the floor within 0.5 m of that point, more
// than 1.1 m away and with a clear 3 m line from the survivor's waist.
constexpr int kDropTries = 101;
constexpr float kDropRadius = 1.6f;
constexpr float kDropFloorReach = 0.5f;
// Equals kDropRadius less kDropFloorReach (1.6 - 0.5 = 1.1), so look at all three when one of them
// changes.
constexpr float kDropNearest = 1.1f;
// An upper bound only: the ray is cut to the distance of the spot when that is shorter.
constexpr float kDropRayLength = 3.0f;
constexpr float kDropRayHeight = 0.5f;
constexpr int kWalkableArea = 1;
constexpr int kAmmoPerPurchase = 6;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes outside ASCII.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A missing text is skipped, so callers can pass the result of a lookup unchecked. Without a
// colour the text keeps the one it has.
void SetText(ash::Text* t, const std::string& s, const ash::Color* color = nullptr) {
    if (!t) return;
    t->text = s;
    if (color) t->color = *color;
}

ash::Text* TextOf(ash::GameObject* g, std::string_view child) { return Part<ash::Text>(Child(g, child)); }

// Works through Graphic, so the same helper colours both the pictures and the captions of a row.
void Tint(ash::GameObject* g, const ash::Color& c) {
    if (auto* gr = Part<ash::Graphic>(g)) gr->color = c;
}

// The record's array for one survivor's wear, made from the survivor when the record lacks it.
std::vector<Text>& WearArray(SaveClass& save, const PlayerScript& ps) {
    // The order is head, clothes, shoes. A missing or short array is rebuilt whole from what the
    // survivor wears now. GrantProduct changes the survivor first, so a rebuilt array already
    // holds the new item. The result refers into the record, and writing to it changes what gets
    // saved.
    Array<Text>& a = ps.personage == PlayerScript::Personage::Jason ? save.JasonWear : save.EmilyWear;
    if (!a || a->size() < 3)
        a = std::vector<Text>{std::string(ToName(ps.head)), std::string(ToName(ps.clothes)), std::string(ToName(ps.shoes))};
    return *a;
}

std::vector<int>& BulletsArray(SaveClass& save, const PlayerScript& ps) {
    Array<int>& a = ps.personage == PlayerScript::Personage::Jason   ? save.JasonBullets
                    : ps.personage == PlayerScript::Personage::Emily ? save.EmilyBullets
                                                                     : save.BillBullets;
    // Entry 0 counts revolver bullets and entry 1 shotgun shells. A short array is padded and
    // keeps its count: {4} becomes {4, 0}.
    if (!a) a = std::vector<int>{0, 0};
    if (a->size() < 2) a->resize(2, 0);
    return *a;
}

template <class T>
std::vector<T>& ThreeOf(Array<T>& a, T fill) {
    // Entries already in the record survive; only the missing ones get the fill value. After this,
    // indexes 0 to 2 are valid.
    if (!a) a = std::vector<T>(3, fill);
    if (a->size() < 3) a->resize(3, fill);
    return *a;
}

}  // namespace

// ---- opening and closing

void GameMenuHandler::OpenPauseLike(ash::GameObject* menuObj) {
    GameManagerScript* gm = Manager();
    AssetsHolder* ah = Assets();
    // Tested before anything is changed: without a menu to close again, the player would be left
    // with input off and time stopped.
    if (!gm || !menuObj) return;
    gm->disableInput = true;
    if (gm->weaponButtonsAppeared) WeaponButtonsHide();
    menuObj->SetActive(true);
    SetButtonsActive(false);
    if (ah) Show(ah->attackArrowObj.Get(), false);
    ash::Time::timeScale = 0.0f;
}

// Undoes OpenPauseLike: input, buttons and time come back together. The attack arrow is not shown
// again here.
void GameMenuHandler::ClosePauseLike(ash::GameObject* menuObj) {
    Show(menuObj, false);
    if (GameManagerScript* gm = Manager()) gm->disableInput = false;
    SetButtonsActive(true);
    ash::Time::timeScale = 1.0f;
}

void GameMenuHandler::EquipmentMenuButton() {
    AssetsHolder* ah = Assets();
    // Without a player there is nothing to fill the menu with, so the game is not paused either.
    if (!ah || !Player()) return;
    OpenPauseLike(ah->equipmentMenuObj.Get());
    FillEquipmentMenu();
}

void GameMenuHandler::EquipmentMenuCloseButton() {
    if (AssetsHolder* ah = Assets()) ClosePauseLike(ah->equipmentMenuObj.Get());
}

void GameMenuHandler::BuyEquipmentButton() {
    AssetsHolder* ah = Assets();
    if (!ah) return;
    // Hidden directly and not through ClosePauseLike, so time stays stopped and input stays off
    // while the shop takes over.
    Show(ah->equipmentMenuObj.Get(), false);
    ShopMenuButton();
}

void GameMenuHandler::ShopMenuButton() {
    AssetsHolder* ah = Assets();
    GameManagerScript* gm = Manager();
    if (!ah || !gm || !Player()) return;
    // The pause state is set again even when coming from the equipment menu, which does no harm
    // because it sets the same values. Coins and row states are refreshed on each opening, as both
    // may have changed during play.
    OpenPauseLike(ah->shopMenuObj.Get());
    SetText(ah->shopMenuCoinsText.Get(), std::to_string(gm->coins));
    SetAvailability();
}

void GameMenuHandler::ShopMenuCloseButton() {
    if (AssetsHolder* ah = Assets()) ClosePauseLike(ah->shopMenuObj.Get());
}

// ---- the equipment menu

void GameMenuHandler::FillEquipmentMenu() {
    AssetsHolder* ah = Assets();
    GameManagerScript* gm = Manager();
    PlayerScript* ps = Player();
    if (!ah || !gm || !ps) return;
    // The item name is used in two spellings: lowered for the picture, because EquipmentSprite
    // compares lowered names, and unchanged for the localization key.
    auto slot = [&](ash::Image* image, ash::Text* name, std::string_view item) {
        EquipmentSprite(image, Lower(item));
        SetText(name, Txt("Equip/" + std::string(item)));
    };
    slot(ah->headProtectionImage.Get(), ah->headProtectionName.Get(), ToName(ps->head));
    ash::GameObject* headName = ah->headProtectionName ? ah->headProtectionName->gameObject() : nullptr;
    ProtectionText(TextOf(headName, "ProtectionValue"), ps->headProtection, GM::maxHeadProtection);

    slot(ah->bodyProtectionImage.Get(), ah->bodyProtectionName.Get(), ToName(ps->clothes));
    ash::GameObject* bodyName = ah->bodyProtectionName ? ah->bodyProtectionName->gameObject() : nullptr;
    ProtectionText(TextOf(bodyName, "ProtectionValue"), ps->bodyProtection, GM::maxBodyProtection);

    slot(ah->shoeImage.Get(), ah->shoeName.Get(), ToName(ps->shoes));
    ash::GameObject* shoeName = ah->shoeName ? ah->shoeName->gameObject() : nullptr;
    // The share of the loudest shoes' noise. The tests run from loud to quiet, so the first match
    // wins: 0.65 fails "> 0.7", passes "> 0.6" and reads Average. At 0.55 or less the green Very
    // Low stays.
    const float n = ps->shoeNoise / GM::maxShoeNoise;
    const char* noiseKey = "Equip/VeryLow";
    const ash::Color* noiseColor = &kGreen;
    if (n == 1.0f) noiseKey = "Equip/VeryHigh", noiseColor = &kRed;
    else if (n > 0.7f) noiseKey = "Equip/High", noiseColor = &kAmber;
    else if (n > 0.6f) noiseKey = "Equip/Average", noiseColor = &kBlue;
    else if (n > 0.55f) noiseKey = "Equip/Low", noiseColor = &kCyan;
    SetText(TextOf(shoeName, "ShoeNoiseValue"), Txt(noiseKey), noiseColor);
    // Graded the other way round from noise: the tests climb from slow to fast, and 0.9 or more
    // keeps the green Very High. A share of 0.7 is not below 0.65 but is below 0.8, so it reads
    // Average.
    const float s = ps->speed / GM::maxHumanSpeed;
    const char* speedKey = "Equip/VeryHigh";
    const ash::Color* speedColor = &kGreen;
    if (s < 0.5f) speedKey = "Equip/VeryLow", speedColor = &kRed;
    else if (s < 0.65f) speedKey = "Equip/Low", speedColor = &kAmber;
    else if (s < 0.8f) speedKey = "Equip/Average", speedColor = &kBlue;
    else if (s < 0.9f) speedKey = "Equip/High", speedColor = &kCyan;
    SetText(TextOf(shoeName, "SpeedValue"), Txt(speedKey), speedColor);

    slot(ah->weaponImage.Get(), ah->weaponName.Get(), ToName(ps->weapon));
    ash::GameObject* weaponName = ah->weaponName ? ah->weaponName->gameObject() : nullptr;
    char power[32];
    // A whole number is shown without decimals, any other with one: 12 shows as "12" and 12.5 as
    // "12.5".
    if (ps->attackPower != std::floor(ps->attackPower))
        std::snprintf(power, sizeof power, "%.1f", static_cast<double>(ps->attackPower));
    else
        std::snprintf(power, sizeof power, "%d", static_cast<int>(ps->attackPower));
    SetText(TextOf(weaponName, "AttackPowerValue"), power);
    // Halves go to the even neighbour (12.5 % shows 12, 37.5 % shows 38).
    const long crit = std::lrint(static_cast<double>(ps->critChance) * 100.0);
    SetText(TextOf(weaponName, "CritChanceValue"), std::to_string(crit) + " %");

    SetText(ah->scoreValue.Get(), std::to_string(gm->score + scoreToAdd));
    SetText(Part<ash::Text>(Child(ah->equipmentMenuObj.Get(), "BuyEquipmentButton/Text")), Txt("UI/BUY") + " " + Txt("UI/EQUIPMENT"));
}

void GameMenuHandler::ProtectionText(ash::Text* protectionText, float protection, float maxProtection) {
    // A maximum of zero counts as no protection and avoids dividing by zero. The upper bounds
    // below belong to their grade and are tested in rising order: 10 of 50 gives 0.2, which is
    // above 0.1 but within 0.28, so Low. Above 0.8 the Excellent set first remains.
    const float r = maxProtection > 0 ? protection / maxProtection : 0.0f;
    const char* key = "Equip/Excellent";
    const ash::Color* color = &kGreen;
    if (r == 0.0f) key = "UI/No", color = &kRed;
    else if (r <= 0.1f) key = "Equip/ExtremelyLow", color = &kRed;
    else if (r <= 0.28f) key = "Equip/Low", color = &kOrange;
    else if (r <= 0.4f) key = "Equip/Poor", color = &kAmber;
    else if (r <= 0.6f) key = "Equip/Average", color = &kBlue;
    else if (r <= 0.8f) key = "Equip/Good", color = &kCyan;
    SetText(protectionText, Txt(key), color);
}

// The name must arrive in lower case, since only the sprite's side is lowered here. When no sprite
// matches, the image keeps the picture it had.
void GameMenuHandler::EquipmentSprite(ash::Image* menuImage, const std::string& equipmentName) {
    AssetsHolder* ah = Assets();
    if (!menuImage || !ah) return;
    for (const auto& sprite : ah->equipmentSprites)
        if (sprite && Lower(sprite->name) == equipmentName) {
            menuImage->sprite = sprite;
            return;
        }
}

void GameMenuHandler::EquipmentMenuInfoButtons(ash::Image* image) {
    AssetsHolder* ah = Assets();
    if (!ah || !image || !image->sprite || image->sprite->name == "Nothing") return;
    // The picture in the slot tells which item is meant: its sprite's name builds both keys, the
    // title and, with "Text" added, the description. Sprite names must therefore be spelled as the
    // keys are.
    const std::string item = image->sprite->name;
    SetText(ah->infoMenuObjectName.Get(), Txt("Equip/" + item));
    if (ash::Image* objImage = ah->infoMenuObjectImage.Get())
        if (auto* inner = Part<ash::Image>(Child(objImage->gameObject(), "Image"))) {
            inner->sprite = image->sprite;
            inner->SetEnabled(true);
        }
    SetText(ah->infoMenuObjectDescription.Get(), Txt("Equip/" + item + "Text"));
    Show(ah->infoMenuObject.Get(), true);
    // Update and AnyMenuOpen's callers go by this flag, and Escape closes the info window before
    // the menu beneath it.
    infoMenuActive = true;
}

// ---- the shop

void GameMenuHandler::DisableStaff(ash::GameObject* obj, bool haveIt) {
    if (!obj) return;
    Tint(Child(obj, "ButtonInfo/Image"), kGrey);
    // Exactly one of the two marks shows: the row is closed either because the item is owned or
    // because this survivor cannot have it.
    Show(Child(obj, "ButtonInfo/HaveIt"), haveIt);
    Show(Child(obj, "ButtonInfo/NotAvailable"), !haveIt);
    SetInteractable(Child(obj, "ButtonBuy"), false);
    Tint(Child(obj, "ButtonBuy/Text"), kCaptionOff);
}

// Reverses DisableStaff for a row that can be bought, clearing both marks because the row may have
// been closed for either reason.
void GameMenuHandler::UnDisableStaff(ash::GameObject* obj) {
    if (!obj) return;
    Show(Child(obj, "ButtonInfo/HaveIt"), false);
    // A row that can be bought carries no "not available" cross either.
    Show(Child(obj, "ButtonInfo/NotAvailable"), false);
    Tint(Child(obj, "ButtonInfo/Image"), ash::Color::white());
    SetInteractable(Child(obj, "ButtonBuy"), true);
    Tint(Child(obj, "ButtonBuy/Text"), kCaptionOn);
}

void GameMenuHandler::SetAvailability() {
    AssetsHolder* ah = Assets();
    GameManagerScript* gm = Manager();
    PlayerScript* ps = Player();
    if (!ah || !gm || !ps) return;
    // Sets the row both ways, so a row closed for one survivor opens again for another who lacks
    // the item.
    auto hadOrNot = [&](const ash::Ref<ash::GameObject>& row, bool had) {
        if (had) DisableStaff(row.Get(), true);
        else UnDisableStaff(row.Get());
    };
    if (gm->noAds) DisableStaff(ah->noAdsObj.Get(), true);
    hadOrNot(ah->alcoholObj, gm->isAlcohol);
    hadOrNot(ah->LucyObj, !ps->weapons.empty() && ps->weapons[0] == "Lucy");
    hadOrNot(ah->SWATHelmetObj, ps->head == HumanScript::Head::SWATHelmet);
    hadOrNot(ah->SWATUniformObj, ps->clothes == HumanScript::Clothes::SWATUniform);
    hadOrNot(ah->moccasinsObj, ps->shoes == HumanScript::Shoes::Moccasins);
    // Must follow the calls above, which may just have opened these four rows; for Bill they are
    // closed again as not available.
    if (ps->personage == PlayerScript::Personage::Bill)
        for (const auto* row : {&ah->LucyObj, &ah->SWATHelmetObj, &ah->SWATUniformObj, &ah->moccasinsObj}) DisableStaff(row->Get(), false);
    // gunRows reads bullets by index, so both entries have to exist first.
    if (ps->bullets.size() < 2) ps->bullets.resize(2, 0);
    // A gun's ammunition and silencer rows: not available without the gun, else its bullet count.
    auto gunRows = [&](size_t slot, const char* gun, const ash::Ref<ash::GameObject>& ammo, const ash::Ref<ash::Text>& count,
                       const ash::Ref<ash::GameObject>& silencer, bool haveSilencer) {
        // Slot 1 holds the revolver and slot 2 the shotgun. Slot 0, the melee weapon, has no
        // bullets, hence slot - 1 below: the shotgun in slot 2 reads bullets[1].
        if (ps->weapons.size() <= slot || ps->weapons[slot] != gun) {
            DisableStaff(ammo.Get(), false);
            DisableStaff(silencer.Get(), false);
            return;
        }
        SetText(count.Get(), std::to_string(ps->bullets[slot - 1]));
        if (haveSilencer) DisableStaff(silencer.Get(), true);
    };
    gunRows(1, "Revolver", ah->magnumAmmoObj, ah->magnumAmmoText, ah->magnumSilencerObj, ps->haveMagnumSilencer);
    gunRows(2, "Shotgun", ah->shotgunAmmoObj, ah->shotgunAmmoText, ah->shotgunSilencerObj, ps->haveShotgunSilencer);
}

// Acts on the buttons BuyButtons collected at its last refusal; before the first refusal the list
// is empty and nothing happens. The captions turn a darker yellow while locked.
void GameMenuHandler::SetBuyButtonsStatus(bool isInteractable) {
    const float a = isInteractable ? 1.0f : 0.7f;
    for (const auto& b : buyButtonsInShop) {
        if (!b) continue;
        b->interactable = isInteractable;
        Tint(Child(b->gameObject(), "Text"), ash::Color(a, a, 0, 1));
    }
}

// Has to be called before BuyButtons, which is given only the price and takes the product from
// this field.
void GameMenuHandler::ProductName(const std::string& p) { product = p; }

void GameMenuHandler::BuyButtons(int price) {
    GameManagerScript* gm = Manager();
    AssetsHolder* ah = Assets();
    PlayerScript* ps = Player();
    SoundManager* sm = SoundManager::instance();
    if (!gm || !ah || !ps) return;
    // A negative price would pass the coin test below and then add coins when subtracted.
    if (price < 0) {
        ash::Debug::Log("BuyButtons: " + product + " has a negative price; nothing bought");
        return;
    }
    if (gm->coins < price) {
        if (sm && sm->miscSounds.size() > 4) sm->PlaySingle(1.0f, sm->miscSounds[4]);
        // Collected anew at each refusal, so the list matches the shop as it stands. The buttons
        // stay locked until NotEnoughCoinsMenuCloseButton releases them.
        buyButtonsInShop.clear();
        if (ash::GameObject* shop = ah->shopMenuObj.Get())
            for (ash::Button* b : shop->GetComponentsInChildren<ash::Button>()) buyButtonsInShop.emplace_back(b);
        SetBuyButtonsStatus(false);
        Show(ah->notEnoughCoinsMenu.Get(), true);
        return;
    }
    // The purchase is entered into the existing record. If there is none, one is written for the
    // current survivor and read back.
    std::optional<SaveClass> save = gm->SaveGameFile();
    if (!save) {
        const auto who = ps->personage;
        gm->SaveGame(who == PlayerScript::Personage::Emily ? "Emily" : who == PlayerScript::Personage::Bill ? "Bill" : "Jason");
        save = gm->SaveGameFile();
    }
    if (!save) {
        // The purchase could not be kept, so it is not charged.
        ash::Debug::Log("BuyButtons: no save record can be written; " + product + " is not bought");
        return;
    }
    if (sm && sm->miscSounds.size() > 5) sm->PlaySingle(1.0f, sm->miscSounds[5]);
    gm->coins -= price;
    SetText(ah->coinsText.Get(), std::to_string(gm->coins));
    SetText(ah->shopMenuCoinsText.Get(), std::to_string(gm->coins));
    // The new balance and the product go into the same record, which is written once at the end,
    // so the price and the goods are saved together.
    save->coins = gm->coins;
    GrantProduct(*save);
    SetAvailability();
    gm->SaveGameWithSaveClass(*save);
}

void GameMenuHandler::GrantProduct(SaveClass& save) {
    GameManagerScript* gm = Manager();
    AssetsHolder* ah = Assets();
    PlayerScript* ps = Player();
    if (!gm || !ah || !ps) return;
    // Used as an index into a three-entry array, so the personage values must stay within 0 to 2.
    const int who = static_cast<int>(ps->personage);
    const bool jason = ps->personage == PlayerScript::Personage::Jason;
    using Head = HumanScript::Head;
    using Clothes = HumanScript::Clothes;
    if (product == "NoAds") {
        gm->noAds = true;
        SetAutomaticLoading(AdKind::Interstitial, false);
        save.noAds = true;
    } else if (product == "Alcohol") {
        gm->isAlcohol = true;
        Show(ah->alcoholButtonObj.Get(), true);
        save.isAlcohol = true;
    } else if (product == "SWATHelmet") {
        // The drop comes first because its name is read from the head slot, which the next line
        // overwrites.
        if (ps->head != Head::Nothing) GeneratePickUpObj(std::string(ToName(ps->head)));
        ps->head = Head::SWATHelmet;
        ps->protection = ps->CalcProtection();
        ps->LoadHeadModel();
        WearArray(save, *ps)[0] = "SWATHelmet";
    } else if (product == "SWATUniform") {
        // Underpants leave nothing to pick up; replacing them reports the achievement instead.
        if (ps->clothes != Clothes::Underpants)
            GeneratePickUpObj(std::string(ToName(ps->clothes)));
        else
            GoogleSaveScript::ReportProgress("achievement_no_underpants", 100.0);
        ps->clothes = Clothes::SWATUniform;
        ps->protection = ps->CalcProtection();
        ps->LoadBodyModel();
        WearArray(save, *ps)[1] = "SWATUniform";
    } else if (product == "Moccasins") {
        GeneratePickUpObj(std::string(ToName(ps->shoes)));
        ps->shoes = HumanScript::Shoes::Moccasins;
        ps->CalcSpeedAndNoise();
        WearArray(save, *ps)[2] = "Moccasins";
    } else if (product == "Lucy") {
        // With a gun in hand this part is skipped: the gun stays in use and Lucy only goes into
        // slot 0.
        if (ps->weaponType == "fight" || ps->weaponType == "melee") {
            if (ps->weaponType == "melee") {
                for (size_t i = 0; i < 3 && i < ps->weaponObjs.size(); ++i) Show(ps->weaponObjs[i].Get(), false);
                GeneratePickUpObj(std::string(ToName(ps->weapon)));
            }
            ps->weapon = HumanScript::Weapon::Lucy;
            ps->CalcAttackPowerAndCrit();
            ps->WeaponButtonSetup();
        }
        if (ps->weapons.empty()) ps->weapons.resize(3);
        ps->weapons[0] = "Lucy";
        std::vector<Text> slots(ps->weapons.begin(), ps->weapons.end());
        (jason ? save.JasonWeapons : save.EmilyWeapons) = slots;
        // Records the weapon actually in hand, which is still the gun if one was held during the
        // purchase.
        ThreeOf<Text>(save.currentWeapon, std::string())[jason ? 0 : 1] = std::string(ToName(ps->weapon));
    } else if (product == "MagnumAmmo" || product == "ShotgunAmmo") {
        const size_t i = product == "MagnumAmmo" ? 0 : 1;
        if (ps->bullets.size() < 2) ps->bullets.resize(2, 0);
        // The live count and the record each grow by six. The number on the screen is touched only
        // when that gun is in hand, since it shows the held weapon's bullets.
        ps->bullets[i] += kAmmoPerPurchase;
        BulletsArray(save, *ps)[i] += kAmmoPerPurchase;
        const auto gun = i == 0 ? HumanScript::Weapon::Revolver : HumanScript::Weapon::Shotgun;
        if (ps->weapon == gun && !ah->bulletsValue.empty()) SetText(ah->bulletsValue[0].Get(), std::to_string(ps->bullets[i]));
    } else if (product == "MagnumSilencer") {
        ps->haveMagnumSilencer = true;
        ThreeOf<bool>(save.haveMagnumSilencer, false)[static_cast<size_t>(who)] = true;
    } else if (product == "ShotgunSilencer") {
        ps->haveShotgunSilencer = true;
        ThreeOf<bool>(save.haveShotgunSilencer, false)[jason ? 0 : 1] = true;
    } else {
        ash::Debug::Log("BuyButtons: unknown product \"" + product + "\"");
    }
}

void GameMenuHandler::NotEnoughCoinsMenuCloseButton() {
    if (AssetsHolder* ah = Assets()) Show(ah->notEnoughCoinsMenu.Get(), false);
    // The order matters: this unlocks all the collected buttons, and SetAvailability then closes
    // the rows that are owned or not available. Reversed, those rows could be bought again.
    SetBuyButtonsStatus(true);
    SetAvailability();
}

void GameMenuHandler::GeneratePickUpObj(const std::string& objName) {
    GameManagerScript* gm = Manager();
    AssetsHolder* ah = Assets();
    PlayerScript* ps = Player();
    if (!gm || !ah || !ps) return;
    const ash::Vector3 at = ps->transform()->position();
    for (int tryNo = 0; tryNo < kDropTries; ++tryNo) {
        ash::NavMeshHit hit;
        // The random direction covers a whole sphere, so many points lie too far above or below
        // the floor to find it within reach. That is why so many tries are allowed. If all 101
        // fail, no pickup appears.
        if (!ash::NavMesh::SamplePosition(at + ash::Random::onUnitSphere() * kDropRadius, hit, kDropFloorReach, kWalkableArea))
            continue;
        if (ash::Vector3::Distance(hit.position, at) <= kDropNearest) continue;
        // The line from the survivor's waist to the same height over the spot must be clear; it
        // stops there, so the floor beyond the spot does not count as an obstacle.
        const ash::Vector3 from = at + ash::Vector3{0, kDropRayHeight, 0};
        const ash::Vector3 line = hit.position + ash::Vector3{0, kDropRayHeight, 0} - from;
        // Keeps the item from landing behind a wall, where a spot can be near and walkable yet out
        // of the survivor's reach.
        if (ash::Physics::Raycast(from, line.normalized(), std::min(kDropRayLength, line.magnitude()), gm->obstacleVisualMask))
            continue;
        // The search starts at 1, so template 0 is never dropped. The template's name must equal
        // the item's name exactly.
        for (size_t i = 1; i < ah->pickUpObjTemplates.size(); ++i) {
            ash::GameObject* tmpl = ah->pickUpObjTemplates[i].Get();
            if (!tmpl || tmpl->name != objName) continue;
            ash::GameObject* env = ash::GameObject::Find("Enviroment");
            ash::GameObject* drop = ash::Instantiate(*tmpl, env ? env->transform() : nullptr);
            // The height is fixed at 0.5 and only x and z come from the spot found.
            drop->transform()->SetPosition({hit.position.x, 0.5f, hit.position.z});
            drop->transform()->SetRotation(ash::Quaternion::identity());
            drop->SetActive(true);
            return;
        }
        ash::Debug::Log("GeneratePickUpObj: no pickup template " + objName);
        // Ends the tries as well: another spot would not make the missing template turn up.
        return;
    }
}

}  // namespace game
