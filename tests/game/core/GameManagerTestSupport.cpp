/*
 * Supplies the fixture's working parts: a clean engine and preference state for each test, a
 * sample save record, and a builder that turns a LevelSpec into a scene. Load asks the scene
 * manager for an index, which calls Build through the callback set in SetUp, and Build looks the
 * index up in `levels_`. A level therefore has to be defined before it is loaded. Object names and
 * parents matter, because the tests find objects by path.
 */
#include "tests/game/core/GameManagerTestSupport.h"

#include "engine/core/Reflect.h"
#include "engine/ui/UI.h"
#include "game/core/AssetsHolder.h"
#include "game/core/CameraConstantWidth.h"
#include "game/humans/NPCScript.h"
#include "game/humans/PlayerScript.h"

namespace gmtest {

// No fields are registered for reflection; the tests read the recorded calls directly from the
// component.
ASH_DEFINE_COMPONENT(RecordingMenuHandler)
void RecordingMenuHandler::Reflect(ash::TypeInfo& t) { (void)t; }

void GameManagerTest::SetUp() {
    EngineTest::SetUp();
    ASSERT_TRUE(ash::Application::InitPaths(TempDir()));
    ShareCache();
    // Preferences are cleared here as well as in TearDown, so values left by an interrupted run
    // cannot reach this test.
    ash::PlayerPrefs::DeleteAll();
    ash::Camera::SetTargetSize(1080, 1920);
    game::RegisterCoreComponents();
    // The callback captures the fixture by pointer, so it may only be called while this test
    // object is alive.
    ash::SceneManager::SetBuilder([this](int index) { return Build(index); }, 200);
}

void GameManagerTest::TearDown() {
    ash::PlayerPrefs::DeleteAll();
    EngineTest::TearDown();
}

// A failed assertion leaves only this helper, not the calling test, which goes on with whatever
// scene is active.
void GameManagerTest::Load(int index) { ASSERT_TRUE(ash::SceneManager::LoadSceneNow(index)); }

// Looks the handler up on every call because the canvas is rebuilt with each load; a new scene
// thus starts with an empty call list.
RecordingMenuHandler* GameManagerTest::Menu() {
    ash::GameObject* g = ash::GameObject::Find("Canvas/GameMenuHandler");
    return g ? g->GetComponent<RecordingMenuHandler>() : nullptr;
}

int GameManagerTest::CountRoots(const std::string& name) {
    int n = 0;
    // The kept manager lives in the survivor scene and a new copy in the active one, so a
    // duplicate is only seen by counting both.
    for (int handle : {ash::Engine::kSurvivorScene, ash::SceneManager::GetActiveScene().handle})
        for (auto* r : ash::Engine::Get().RootsOf(handle))
            if (r->name == name) ++n;
    return n;
}

// Bill's own arrays stay unset, so a test that plays him has to fill them in. In the shared arrays
// slot 0 is Jason, 1 Emily and 2 Bill; Jason, for example, has 2 cans.
game::SaveClass GameManagerTest::Record(int level, int coins) {
    game::SaveClass s;
    s.level = level;
    s.coins = coins;
    s.score = 500;
    s.zombiesKilled = 12;
    s.JasonWear = std::vector<game::Text>{"BaseballCap", "PoliceUniform", "Sneakers"};
    s.JasonWeapons = std::vector<game::Text>{"Crowbar", "Revolver", ""};
    s.JasonBullets = std::vector<int>{6, 0};
    s.EmilyWear = std::vector<game::Text>{"ClassicHat", "NurseClothes", "HighHeels"};
    s.EmilyWeapons = std::vector<game::Text>{"Wrench", "", ""};
    s.EmilyBullets = std::vector<int>{0, 0};
    s.currentWeapon = std::vector<game::Text>{"Crowbar", "Wrench", ""};
    s.karma = std::vector<int>{3, 1, 0};
    s.cola = std::vector<int>{2, 1, 0};
    s.lightSourceNum = std::vector<int>{1, 2, 0};
    s.haveMagnumSilencer = std::vector<bool>{true, false, false};
    s.haveShotgunSilencer = std::vector<bool>{false, false, false};
    return s;
}

namespace {

ash::GameObject* Child(ash::GameObject* parent, const std::string& name) {
    return ash::GameObject::Create(name, parent->transform());
}

}  // namespace

bool GameManagerTest::Build(int index) {
    // Index 0 gives the game's loader scene only when a test asked for it; otherwise it is looked
    // up like the other levels.
    if (index == 0 && realLoader_) return game::BuildLoaderScene();
    auto it = levels_.find(index);
    if (it == levels_.end()) return false;
    const LevelSpec& spec = it->second;

    ash::GameObject* gm = ash::GameObject::Create("GameManager");
    auto* gms = gm->AddComponent<game::GameManagerScript>();
    // When a manager already survives from an earlier level, this one is the copy whose settings
    // are taken over.
    gms->lightMode = spec.lightMode;
    gms->twoPlayers = spec.twoPlayers;

    ash::GameObject* canvas = ash::GameObject::Create("Canvas");
    canvas->AddComponent<ash::RectTransform>();
    canvas->AddComponent<ash::Canvas>();
    canvas->AddComponent<ash::CanvasScaler>();
    Child(canvas, "GameMenuHandler")->AddComponent<RecordingMenuHandler>();
    // Makes the label a child named "Text", which gives paths such as Canvas/LevelText/Text.
    auto withText = [&](ash::GameObject* parent, const std::string& name) {
        ash::GameObject* g = Child(parent, name);
        g->AddComponent<ash::RectTransform>();
        Child(g, "Text")->AddComponent<ash::Text>();
        return g;
    };
    withText(canvas, "LevelText");
    withText(canvas, "ShopMenuButton");
    ash::GameObject* cola = Child(canvas, "ThrowColaButton");
    Child(cola, "ColaValue")->AddComponent<ash::Text>();
    Child(canvas, "AlcoholButton");
    Child(canvas, "NoiseBar");
    Child(canvas, "LightSourceToggle")->AddComponent<ash::Image>();
    ash::GameObject* menu = Child(canvas, "MainMenu");
    menu->AddComponent<ash::RectTransform>()->anchoredPosition = ash::Vector2{2200.0f, 40.0f};
    // The toggles start off without notifying, so a toggle that is on after the load was set from
    // the stored settings.
    for (const char* t : {"ChooseHand", "LowPerformance", "TurnOffNoiseBar"})
        Child(Child(menu, t), "Toggle")->AddComponent<ash::Toggle>()->SetIsOnWithoutNotify(false);
    ash::GameObject* weapon = Child(canvas, "WeaponButton");
    for (const char* b : {"MeleeButton", "SocondaryButton", "PrimaryButton"}) Child(weapon, b);

    ash::GameObject::Create("AssetsHolder")->AddComponent<game::AssetsHolder>();
    ash::GameObject::Create("Directional Light");
    ash::GameObject* cam = ash::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<ash::Camera>()->fieldOfView = 60.0f;
    cam->AddComponent<game::CameraConstantWidth>();

    ash::GameObject* chars = ash::GameObject::Create("Characters");
    // Children are created in the order of the spec, which the coin test relies on when it works
    // out who gets which roll.
    for (const Character& c : spec.characters) {
        ash::GameObject* g = Child(chars, c.name);
        g->tag = c.tag;
        if (c.name.find("Player") != std::string::npos) {
            auto* ps = g->AddComponent<game::PlayerScript>();
            // Any other name containing "Player" falls through to Jason.
            ps->personage = c.name == "PlayerEmily"  ? game::PlayerScript::Personage::Emily
                            : c.name == "PlayerBill" ? game::PlayerScript::Personage::Bill
                                                     : game::PlayerScript::Personage::Jason;
            // Light source i ends up at index i of `lightSourceObjs`, so a stored number 1 selects
            // LightSource1. With a count of 0 the list stays empty.
            for (int i = 0; i < spec.lightSources; ++i) {
                ash::GameObject* light = Child(g, "LightSource" + std::to_string(i));
                Child(light, "Light");
                light->SetActive(false);
                ps->lightSourceObjs.emplace_back(light);
            }
        } else if (c.tag == "human") {
            // Characters with another tag, such as zombies, remain bare objects with just a name
            // and a tag.
            g->AddComponent<game::NPCScript>()->karmaPersonage = c.karmaPersonage;
        }
    }
    return true;
}

}  // namespace gmtest
