/*
 * Sets up and tears down the physics world shared by the world tests and builds its actors in
 * code, without prefabs. SetUp starts the engine, then physics, then the game's world, and
 * installs the recording hooks last, so what the scripts ask of the managers lands in lists that a
 * test can read. The makers place objects by their foot or hinge point and work out the collider
 * centres themselves. Walk then drives a character by stepping frames.
 */
#include "tests/game/world/WorldFixture.h"

#include "game/world/WorldInstall.h"

namespace worldtest {

void WorldTest::SetUp() {
    EngineTest::SetUp();
    ash::InstallPhysics();
    game::InstallWorld();
    game::WorldHooks::Install(hooks);
}

// Takes the recorder out while the engine is still up, so that it does not stay installed after
// this fixture is gone.
void WorldTest::TearDown() {
    game::WorldHooks::Install(nullptr);
    EngineTest::TearDown();
}

ash::GameObject* WorldTest::Floor() {
    auto* g = ash::GameObject::Create("Ground");
    // The box is 1 m thick, so a centre at -0.5 puts the walking surface at y = 0, reaching 20 m
    // each way.
    g->transform()->SetPosition({0, -0.5f, 0});
    g->AddComponent<ash::BoxCollider>()->SetSize({40, 1, 40});
    return g;
}

game::DoorScript* WorldTest::MakeDoor(ash::Vector3 hinge, float lockStrength, float spring) {
    auto* g = ash::GameObject::Create("Door");
    g->tag = "door";
    g->transform()->SetPosition(hinge);
    auto* panel = ash::GameObject::Create("Panel", g->transform());
    panel->tag = "door";
    // The panel spans x from 0.02 to 0.98 and y from 0.03 to 2.03, which keeps it clear of the
    // floor as it swings.
    panel->transform()->SetLocalPosition({0.5f, 1.03f, 0});
    panel->AddComponent<ash::BoxCollider>()->SetSize({0.96f, 2.0f, 0.05f});
    auto* vol = ash::GameObject::Create("NavVolume", g->transform());
    vol->transform()->SetLocalPosition({0.5f, 1.0f, 0});
    auto* nm = vol->AddComponent<ash::NavMeshModifierVolume>();
    nm->size = {1.0f, 2.0f, 0.3f};
    nm->SetEnabled(false);
    auto* rb = g->AddComponent<ash::Rigidbody>();
    rb->SetMass(20.0f);
    rb->SetUseGravity(false);
    auto* j = g->AddComponent<ash::HingeJoint>();
    j->SetLimits({-120.0f, 120.0f, 0.0f});
    j->SetUseLimits(true);
    if (spring > 0) {
        j->SetSpring({spring, 8.0f, 0.0f});
        j->SetUseSpring(true);
    }
    auto* d = g->AddComponent<game::DoorScript>();
    d->lockStrength = lockStrength;
    // Rebake records read this volume's state; with several doors only the one made last is
    // watched.
    hooks->watchedVolume = nm;
    return d;
}

game::FurnitureScript* WorldTest::MakeFurniture(const std::string& name, ash::Vector3 at, float mass) {
    auto* g = ash::GameObject::Create(name);
    g->tag = "furniture";
    // Half the box height, so the underside rests at the given point.
    g->transform()->SetPosition(at + ash::Vector3{0, 0.5f, 0});
    g->AddComponent<ash::BoxCollider>()->SetSize({0.5f, 1.0f, 0.5f});
    g->AddComponent<ash::Rigidbody>()->SetMass(mass);
    g->AddComponent<ash::AudioSource>();
    g->AddComponent<game::FurnitureToucherChecker>();
    auto* f = g->AddComponent<game::FurnitureScript>();
    f->noisiness = 0.7f;
    f->soundVolume = 0.4f;
    return f;
}

ash::Rigidbody* WorldTest::MakeWalker(const std::string& name, const std::string& tag, ash::Vector3 feet) {
    auto* g = ash::GameObject::Create(name);
    // The capsule's half height is 0.9, so it starts 0.02 m above the given feet.
    g->transform()->SetPosition(feet + ash::Vector3{0, 0.92f, 0});
    auto* c = ash::GameObject::Create("MainCollider", g->transform());
    c->tag = tag;
    auto* cap = c->AddComponent<ash::CapsuleCollider>();
    cap->SetRadius(0.3f);
    cap->SetHeight(1.8f);
    cap->SetFriction(0.0f);
    auto* rb = g->AddComponent<ash::Rigidbody>();
    rb->SetMass(70.0f);
    rb->SetFreezeRotation(true);
    return rb;
}

void WorldTest::Walk(ash::Rigidbody* walker, ash::Vector3 velocity, float seconds) {
    int n = static_cast<int>(seconds / ash::Time::fixedDeltaTime + 0.5f);
    for (int i = 0; i < n; ++i) {
        ash::Vector3 v = walker->velocity();
        // Set again before each step, as contacts may have slowed the body; the vertical part is
        // kept so that gravity still acts.
        walker->SetVelocity({velocity.x, v.y, velocity.z});
        Steps(1);
    }
    walker->SetVelocity({0, walker->velocity().y, 0});
}

}  // namespace worldtest
