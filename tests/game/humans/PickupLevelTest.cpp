// Pickups as a level places them: every pickup prefab lies in a lit hall (tests/levels/pickups.json)
// and the survivor walks into it with the stick, as a player would. Also the trash can that fills
// the cans up, and the survivor drawn in what he wears.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/FightRecord.h"
#include "game/humans/HumanHost.h"
#include "game/humans/Pickups.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/SaveClass.h"
#include "game/persistence/SaveStore.h"
#include "game/ui/Localization.h"
#include "game/zombies/ZombieWorld.h"
#include "tests/support/GameRunFixture.h"

namespace {

using game::HumanScript;
using game::PlayerScript;

// What the survivor has once he has walked into the pickup.
enum class Gets { Key, Coins, Cola, Alcohol, Melee, Revolver, Shotgun, Head, Clothes, Shoes, Light, Nothing };

struct PickupCase {
    const char* pickup;  // its name in the level, which is its prefab's
    Gets gets;
    // Head, Clothes: the model switched on; Coins: the fewest coins counted (a fifth of the
    // collections add one more); Light: the light source's index.
    const char* model = "";
    int amount = 0;
    // The pickup stays, named so (the item the survivor put down), or "" when it is gone.
    const char* leftAs = "";
};

std::string Name(const ::testing::TestParamInfo<PickupCase>& info) { return info.param.pickup; }

class PickupLevel : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        // The program's own hosts, whatever the scripted tests of this suite installed before.
        game::HumanHost::Install(nullptr);
        game::FightRecord::Install(nullptr);
        game::ZombieWorld::Install(nullptr);
        GameRunTest::SetUp();
    }
    void TearDown() override {
        ash::Input::SetStickOverride(false);
        GameRunTest::TearDown();
    }
    void Start(const char* level = "pickups.json") {
        ASSERT_TRUE(game::StartRun(-1, std::string(ASHFALLOW_SOURCE_DIR) + "/tests/levels/" + level));
        Frames(2);
        gm = game::GameManagerScript::instance();
        ash::GameObject* g = ash::GameObject::Find("Characters/PlayerJason");
        ASSERT_TRUE(gm && g);
        jason = g->GetComponent<PlayerScript>();
        ASSERT_TRUE(jason);
    }
    // Puts the survivor 1 m to the left of `target` and walks him right (the stick at 0.45, a walk)
    // for at most `seconds`, or until `done`.
    template <class F>
    bool WalkInto(ash::GameObject* target, float seconds, F done) {
        ash::Vector3 at = target->transform()->position();
        jason->transform()->SetPosition({at.x - 1.0f, 0.0f, at.z});
        Frames(1);
        ash::Input::SetStickOverride(true, {0.45f, 0.0f});
        bool held = false;
        for (int f = 0; f < static_cast<int>(seconds * 60) && !held; ++f) {
            Frames(1);
            held = done();
        }
        ash::Input::SetStickOverride(true, {0.0f, 0.0f});
        Frames(1);
        return held;
    }
    // The texts of the popups shown now.
    static std::vector<std::string> Popups() {
        std::vector<std::string> out;
        ash::GameObject* canvas = ash::GameObject::Find("Canvas");
        if (!canvas) return out;
        for (ash::Transform* t : canvas->transform()->children())
            if (auto* p = t->gameObject()->GetComponent<game::TextPopupScript>(); p && p->text_)
                out.push_back(p->text_->text);
        return out;
    }
    static std::string ColaShown() {
        ash::GameObject* g = ash::GameObject::Find("Canvas/ThrowColaButton/ColaValue");
        return g && g->transform()->parent()->gameObject()->activeSelf() ? g->GetComponent<ash::Text>()->text : "hidden";
    }
    game::GameManagerScript* gm = nullptr;
    PlayerScript* jason = nullptr;
};

class EveryPickup : public PickupLevel, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(EveryPickup, IsTakenByWalkingIntoIt) {
    const PickupCase& c = GetParam();
    Start();
    ash::GameObject* obj = ash::GameObject::Find(std::string("Enviroment/") + c.pickup);
    ASSERT_TRUE(obj) << "the level has no " << c.pickup;
    ash::Ref<ash::GameObject> pickup(obj);
    auto taken = [&]() -> bool {
        const std::string inHand(game::ToName(jason->weapon));
        switch (c.gets) {
            case Gets::Key: return jason->haveKey;
            case Gets::Coins: return gm->coins >= c.amount;
            case Gets::Cola: return jason->cola == 1;
            case Gets::Alcohol: return gm->isAlcohol;
            case Gets::Melee: return jason->weapons[0] == c.pickup && inHand == c.pickup;
            case Gets::Revolver: return jason->weapons[1] == "Revolver" && jason->bullets[0] == 6 && inHand == "Revolver";
            case Gets::Shotgun: return jason->weapons[2] == "Shotgun" && jason->bullets[1] == 6 && inHand == "Shotgun";
            case Gets::Head: return game::ToName(jason->head) == c.pickup && jason->headModel && jason->headModel->name == c.model;
            case Gets::Clothes:
                return game::ToName(jason->clothes) == c.pickup && jason->bodyModel && jason->bodyModel->name == c.model;
            case Gets::Shoes: return game::ToName(jason->shoes) == c.pickup;
            case Gets::Light: return jason->lightSourceNum == c.amount && jason->lightSource && jason->lightSource->activeSelf();
            case Gets::Nothing: return false;
        }
        return false;
    };
    // Coins fly to the counter one after another before they count.
    const float wait = c.gets == Gets::Coins ? 7.0f : 3.0f;
    const bool got = WalkInto(obj, wait, taken);
    if (c.gets == Gets::Nothing) {
        EXPECT_FALSE(got);
        EXPECT_EQ(jason->cola, 0);
        EXPECT_EQ(std::string(game::ToName(jason->shoes)), "FlipFlops");
        EXPECT_EQ(jason->lightSourceNum, 0);
        EXPECT_TRUE(Popups().empty());
    } else {
        EXPECT_TRUE(got) << c.pickup << " was not taken";
    }
    if (c.gets == Gets::Coins) {
        EXPECT_LE(gm->coins, c.amount + 1);
    }
    if (c.gets == Gets::Cola) {
        EXPECT_EQ(ColaShown(), "1");
    }
    Frames(1);
    if (std::string(c.leftAs).empty()) {
        EXPECT_FALSE(pickup) << c.pickup << " is still there";
    } else {
        ASSERT_TRUE(pickup) << c.pickup << " is gone";
        EXPECT_EQ(pickup->name, c.leftAs);
        if (auto* e = pickup->GetComponent<game::EquipmentScript>()) {
            EXPECT_EQ(e->equipmentName, c.leftAs);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Prefabs, EveryPickup,
    ::testing::Values(
        PickupCase{"Key", Gets::Key}, PickupCase{"Coin", Gets::Coins, "", 1}, PickupCase{"CoinPile", Gets::Coins, "", 3},
        PickupCase{"Cola", Gets::Cola}, PickupCase{"Alcohol", Gets::Alcohol},
        // A thrown can lying about is scenery, not a can to take again.
        PickupCase{"ThrownCola", Gets::Nothing, "", 0, "ThrownCola"},
        // Bare-handed, the fist is nothing to leave behind.
        PickupCase{"Wrench", Gets::Melee}, PickupCase{"Crowbar", Gets::Melee}, PickupCase{"BaseballBat", Gets::Melee},
        PickupCase{"Lucy", Gets::Melee}, PickupCase{"Revolver", Gets::Revolver}, PickupCase{"Shotgun", Gets::Shotgun},
        // No hat and underpants are nothing to leave behind either.
        PickupCase{"BaseballCap", Gets::Head, "head_28_cap_A"}, PickupCase{"ClassicHat", Gets::Head, "head_36_hat_A"},
        PickupCase{"PoliceHat", Gets::Head, "head_46_police_A"}, PickupCase{"SafetyHelmet", Gets::Head, "head_52_worker_A"},
        PickupCase{"SWATHelmet", Gets::Head, "head_49_police_D"},
        PickupCase{"DoctorClothes", Gets::Clothes, "Body_47_doctor"},
        PickupCase{"NurseClothes", Gets::Clothes, "Body_48_nurse"},
        PickupCase{"PoliceUniform", Gets::Clothes, "Body_41_police_B"},
        PickupCase{"LeatherJacketJeans", Gets::Clothes, "Body_24_leatherjacket"},
        PickupCase{"SWATUniform", Gets::Clothes, "Body_44_police_E"},
        // The survivor starts in flip-flops: new shoes leave them behind; flip-flops are already worn.
        PickupCase{"FlipFlops", Gets::Nothing, "", 0, "FlipFlops"},
        PickupCase{"DressShoes", Gets::Shoes, "", 0, "FlipFlops"}, PickupCase{"HighHeels", Gets::Shoes, "", 0, "FlipFlops"},
        PickupCase{"Sneakers", Gets::Shoes, "", 0, "FlipFlops"}, PickupCase{"Moccasins", Gets::Shoes, "", 0, "FlipFlops"},
        // He carries a lighter: another is nothing new, a better light is taken and the lighter left.
        PickupCase{"Lighter", Gets::Nothing, "", 0, "Lighter"}, PickupCase{"Flashlight", Gets::Light, "", 1, "Lighter"},
        PickupCase{"Lantern", Gets::Light, "", 2, "Lighter"}),
    Name);

// The trash can stays where the level put it and fills the cans up to five on every visit that
// finds fewer; with five it does nothing.
TEST_F(PickupLevel, TrashCanFillsTheCansUpToFiveAsOftenAsItIsVisited) {
    Start();
    ash::GameObject* can = ash::GameObject::Find("Enviroment/Furniture/Trashcan");
    ASSERT_TRUE(can);
    const ash::Vector3 where = can->transform()->position();
    const std::string cans = game::Txt("Speech/ColaCans");
    jason->cola = 2;
    ASSERT_TRUE(WalkInto(can, 3.0f, [&] { return jason->cola == 5; })) << "the trash can gave no cans";
    EXPECT_EQ(ColaShown(), "5");
    std::vector<std::string> popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], "+3\n" + cans);

    // Full: a second visit adds nothing and shows nothing new.
    Seconds(2.5f);
    ASSERT_TRUE(Popups().empty());
    EXPECT_FALSE(WalkInto(can, 1.5f, [&] { return !Popups().empty(); }));
    EXPECT_EQ(jason->cola, 5);

    // After throwing some, it fills them up again; it never moved.
    jason->cola = 1;
    EXPECT_TRUE(WalkInto(can, 3.0f, [&] { return jason->cola == 5; }));
    ASSERT_TRUE(can);
    EXPECT_LT((can->transform()->position() - where).magnitude(), 1e-4f);
}

// A fresh game draws the survivor in underpants and no hat, as his numbers say; a saved game in
// what the save holds.
TEST_F(PickupLevel, TheSurvivorIsDrawnInWhatHeWears) {
    auto shown = [](ash::GameObject* character, bool heads) {
        std::vector<std::string> on;
        ash::Transform* t = character->transform();
        if (heads) t = t->Find("Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head/HEAD_CONTAINER");
        for (ash::Transform* c : t ? t->children() : std::vector<ash::Transform*>{}) {
            const std::string& n = c->gameObject()->name;
            if (c->gameObject()->activeSelf() && (heads || n.find("ody") != std::string::npos)) on.push_back(n);
        }
        return on;
    };
    Start();
    EXPECT_EQ(jason->clothes, HumanScript::Clothes::Underpants);
    EXPECT_FLOAT_EQ(jason->protection, 0.1f);
    EXPECT_EQ(shown(jason->gameObject(), false), std::vector<std::string>{"Body_23_swimsuit"});
    EXPECT_EQ(shown(jason->gameObject(), true), std::vector<std::string>{"head_16_longhair_A"});

    game::SaveClass save;
    save.level = 3;
    save.JasonWear = std::vector<game::Text>{"SafetyHelmet", "LeatherJacketJeans", "Sneakers"};
    save.JasonWeapons = std::vector<game::Text>{"Fist", "", ""};
    save.JasonBullets = std::vector<int>{0, 0};
    save.currentWeapon = std::vector<game::Text>{"Fist", "", ""};
    ASSERT_TRUE(game::SaveStore().SaveGameWithSaveClass(save));
    Start();
    EXPECT_EQ(shown(jason->gameObject(), false), std::vector<std::string>{"Body_24_leatherjacket"});
    EXPECT_EQ(shown(jason->gameObject(), true), std::vector<std::string>{"head_52_worker_A"});
}

}  // namespace
