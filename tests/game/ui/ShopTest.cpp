/*
 * Presses the buttons of the shop and equipment menus by path, then checks that the coins, the
 * texts on screen, the player's state and the save agree. The tests share gm, player and menu from
 * the base fixture and write to them directly to reach a starting state. A shop test calls
 * OpenShop, which first notes the pickups lying in the level, then sets the coins, buys by row
 * name and reads the results; Dropped relies on that note. A table of products and a table of
 * grades feed the two parametrized tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/InterstitialAdsManager.h"
#include "game/persistence/SaveClass.h"
#include "game/ui/Localization.h"
#include "tests/game/ui/MenuFixture.h"

namespace menutest {
namespace {

using game::HumanScript;
using game::PlayerScript;
using game::SaveClass;

// Ends in a slash so that a row name can be appended directly. It starts at Canvas for lookups by
// full path, while PriceOf starts its search at the menu's root and leaves that part out.
constexpr const char* kRows = "Canvas/ShopMenu/Scroll/Panel/";

class Shop : public MenuRun {
protected:
    // The pickups are noted before the press, so anything a purchase throws down later counts as
    // new. A failed ASSERT here leaves this helper but not the test that called it.
    void OpenShop() {
        atOpening_ = Pickups();
        Press("Canvas/ShopMenuButton");
        ASSERT_TRUE(Shown("Canvas/ShopMenu"));
    }
    void Buy(const std::string& row) { Press(kRows + row + "/ButtonBuy"); }
    // A missing object counts as not pressable, so a false result alone does not prove that the
    // button exists. An object that is found must carry a Selectable, since the component is used
    // without a check.
    static bool Pressable(const std::string& path) {
        ash::GameObject* g = ash::GameObject::Find(path);
        return g && g->GetComponent<ash::Selectable>()->interactable;
    }
    // The price the row's buy button charges, from its content call "...:BuyButtons:<price>".
    int PriceOf(const std::string& row) const {
        ash::Transform* t = menu->transform()->root()->Find("ShopMenu/Scroll/Panel/" + row + "/ButtonBuy");
        auto* b = t ? t->gameObject()->GetComponent<ash::Button>() : nullptr;
        if (!b) return -1;
        // The marker ":BuyButtons:" is 12 characters long, so the number starts 12 past its
        // position: a call ending in ":BuyButtons:250" gives 250. A missing row, button or marker
        // gives -1, which no price can equal.
        for (const std::string& call : b->onClickCalls)
            if (auto at = call.find(":BuyButtons:"); at != std::string::npos) return std::stoi(call.substr(at + 12));
        return -1;
    }
    // The pickups lying in the level that were not there when the shop opened.
    std::vector<std::string> Dropped() const {
        std::vector<std::string> out;
        // Pickups are told apart by name, so a new one is counted when no pickup of that name lay
        // there at the opening.
        for (const std::string& name : Pickups())
            if (std::find(atOpening_.begin(), atOpening_.end(), name) == atOpening_.end()) out.push_back(name);
        return out;
    }
    // Looks at the direct children of the level object and gives an empty list when there is none.
    // The names are copied, so the list stays usable after the objects are gone.
    static std::vector<std::string> Pickups() {
        std::vector<std::string> out;
        if (ash::GameObject* env = ash::GameObject::Find("Enviroment"))
            for (ash::Transform* t : env->transform()->children())
                if (t->gameObject()->CompareTag("equipment")) out.push_back(t->gameObject()->name);
        return out;
    }
    // Replaced at each OpenShop, so after a second opening Dropped compares with that later
    // moment.
    std::vector<std::string> atOpening_;
};

struct ProductCase {
    const char* row;
    // May be null when the product needs no setup; check is called without a test and must be set.
    std::function<void(PlayerScript&)> prepare;
    // What a player sees change, and what the save file keeps.
    std::function<void(const game::GameManagerScript&, const PlayerScript&, const SaveClass&)> check;
};

class EachProduct : public Shop, public ::testing::WithParamInterface<ProductCase> {};

TEST_P(EachProduct, TakesThePriceSavesAndShowsOnTheSurvivor) {
    const ProductCase& c = GetParam();
    // Runs before the shop opens, so that a row which needs a weapon, such as MagnumAmmo, finds it
    // already in its slot.
    if (c.prepare) c.prepare(*player);
    const float protectionBefore = player->protection;
    OpenShop();
    const int price = PriceOf(c.row);
    ASSERT_GT(price, 0);
    // The row's price text shows what the button charges.
    const std::string priceText = Shown(std::string(kRows) + c.row + "/Price") ? TextAt(std::string(kRows) + c.row + "/Price")
                                                                                : TextAt(std::string(kRows) + c.row + "/PriceText");
    EXPECT_EQ(priceText, std::to_string(price));
    // Seven coins over the price make the expected rest the same for all rows and tell an exact
    // charge from a purse set to zero: with a price of 300, 307 must become 7.
    gm->coins = price + 7;
    ASSERT_TRUE(Pressable(std::string(kRows) + c.row + "/ButtonBuy"));
    Buy(c.row);
    EXPECT_EQ(gm->coins, 7);
    EXPECT_EQ(TextAt("Canvas/ShopMenu/Coins/Text"), "7");
    EXPECT_EQ(TextAt("Canvas/ShopMenuButton/Text"), "7");
    EXPECT_FALSE(Shown("Canvas/ShopMenu/NotEnoughCoinsMenu"));
    // The test never asks for a save itself, so finding one here shows that the purchase wrote it.
    std::optional<SaveClass> save = gm->SaveGameFile();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->coins, 7);
    c.check(*gm, *player, *save);
    // The check functions do not get the value from before the purchase, so the helmet's gain is
    // compared here.
    if (std::string(c.row) == "SWATHelmet") {
        EXPECT_GT(player->protection, protectionBefore);
    }
}

// Saved wear is indexed head 0, clothes 1, shoes 2. Weapon slots are melee 0, revolver 1, shotgun
// 2, but bullets have no melee entry, so the revolver in slot 1 uses bullets[0] and the shotgun in
// slot 2 uses bullets[1].
const ProductCase kProducts[] = {
    {"NoAds", nullptr,
     [](const auto& gm, const auto&, const SaveClass& s) {
         EXPECT_TRUE(gm.noAds);
         EXPECT_TRUE(s.noAds);
         EXPECT_FALSE(game::AutomaticLoading(game::AdKind::Interstitial));
         EXPECT_TRUE(ash::GameObject::Find("Canvas/ShopMenu/Scroll/Panel/NoAds/ButtonInfo/HaveIt"));
     }},
    {"Alcohol", nullptr,
     [](const auto& gm, const auto&, const SaveClass& s) {
         EXPECT_TRUE(gm.isAlcohol);
         EXPECT_TRUE(s.isAlcohol);
         EXPECT_TRUE(gm.AH->alcoholButtonObj->activeSelf());
     }},
    {"SWATHelmet", nullptr,
     [](const auto&, const PlayerScript& p, const SaveClass& s) {
         EXPECT_EQ(p.head, HumanScript::Head::SWATHelmet);
         // Guards the dereferences below. A failure leaves this lambda, and the test goes on after
         // the call.
         ASSERT_TRUE(p.headModel);
         EXPECT_EQ(p.headModel->name, "head_49_police_D");
         EXPECT_TRUE(p.headModel->activeInHierarchy());
         EXPECT_EQ(s.JasonWear->at(0), "SWATHelmet");
     }},
    {"SWATUniform", nullptr,
     [](const auto&, const PlayerScript& p, const SaveClass& s) {
         EXPECT_EQ(p.clothes, HumanScript::Clothes::SWATUniform);
         EXPECT_EQ(p.bodyModel->name, "Body_44_police_E");
         // The total is the clothes' share plus that of whatever is on the head, which this
         // purchase does not change.
         EXPECT_FLOAT_EQ(p.protection, game::ProtectionOf(HumanScript::Clothes::SWATUniform) + game::ProtectionOf(p.head));
         EXPECT_EQ(s.JasonWear->at(1), "SWATUniform");
     }},
    {"Moccasins", nullptr,
     [](const auto&, const PlayerScript& p, const SaveClass& s) {
         EXPECT_EQ(p.shoes, HumanScript::Shoes::Moccasins);
         EXPECT_FLOAT_EQ(p.shoeNoise, game::StatsOf(HumanScript::Shoes::Moccasins).noise);
         EXPECT_EQ(s.JasonWear->at(2), "Moccasins");
     }},
    {"Lucy", nullptr,
     [](const auto&, const PlayerScript& p, const SaveClass& s) {
         // Starting without a gun in hand, the purchase both fills the melee slot and puts Lucy in
         // the hand; the save keeps slot and held weapon separately.
         EXPECT_EQ(p.weapon, HumanScript::Weapon::Lucy);
         EXPECT_EQ(p.weapons[0], "Lucy");
         EXPECT_TRUE(p.weaponObjs[5]->activeSelf());
         EXPECT_EQ(s.JasonWeapons->at(0), "Lucy");
         EXPECT_EQ(s.currentWeapon->at(0), "Lucy");
     }},
    {"MagnumAmmo", [](PlayerScript& p) { p.weapons = {"Fist", "Revolver", ""}; },
     [](const auto&, const PlayerScript& p, const SaveClass& s) {
         EXPECT_EQ(p.bullets[0], 6);
         EXPECT_EQ(s.JasonBullets->at(0), 6);
     }},
    {"ShotgunAmmo", [](PlayerScript& p) { p.weapons = {"Fist", "", "Shotgun"}; },
     [](const auto&, const PlayerScript& p, const SaveClass& s) {
         EXPECT_EQ(p.bullets[1], 6);
         EXPECT_EQ(s.JasonBullets->at(1), 6);
     }},
    {"MagnumSilencer", [](PlayerScript& p) { p.weapons = {"Fist", "Revolver", ""}; },
     [](const auto&, const PlayerScript& p, const SaveClass& s) {
         EXPECT_TRUE(p.haveMagnumSilencer);
         EXPECT_TRUE(s.haveMagnumSilencer->at(0));
         EXPECT_TRUE(ash::GameObject::Find("Canvas/ShopMenu/Scroll/Panel/MagnumSilencer/ButtonInfo/HaveIt"));
     }},
    {"ShotgunSilencer", [](PlayerScript& p) { p.weapons = {"Fist", "", "Shotgun"}; },
     [](const auto&, const PlayerScript& p, const SaveClass& s) {
         EXPECT_TRUE(p.haveShotgunSilencer);
         EXPECT_TRUE(s.haveShotgunSilencer->at(0));
     }},
};

// The row name becomes the test's suffix, so rows must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Shop, EachProduct, ::testing::ValuesIn(kProducts),
                         [](const ::testing::TestParamInfo<ProductCase>& i) { return std::string(i.param.row); });

TEST_F(Shop, TooFewCoinsOpensTheNotEnoughMenuAndSpendsNothing) {
    OpenShop();
    const int price = PriceOf("SWATUniform");
    // One coin short is the closest refusal. Together with the purchase at the exact price below,
    // it pins the limit: at a price of 300, 299 is refused and 300 is accepted.
    gm->coins = price - 1;
    Buy("SWATUniform");
    EXPECT_EQ(gm->coins, price - 1);
    EXPECT_TRUE(Shown("Canvas/ShopMenu/NotEnoughCoinsMenu"));
    // Nothing was bought earlier in this run, so there must be no save at all.
    EXPECT_FALSE(gm->SaveGameFile());
    EXPECT_EQ(player->clothes, HumanScript::Clothes::Underpants);
    // While a smaller menu lies over the shop, the buttons behind it are locked. Lucy's row stands
    // in for the products not involved; the lock must hold through the change to the coins menu
    // and end when that closes.
    EXPECT_FALSE(Pressable(std::string(kRows) + "Lucy/ButtonBuy"));
    EXPECT_FALSE(Pressable("Canvas/ShopMenu/CloseButton"));
    // From there the get-more-coins menu opens; it says none can be had now.
    Press("Canvas/ShopMenu/NotEnoughCoinsMenu/GetCoinsButton");
    EXPECT_FALSE(Shown("Canvas/ShopMenu/NotEnoughCoinsMenu"));
    EXPECT_TRUE(Shown("Canvas/ShopMenu/BuyMoneyMenu"));
    EXPECT_EQ(TextAt("Canvas/ShopMenu/BuyMoneyMenu/CoinsResultText"), game::Txt("UI/NoInternet"));
    EXPECT_FALSE(Pressable(std::string(kRows) + "Lucy/ButtonBuy"));
    Press("Canvas/ShopMenu/BuyMoneyMenu/CloseButton");
    EXPECT_TRUE(Pressable(std::string(kRows) + "Lucy/ButtonBuy"));
    EXPECT_TRUE(Pressable("Canvas/ShopMenu/CloseButton"));
    // Exactly the price buys and leaves nothing.
    gm->coins = price;
    Buy("SWATUniform");
    EXPECT_EQ(gm->coins, 0);
    EXPECT_EQ(player->clothes, HumanScript::Clothes::SWATUniform);
}

TEST_F(Shop, APurchaseSurvivesARestartOfTheProgram) {
    OpenShop();
    // Has to cover both prices, or the second purchase would be refused.
    gm->coins = 1000;
    Buy("SWATHelmet");
    Buy("NoAds");
    RestartProgram();
    EXPECT_EQ(player->head, HumanScript::Head::SWATHelmet);
    EXPECT_EQ(player->headModel->name, "head_49_police_D");
    // PriceOf works before the shop is opened again, because it reads the calls stored on the
    // button and not what is on screen.
    EXPECT_EQ(gm->coins, 1000 - PriceOf("SWATHelmet") - PriceOf("NoAds"));
    EXPECT_TRUE(gm->noAds);
    OpenShop();
    EXPECT_TRUE(Shown(std::string(kRows) + "SWATHelmet/ButtonInfo/HaveIt"));
    EXPECT_FALSE(Pressable(std::string(kRows) + "SWATHelmet/ButtonBuy"));
    EXPECT_FALSE(Pressable(std::string(kRows) + "NoAds/ButtonBuy"));
}

// A game service that is there and records what it is told.
class FakeServices : public game::GoogleSaveScript::Services {
public:
    bool signedIn = true;
    std::vector<std::pair<std::string, double>> reports;
    bool IsAuthenticated() const override { return signedIn; }
    // Answers at once, so whatever the caller does on success has happened before the button press
    // returns. The callback must not be empty, as calling an empty std::function throws.
    void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override {
        reports.emplace_back(id, percent);
        done(true);
    }
    void ShowAchievementsUI() override {}
    void ShowLeaderboardUI() override {}
};

TEST_F(Shop, SwatUniformInUnderpantsReportsItsAchievementOnlyWhenSignedIn) {
    // The test keeps its own pointer, so it can change signedIn and read the reports after handing
    // the object over. The same object is used on both sides of the restart.
    auto services = std::make_shared<FakeServices>();
    services->signedIn = false;
    game::GoogleSaveScript::SetServices(services);
    OpenShop();
    // Pays for both purchases: what the first leaves over comes back from the save after the
    // restart.
    gm->coins = 2000;
    Buy("SWATUniform");
    EXPECT_TRUE(services->reports.empty());
    EXPECT_TRUE(Dropped().empty()) << "underpants are not dropped";

    RestartProgram();
    // The restart brings back the saved uniform, which would make the row already owned, so the
    // starting clothes are put on again.
    player->clothes = HumanScript::Clothes::Underpants;
    services->signedIn = true;
    OpenShop();
    Buy("SWATUniform");
    // Exactly one report also shows that the purchase made while signed out was not sent later.
    // The ASSERT protects the index below.
    ASSERT_EQ(services->reports.size(), 1u);
    EXPECT_EQ(services->reports[0], (std::pair<std::string, double>{"ACH_NO_UNDERPANTS", 100.0}));
    EXPECT_TRUE(log.Contains("Achievement received"));
}

TEST_F(Shop, ReplacedClothesAreDroppedAndBillCannotBuyWear) {
    player->clothes = HumanScript::Clothes::DoctorClothes;
    OpenShop();
    gm->coins = 2000;
    Buy("SWATUniform");
    // The old coat lies on the floor beside the survivor, to be picked up again.
    ASSERT_EQ(Dropped().size(), 1u);
    // rfind with start 0 tests for a prefix, so the object's name may carry a suffix after the
    // clothes' name.
    EXPECT_EQ(Dropped()[0].rfind("DoctorClothes", 0), 0u);
    // Without a revolver there are no bullets or silencer for it.
    EXPECT_TRUE(Shown(std::string(kRows) + "MagnumAmmo/ButtonInfo/NotAvailable"));
    EXPECT_FALSE(Pressable(std::string(kRows) + "MagnumSilencer/ButtonBuy"));
    // The shop is closed and reopened around the change of personage, so the rows are judged on a
    // fresh opening.
    Press("Canvas/ShopMenu/CloseButton");
    player->personage = PlayerScript::Personage::Bill;
    OpenShop();
    for (const char* row : {"Lucy", "SWATHelmet", "SWATUniform", "Moccasins"}) {
        EXPECT_TRUE(Shown(std::string(kRows) + row + "/ButtonInfo/NotAvailable")) << row;
        EXPECT_FALSE(Pressable(std::string(kRows) + row + "/ButtonBuy")) << row;
    }
}

TEST_F(Shop, LucyWithTheRevolverInHandChangesTheMeleeSlotOnly) {
    player->weapons = {"Crowbar", "Revolver", ""};
    player->weapon = HumanScript::Weapon::Revolver;
    // Called because writing the weapon field by hand runs none of the code that goes with a
    // change of weapon.
    player->SetWeaponType();
    OpenShop();
    gm->coins = 2000;
    Buy("Lucy");
    // Unlike the Lucy case in the product table, a gun is in hand here and stays there. Slot 0
    // goes from Crowbar to Lucy, and the crowbar is not dropped.
    EXPECT_EQ(player->weapon, HumanScript::Weapon::Revolver);
    EXPECT_EQ(player->weapons[0], "Lucy");
    EXPECT_TRUE(Dropped().empty());
}

// ---- the equipment menu

struct GradeCase {
    // The four numbers are written to the player. Of the expected texts, the first two are
    // localization keys and the last two are the literal strings on screen.
    float headProtection, shoeNoise, critChance, attackPower;
    const char* protectionKey;
    const char* noiseKey;
    const char* crit;
    const char* power;
};

class EquipmentGrades : public Shop, public ::testing::WithParamInterface<GradeCase> {};

TEST_P(EquipmentGrades, ShowTheGradedWordsAndValues) {
    const GradeCase& c = GetParam();
    player->headProtection = c.headProtection;
    player->shoeNoise = c.shoeNoise;
    player->critChance = c.critChance;
    player->attackPower = c.attackPower;
    Press("Canvas/EquipmentMenuButton");
    ASSERT_TRUE(Shown("Canvas/EquipmentMenu"));
    const std::string e = "Canvas/EquipmentMenu/";
    EXPECT_EQ(TextAt(e + "HeadwearText/NameText/ProtectionValue"), game::Txt(c.protectionKey));
    EXPECT_EQ(TextAt(e + "FootwearText/NameText/ShoeNoiseValue"), game::Txt(c.noiseKey));
    EXPECT_EQ(TextAt(e + "WeaponText/NameText/CritChanceValue"), c.crit);
    EXPECT_EQ(TextAt(e + "WeaponText/NameText/AttackPowerValue"), c.power);
    EXPECT_EQ(TextAt(e + "BuyEquipmentButton/Text"), game::Txt("UI/BUY") + " " + game::Txt("UI/EQUIPMENT"));
    // The score on screen includes the points still waiting in scoreToAdd.
    EXPECT_EQ(TextAt(e + "ScoreText/ScoreValue"), std::to_string(gm->score + menu->scoreToAdd));
}

// Both crit ties round to the even number: 0.125 is 12.5 and shows 12, while 0.375 is 37.5 and
// shows 38; rounding half up would give 13 for the first. Noise 0.9 is Low and 0.95 already
// Average, so that border lies between them. Whole attack powers show no decimals.
INSTANTIATE_TEST_SUITE_P(Grades, EquipmentGrades,
                         ::testing::Values(GradeCase{0.0f, 1.5f, 0.125f, 2.0f, "UI/No", "Equip/VeryHigh", "12 %", "2"},
                                           GradeCase{0.05f, 1.2f, 0.375f, 1.5f, "Equip/ExtremelyLow", "Equip/High", "38 %", "1.5"},
                                           GradeCase{0.14f, 0.9f, 0.1f, 1.0f, "Equip/Low", "Equip/Low", "10 %", "1"},
                                           GradeCase{0.3f, 0.95f, 0.0f, 3.0f, "Equip/Average", "Equip/Average", "0 %", "3"}));

TEST_F(Shop, EquipmentMenuLeadsToTheShopAndItsSlotsOpenTheirPanel) {
    Press("Canvas/EquipmentMenuButton");
    // The equipment menu stops game time. Moving on to the shop and leaving by its back button
    // must set time running again and give input back, as the last two checks require.
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    Press("Canvas/EquipmentMenu/ClothesText/Button");
    EXPECT_TRUE(Shown("Canvas/InfoMenuObject"));
    EXPECT_EQ(TextAt("Canvas/InfoMenuObject/TitleText"), game::Txt("Equip/Underpants"));
    menu->ResetInfoMenu();
    Press("Canvas/EquipmentMenu/BuyEquipmentButton");
    EXPECT_FALSE(Shown("Canvas/EquipmentMenu"));
    EXPECT_TRUE(Shown("Canvas/ShopMenu"));
    Press("Canvas/ShopMenu/BackButton");
    EXPECT_FALSE(Shown("Canvas/ShopMenu"));
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(gm->disableInput);
}

}  // namespace
}  // namespace menutest
