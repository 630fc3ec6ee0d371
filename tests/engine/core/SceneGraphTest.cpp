// Hierarchy: sibling order, find by path and tag, world poses.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "tests/support/EngineFixture.h"

using namespace ash;

namespace {

// Builds small object trees to check sibling order, lookup by path and tag, and how positions
// combine through parents. Lookups through GameObject skip inactive objects, while a search from a
// Transform still reaches them, and the tests compare the two on the same tree. The rotation and
// smoothing helpers are tested separately without the engine fixture, as they need no scene.
class SceneGraphTest : public ashtest::EngineTest {};

// Names come out in the order of children(), so comparing the vectors checks the order as well as
// the membership.
std::vector<std::string> ChildNames(Transform* t) {
    std::vector<std::string> out;
    for (Transform* c : t->children()) out.push_back(c->gameObject()->name);
    return out;
}

TEST_F(SceneGraphTest, SiblingOrderCanBeChanged) {
    GameObject* root = GameObject::Create("Canvas");
    for (const char* n : {"a", "b", "c"}) GameObject::Create(n, root->transform());
    Transform* c = root->transform()->Find("c");
    c->SetAsFirstSibling();
    EXPECT_EQ(ChildNames(root->transform()), (std::vector<std::string>{"c", "a", "b"}));
    c->SetAsLastSibling();
    EXPECT_EQ(ChildNames(root->transform()), (std::vector<std::string>{"a", "b", "c"}));
    // The index is the object's place after the move: "a" leaves the front and lands at 1, "b"
    // slides to 0 and "c" stays at 2.
    root->transform()->Find("a")->SetSiblingIndex(1);
    EXPECT_EQ(ChildNames(root->transform()), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(c->GetSiblingIndex(), 2);
}

TEST_F(SceneGraphTest, FindByPathFindsActiveObjectsOnly) {
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* shop = GameObject::Create("ShopMenu", canvas->transform());
    GameObject* coins = GameObject::Create("Coins", shop->transform());
    GameObject* text = GameObject::Create("Text", coins->transform());
    EXPECT_EQ(GameObject::Find("Canvas/ShopMenu/Coins/Text"), text);
    EXPECT_EQ(GameObject::Find("Coins"), coins) << "a plain name is looked up anywhere";
    EXPECT_EQ(GameObject::Find("Canvas/ShopMenu/Missing"), nullptr);
    // Only the middle object is switched off; Text keeps its own flag, so the failed lookup shows
    // that inactive ancestors count.
    shop->SetActive(false);
    EXPECT_EQ(GameObject::Find("Canvas/ShopMenu/Coins/Text"), nullptr);
    EXPECT_EQ(canvas->transform()->Find("ShopMenu/Coins/Text"), text->transform())
        << "a transform's Find also sees inactive children";
}

TEST_F(SceneGraphTest, TagsFindActiveObjects) {
    GameObject* a = GameObject::Create("z1");
    a->tag = "zombie";
    GameObject* b = GameObject::Create("z2");
    b->tag = "zombie";
    GameObject::Create("h")->tag = "human";
    b->SetActive(false);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("zombie"), std::vector<GameObject*>{a});
    EXPECT_EQ(GameObject::FindWithTag("human")->name, "h");
}

TEST_F(SceneGraphTest, WorldPoseComposesThroughParents) {
    GameObject* parent = GameObject::Create("p");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("c", parent->transform());
    child->transform()->SetLocalPosition({0, 0, 1});
    Vector3 p = child->transform()->position();
    EXPECT_NEAR(p.x, 12.0f, 1e-4f);  // forward of a parent turned 90° is +x, scaled by 2
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    // Works the pose backwards: the offset from the parent is (0, 0, -4), undoing the 90° turn
    // gives (4, 0, 0), and dividing by the scale of 2 leaves a local x of 2.
    child->transform()->SetPosition({10, 0, -4});
    EXPECT_NEAR(child->transform()->localPosition().x, 2.0f, 1e-4f);
    // Reparenting keeps the world position by default.
    child->transform()->SetParent(nullptr);
    EXPECT_NEAR(child->transform()->position().z, -4.0f, 1e-4f);
}

TEST(MathTest, UnityStyleRotations) {
    EXPECT_NEAR((Quaternion::Euler(0, 90, 0) * Vector3::forward()).x, 1.0f, 1e-5f);
    Vector3 e = Quaternion::Euler(30, 200, 10).eulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3);
    // Angles come back in the 0 to 360 range, so 200 is expected rather than -160.
    EXPECT_NEAR(e.y, 200, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
    // The direction is not of unit length; only its heading, halfway between +z and +x, decides
    // the 45° yaw.
    Quaternion look = Quaternion::LookRotation({1, 0, 1});
    EXPECT_NEAR(look.eulerAngles().y, 45, 1e-3);
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 0, 1}), 90, 1e-4);
    // Turning from +z to +x about up counts as positive, matching the Euler yaw tested first.
    EXPECT_NEAR(Vector3::SignedAngle({0, 0, 1}, {1, 0, 0}, Vector3::up()), 90, 1e-4);
    // The step limit here is in radians, whereas Quaternion::RotateTowards below takes degrees.
    Vector3 r = Vector3::RotateTowards({0, 0, 1}, {1, 0, 0}, 45 * Mathf::Deg2Rad, 0);
    EXPECT_NEAR(Vector3::Angle(r, {0, 0, 1}), 45, 1e-3);
    Quaternion q = Quaternion::RotateTowards(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 30);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), 30, 1e-3);
    // Carries the velocity from one call to the next, so it must live outside the loop. 200 steps
    // of 0.02 s make 4 s, many times the 0.3 s smoothing time.
    float v = 0;
    float x = 0;
    for (int i = 0; i < 200; ++i) x = Mathf::SmoothDamp(x, 10, v, 0.3f, 1000, 0.02f);
    EXPECT_NEAR(x, 10, 1e-2);
}

}  // namespace
