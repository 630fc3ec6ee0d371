// The bite seen on the screen: the fight bar over the person, its face, the timed bite, the dead
// skins of the bite and the rising, blood, and what a fallen survivor leaves behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/Content.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "game/humans/FightRecord.h"
#include "game/humans/Pickups.h"
#include "tests/game/humans/HumansFixture.h"
#include "tests/game/zombies/ZombieScene.h"

namespace {

using game::HumanScript;
using game::ZombieScript;

// Plays a bite from the grab to the rising on a stage with a camera, a canvas and a recording
// host, and checks what it leaves on the screen and on the ground. Held() starts a real fight, the
// tests move the clock with Frames, Seconds or RunUntil, and Skin() reads back which dead material
// a model wears. The two parameterised fixtures reuse the stage for drops and for skins. The host
// and the fight record are installed globally in SetUp, so TearDown takes them out before the base
// fixture ends.
class DeathBiteTest : public zombietest::ZombieTest {
protected:
    void SetUp() override {
        ZombieTest::SetUp();
        ash::InstallRendering(true);
        ash::InstallUI();
        ash::InstallContent();
        game::InstallHumans();
        host = std::make_shared<humanstest::RecordingHost>();
        host->assetsLoaded = true;
        game::HumanHost::Install(host);
        record = std::make_shared<game::FightRecord>();
        game::FightRecord::Install(record);
        Floor();
        ash::GameObject* cam = ash::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        // From behind and above, looking at the origin, so a person who moves towards +x also
        // moves right on the screen. The test of the moving bar relies on this.
        cam->transform()->SetPosition({0, 12, -6});
        cam->transform()->LookAt({0, 0, 0});
        cam->AddComponent<ash::Camera>();
        ash::GameObject* canvas = ash::GameObject::Create("Canvas");
        canvas->AddComponent<ash::Canvas>();
        // Another child is on the canvas before the bar is made. Without it, sibling index 0 would
        // prove nothing about the order.
        ash::GameObject::Create("Button", canvas->transform())->AddComponent<ash::RectTransform>();
    }
    void TearDown() override {
        game::FightRecord::Install(nullptr);
        game::HumanHost::Install(nullptr);
        ZombieTest::TearDown();
    }
    // A person with a painted head and body the skins can tint, held by a zombie in front of it.
    HumanScript* Held(ZombieScript*& z, float protection = 0.1f) {
        HumanScript* h = Human({0, 0, 0}, "Nurse");
        // The renderers get no material here, so Skin() calls both models "living" until a dead
        // skin is put on.
        h->headModel = ash::GameObject::Create("head", h->transform());
        h->headModel->AddComponent<ash::MeshRenderer>();
        h->bodyModel = ash::GameObject::Create("body", h->transform());
        h->bodyModel->AddComponent<ash::MeshRenderer>();
        h->headObj = ash::GameObject::Create("Head", h->transform());
        h->headObj->transform()->SetLocalPosition({0, 1.6f, 0});
        // Yaw 180 turns the zombie back towards the person at the origin, 0.6 m away.
        z = Zombie({0, 0, 0.6f}, {.yaw = 180.0f});
        z->attackStrength = 1.0f;
        Frames(1);
        z->GrabHuman(h->gameObject());
        // This sets the length of the fight even though the grab has already happened. At attack
        // strength 1 a full bar lasts 3 s times the protection, so the default 0.1 gives 0.3 s.
        h->protection = protection;
        return h;
    }
    // A model without a renderer reads as "living" too, so that answer alone does not prove the
    // model can be tinted.
    static std::string Skin(const ash::Ref<ash::GameObject>& model) {
        auto* r = model->GetComponent<ash::MeshRenderer>();
        return r && r->material ? r->material->name : std::string("living");
    }

    std::shared_ptr<humanstest::RecordingHost> host;
    std::shared_ptr<game::FightRecord> record;
};

TEST_F(DeathBiteTest, FightBarSitsFirstOnTheCanvasOverTheTorsoAndShowsTheFaceOfTheFill) {
    ZombieScript* z = nullptr;
    HumanScript* h = Held(z, 3.0f);  // 9 s to drain
    Frames(1);
    ash::GameObject* bar = h->healthBar.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->transform()->GetSiblingIndex(), 0) << "behind every control";
    ASSERT_TRUE(h->lifeFillImage && h->emojiImage);
    ash::Vector2 start = bar->GetComponent<ash::RectTransform>()->anchoredPosition;
    EXPECT_EQ(h->emojiImage->sprite->name, "EmojiStrong");
    // After 4 of the 9 seconds the fill is about 0.56, which shows the middling face. The 2.5 s
    // further down bring it to about 0.28, which shows the weak one.
    Seconds(4.0f);
    EXPECT_NEAR(h->lifeFillImage->fillAmount, 1.0f - 4.0f / 9.0f, 0.02f);
    EXPECT_EQ(h->emojiImage->sprite->name, "EmojiMiddling");
    // The bar goes with the person while the fight lasts.
    h->transform()->SetPosition({1.0f, 0, 0});
    Frames(1);
    EXPECT_GT(bar->GetComponent<ash::RectTransform>()->anchoredPosition.x, start.x + 10.0f);
    Seconds(2.5f);
    EXPECT_EQ(h->emojiImage->sprite->name, "EmojiWeak");
}

TEST_F(DeathBiteTest, BiteTakesOnePointTwoSecondsThenPalesTheFaceAndTheZombieStandsOverTheBody) {
    ZombieScript* z = nullptr;
    HumanScript* h = Held(z);
    // The bar empties in about 0.3 s, so the limit of 1 s leaves room and still fails if the drain
    // stalls.
    ASSERT_TRUE(RunUntil([&] { return h->isDead; }, 1.0f));
    // The two waits stand on either side of the 1.2 s bite: at 1.1 s it must still be going on, at
    // 1.3 s it must be over.
    Seconds(1.1f);
    EXPECT_TRUE(h->attacked) << "still in the zombie's teeth";
    EXPECT_EQ(Skin(h->headModel), "living");
    // A person without a main collider passes; if there is one, it must be off during the bite.
    EXPECT_FALSE(h->mainCollider ? h->mainCollider->enabled() : false);
    Seconds(0.2f);
    EXPECT_FALSE(h->attacked);
    EXPECT_EQ(h->emojiIndex, 3);
    EXPECT_EQ(h->emojiImage->sprite->name, "EmojiBitten");
    EXPECT_FLOAT_EQ(h->emojiImage->transform()->localScale().x, 1.2f);
    EXPECT_EQ(Skin(h->headModel), "DeadCitizenBitten");
    EXPECT_EQ(Skin(h->bodyModel), "living");
    EXPECT_EQ(z->state, ZombieScript::State::idle);
    EXPECT_FALSE(z->attackTarget);
    // The number of splatters may vary from one to three, so the test checks the range.
    EXPECT_GE(h->splattersMade, 1);
    EXPECT_LE(h->splattersMade, 3);
    Seconds(3.0f);
    EXPECT_NE(h->healthBar.Get(), nullptr) << "the bar stays over the body";
}

TEST_F(DeathBiteTest, SteeredSurvivorHeldSeesThePulsingArrowUntilTheZombieIsKnockedDown) {
    ash::GameObject* arrow = ash::GameObject::Create("AttackArrow", ash::GameObject::Find("Canvas")->transform());
    arrow->AddComponent<ash::RectTransform>();
    arrow->SetActive(false);
    ZombieScript* z = nullptr;
    HumanScript* h = Held(z, 10.0f);
    host->player = h->gameObject();
    h->StopAllCoroutines();  // the grab ran before the person was steered: start the fight again
    h->attacked = true;
    h->StartCoroutine(h->FightingRoutine());
    Frames(1);
    EXPECT_TRUE(arrow->activeSelf());
    EXPECT_TRUE(record->playerAttacked);
    Frames(30);  // it grows from nothing first, then pulses
    // Both start outside the expected range, so the first sample replaces them.
    float smallest = 10.0f, largest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        smallest = std::min(smallest, arrow->transform()->localScale().x);
        largest = std::max(largest, arrow->transform()->localScale().x);
    }
    EXPECT_GT(largest, 0.95f);
    EXPECT_LT(smallest, 0.4f);
    EXPECT_GE(smallest, 0.2f);
    h->weaponType = "fight";
    // With no critical chance the blow cannot be a head shot, so the fight has to end by the
    // knockdown.
    h->critChance = 0.0f;
    h->attackPower = 1000.0f;  // the blow knocks down
    h->animHit = "right";
    h->ResolveHit();
    EXPECT_FALSE(arrow->activeSelf());
    EXPECT_FALSE(record->playerAttacked);
    EXPECT_EQ(h->healthBar.Get(), nullptr);
}

struct DropCase {
    bool twoPlayers;
    bool steered;
    // The expected result; the two fields above are the conditions.
    bool keyDropped;
};

class DeathDropTest : public DeathBiteTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DeathDropTest, FallenSurvivorLeavesTheKeyOnlySteeredOnATwoSurvivorLevelAndAlwaysItsGun) {
    const DropCase& c = GetParam();
    BakeNavMesh();
    auto pickup = [](const char* name, int bullets) {
        ash::GameObject* t = ash::GameObject::CreateTemplate(name);
        t->tag = "equipment";
        t->AddComponent<game::EquipmentScript>()->bullets = bullets;
        return ash::Ref<ash::GameObject>(t);
    };
    // The slots left empty hold nothing to drop; this test fills just the key's and the
    // revolver's.
    host->assets.pickUpObjTemplates.assign(26, {});
    host->assets.pickUpObjTemplates[0] = pickup("Key", 0);
    host->assets.pickUpObjTemplates[19] = pickup("Revolver", 6);
    host->twoPlayers = c.twoPlayers;
    ash::GameObject* g = ash::GameObject::Create("PlayerEmily");
    // Kept inactive while the components are added, so the survivor wakes with its body already
    // kinematic.
    g->SetActive(false);
    g->AddComponent<ash::Rigidbody>()->SetKinematic(true);
    auto* p = g->AddComponent<game::PlayerScript>();
    g->SetActive(true);
    p->torso = ash::GameObject::Create("Backpack_container", g->transform());
    p->torso->transform()->SetLocalPosition({0, 0.3f, 0});
    p->haveKey = true;
    p->weapon = HumanScript::Weapon::Revolver;
    // Two rounds left, against six in the template, so the check below can tell the survivor's own
    // gun from a fresh copy.
    p->bullets = {2, 0};
    if (c.steered) host->player = g;
    p->DeathAnimDone();
    std::vector<std::string> drops;
    // The templates carry this tag as well. The cases without a key rely on the search not
    // returning them.
    for (ash::GameObject* d : ash::GameObject::FindGameObjectsWithTag("equipment")) {
        drops.push_back(d->name);
        EXPECT_FLOAT_EQ(d->transform()->position().y, 0.5f);
        if (d->name.find("Revolver") != std::string::npos) {
            EXPECT_EQ(d->GetComponent<game::EquipmentScript>()->bullets, 2);
        }
    }
    auto has = [&](const char* n) {
        return std::any_of(drops.begin(), drops.end(), [&](const std::string& d) { return d.find(n) != std::string::npos; });
    };
    EXPECT_EQ(has("Key"), c.keyDropped);
    EXPECT_TRUE(has("Revolver"));
    EXPECT_EQ(g->tag, "humanBody");
    EXPECT_EQ(p->torso->layer, 12);
}

// The second and third rows each take away one condition, which is enough to hold the key back.
INSTANTIATE_TEST_SUITE_P(Levels, DeathDropTest,
                         ::testing::Values(DropCase{true, true, true}, DropCase{true, false, false},
                                           DropCase{false, true, false}));

struct SkinCase {
    int lightMode;
    // How far the decay has already gone at the bite: a higher value starts on a later skin and
    // skips the stages before it.
    int bittenState;
    const char* bite;
    const char* stage1;  // head and body at fill 0.4, or "" when skipped
    const char* stage2;
    const char* risen;
};

class DeathSkinTest : public DeathBiteTest, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(DeathSkinTest, BiteAndRisingStagesTintHeadAndBodyFromTheTable) {
    const SkinCase& c = GetParam();
    world->lightMode = static_cast<game::LightMode>(c.lightMode);
    ZombieScript* z = nullptr;
    HumanScript* h = Held(z);
    z->hunger = 0.0f;  // a sated zombie leaves the body to rise
    h->bittenState = c.bittenState;
    ASSERT_TRUE(RunUntil([&] { return !h->attacked; }, 2.0f));
    EXPECT_EQ(Skin(h->headModel), c.bite);
    h->DeathAnimDone();
    // The rising takes 20 s, so this is fill 0.45, just past the first stage at 0.4. The next wait
    // brings it to 0.85 and the last one to 20.5 s, past the rising.
    Seconds(20.0f * 0.45f);
    if (*c.stage1) {
        EXPECT_EQ(Skin(h->headModel), c.stage1);
        EXPECT_EQ(Skin(h->bodyModel), c.stage1);
    } else {
        EXPECT_EQ(Skin(h->headModel), c.bite);
    }
    Seconds(20.0f * 0.4f);
    if (*c.stage2) {
        EXPECT_EQ(Skin(h->bodyModel), c.stage2);
    }
    // Taken before the rising, which removes the HumanScript; h must not be used after that.
    ash::Ref<ash::GameObject> head = h->headModel;
    ash::Ref<ash::GameObject> body = h->gameObject();
    Seconds(3.5f);
    ASSERT_EQ(body->GetComponent<HumanScript>(), nullptr) << "risen";
    EXPECT_EQ(Skin(head), c.risen);
}

// Light mode 2 expects the same stages with the Light materials. Bitten state 1 starts on Rising1
// and moves on to Rising2, while state 2 starts on Rising2 and keeps it until the body has risen.
INSTANTIATE_TEST_SUITE_P(
    Table, DeathSkinTest,
    ::testing::Values(SkinCase{0, 0, "DeadCitizenBitten", "DeadCitizenRising1", "DeadCitizenRising2", "DeadCitizenRisen"},
                      SkinCase{2, 0, "DeadCitizenBittenLight", "DeadCitizenRising1Light", "DeadCitizenRising2Light",
                               "DeadCitizenRisenLight"},
                      SkinCase{0, 1, "DeadCitizenRising1", "", "DeadCitizenRising2", "DeadCitizenRisen"},
                      SkinCase{0, 2, "DeadCitizenRising2", "", "", "DeadCitizenRisen"}));

TEST_F(DeathBiteTest, FallenBodyBleedsAPuddleUnderTheHead) {
    ZombieScript* z = nullptr;
    HumanScript* h = Held(z);
    ASSERT_TRUE(RunUntil([&] { return !h->attacked; }, 2.0f));
    // An object counts once if it has the puddle component or if its name begins with BloodPuddle,
    // even when both are true.
    auto puddles = [] {
        int n = 0;
        for (ash::GameObject* g : ash::GameObject::FindGameObjectsWithTag("Untagged"))
            n += g->GetComponent<game::BloodPaddleScript>() != nullptr || g->name.rfind("BloodPuddle", 0) == 0;
        return n;
    };
    // The fall starts the bleeding, and the puddle has to appear between 0.4 and 0.6 s later.
    h->BodyFallSound();
    Seconds(0.4f);
    EXPECT_EQ(puddles(), 0);
    Seconds(0.2f);
    EXPECT_EQ(puddles(), 1);
}

}  // namespace
