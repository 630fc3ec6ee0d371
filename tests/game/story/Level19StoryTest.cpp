// Level 19 as shipped, the first elevator: on a fresh install the help panel holds the game until
// it is closed; the nurse runs in panic; the story stays until the survivor's ride shuts the doors,
// then the body's collider is off and the ride ends the level.
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/NPCScript.h"
#include "game/world/ElevatorScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

using ash::GameObject;

class Level19Story : public ashtest::GameRunTest {
protected:
    static bool Shown(const char* path) {
        GameObject* g = GameObject::Find(path);
        return g && g->activeInHierarchy();
    }
    static void Put(GameObject* who, const char* at) {
        ash::Vector3 p = GameObject::Find(at)->transform()->position();
        p.y = who->transform()->position().y;
        who->transform()->SetPosition(p);
        if (auto* rb = who->GetComponent<ash::Rigidbody>()) rb->SetVelocity(ash::Vector3::zero());
    }
};

TEST_F(Level19Story, HelpThenPanicAndTheRideTakesTheBodysColliderAndEndsTheLevel) {
    ash::PlayerPrefs::DeleteAll();
    ASSERT_TRUE(game::StartRun(19, ""));
    Frames(1);
    auto* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm);
    ASSERT_TRUE(Until(1.0f, [] { return Shown("Canvas/HelpMenu"); })) << "no elevator help";
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    GameObject::Find("Canvas/HelpMenu/Card/CloseButton")->GetComponent<ash::Button>()->Press();
    Frames(2);
    EXPECT_EQ(ash::Time::timeScale, 1.0f);
    EXPECT_FALSE(gm->disableInput);
    ASSERT_TRUE(GameObject::Find("CutScene")) << "the story left before the ride";

    auto* nurse = GameObject::Find("Characters/Nurse")->GetComponent<game::NPCScript>();
    ASSERT_TRUE(nurse);
    ASSERT_TRUE(Until(20.0f, [&] { return nurse->panicRun || nurse->attacked || nurse->isDead; }))
        << "the nurse never ran";

    // The ride: on the call mat until the doors stand open, then to the back of the cabin.
    ashtest::TakeTheZombiesAway(*gm);
    Frames(1);
    GameObject* player = GameObject::Find("Characters/PlayerJason");
    auto* lift = GameObject::Find("Enviroment/Elevator/Lift")->GetComponent<game::ElevatorScript>();
    auto* collider = GameObject::Find("Characters/Body/MainCollider")->GetComponent<ash::Collider>();
    ASSERT_TRUE(player && lift && collider);
    Put(player, "Enviroment/Elevator/Lift/CallMat");
    ASSERT_TRUE(Until(4.0f, [&] { return lift->opened; })) << "the doors did not open";
    EXPECT_TRUE(GameObject::Find("CutScene")) << "the story left when the doors opened";
    Put(player, "Enviroment/Elevator/Lift/Inside");
    ASSERT_TRUE(Until(4.0f, [&] { return lift->realClosed; })) << "the doors did not shut";
    Frames(2);
    EXPECT_FALSE(collider->enabled());
    EXPECT_FALSE(GameObject::Find("CutScene")) << "the story outlived the ride";
    ASSERT_TRUE(Until(2.0f, [] { return Shown("Canvas/WinMenu"); })) << "the ride did not end the level";
}

}  // namespace
