#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

namespace ashtest {

// A fresh engine with physics, and builders for the usual scene pieces.
class PhysicsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ash::InstallPhysics();
    }

    // Physics steps of 0.02 s (one per frame at this frame length).
    void Steps(int n) {
        for (int i = 0; i < n; ++i) ash::Engine::Get().Frame(ash::Time::fixedDeltaTime);
    }

    static ash::GameObject* Box(const std::string& name, ash::Vector3 pos, ash::Vector3 size, int layer = 0) {
        auto* g = ash::GameObject::Create(name);
        g->layer = layer;
        g->transform()->SetPosition(pos);
        g->AddComponent<ash::BoxCollider>()->SetSize(size);
        return g;
    }
    static ash::GameObject* Floor() { return Box("Floor", {0, -0.5f, 0}, {60, 1, 60}); }

    static ash::Rigidbody* Dynamic(ash::GameObject* g, float mass) {
        auto* rb = g->AddComponent<ash::Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }

    // A character: a dynamic capsule (radius 0.3 m, height 1.8 m) with frozen rotation, standing on y = 0.
    static ash::Rigidbody* Character(const std::string& name, ash::Vector3 feet) {
        auto* g = ash::GameObject::Create(name);
        g->transform()->SetPosition(feet + ash::Vector3{0, 0.9f, 0});
        auto* cap = g->AddComponent<ash::CapsuleCollider>();
        cap->SetRadius(0.3f);
        cap->SetHeight(1.8f);
        cap->SetFriction(0.0f);
        auto* rb = g->AddComponent<ash::Rigidbody>();
        rb->SetMass(70.0f);
        rb->SetFreezeRotation(true);
        return rb;
    }

    // A door leaf 1 m wide, 2 m tall, 5 cm thick, hinged on its left edge at `hinge` about the vertical.
    static ash::HingeJoint* Door(ash::Vector3 hinge, float minDeg, float maxDeg, float mass = 20.0f) {
        auto* g = ash::GameObject::Create("Door");
        g->tag = "door";
        g->transform()->SetPosition(hinge);
        auto* leaf = ash::GameObject::Create("Leaf", g->transform());
        leaf->tag = "door";
        leaf->transform()->SetLocalPosition({0.5f, 1.03f, 0});  // clear of the floor
        leaf->AddComponent<ash::BoxCollider>()->SetSize({1.0f, 2.0f, 0.05f});
        auto* rb = Dynamic(g, mass);
        rb->SetUseGravity(false);
        auto* j = g->AddComponent<ash::HingeJoint>();
        j->SetLimits({minDeg, maxDeg, 0.0f});
        j->SetUseLimits(true);
        return j;
    }
};

}  // namespace ashtest
