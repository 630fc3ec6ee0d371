#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "tests/engine/physics/PhysicsTest.h"

namespace ashtest {
namespace {

using ash::Vector3;

// Writes down every contact and trigger callback it gets, with the physics step it came in.
struct Recorder : ash::Component {
    ASH_COMPONENT(Recorder)
public:
    struct Entry {
        std::string what;
        std::string other;
        int step;
        Vector3 normal;
    };
    std::vector<Entry> log;
    // Optional reactions, run inside the callback.
    std::function<void(Recorder&, const ash::Collision*, ash::Collider*)> onEnter;

    static int Step() { return int(ash::Time::fixedTime / 0.02 + 0.5); }
    void OnCollisionEnter(const ash::Collision& c) override {
        log.push_back({"enter", c.gameObject->name, Step(), c.contacts.empty() ? Vector3{} : c.contacts[0].normal});
        if (onEnter) onEnter(*this, &c, c.collider);
    }
    void OnCollisionStay(const ash::Collision& c) override { log.push_back({"stay", c.gameObject->name, Step(), {}}); }
    void OnCollisionExit(const ash::Collision& c) override { log.push_back({"exit", c.gameObject->name, Step(), {}}); }
    void OnTriggerEnter(ash::Collider& o) override {
        log.push_back({"trigger enter", o.gameObject()->name, Step(), {}});
        if (onEnter) onEnter(*this, nullptr, &o);
    }
    void OnTriggerStay(ash::Collider& o) override { log.push_back({"trigger stay", o.gameObject()->name, Step(), {}}); }
    void OnTriggerExit(ash::Collider& o) override { log.push_back({"trigger exit", o.gameObject()->name, Step(), {}}); }

    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& e : log) n += e.what == what;
        return n;
    }
    // Every entry between the first and the last is `middle`, and those two are `first` and `last`,
    // one step apart from their neighbours: one enter, a stay per step, one exit.
    void ExpectOneSpan(const std::string& first, const std::string& middle, const std::string& last) const {
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log.front().what, first);
        EXPECT_EQ(log.back().what, last);
        for (size_t i = 1; i + 1 < log.size(); ++i) {
            EXPECT_EQ(log[i].what, middle) << "entry " << i;
            EXPECT_EQ(log[i].step, log[i - 1].step + 1) << "entry " << i;
        }
        EXPECT_EQ(log.back().step, log[log.size() - 2].step + 1);
    }
};
ASH_DEFINE_COMPONENT(Recorder)
void Recorder::Reflect(ash::TypeInfo&) {}

class ContactTest : public PhysicsTest {};

TEST_F(ContactTest, EnterOnceStayEveryStepExitOnce) {
    auto* floor = Floor();
    auto* floorLog = floor->AddComponent<Recorder>();
    // The body is the parent; its collider sits on a child: both objects hear the contact.
    auto* crate = ash::GameObject::Create("Crate");
    crate->transform()->SetPosition({0, 1.0f, 0});
    auto* shell = ash::GameObject::Create("Shell", crate->transform());
    shell->AddComponent<ash::BoxCollider>()->SetSize({1, 1, 1});
    auto* shellLog = shell->AddComponent<Recorder>();
    auto* crateLog = crate->AddComponent<Recorder>();
    Dynamic(crate, 5.0f);
    Steps(60);
    ASSERT_EQ(crateLog->Count("enter"), 1);
    EXPECT_GT(crateLog->Count("stay"), 20);
    // Lifted away: the contact ends.
    crate->transform()->SetPosition({0, 5.0f, 0});
    Steps(3);
    crate->GetComponent<ash::Rigidbody>()->SetKinematic(true);
    Steps(5);
    for (Recorder* r : {crateLog, shellLog, floorLog}) {
        r->ExpectOneSpan("enter", "stay", "exit");
        EXPECT_EQ(r->Count("exit"), 1);
    }
    EXPECT_EQ(crateLog->log.front().other, "Floor");
    EXPECT_EQ(floorLog->log.front().other, "Shell");
    // Normals point from the other side towards the receiver.
    EXPECT_GT(crateLog->log.front().normal.y, 0.9f);
    EXPECT_LT(floorLog->log.front().normal.y, -0.9f);
}

TEST_F(ContactTest, CollisionTellsTheOtherSide) {
    auto* floor = Floor();
    auto* ball = ash::GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 2.0f, 0});
    ball->AddComponent<ash::SphereCollider>()->SetRadius(0.2f);
    auto* ballBody = Dynamic(ball, 1.0f);
    const ash::Collision* seen = nullptr;
    ash::Collision copy;
    auto* floorLog = floor->AddComponent<Recorder>();
    floorLog->onEnter = [&](Recorder&, const ash::Collision* c, ash::Collider*) {
        copy = *c;
        seen = &copy;
    };
    Steps(50);
    ASSERT_TRUE(seen);
    EXPECT_EQ(copy.gameObject, ball);
    EXPECT_EQ(copy.transform, ball->transform());
    EXPECT_EQ(copy.rigidbody, ballBody);
    EXPECT_EQ(copy.collider, ball->GetComponent<ash::SphereCollider>());
    ASSERT_FALSE(copy.contacts.empty());
    EXPECT_NEAR(copy.contacts[0].point.y, 0.0f, 0.05f);
    // Dropped from 1.8 m: about 5.9 m/s downwards against the floor.
    EXPECT_NEAR(copy.relativeVelocity.y, -5.9f, 0.4f);
}

TEST_F(ContactTest, TriggerEnterStayExitForAWalker) {
    Floor();
    auto* zone = Box("Zone", {0, 1.0f, 3.0f}, {2, 2, 1});
    zone->GetComponent<ash::BoxCollider>()->SetTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    auto* rb = Character("Walker", {0, 0, 0});
    auto* walkerLog = rb->gameObject()->AddComponent<Recorder>();
    for (int i = 0; i < 150; ++i) {
        rb->SetVelocity({0, rb->velocity().y, 2.0f});
        Steps(1);
    }
    EXPECT_GT(rb->position().z, 5.0f);  // walked straight through
    for (Recorder* r : {zoneLog, walkerLog}) {
        Recorder triggers;
        for (const auto& e : r->log)
            if (e.what.rfind("trigger", 0) == 0) triggers.log.push_back(e);
        triggers.ExpectOneSpan("trigger enter", "trigger stay", "trigger exit");
        // Inside while the capsule (0.6 m across) overlaps the 1 m deep zone at 2 m/s: 0.8 s.
        EXPECT_NEAR(double(triggers.log.size()), 40.0, 2.0);
        EXPECT_EQ(triggers.log.front().other, r == zoneLog ? "Walker" : "Zone");
    }
    EXPECT_TRUE(zoneLog->log.size() == size_t(zoneLog->Count("trigger enter") + zoneLog->Count("trigger stay") +
                                               zoneLog->Count("trigger exit")))
        << "no solid contact with a trigger";
}

// A walker whose capsule was switched off and on again (a story hiding a survivor from taps)
// still sets off the triggers it walks into afterwards. The people's capsule sits on a child of the body ("MainCollider"), as in the prefabs.
class SwitchedCollider : public ContactTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SwitchedCollider, StillMeetsTriggersAfterwards) {
    Floor();
    auto* zone = Box("Zone", {0, 1.0f, 3.0f}, {2, 2, 1});
    zone->GetComponent<ash::BoxCollider>()->SetTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    ash::Rigidbody* rb = nullptr;
    ash::CapsuleCollider* cap = nullptr;
    if (!GetParam()) {
        rb = Character("Walker", {0, 0, 0});
        cap = rb->gameObject()->GetComponent<ash::CapsuleCollider>();
    } else {
        auto* g = ash::GameObject::Create("Walker");
        g->transform()->SetPosition({0, 0, 0});
        auto* child = ash::GameObject::Create("MainCollider");
        child->transform()->SetParent(g->transform(), false);
        cap = child->AddComponent<ash::CapsuleCollider>();
        cap->SetRadius(0.3f);
        cap->SetHeight(1.8f);
        cap->SetCenter({0, 0.9f, 0});
        cap->SetFriction(0.0f);
        rb = g->AddComponent<ash::Rigidbody>();
        rb->SetMass(70.0f);
        rb->SetFreezeRotation(true);
    }
    Steps(5);
    cap->SetEnabled(false);
    Steps(5);
    cap->SetEnabled(true);
    Steps(5);
    for (int i = 0; i < 150; ++i) {
        rb->SetVelocity({0, rb->velocity().y, 2.0f});
        Steps(1);
    }
    EXPECT_GT(rb->position().z, 5.0f);
    EXPECT_EQ(zoneLog->Count("trigger enter"), 1);
    EXPECT_EQ(zoneLog->Count("trigger exit"), 1);
}

INSTANTIATE_TEST_SUITE_P(Colliders, SwitchedCollider, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnAChild" : "OnTheBody"; });

TEST_F(ContactTest, KinematicBodyMovedThroughATriggerIsSeen) {
    auto* zone = Box("Zone", {0, 1.0f, 3.0f}, {2, 2, 1});
    zone->GetComponent<ash::BoxCollider>()->SetTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    auto* car = Box("Car", {0, 1.0f, 0}, {1, 1, 1});
    Dynamic(car, 100.0f)->SetKinematic(true);
    for (int i = 0; i < 100; ++i) {
        car->transform()->SetPosition(car->transform()->position() + Vector3{0, 0, 0.05f});
        Steps(1);
    }
    zoneLog->ExpectOneSpan("trigger enter", "trigger stay", "trigger exit");
    EXPECT_EQ(zoneLog->log.front().other, "Car");
}

class DisableInCallbackTest : public ContactTest, public ::testing::WithParamInterface<bool> {};

// The walker picks a thing up on first touch (a coin's trigger, a crate's box): the thing's
// collider goes off inside the callback and is gone for everything from then on.
TEST_P(DisableInCallbackTest, ColliderDisabledInACallbackIsGoneAtOnce) {
    const bool trigger = GetParam();
    Floor();
    auto* thing = Box("Thing", {0, 0.5f, 2.0f}, {1, 1, 1});
    auto* shape = thing->GetComponent<ash::BoxCollider>();
    shape->SetTrigger(trigger);
    auto* thingLog = thing->AddComponent<Recorder>();
    auto* rb = Character("Walker", {0, 0, 0});
    auto* walkerLog = rb->gameObject()->AddComponent<Recorder>();
    bool rayHitBefore = false, rayHitAfter = true;
    size_t overlapAfter = 1;
    auto pickUp = [&](Recorder&, const ash::Collision*, ash::Collider* other) {
        if (other != shape) return;  // the floor
        // A ray across the thing, clear of the walker.
        rayHitBefore = ash::Physics::Raycast({-3, 0.5f, 2.2f}, {1, 0, 0}, 6.0f);
        other->SetEnabled(false);
        rayHitAfter = ash::Physics::Raycast({-3, 0.5f, 2.2f}, {1, 0, 0}, 6.0f);
        overlapAfter = ash::Physics::OverlapSphere({0, 0.5f, 2.2f}, 0.1f).size();
    };
    walkerLog->onEnter = pickUp;
    thingLog->onEnter = [&](Recorder& r, const ash::Collision* c, ash::Collider* other) {
        if (other == rb->GetComponent<ash::CapsuleCollider>()) pickUp(r, c, shape);
    };
    for (int i = 0; i < 100; ++i) {
        rb->SetVelocity({0, rb->velocity().y, 2.0f});
        Steps(1);
    }
    const std::string enter = trigger ? "trigger enter" : "enter";
    // Whichever side was called first switched the thing off; the other side was not called.
    int thingCalls = int(thingLog->log.size());
    for (const auto& e : walkerLog->log)
        if (e.other == "Thing") {
            ++thingCalls;
            EXPECT_EQ(e.what, enter);
        }
    EXPECT_EQ(thingCalls, 1);
    for (const auto& e : thingLog->log) EXPECT_EQ(e.what, enter);
    EXPECT_EQ(rayHitBefore, !trigger);
    EXPECT_FALSE(rayHitAfter);
    EXPECT_EQ(overlapAfter, 0u);
    EXPECT_GT(rb->position().z, 3.5f);  // nothing in the way any more
}

INSTANTIATE_TEST_SUITE_P(Kinds, DisableInCallbackTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Trigger") : std::string("Solid"); });

// Destroys whatever touches its object, from inside the callback.
struct Duelist : ash::Component {
    ASH_COMPONENT(Duelist)
public:
    void OnCollisionEnter(const ash::Collision& c) override {
        ++(*calls);
        ash::DestroyImmediate(c.gameObject);
    }
    int* calls = nullptr;
};
ASH_DEFINE_COMPONENT(Duelist)
void Duelist::Reflect(ash::TypeInfo&) {}

TEST_F(ContactTest, ObjectDestroyedByAnEarlierCallbackOfTheStepIsSkipped) {
    // Each side destroys the other on contact: whichever is called first wins, and the loser,
    // destroyed earlier in the same dispatch, is not called.
    int calls = 0;
    for (int i = 0; i < 3; ++i) {
        auto* slab = Box("Slab" + std::to_string(i), {float(i) * 3.0f, -0.5f, 0}, {2, 1, 2});
        slab->AddComponent<Duelist>()->calls = &calls;
        auto* b = Box("Box" + std::to_string(i), {float(i) * 3.0f, 0.6f, 0}, {1, 1, 1});
        b->AddComponent<Duelist>()->calls = &calls;
        Dynamic(b, 1.0f);
    }
    Steps(30);
    EXPECT_EQ(calls, 3);
    for (int i = 0; i < 3; ++i) {
        bool slab = ash::GameObject::Find("Slab" + std::to_string(i)) != nullptr;
        bool box = ash::GameObject::Find("Box" + std::to_string(i)) != nullptr;
        EXPECT_NE(slab, box) << "pair " << i << ": exactly one side survives";
    }
    EXPECT_FALSE(log.Contains("failed"));
}

// Bodies destroyed while touching, and an engine reset with bodies still in the world, leave
// nothing dangling (the sanitizer build checks).
TEST_F(ContactTest, DestroyingBodiesInContactIsClean) {
    Floor();
    auto* b = Box("Box", {0, 0.6f, 0}, {1, 1, 1});
    b->AddComponent<Recorder>();
    Dynamic(b, 1.0f);
    Steps(10);
    ash::DestroyImmediate(b);
    Steps(5);
    auto* other = Box("Other", {3, 0.6f, 0}, {1, 1, 1});
    Dynamic(other, 1.0f);
    Steps(10);
    ash::Engine::Reset();  // everything goes, the world last
    EXPECT_FALSE(log.Contains("failed"));
}

}  // namespace
}  // namespace ashtest
