#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflect.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/core/AssetsHolder.h"
#include "game/core/CoreRegistration.h"
#include "game/humans/FightRecord.h"
#include "game/humans/HumanHost.h"
#include "game/humans/NPCScript.h"
#include "game/humans/Pickups.h"
#include "game/humans/PlayerScript.h"
#include "game/humans/ReanimationScript.h"
#include "game/zombies/ZombieScript.h"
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

// Copies made through the reflection tables: a body rising takes the template zombie's settings
// field by field from ZombieScript's table, and the people's and fights' views of the assets
// holder take their fields by name from the holder's table. A field added to a table is copied
// without another line of code, and these tests check it like the others.
using nlohmann::json;

bool NotFromTemplate(const std::string& name) {
    const auto& names = game::ReanimationScript::NotFromTemplate();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Another value of the same kind, so a copy shows; null when the kind is not one the test knows.
json Varied(const json& v) {
    if (v.is_boolean()) return !v.get<bool>();
    if (v.is_number_integer()) return v.get<long long>() + 1;
    if (v.is_number()) return v.get<double>() * 1.5 + 0.25;
    if (v.is_string()) return v.get<std::string>() + "x";
    if (v.is_array() && (v.empty() || v[0].is_string()))  // a layer mask
        return v == json{"HumanBody"} ? json{"Zombie"} : json{"HumanBody"};
    return nullptr;
}

// Every field of the template's zombie is set to a value of its own; the risen body has each of
// them but the ones it keeps, which hold what the rising gives.
TEST_F(HumanPrefabsTest, ARisenBodyTakesEveryTemplateFieldButItsOwn) {
    game::InstallZombies();
    ash::GameObject* tmplObj = Place("Zombie", "Template");
    ash::GameObject* body = Place("Survivor", "PlayerBill");
    ash::GameObject* reanimation = Place("Reanimation", "Reanimation");
    ASSERT_TRUE(tmplObj && body && reanimation);
    auto* tmpl = tmplObj->GetComponent<game::ZombieScript>();
    auto* rs = reanimation->GetComponent<game::ReanimationScript>();
    ASSERT_TRUE(tmpl && rs);
    const ash::TypeInfo& type = tmpl->type();
    ash::FieldContext ctx;
    int varied = 0;
    for (const ash::FieldInfo& f : type.fields) {
        if (f.remap || NotFromTemplate(f.name)) continue;
        json v = Varied(ash::Lib(f.get(*tmpl)));
        ASSERT_FALSE(v.is_null()) << "the test cannot vary " << f.name << " (" << f.typeName << ")";
        std::string err;
        ASSERT_TRUE(f.set(*tmpl, ash::ViewOf(v), ctx, err)) << f.name << ": " << err;
        ++varied;
    }
    ASSERT_GE(varied, 8) << "speed, attack, the three masks and the cone's resolution at least";
    auto* tmplAgent = tmplObj->GetComponent<ash::NavMeshAgent>();
    ASSERT_TRUE(tmplAgent);
    tmplAgent->angularSpeed = 321.0f;
    tmplAgent->stoppingDistance = 0.7f;

    rs->zombieTemplate = tmplObj;
    rs->HumanToZombie(body);

    auto* risen = body->GetComponent<game::ZombieScript>();
    ASSERT_TRUE(risen);
    EXPECT_FALSE(body->GetComponent<game::HumanScript>());
    for (const ash::FieldInfo& f : type.fields) {
        if (f.remap || NotFromTemplate(f.name)) continue;
        EXPECT_EQ(f.get(*risen), f.get(*tmpl)) << f.name << " was not taken from the template";
    }
    // What the rising decides, whatever the template says.
    EXPECT_EQ(risen->zombieName, "Zombie");
    EXPECT_FLOAT_EQ(risen->hunger, 1.0f);
    EXPECT_FLOAT_EQ(risen->viewRadius, 5.0f);
    EXPECT_FLOAT_EQ(risen->viewAngle, 90.0f);
    EXPECT_TRUE(risen->reanimated);
    EXPECT_NE(risen->viewMeshFilter.Get(), tmpl->viewMeshFilter.Get()) << "a reference into the template was taken";
    ASSERT_TRUE(risen->mainCollider);
    EXPECT_EQ(risen->mainCollider->gameObject()->layer, ash::Layers::NameToLayer("Zombie"));
    ASSERT_TRUE(risen->torso);
    EXPECT_EQ(risen->torso->layer, ash::Layers::NameToLayer("ZombieTorso"));
    // A survivor has no agent of his own: the risen one's is the template's.
    auto* agent = body->GetComponent<ash::NavMeshAgent>();
    ASSERT_TRUE(agent);
    EXPECT_FLOAT_EQ(agent->angularSpeed, 321.0f);
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.7f);
}

// The views name fields the shipped assets holder has, with the same types, and hold its values.
TEST_F(HumanPrefabsTest, TheAssetViewsTakeEveryFieldTheyNameFromTheAssetsHolder) {
    ash::InstallUI();
    game::RegisterCoreComponents();
    ash::GameObject* g = Place("AssetsHolder", "AssetsHolder");
    ASSERT_TRUE(g);
    auto* ah = g->GetComponent<game::AssetsHolder>();
    ASSERT_TRUE(ah);
    game::HumanAssets humans;
    EXPECT_TRUE(game::HumanAssetFields().CopyFrom(*ah, humans).empty());
    EXPECT_EQ(humans.colaTemplate.Get(), ah->colaTemplate.Get());
    EXPECT_EQ(humans.pickUpObjTemplates.size(), ah->pickUpObjTemplates.size());
    EXPECT_EQ(humans.femalePrimaryAnimClip, ah->femalePrimaryAnimClip);
    game::FightAssets fights;
    EXPECT_TRUE(game::FightAssetFields().CopyFrom(*ah, fights).empty());
    EXPECT_EQ(fights.zombieTemplate.Get(), ah->zombieTemplate.Get());
    EXPECT_EQ(fights.Z_AnimController, ah->Z_AnimController);
    EXPECT_EQ(fights.deadCitizensMat, ah->deadCitizensMat);
    EXPECT_TRUE(ah->zombieTemplate) << "the shipped holder names its zombie template";
}

}  // namespace
}  // namespace humanstest
