/*
 * Plays the info panel from the outside: a real run is started in a small generated room, a world
 * point is turned into a screen press, and the panels and bars are read back. Start must come
 * first in each test, since it writes the room file, launches the run and fills the pointers that
 * the other helpers use. Lit rooms cover what each panel shows and when it closes; dark rooms
 * cover which things the survivor's light lets the player inspect. The last tests cover switching
 * between two survivors and a body that rises while a panel is open.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIModel.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/HumanScript.h"
#include "game/humans/Pickups.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

using ash::GameObject;
using ash::Vector3;
using game::AssetsHolder;
using game::GameManagerScript;
using game::GameMenuHandler;
using game::HumanScript;
using game::PlayerScript;
using game::ZombieScript;

// A small room: Jason (and Emily in a two-survivor level) near the front, a zombie facing the back
// wall on the left, a nurse on the right and a wrench on the floor.
std::string RoomLevel(int lightMode, bool twoPlayers) {
    // Both variants are ten characters wide, like the other rows, and keep J in the same column,
    // so adding Emily does not move Jason.
    std::string survivors = twoPlayers ? "#...J.E..#" : "#...J....#";
    // The text is spliced from raw pieces. RoomLevel(1, true) yields "lightMode": 1 and
    // "twoPlayers": true, with the E row as the eighth of ten.
    return std::string(R"({"level": 3, "lightMode": )") + std::to_string(lightMode) +
           R"(, "twoPlayers": )" + (twoPlayers ? "true" : "false") + R"(,
      "map": ["####XX####", "#........#", "#........#", "#........#", "#........#", "#........#",
              "#........#", ")" + survivors + R"(", "#........#", "##########"],
      "zombies": [{"kind": "Zombie", "at": [2, 2], "rotation": 0}],
      "humans": [{"kind": "NPC", "name": "Nurse", "at": [7, 2], "rotation": 0}],
      "pickups": [{"kind": "Wrench", "at": [7, 6]}]})";
}

class InfoPanel : public ashtest::GameRunTest {
protected:
    void SetUp() override {
        ash::Input::Reset();
        // Input and camera get the same size, so a point from WorldToScreenPoint can be used as a
        // pointer position unchanged.
        ash::Input::SetScreenSize(1080, 1920);
        ash::Camera::SetTargetSize(1080, 1920);
        GameRunTest::SetUp();
        // A fatal assertion inside the base SetUp leaves only that function, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure()) return;
        game::Localization::SetLanguage("English", false);
    }
    void TearDown() override {
        // Input is static state, so it is cleared to keep a press from reaching the next test.
        ash::Input::Reset();
        GameRunTest::TearDown();
    }

    void Start(int lightMode, bool twoPlayers = false) {
        const std::string file = TempDir() + "/room.json";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before StartRun reads it.
        std::ofstream(file) << RoomLevel(lightMode, twoPlayers);
        ASSERT_TRUE(game::StartRun(-1, file));
        Frames(2);
        gm = GameManagerScript::instance();
        ASSERT_TRUE(gm && gm->AH && gm->GMH);
        ah = gm->AH.Get();
        menu = gm->GMH.Get();
        player = gm->ControlledPlayer();
        ASSERT_TRUE(player);
        // Entries in these lists can be null, hence the check before each use. The room places one
        // zombie and one nurse, so it does not matter that the last match wins.
        for (const auto& z : gm->zombieList)
            if (z && z->GetComponent<ZombieScript>()) zombie = z->GetComponent<ZombieScript>();
        for (const auto& h : gm->humanList)
            if (h && h->name.find("Nurse") != std::string::npos) nurse = h->GetComponent<HumanScript>();
        for (GameObject* e : GameObject::FindGameObjectsWithTag("equipment"))
            if (e->name.find("Wrench") != std::string::npos) wrench = e;
        // Asserted together because the tests use these pointers without checking them again.
        ASSERT_TRUE(zombie && nurse && wrench);
    }

    // A press and release on the screen over a point of the world.
    void TapAt(const Vector3& world) {
        // The point is projected once and used for both press and release, so the pointer stays
        // put even if the camera moves in between. Each half gets its own frame.
        Vector3 s = ash::Camera::main()->WorldToScreenPoint(world);
        ash::Input::PointerButton(0, true, {s.x, s.y});
        Frames(1);
        ash::Input::PointerButton(0, false, {s.x, s.y});
        Frames(1);
    }
    // The default height aims at the middle of a standing figure. Things lying on the floor need a
    // lower value, such as 0.3 for the wrench.
    void Tap(GameObject* g, float height = 0.9f) { TapAt(g->transform()->position() + Vector3{0, height, 0}); }

    bool Open(const ash::Ref<GameObject>& panel) const { return panel && panel->activeSelf(); }
    bool AnyPanel() const { return Open(ah->infoMenuHuman) || Open(ah->infoMenuZombie) || Open(ah->infoMenuObject); }
    // A missing image gives -1, which matches no real fill, so the test fails on the comparison
    // instead of crashing.
    static float Fill(const ash::Ref<ash::Image>& img) { return img ? img->fillAmount : -1.0f; }

    // Puts the zombie `angle` degrees off the flat forward of the survivor's light, `distance`
    // metres from it.
    void ZombieOffBeam(float angle, float distance) {
        ash::Transform* light = player->lightSource->transform();
        Vector3 fwd = light->forward();
        // The forward is flattened and normalized again, so the angle is measured in the floor
        // plane and distance really is in metres, however much the light tilts.
        fwd.y = 0;
        fwd = fwd.normalized();
        // To whichever side leaves the zombie further from the near wall, so the camera sees it.
        Vector3 left = light->position() + (ash::Quaternion::AngleAxis(-angle, Vector3::up()) * fwd) * distance;
        Vector3 right = light->position() + (ash::Quaternion::AngleAxis(angle, Vector3::up()) * fwd) * distance;
        Vector3 at = left.z > right.z ? left : right;
        // The height of the light is dropped and the zombie stands on the floor, so distance is
        // horizontal; the straight line from the light is somewhat longer.
        zombie->transform()->SetPosition({at.x, 0, at.z});
    }
    float LampRange() const {
        auto* l = player->lightSource->GetComponentInChildren<ash::Light>(true);
        // Without a Light the range is 0, which makes a distance computed from it 0 as well.
        return l ? l->range : 0.0f;
    }

    // Set by Start and not owned here: the objects belong to the running level.
    GameManagerScript* gm = nullptr;
    AssetsHolder* ah = nullptr;
    GameMenuHandler* menu = nullptr;
    PlayerScript* player = nullptr;
    ZombieScript* zombie = nullptr;
    HumanScript* nurse = nullptr;
    GameObject* wrench = nullptr;
};

TEST_F(InfoPanel, TapOnZombieOpensItsPanelWithItsBarsAndPortrait) {
    Start(0);
    Tap(zombie->gameObject());
    ASSERT_TRUE(menu->infoMenuActive);
    EXPECT_TRUE(Open(ah->infoMenuZombie));
    EXPECT_FALSE(Open(ah->infoMenuHuman));
    EXPECT_EQ(ah->infoMenuZombieName->text, game::Txt("Info/Zombie"));
    EXPECT_EQ(ah->infoMenuZombieDescription->text, game::Txt("Info/ZombieText"));
    EXPECT_FALSE(ah->infoMenuZombieName->text.empty());
    // The bar is full at a strength of 2; a strength of 1 fills half of it.
    EXPECT_NEAR(Fill(ah->zombieAttackImage), zombie->attackStrength * 0.5f, 1e-5f);
    EXPECT_NEAR(Fill(ah->hungerImage), zombie->hunger, 1e-5f);
    const float x = zombie->speed * zombie->HungerMultiplier();
    // The speed bar maps 0.46 to empty and 1.2 to full, clamped outside that range. An effective
    // speed of 0.83 gives 0.37 / 0.74, half a bar.
    EXPECT_NEAR(Fill(ah->zombieSpeedImage), std::clamp((x - 0.46f) / 0.74f, 0.0f, 1.0f), 1e-4f);

    // The portrait: a still copy in the panel picture, drawn by the interface, acting as nothing.
    GameObject* clone = menu->clone.Get();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->transform()->parent(), ah->infoMenuZombieImage->transform());
    EXPECT_TRUE(clone->GetComponent<ash::UIModel>());
    EXPECT_FALSE(clone->GetComponent<ZombieScript>());
    EXPECT_FALSE(clone->GetComponent<ash::Collider>());
    // Colliders may remain on the children of the copy, but they have to be disabled so that the
    // portrait takes no part in the physics.
    for (ash::Collider* c : clone->GetComponentsInChildren<ash::Collider>(true)) EXPECT_FALSE(c->enabled());
    EXPECT_EQ(clone->transform()->localScale(), (Vector3{200, 200, 200}));
    EXPECT_FLOAT_EQ(clone->transform()->localPosition().z, -45.0f);
    EXPECT_EQ(clone->GetComponent<ash::RectTransform>()->anchoredPosition, (ash::Vector2{0, -174}));
    // The copy neither joins the level's zombies nor leaves the live one changed.
    Frames(30);
    size_t live = 0;
    // Null entries are skipped, so the count is of zombies that exist. The room starts with one,
    // and a portrait that registered itself would make it two.
    for (const auto& z : gm->zombieList) live += z ? 1 : 0;
    EXPECT_EQ(live, 1u);
    // The inner picture shows only over a dead zombie.
    auto* inner = ah->infoMenuZombieImage->transform()->Find("Image")->gameObject()->GetComponent<ash::Image>();
    EXPECT_FALSE(inner->enabled());
}

TEST_F(InfoPanel, DeadZombiePanelShowsTheMarkAndTheBodyLyingAsItFell) {
    Start(0);
    // Death is staged through the flag and the tag, without playing the fall.
    zombie->isDead = true;
    zombie->gameObject()->tag = "zombieBody";
    Tap(zombie->gameObject(), 0.3f);
    ASSERT_TRUE(Open(ah->infoMenuZombie));
    auto* inner = ah->infoMenuZombieImage->transform()->Find("Image")->gameObject()->GetComponent<ash::Image>();
    EXPECT_TRUE(inner->enabled());
    ASSERT_TRUE(menu->clone);
    // This is the animator of the copy, not of the zombie in the room.
    auto* anim = menu->clone->GetComponent<ash::Animator>();
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "Death A immediate");
}

TEST_F(InfoPanel, TapOnPersonOpensTheHumanPanelWithProtectionSpeedAndWeapon) {
    Start(0);
    // Set before the tap so that the expected fills are known: 0.8 is 0.4 of a full protection of
    // 2, and a speed of 0.9 on the 0.4 to 1.1 scale gives 0.5 / 0.7, about 0.71.
    nurse->protection = 0.8f;
    nurse->speed = 0.9f;
    Tap(nurse->gameObject());
    ASSERT_TRUE(Open(ah->infoMenuHuman));
    EXPECT_TRUE(menu->infoMenuActive);
    EXPECT_FALSE(Open(ah->infoMenuZombie));
    EXPECT_NEAR(Fill(ah->protectionImage), 0.4f, 1e-5f);
    EXPECT_NEAR(Fill(ah->humanSpeedImage), (0.9f - 0.4f) / 0.7f, 1e-5f);
    EXPECT_EQ(ah->infoMenuHumanName->text, game::Txt("Info/Nurse"));
    ASSERT_TRUE(ah->humanWeaponImage->sprite);
    // The weapon picture is recognized by its sprite name, which must equal the name of the weapon
    // value.
    EXPECT_EQ(ah->humanWeaponImage->sprite->name, std::string(game::ToName(nurse->weapon)));
    ASSERT_TRUE(menu->clone);
    EXPECT_EQ(menu->clone->transform()->parent(), ah->infoMenuHumanImage->transform());
    EXPECT_FALSE(menu->clone->GetComponent<HumanScript>());
}

TEST_F(InfoPanel, TapOnTheSurvivorNamesHim) {
    Start(0);
    Tap(player->gameObject());
    ASSERT_TRUE(Open(ah->infoMenuHuman));
    EXPECT_EQ(ah->infoMenuHumanName->text, game::Txt("Info/Jason"));
    EXPECT_FALSE(ah->infoMenuHumanName->text.empty());
}

TEST_F(InfoPanel, TapOnPickupOpensTheObjectPanel) {
    Start(0);
    Tap(wrench, 0.3f);
    ASSERT_TRUE(Open(ah->infoMenuObject));
    EXPECT_TRUE(menu->infoMenuActive);
    EXPECT_EQ(ah->infoMenuObjectName->text, game::Txt("Equip/Wrench"));
    EXPECT_EQ(ah->infoMenuObjectDescription->text, game::Txt("Equip/WrenchText"));
    // In the object panel the inner picture carries the thing's own sprite, while in the zombie
    // panel it is the mark of death.
    auto* inner = ah->infoMenuObjectImage->transform()->Find("Image")->gameObject()->GetComponent<ash::Image>();
    ASSERT_TRUE(inner->sprite);
    EXPECT_EQ(inner->sprite->name, "Wrench");
    EXPECT_FALSE(menu->clone);  // things have a picture, not a portrait
}

TEST_F(InfoPanel, TapOnTheFloorOrAnUntaggedThingChangesNothing) {
    Start(0);
    // Kept to show that a tap on nothing leaves even the texts of the closed panel alone.
    const std::string title = ah->infoMenuZombieName->text;
    TapAt(Vector3{2.5f, 0.0f, 1.0f});  // bare floor
    EXPECT_FALSE(menu->infoMenuActive);
    EXPECT_FALSE(AnyPanel());
    GameObject* box = GameObject::Create("Crate");
    box->AddComponent<ash::BoxCollider>();
    box->transform()->SetPosition(zombie->transform()->position() + Vector3{1.2f, 0.5f, 0});
    Frames(1);
    // A height of 0 aims at the centre of the crate, which is already half a metre above the
    // floor.
    Tap(box, 0.0f);
    EXPECT_FALSE(menu->infoMenuActive);
    EXPECT_FALSE(AnyPanel());
    EXPECT_FALSE(menu->clone);
    EXPECT_EQ(ah->infoMenuZombieName->text, title);
}

TEST_F(InfoPanel, TheNextPressClosesThePanelAndRemovesThePortrait) {
    Start(0);
    Tap(zombie->gameObject());
    ASSERT_TRUE(menu->clone);
    // A separate Ref follows this very portrait, whatever the menu does with its own field.
    ash::Ref<GameObject> clone = menu->clone;
    TapAt(Vector3{2.5f, 0.0f, 1.0f});
    EXPECT_FALSE(menu->infoMenuActive);
    EXPECT_FALSE(AnyPanel());
    EXPECT_FALSE(clone);
}

TEST_F(InfoPanel, HungerBarsFollowTheZombieWhileOpenAndStopWhenClosed) {
    Start(0);
    Tap(zombie->gameObject());
    ASSERT_TRUE(Open(ah->infoMenuZombie));
    zombie->hunger = 0.2f;
    Frames(1);
    EXPECT_NEAR(Fill(ah->hungerImage), 0.2f, 1e-5f);
    // Computed again after the change, since the multiplier depends on hunger and the speed bar
    // must move with it.
    const float x = zombie->speed * zombie->HungerMultiplier();
    EXPECT_NEAR(Fill(ah->zombieSpeedImage), std::clamp((x - 0.46f) / 0.74f, 0.0f, 1.0f), 1e-4f);
    menu->ResetInfoMenu();
    zombie->hunger = 0.9f;
    Frames(3);
    // The zombie is at 0.9 by now, so a bar still at 0.2 shows that the refresh ended with the
    // panel.
    EXPECT_NEAR(Fill(ah->hungerImage), 0.2f, 1e-5f);
}

TEST_F(InfoPanel, ReopeningOnTheSamePressFollowsOnlyTheNewZombie) {
    Start(0);
    Tap(zombie->gameObject());
    ASSERT_TRUE(Open(ah->infoMenuZombie));
    // Closed and opened again in one frame (a press on another zombie): one refresh remains.
    const float shown = Fill(ah->hungerImage);
    menu->ResetInfoMenu();
    // The flag is raised by hand, without a tap. A refresh that only watched this flag would take
    // the panel for still open and carry on.
    menu->infoMenuActive = true;
    // Half the shown value is what a leftover refresh would write into the bar.
    zombie->hunger = shown * 0.5f;
    Frames(2);
    EXPECT_NEAR(Fill(ah->hungerImage), shown, 1e-5f) << "the old refresh should have stopped";
}

// ---- dark levels: only what the survivor's own light shows can be looked at

TEST_F(InfoPanel, DarkTorchShowsWhatLiesWithinItsBeam) {
    Start(1);
    ASSERT_TRUE(player->lightSource);
    ASSERT_EQ(player->lightSourceNum, 0);
    ASSERT_TRUE(player->isLightSourceOn);
    // Stays at 70% of the range and no further than 1.5 m, so that only the angle can decide: a
    // range of 2 gives 1.4 m, a range of 5 gives 1.5 m. The assertion below also catches a light
    // with no range.
    const float distance = std::min(1.5f, LampRange() * 0.7f);
    ASSERT_GT(distance, 0.5f);

    // The edge of the beam is pinned between 50 and 40 degrees. The refused tap comes first, so no
    // panel is open when the second one lands.
    ZombieOffBeam(50.0f, distance);
    Tap(zombie->gameObject());
    EXPECT_FALSE(menu->infoMenuActive) << "50 degrees off the beam";
    EXPECT_FALSE(AnyPanel());

    ZombieOffBeam(40.0f, distance);
    Tap(zombie->gameObject());
    EXPECT_TRUE(Open(ah->infoMenuZombie)) << "40 degrees off the beam, in range";
}

TEST_F(InfoPanel, DarkLampLightsAllRoundButNotPastItsRange) {
    Start(1);
    ASSERT_GE(player->lightSourceObjs.size(), 3u);
    // The number and the object are changed together, so that both name the same light source.
    // Index 2 is why at least three are required above.
    player->lightSourceNum = 2;
    player->lightSource = player->lightSourceObjs[2];
    ASSERT_TRUE(player->lightSource);
    // A spot in the room well off the lamp's forward: a lamp lights all round.
    ash::Transform* lamp = player->lightSource->transform();
    Vector3 fwd = lamp->forward();
    fwd.y = 0;
    Vector3 spot;
    float off = 0;
    // Tries three spots about 1.5 m from the survivor and keeps the one furthest off the lamp's
    // forward, because the way the lamp points is not fixed here.
    for (Vector3 d : {Vector3{0, 0, 1.5f}, Vector3{1.3f, 0, 0.8f}, Vector3{-1.3f, 0, 0.8f}}) {
        Vector3 at = player->transform()->position() + d, to = at - lamp->position();
        to.y = 0;
        if (float a = Vector3::Angle(fwd, to); a > off) off = a, spot = at;
    }
    // More than 60 degrees is well outside what the torch test refuses at 50, so an open panel can
    // only mean that the angle was ignored.
    ASSERT_GT(off, 60.0f);
    zombie->transform()->SetPosition({spot.x, 0, spot.z});
    Tap(zombie->gameObject());
    EXPECT_TRUE(Open(ah->infoMenuZombie)) << "a lamp ignores the angle (" << off << " degrees off)";

    auto* light = player->lightSource->GetComponentInChildren<ash::Light>(true);
    ASSERT_TRUE(light);
    // The zombie stays where it is and the light shrinks instead. The panel is still open from the
    // tap before, so the next press has to close it and not open it again.
    light->range = 1.0f;
    Tap(zombie->gameObject());
    EXPECT_FALSE(AnyPanel()) << "past the light's range";
}

TEST_F(InfoPanel, DarkLightOffOrAnObstacleBetweenShowsNothing) {
    Start(1);
    const float distance = std::min(1.5f, LampRange() * 0.7f);
    // Ten degrees is well inside the beam, which leaves the switch and the obstacle as the only
    // reasons for a refusal.
    ZombieOffBeam(10.0f, distance);
    player->isLightSourceOn = false;
    Tap(zombie->gameObject());
    EXPECT_FALSE(AnyPanel()) << "light switched off";

    player->isLightSourceOn = true;
    const Vector3 from = player->lightSource->transform()->position();
    const Vector3 target{zombie->transform()->position().x, 1.0f, zombie->transform()->position().z};
    GameObject* screen = GameObject::Create("Screen");
    screen->layer = 0;  // obstacleVisualMask holds layer 0
    // Bit 0 of the mask stands for layer 0; without it the screen would not count as an obstacle
    // and the check would prove nothing.
    ASSERT_TRUE(gm->obstacleVisualMask & 1);
    auto* box = screen->AddComponent<ash::BoxCollider>();
    box->SetSize({0.3f, 0.3f, 0.3f});
    // Halfway between the light and a point 1 m up on the zombie, so the box sits on the line of
    // sight.
    screen->transform()->SetPosition((from + target) * 0.5f);
    Frames(1);
    Tap(zombie->gameObject(), 0.3f);
    EXPECT_FALSE(AnyPanel()) << "in the shadow of an obstacle";

    // The same tap is repeated with only the box removed, which shows that the box was what
    // blocked it.
    ash::DestroyImmediate(screen);
    Frames(1);
    Tap(zombie->gameObject(), 0.3f);
    EXPECT_TRUE(Open(ah->infoMenuZombie)) << "in the open";
}

TEST_F(InfoPanel, DarkLevelPortraitGetsItsLightAndLosesItOnClose) {
    Start(1);
    // A template is made only when the assets hold none, so the test does not depend on one being
    // loaded.
    if (!ah->flashlightTemplate) {
        GameObject* t = GameObject::CreateTemplate("InfoLight");
        t->AddComponent<ash::Light>();
        ah->flashlightTemplate = t;
    }
    ZombieOffBeam(0.0f, std::min(1.5f, LampRange() * 0.7f));
    Tap(zombie->gameObject());
    ASSERT_TRUE(Open(ah->infoMenuZombie));
    // Both Refs are taken while the panel is open, to check after the reset that these two objects
    // are gone.
    ash::Ref<GameObject> light = menu->infoFlashlight, clone = menu->clone;
    ASSERT_TRUE(light);
    ASSERT_TRUE(clone);
    EXPECT_NEAR(light->transform()->position().y, 16.3f, 1e-4f);
    menu->ResetInfoMenu();
    Frames(1);
    EXPECT_FALSE(light);
    EXPECT_FALSE(clone);
    EXPECT_FALSE(AnyPanel());
}

// ---- two survivors

TEST_F(InfoPanel, TappingTheOtherSurvivorSwitchesToHer) {
    Start(0, true);
    GameObject* emily = GameObject::Find("Characters/PlayerEmily");
    ASSERT_TRUE(emily);
    // The switch only means something if Jason is the one under control beforehand.
    ASSERT_EQ(gm->player.Get(), player->gameObject());
    Tap(emily);
    EXPECT_EQ(gm->player.Get(), emily);
    // Control must move as a whole: the manager's player and the flags of both survivors have to
    // agree.
    EXPECT_TRUE(player->notControlled);
    EXPECT_FALSE(emily->GetComponent<PlayerScript>()->notControlled);
    EXPECT_FALSE(AnyPanel());
}

TEST_F(InfoPanel, TappingTheOtherSurvivorWhileSheIsHeldOpensHerPanel) {
    Start(0, true);
    GameObject* emily = GameObject::Find("Characters/PlayerEmily");
    ASSERT_TRUE(emily);
    // Being held rules out the switch, so the same tap falls through to the info panel and Jason
    // stays in control.
    emily->GetComponent<PlayerScript>()->attacked = true;
    Tap(emily);
    EXPECT_EQ(gm->player.Get(), player->gameObject());
    EXPECT_FALSE(player->notControlled);
    EXPECT_TRUE(Open(ah->infoMenuHuman));
    EXPECT_EQ(ah->infoMenuHumanName->text, game::Txt("Info/Emily"));
}

}  // namespace

namespace {

// A body rising as a zombie closes the info panel only when the panel shows that person; the
// player reading about someone else keeps the panel.
struct RisingCase {
    // Becomes the end of the test's name, so it must be unique and free of spaces and punctuation.
    const char* name;
    bool tapTheBody;  // the panel shows the body itself, else the survivor
    bool staysOpen;
};

class InfoPanelRising : public InfoPanel, public ::testing::WithParamInterface<RisingCase> {};

TEST_P(InfoPanelRising, ARisingBodyClosesOnlyItsOwnPanel) {
    const RisingCase& c = GetParam();
    Start(0);
    // The zombie is put out of the way, so that it neither grabs the survivor nor eats the body.
    zombie->gameObject()->SetActive(false);
    // The death is staged: the flag is set and the end of the animation is reported directly,
    // which starts the wait before the body rises.
    nurse->isDead = true;
    nurse->DeathAnimDone();
    Frames(1);
    // The body lies on the floor and is tapped low; the survivor stands and takes the default
    // height.
    if (c.tapTheBody)
        Tap(nurse->gameObject(), 0.2f);
    else
        Tap(player->gameObject());
    ASSERT_TRUE(Open(ah->infoMenuHuman)) << "the panel did not open";
    // The object is kept because rising changes its scripts; after the wait the test goes through
    // the body and no longer through nurse.
    ash::GameObject* body = nurse->gameObject();
    // Long enough for the body to rise; the assertion after it fails if it has not, so the panel
    // checks never run too early.
    Seconds(20.5f);
    ASSERT_TRUE(body->GetComponent<ZombieScript>()) << "the body did not rise";
    EXPECT_EQ(Open(ah->infoMenuHuman), c.staysOpen);
    EXPECT_EQ(menu->infoMenuActive, c.staysOpen);
}

// The two cases differ in whom the panel shows: the nurse's own panel must close when she rises,
// and the survivor's must stay open.
INSTANTIATE_TEST_SUITE_P(Panels, InfoPanelRising,
                         ::testing::Values(RisingCase{"ItsOwn", true, false}, RisingCase{"SomeoneElses", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
