/*
 * Builds the small world the human tests run in: engine systems, a recording host and a zombie
 * world, then survivors and pickups on request. Tests either call a survivor's methods directly or
 * use Touch to hand it a pickup's collider without stepping physics.
 */
#include "tests/game/humans/HumansFixture.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/humans/Pickups.h"
#include "game/zombies/ZombieWorld.h"

namespace humanstest {

void HumansTest::SetUp() {
    EngineTest::SetUp();
    ash::InstallPhysics();
    ash::InstallAnimation();
    game::InstallHumans();
    host = std::make_shared<RecordingHost>();
    game::HumanHost::Install(host);
    // Gives indices 0 to 22 an entry, empty until AddModelTemplate fills it.
    host->assets.pickUpModelTemplates.resize(23);
    // Noise goes on to the zombies' hearing and the noise bar of the steered survivor.
    zombies = std::make_shared<game::ZombieWorld>();
    game::ZombieWorld::Install(zombies);
}

game::PlayerScript* HumansTest::MakeSurvivor(const std::string& name, bool animator) {
    auto* g = ash::GameObject::Create(name);
    g->tag = "human";
    auto* rb = g->AddComponent<ash::Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetFreezeRotation(true);
    auto* col = ash::GameObject::Create("MainCollider", g->transform());
    col->AddComponent<ash::CapsuleCollider>();
    ash::Transform* t = g->transform();
    // Each bone becomes the parent of the next, so t ends at HEAD_CONTAINER and the heads below
    // hang there, while bodies hang from the root.
    for (const char* bone : {"Bip001", "Bip001 Pelvis", "Bip001 Spine", "Bip001 Neck", "Bip001 Head", "HEAD_CONTAINER"})
        t = ash::GameObject::Create(bone, t)->transform();
    for (const char* head : {"head_16_longhair_A", "head_28_cap_A", "head_46_police_A", "head_48_police_C"})
        ash::GameObject::Create(head, t)->SetActive(head == std::string("head_16_longhair_A"));
    for (const char* body : {"Body_23_swimsuit", "Body_47_doctor", "Body_41_police_B"})
        ash::GameObject::Create(body, g->transform())->SetActive(body == std::string("Body_23_swimsuit"));
    if (animator) g->AddComponent<ash::Animator>()->SetController(std::string_view("MaleAnimController"));
    // Added last, when rigid body, collider, meshes and animator are already there to be found.
    auto* p = g->AddComponent<game::PlayerScript>();
    // Host and zombies both follow the survivor made last, so a second call moves them off the
    // first.
    host->player = g;
    zombies->player = g;
    return p;
}

ash::GameObject* HumansTest::MakePickup(const std::string& name, const std::string& equipmentName, ash::Vector3 at) {
    auto* g = ash::GameObject::Create(name);
    g->tag = "equipment";
    g->transform()->SetPosition(at);
    g->AddComponent<ash::SphereCollider>()->SetTrigger(true);
    g->AddComponent<game::EquipmentScript>()->equipmentName = equipmentName;
    ash::GameObject::Create(name + "_model", g->transform());
    return g;
}

void HumansTest::AddModelTemplate(size_t index, const std::string& name) {
    auto& models = host->assets.pickUpModelTemplates;
    // Index 23 grows the table to 24; a lower index leaves its size alone.
    if (models.size() <= index) models.resize(index + 1);
    models[index] = ash::GameObject::CreateTemplate(name);
}

void HumansTest::Touch(game::PlayerScript* p, ash::GameObject* obj) {
    auto* c = obj->GetComponent<ash::SphereCollider>();
    // A failed ASSERT leaves only Touch; the calling test carries on.
    ASSERT_NE(c, nullptr);
    p->OnTriggerEnter(*c);
}

}  // namespace humanstest
