#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/HumanoidPoser.h"
#include "engine/render/Light.h"
#include "engine/render/ModelBuilder.h"
#include "tests/engine/render/RenderFixture.h"

using namespace ash;

// The leak check at exit stops every thread of the process to scan it; with the software GL
// driver's worker threads of this suite's many model uploads it dies on a signal of its own
// (after the tests passed), depending on the memory layout of the run. The render code's leaks are
// still looked for by the game suites, which draw the same models through the same renderer.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

class VariantTest : public rendertest::RenderTest {
protected:
    void Stage() {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        auto* c = cam->AddComponent<Camera>();
        c->fieldOfView = 30;
        c->backgroundColor = Color::FromBytes(40, 40, 48);
        GameObject* sun = GameObject::Create("Sun");
        auto* l = sun->AddComponent<Light>();
        l->lightType = LightType::Directional;
        l->intensity = 0.7f;
        sun->transform()->SetEulerAngles({50, 200, 0});
    }
    // Points the camera at `look` from the character's front-right.
    void Aim(Vector3 look, float distance) {
        Transform* cam = GameObject::Find("Main Camera")->transform();
        cam->SetPosition(look + Vector3{0.4f, 0.3f, 1.0f}.normalized() * distance);
        cam->LookAt(look);
    }
    void ExpectAllDifferent(const std::vector<std::pair<std::string, OverlayImage>>& shots) {
        for (size_t i = 0; i < shots.size(); ++i)
            for (size_t j = i + 1; j < shots.size(); ++j)
                EXPECT_GT(rendertest::Difference(shots[i].second, shots[j].second), 0.01f)
                    << shots[i].first << " and " << shots[j].first << " look the same";
    }
};

// Every head and body mesh the equipment can select is drawn on its own; no two may look alike.
TEST_F(VariantTest, EveryHeadAndBodyVariantLooksDifferent) {
    for (const char* kind : {"Male", "Female"}) {
        GameObject* c = BuildHumanoid("Model", kind);
        Stage();
        Frames(1);
        Transform* heads = c->transform()->Find(HumanoidBones::kHeadContainer);
        std::vector<std::string> headNames, bodyNames;
        for (Transform* h : heads->children()) headNames.push_back(h->gameObject()->name);
        for (Transform* b : c->transform()->children())
            if (b->gameObject()->name.find("ody") != std::string::npos) bodyNames.push_back(b->gameObject()->name);
        ASSERT_GE(headNames.size(), 6u);
        ASSERT_EQ(bodyNames.size(), 6u);
        std::vector<std::pair<std::string, OverlayImage>> headShots, bodyShots;
        Aim(c->transform()->Find(HumanoidBones::kHead)->position() + Vector3{0, 0.15f, 0}, 1.3f);
        for (const auto& h : headNames) {
            ASSERT_TRUE(ShowHeadVariant(*c, h));
            headShots.emplace_back(h, Shot(160, 160, std::string("variant-") + h));
        }
        Aim({0, 1.0f, 0}, 4.2f);
        for (const auto& b : bodyNames) {
            ASSERT_TRUE(ShowBodyVariant(*c, b));
            bodyShots.emplace_back(b, Shot(200, 360, std::string("variant-") + b));
        }
        ExpectAllDifferent(headShots);
        ExpectAllDifferent(bodyShots);
        DestroyImmediate(c);
        for (GameObject* g : {GameObject::Find("Main Camera"), GameObject::Find("Sun")}) DestroyImmediate(g);
    }
}

}  // namespace

namespace {

// The four zombie kinds side by side, walking: each must look unlike the others.
TEST_F(VariantTest, ZombieKindsAreTellableApart) {
    Stage();
    std::vector<std::pair<std::string, OverlayImage>> shots;
    for (const char* kind : {"Zombie", "FatZombie", "SWATZombie", "ZombieMarine"}) {
        GameObject* z = BuildHumanoid(kind, kind);
        z->GetComponent<HumanoidPoser>()->state = "Walk";
        Frames(10);
        Aim({0, 1.0f, 0}, 4.2f);
        shots.emplace_back(kind, Shot(200, 360, std::string("kind-") + kind));
        DestroyImmediate(z);
    }
    ExpectAllDifferent(shots);
}

}  // namespace
