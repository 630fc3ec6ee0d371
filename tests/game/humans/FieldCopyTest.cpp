// Copies made through the reflection tables: a body rising takes the template zombie's settings
// field by field from ZombieScript's table, and the people's and fights' views of the assets
// holder take their fields by name from the holder's table. A field added to a table is copied
// without another line of code, and these tests check it like the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflect.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "game/core/AssetsHolder.h"
#include "game/humans/FightRecord.h"
#include "game/humans/HumanHost.h"
#include "game/humans/HumanScript.h"
#include "game/humans/ReanimationScript.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/EngineFixture.h"

namespace humanstest {
namespace {

using nlohmann::json;

class FieldCopyTest : public ashtest::EngineTest {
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
        game::InstallZombies();
        game::HumanHost::Install(std::make_shared<game::HumanHost>());
    }
    ash::GameObject* Place(const char* prefab, const char* name) {
        ash::ContentError err;
        ash::GameObject* g = ash::Content::Get().Instantiate(json{{"prefab", prefab}, {"name", name}}, "test", nullptr, err);
        EXPECT_NE(g, nullptr) << err.Line();
        return g;
    }
};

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
TEST_F(FieldCopyTest, ARisenBodyTakesEveryTemplateFieldButItsOwn) {
    ash::GameObject* tmplObj = Place("Zombie", "Template");
    ash::GameObject* body = Place("Nurse", "Nurse");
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
        json v = Varied(f.get(*tmpl));
        ASSERT_FALSE(v.is_null()) << "the test cannot vary " << f.name << " (" << f.typeName << ")";
        std::string err;
        ASSERT_TRUE(f.set(*tmpl, v, ctx, err)) << f.name << ": " << err;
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
    // The nurse had no agent of her own: hers is the template's.
    auto* agent = body->GetComponent<ash::NavMeshAgent>();
    ASSERT_TRUE(agent);
    EXPECT_FLOAT_EQ(agent->angularSpeed, 321.0f);
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.7f);
}

// The views name fields the shipped assets holder has, with the same types, and hold its values.
TEST_F(FieldCopyTest, TheAssetViewsTakeEveryFieldTheyNameFromTheAssetsHolder) {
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
