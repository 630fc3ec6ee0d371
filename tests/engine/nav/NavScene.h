#pragma once

// Scene pieces for the navigation tests: a floor, walls, furniture and characters built from
// physics colliders the way levels build them.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/EngineFixture.h"

namespace navtest {

using ash::Vector3;

class NavTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ash::InstallPhysics();
        ash::InstallNavigation();
    }

    // A floor whose top is at y = 0, centred on (cx, cz).
    ash::GameObject* Floor(float width, float depth, float cx = 0.0f, float cz = 0.0f) {
        auto* g = ash::GameObject::Create("Ground");
        g->transform()->SetPosition({cx, -0.1f, cz});
        g->AddComponent<ash::BoxCollider>()->SetSize({width, 0.2f, depth});
        return g;
    }

    // A box standing on the floor: centre (x, z) on the floor, size along x, height, along z.
    ash::GameObject* Box(const std::string& tag, float x, float z, float sx, float sz, float height = 2.5f) {
        auto* g = ash::GameObject::Create(tag);
        g->tag = tag;
        g->transform()->SetPosition({x, height * 0.5f, z});
        g->AddComponent<ash::BoxCollider>()->SetSize({sx, height, sz});
        return g;
    }
    ash::GameObject* Wall(float x, float z, float sx, float sz) { return Box("wall", x, z, sx, sz); }

    ash::NavMeshSurface* Surface() {
        if (!surface_) {
            surface_ = ash::GameObject::Create("NavMeshSurface")->AddComponent<ash::NavMeshSurface>();
            // These scenes tag their moving parts and heavy pieces as a game would.
            surface_->ignoredTags = {"door", "zombie"};
            surface_->fixtureTags = {"furniture", "wall"};
        }
        return surface_;
    }
    void Build() { Surface()->BuildNavMesh(); }
    void Update() {
        Surface()->UpdateNavMesh();
        Surface()->CompleteUpdate();
    }

    ash::NavMeshPath Path(const Vector3& from, const Vector3& to) {
        ash::NavMeshPath p;
        ash::NavMesh::CalculatePath(from, to, ash::kNavWalkableAreaMask, p);
        return p;
    }

    // A character as the game makes one: an upright capsule on a body that does not tip over.
    ash::NavMeshAgent* Character(const Vector3& at, float speed, const std::string& tag = "zombie") {
        auto* g = ash::GameObject::Create(tag);
        g->tag = tag;
        g->transform()->SetPosition(at);
        auto* cap = g->AddComponent<ash::CapsuleCollider>();
        cap->SetRadius(0.3f);
        cap->SetHeight(1.8f);
        cap->SetCenter({0, 0.9f, 0});
        cap->SetFriction(0.0f);
        auto* rb = g->AddComponent<ash::Rigidbody>();
        rb->SetMass(70.0f);
        rb->SetFreezeRotation(true);
        auto* agent = g->AddComponent<ash::NavMeshAgent>();
        agent->speed = speed;
        agent->acceleration = 20.0f;
        agent->radius = 0.3f;
        agent->updateRotation = false;
        return agent;
    }

    static float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

private:
    ash::NavMeshSurface* surface_ = nullptr;
};

}  // namespace navtest
