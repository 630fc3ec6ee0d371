// Level 20 as shipped: Jason arrives in the elevator's cabin, the doors start to open and shut
// again, and Bill speaks up. With the cabin clear the talk runs to its end and episode 1 ends in
// the win menu; with a zombie in the cabin the talk stops after Bill's first line, which stays on
// the screen, and the level goes on as play.
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/core/GameManagerScript.h"
#include "game/ui/DialogScript.h"
#include "game/ui/Localization.h"
#include "game/world/ElevatorScript.h"
#include "game/world/ZombieDetectorScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

using ash::GameObject;

class Level20Story : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        ash::PlayerPrefs::DeleteAll();  // a first arrival: the story is due
        ASSERT_TRUE(game::StartRun(20, ""));
        Frames(1);
        gm = game::GameManagerScript::instance();
        ASSERT_TRUE(gm);
        start = ash::Time::time;
        GameObject* lift = GameObject::Find("Enviroment/Elevator/Lift");
        GameObject* cabin = GameObject::Find("Enviroment/Elevator/Lift/CabinVolume");
        ASSERT_TRUE(lift && cabin);
        elevator = lift->GetComponent<game::ElevatorScript>();
        detector = cabin->GetComponent<game::ZombieDetectorScript>();
        ASSERT_TRUE(elevator && detector);
    }
    static bool Shown(const char* path) {
        GameObject* g = GameObject::Find(path);
        return g && g->activeInHierarchy();
    }
    static std::string Line() {
        GameObject* menu = GameObject::Find("Canvas/DialogMenu");
        auto* d = menu ? menu->GetComponent<game::DialogScript>() : nullptr;
        return d && d->dialogText ? d->dialogText->text : std::string();
    }
    static GameObject* Player() { return GameObject::Find("Characters/PlayerJason"); }
    static float Flat(const ash::Vector3& a, const ash::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
    // The doors start to open, turn back and shut again with Jason still in the cabin.
    void ArrivalPlays() {
        GameObject* inside = GameObject::Find("Enviroment/Elevator/Lift/Inside");
        ASSERT_TRUE(inside);
        EXPECT_LT(Flat(Player()->transform()->position(), inside->transform()->position()), 0.3f)
            << "Jason does not arrive in the cabin";
        EXPECT_TRUE(gm->disableInput);
        ASSERT_TRUE(Until(4.0f, [&] { return !elevator->realClosed; })) << "the doors never started to open";
        ASSERT_TRUE(Until(6.0f, [&] { return elevator->realClosed; })) << "the doors did not shut again";
        EXPECT_FALSE(Shown("Canvas/WinMenu")) << "the arrival rode on to the next level";
        EXPECT_TRUE(Shown("Canvas/SkipButton"));
    }
    game::GameManagerScript* gm = nullptr;
    double start = 0;
    game::ElevatorScript* elevator = nullptr;
    game::ZombieDetectorScript* detector = nullptr;
};

TEST_F(Level20Story, TheTalkRunsToItsEndAndEpisodeOneEndsInTheWinMenu) {
    ArrivalPlays();
    ASSERT_TRUE(Until(30.0f, [] { return Shown("Canvas/DialogMenu"); })) << "Bill never spoke";
    EXPECT_EQ(Line(), game::Txt("Dialog4/Bill1"));
    ASSERT_TRUE(Until(10.0f, [] { return Line() == game::Txt("Dialog4/Jason1"); })) << "the talk stopped after Bill's first line";
    EXPECT_TRUE(gm->disableInput) << "the survivor walks off during the talk";
    ASSERT_TRUE(Until(100.0f, [] { return Shown("Canvas/WinMenu"); })) << "the episode never ended";
    EXPECT_EQ(ash::Time::timeScale, 0.0f);
    GameObject* text = GameObject::Find("Canvas/WinMenu/Text");
    ASSERT_TRUE(text && text->GetComponent<ash::Text>());
    EXPECT_EQ(text->GetComponent<ash::Text>()->text, game::Txt("UI/EpisodeComplete", 1));
    EXPECT_NE(text->GetComponent<ash::Text>()->text.find('1'), std::string::npos);
    EXPECT_FALSE(GameObject::Find("Canvas/DialogMenu"));
    EXPECT_FALSE(GameObject::Find("Canvas/SkipButton"));
}

TEST_F(Level20Story, AZombieInTheCabinStopsTheTalkAfterBillsFirstLine) {
    ArrivalPlays();
    // One of the floor's zombies slipped in while the doors stood half open.
    GameObject* zombie = GameObject::Find("Characters/Sleeper");
    ASSERT_TRUE(zombie);
    // Bill's first line comes 23.8 s after the start.
    ASSERT_TRUE(Until(25.0f, [&] { return ash::Time::time - start > 22.5; }));
    ASSERT_FALSE(Shown("Canvas/DialogMenu")) << "Bill spoke before the zombie got in";
    GameObject* inside = GameObject::Find("Enviroment/Elevator/Lift/Inside");
    ash::Vector3 at = inside->transform()->position() + ash::Vector3{0.9f, 0.0f, 0.0f};
    at.y = zombie->transform()->position().y;
    zombie->transform()->SetPosition(at);
    ASSERT_TRUE(Until(10.0f, [] { return Shown("Canvas/DialogMenu"); })) << "Bill never spoke";
    EXPECT_TRUE(detector->zombieInside);
    EXPECT_EQ(Line(), game::Txt("Dialog4/Bill1"));
    Frames(2);
    EXPECT_FALSE(gm->disableInput) << "the survivor is left frozen beside the zombie";
    EXPECT_FALSE(GameObject::Find("Canvas/SkipButton")) << "the skip button would still end the episode";
    // The level goes on: Bill's line stays, nothing else is said, no episode end.
    Until(5.0f, [] { return Shown("Canvas/WinMenu"); });
    EXPECT_FALSE(Shown("Canvas/WinMenu")) << "the episode ended with a zombie in the cabin";
    EXPECT_TRUE(Shown("Canvas/DialogMenu"));
    EXPECT_EQ(Line(), game::Txt("Dialog4/Bill1"));
    EXPECT_NE(ash::Time::timeScale, 0.0f);
}

}  // namespace
