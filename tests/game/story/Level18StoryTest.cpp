// Level 18 as shipped: one of its two exits is open on each attempt, either one can be, and the
// open one, like the key wherever it was scattered to, can be walked to from the start.
#include <set>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "game/humans/HumanScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

using ash::GameObject;

class Level18Story : public ashtest::GameRunTest {};

// A child of "Enviroment", shown or hidden.
GameObject* Placed(const std::string& name) {
    GameObject* env = GameObject::Find("Enviroment");
    if (!env) return nullptr;
    for (ash::Transform* t : env->transform()->children())
        if (t->gameObject()->name == name) return t->gameObject();
    return nullptr;
}

// A complete path on the floor's navigation mesh from `from` to within 0.6 m of `to` (a pickup or
// an exit's mat stands on the floor the survivor's capsule walks into).
bool Walkable(const ash::Vector3& from, const ash::Vector3& to) {
    ash::NavMeshHit end;
    if (!ash::NavMesh::SamplePosition(to, end, 0.6f, ash::kNavAllAreas)) return false;
    ash::NavMeshPath path;
    ash::NavMesh::CalculatePath(from, end.position, ash::kNavAllAreas, path);
    return path.status == ash::NavMeshPathStatus::PathComplete;
}

TEST_F(Level18Story, EitherExitOpensAndTheOpenOneAndTheKeyCanBeReached) {
    std::set<std::string> opened;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        ash::Random::InitState(seed);
        ASSERT_TRUE(game::StartRun(18, ""));
        Frames(2);
        GameObject* west = Placed("ExitDoorWest");
        GameObject* east = Placed("ExitDoorEast");
        ASSERT_TRUE(west && east) << "seed " << seed;
        ASSERT_NE(west->activeSelf(), east->activeSelf()) << "seed " << seed << ": not exactly one exit open";
        GameObject* exit = west->activeSelf() ? west : east;
        opened.insert(exit->name);
        const ash::Vector3 start = GameObject::Find("Characters/PlayerJason")->transform()->position();
        const ash::Vector3 mat = exit->transform()->position() - exit->transform()->forward() * 0.5f;
        EXPECT_TRUE(Walkable(start, mat)) << "seed " << seed << ": " << exit->name << " cannot be reached";
        GameObject* key = GameObject::Find("Enviroment/Key");
        ASSERT_TRUE(key) << "seed " << seed;
        EXPECT_TRUE(Walkable(start, key->transform()->position())) << "seed " << seed << ": the key cannot be reached";
        EXPECT_TRUE(GameObject::Find("Characters/Body")->GetComponent<game::HumanScript>()->isDead);
    }
    EXPECT_EQ(opened.size(), 2u) << "six attempts opened only " << *opened.begin();
}

}  // namespace
