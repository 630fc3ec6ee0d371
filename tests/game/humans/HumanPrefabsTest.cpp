#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/humans/HumanHost.h"
#include "game/humans/NPCScript.h"
#include "game/humans/Pickups.h"
#include "game/humans/PlayerScript.h"
#include "tests/support/EngineFixture.h"
#include "engine/core/JsonLib.h"

namespace humanstest {
namespace {

class HumanPrefabsTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ash::InstallPhysics();
        ash::InstallNavigation();
        ash::InstallAnimation();
        ash::InstallRendering(true);
        ash::InstallAudio(true);
        ash::InstallContent();
        game::InstallHumans();
        game::HumanHost::Install(std::make_shared<game::HumanHost>());
    }
    ash::GameObject* Place(const char* prefab, const char* name) {
        ash::ContentError err;
        // Named as a level names its survivors, so the components wake under that name.
        nlohmann::json node = {{"prefab", prefab}, {"name", name}};
        ash::GameObject* g = ash::Content::Get().Instantiate(ash::ViewOf(node), "test", nullptr, err);
        EXPECT_NE(g, nullptr) << err.Line();
        return g;
    }
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

TEST_F(HumanPrefabsTest, SurvivorsCarryTheirHandObjectsLightsAndModels) {
    for (const char* prefab : {"Survivor", "SurvivorFemale"}) {
        ash::GameObject* g = Place(prefab, "PlayerBill");
        ASSERT_NE(g, nullptr);
        auto* p = g->GetComponent<game::PlayerScript>();
        ASSERT_NE(p, nullptr) << prefab;
        ASSERT_EQ(p->weaponObjs.size(), 6u);
        for (const auto& w : p->weaponObjs) ASSERT_TRUE(w) << prefab;
        EXPECT_NE(p->weaponObjs[3]->transform()->Find("Muzzle"), nullptr);
        EXPECT_NE(p->weaponObjs[4]->transform()->Find("Muzzle"), nullptr);
        ASSERT_EQ(p->lightSourceObjs.size(), 3u);
        for (const auto& l : p->lightSourceObjs) {
            ASSERT_TRUE(l);
            EXPECT_NE(l->transform()->Find("Light"), nullptr);
        }
        EXPECT_TRUE(p->headModel);
        EXPECT_TRUE(p->bodyModel);
        EXPECT_TRUE(p->mainCollider);
        EXPECT_EQ(p->GetGender(), std::string(prefab) == "Survivor" ? "Male" : "Female");
        // Bill with a police hat wears his own police head.
        p->head = game::HumanScript::Head::PoliceHat;
        p->LoadHeadModel();
        if (p->GetGender() == "Male") {
            EXPECT_EQ(p->personage, game::PlayerScript::Personage::Bill);
            EXPECT_EQ(p->headModel->name, "head_48_police_C");
        } else {
            EXPECT_EQ(p->headModel->name, "f_head_56_police");
        }
        ash::DestroyImmediate(g);
    }
    ash::GameObject* npc = Place("NPC", "Nurse");
    ASSERT_NE(npc, nullptr);
    EXPECT_NE(npc->GetComponent<game::NPCScript>(), nullptr);
    EXPECT_EQ(npc->GetComponent<game::PlayerScript>(), nullptr);
}

TEST_F(HumanPrefabsTest, TemplateTablesHoldTheItemsAtTheIndicesThePickupsUse) {
    const game::HumanAssets& a = game::HumanHost::Get().Assets();
    struct Entry {
        size_t index;
        const char* name;
    };
    for (Entry e : {Entry{0, "Key"}, {1, "BaseballCap"}, {5, "SWATHelmet"}, {6, "DoctorClothes"}, {10, "SWATUniform"},
                    {11, "FlipFlops"}, {15, "Moccasins"}, {16, "Wrench"}, {17, "Crowbar"}, {18, "BaseballBat"},
                    {19, "Revolver"}, {20, "Shotgun"}, {24, "CoinPile"}, {25, "Lucy"}}) {
        ASSERT_LT(e.index, a.pickUpObjTemplates.size());
        ash::GameObject* t = a.pickUpObjTemplates[e.index].Get();
        ASSERT_NE(t, nullptr) << e.name;
        EXPECT_EQ(t->name, e.name);
        EXPECT_EQ(t->tag, "equipment");
        if (e.index > 0 && e.index != 24) {
            auto* eq = t->GetComponent<game::EquipmentScript>();
            ASSERT_NE(eq, nullptr) << e.name;
            EXPECT_EQ(eq->equipmentName, e.name);
        }
    }
    EXPECT_EQ(a.pickUpObjTemplates[19]->GetComponent<game::EquipmentScript>()->bullets, 6);
    EXPECT_GT(a.pickUpObjTemplates[24]->GetComponent<game::EquipmentScript>()->bullets, 0);
    for (Entry e : {Entry{1, "baseballcap"}, {3, "policehat"}, {9, "leatherjacketjeans"}, {13, "highheels"},
                    {16, "wrench"}, {17, "crowbar"}, {18, "baseballbat"}, {19, "lighter"}, {20, "flashlight"},
                    {21, "lantern"}, {22, "lucy"}}) {
        ASSERT_LT(e.index, a.pickUpModelTemplates.size());
        ASSERT_TRUE(a.pickUpModelTemplates[e.index]) << e.name;
        EXPECT_NE(Lower(a.pickUpModelTemplates[e.index]->name).find(e.name), std::string::npos);
    }
    // Wear models are found by name from index 1: each wear name finds its own model first.
    for (const char* wear : {"classichat", "police", "nurseclothes", "policeuniform", "sneakers", "dressshoes"}) {
        std::string first;
        for (size_t i = 1; i < a.pickUpModelTemplates.size() && first.empty(); ++i)
            if (auto* m = a.pickUpModelTemplates[i].Get(); m && Lower(m->name).find(wear) != std::string::npos)
                first = Lower(m->name);
        EXPECT_EQ(first.rfind(wear, 0), 0u) << wear;
    }
    ASSERT_TRUE(a.colaTemplate);
    EXPECT_NE(a.colaTemplate->GetComponent<game::ColaScript>(), nullptr);
    EXPECT_NE(a.colaTemplate->GetComponent<ash::Rigidbody>(), nullptr);
}

}  // namespace
}  // namespace humanstest

namespace humanstest {
namespace {

TEST_F(HumanPrefabsTest, WithoutAGameManagerAPopupIsLoggedNotShown) {
    // One popup routine, the game manager's: a bare scene has none to show it with.
    auto* canvas = ash::GameObject::Create("Canvas");
    canvas->AddComponent<ash::Canvas>();
    auto* who = ash::GameObject::Create("PlayerEmily");
    game::HumanHost::Get().TextPopup(3, who, "+3", ash::Color(0, 0, 0.7f, 1));
    EXPECT_EQ(canvas->transform()->childCount(), 0);
    EXPECT_TRUE(log.Contains("not shown"));
}

}  // namespace
}  // namespace humanstest
