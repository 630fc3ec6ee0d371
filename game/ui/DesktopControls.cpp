/*
 * Turns key and gamepad presses into presses of the on-screen controls, and builds and runs the
 * menu on which the keys are changed. Start makes that menu and wires its buttons; where it could
 * not be made, the menu methods find nothing and return. In a frame MenuFrame has first claim on
 * the keys, and Play covers the actions when no menu is open. The two sides share the stored
 * bindings, which KeyFor reads afresh on every query, so a change by Bind or ResetBindings holds
 * from the next press. The field waiting_ links a clicked row to the key press that MenuFrame
 * later takes.
 */
#include "game/ui/DesktopControls.h"

#include <algorithm>
#include <cctype>

#include "engine/content/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanScript.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/DesktopPrefKeys.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"

namespace game {

ASH_DEFINE_COMPONENT(DesktopControls)

void DesktopControls::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<DesktopControls>(t)
        .Event("KeysMenuOpen", &DesktopControls::KeysMenuOpen)
        .Event("KeysMenuClose", &DesktopControls::KeysMenuClose);
}

namespace {

constexpr const char* kKeysMenu = "KeysMenu";
constexpr const char* kPauseMenu = "MainMenu";

// Passes a null parent through as null, so lookups can be nested without a check between them. The
// name may be a path below the parent, such as "Rows/attack/Key".
ash::GameObject* Child(ash::GameObject* parent, const std::string& name) {
    if (!parent) return nullptr;
    ash::Transform* t = parent->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
}

ash::GameObject* CanvasRoot() { return ash::GameObject::Find("Canvas"); }

// Presses a heads-up button as a tap would: only while it is shown and takes taps.
bool PressButton(const char* path) {
    ash::GameObject* g = ash::GameObject::Find(path);
    auto* b = g ? g->GetComponent<ash::Button>() : nullptr;
    if (!b || !b->IsInteractable()) return false;
    b->Press();
    return true;
}

// The toggle's own state is the only record of on or off: each press inverts whatever it shows
// now, so taps and keys can be mixed freely.
bool FlipToggle(const char* path) {
    ash::GameObject* g = ash::GameObject::Find(path);
    auto* t = g ? g->GetComponent<ash::Toggle>() : nullptr;
    if (!t || !t->IsInteractable()) return false;
    t->SetIsOn(!t->isOn());
    return true;
}

void SetText(ash::GameObject* g, const std::string& text) {
    if (auto* t = g ? g->GetComponent<ash::Text>() : nullptr) t->text = text;
}

}  // namespace

const std::array<DesktopControls::Binding, DesktopControls::kActionCount>& DesktopControls::Bindings() {
    // The rows must stand in the order of the Action enum, because an action's value is used
    // directly as the index here.
    static const std::array<Binding, kActionCount> b = {{
        {"attack", "UI/KeyAttack", "space", "pad a"},
        {"throw", "UI/KeyThrow", "f", "pad b"},
        {"weapon", "UI/KeyWeapon", "q", "pad x"},
        {"light", "UI/KeyLight", "e", "pad y"},
        {"run", "UI/KeyRun", "left shift", "pad leftshoulder"},
        {"pause", "UI/KeyPause", "p", "pad start"},
    }};
    return b;
}

bool DesktopControls::Reserved(const std::string& key) {
    // Moving, the menus' own keys and the window's keys keep their meaning.
    static const char* kept[] = {"w", "a", "s", "d", "up", "down", "left", "right", "escape", "return", "f11", "f12"};
    // Pad buttons are fixed in the table above, so any name starting with "pad " is refused. An
    // empty name is refused too, which makes KeyFor fall back to the default when an empty string
    // is stored.
    if (key.empty() || key.rfind("pad ", 0) == 0) return true;
    return std::find_if(std::begin(kept), std::end(kept), [&](const char* k) { return key == k; }) != std::end(kept);
}

std::string DesktopControls::KeyFor(Action a) {
    const Binding& b = Bindings()[a];
    std::string key = ash::PlayerPrefs::GetString(DesktopPrefKeys::BindingName(b.id), b.defaultKey);
    // The store may hold a key that Bind would have refused, so the check is repeated on reading.
    // The stored value is left as it is.
    if (Reserved(key)) {
        ash::Debug::Log("Keys: the stored key \"" + key + "\" for " + b.id + " cannot be used; " + b.defaultKey +
                        " is used");
        return b.defaultKey;
    }
    return key;
}

bool DesktopControls::Bind(Action a, const std::string& key) {
    if (Reserved(key)) return false;
    // The old key must be read before anything is written, since it goes to the action that loses
    // `key`. With the defaults, binding attack to "f" gives throw "space" and then attack "f".
    const std::string old = KeyFor(a);
    for (int i = 0; i < kActionCount; ++i)
        if (i != a && KeyFor(static_cast<Action>(i)) == key)
            ash::PlayerPrefs::SetString(DesktopPrefKeys::BindingName(Bindings()[i].id), old);
    ash::PlayerPrefs::SetString(DesktopPrefKeys::BindingName(Bindings()[a].id), key);
    ash::PlayerPrefs::Save();
    ash::Debug::Log(std::string("Keys: ") + Bindings()[a].id + " is now " + key);
    return true;
}

void DesktopControls::ResetBindings() {
    // Removing the entries is enough: KeyFor returns the default key for an action with nothing
    // stored.
    for (const Binding& b : Bindings()) ash::PlayerPrefs::DeleteKey(DesktopPrefKeys::BindingName(b.id));
    ash::PlayerPrefs::Save();
}

std::string DesktopControls::KeyLabel(const std::string& key) {
    std::string out = key;
    bool start = true;
    for (char& c : out) {
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values, which a plain char can hold in non-ASCII text.
        if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        start = c == ' ';
    }
    return out;
}

bool DesktopControls::Pressed(Action a) {
    return ash::Input::GetKeyDown(KeyFor(a)) || ash::Input::GetKeyDown(Bindings()[a].padButton);
}

void DesktopControls::Start() {
    // The keys menu and the pause menu's button that opens it come with the desktop edition.
    ash::GameObject* canvas = CanvasRoot();
    ash::GameObject* pause = Child(canvas, kPauseMenu);
    // Without a canvas and a pause menu there is nowhere to put the keys menu or its button, so
    // nothing is built.
    if (!canvas || !pause) return;
    ash::ContentError err;
    ash::Content& content = ash::Content::Get();
    // An object already in the scene is used before a new one is made from the prefab; the same
    // goes for the button below.
    ash::GameObject* menu = Child(canvas, kKeysMenu);
    if (!menu) menu = content.InstantiatePrefab("KeysMenu", canvas->transform(), err);
    ash::GameObject* open = Child(pause, "KeysButton");
    if (!open) open = content.InstantiatePrefab("KeysButton", pause->transform(), err);
    if (!menu || !open) {
        ash::Debug::Log("Keys menu not made: " + err.Line());
        return;
    }
    menu->SetActive(false);
    // Drawn under the fade image, like every menu.
    if (ash::GameObject* fade = Child(canvas, "SceneFadeImage")) fade->transform()->SetAsLastSibling();
    // The listeners hold this reference and test it at each click, so a click does nothing once it
    // is empty.
    ash::Ref<DesktopControls> self(this);
    auto wire = [&](ash::GameObject* g, auto op) {
        if (auto* b = g ? g->GetComponent<ash::Button>() : nullptr)
            b->onClick.AddListener([self, op] {
                if (self) op(*self.Get());
            });
    };
    wire(open, [](DesktopControls& d) { d.KeysMenuOpen(); });
    wire(Child(menu, "CloseButton"), [](DesktopControls& d) { d.KeysMenuClose(); });
    wire(Child(menu, "DefaultsButton"), [](DesktopControls& d) {
        ResetBindings();
        d.RefreshKeysMenu();
    });
    // The row's index is captured by value, as the click comes long after the loop variable is
    // gone.
    for (int i = 0; i < kActionCount; ++i)
        wire(Child(menu, std::string("Rows/") + Bindings()[i].id + "/Key"),
             [i](DesktopControls& d) { d.WaitForKey(static_cast<Action>(i)); });
    RefreshKeysMenu();
}

void DesktopControls::RefreshKeysMenu() {
    ash::GameObject* menu = Child(CanvasRoot(), kKeysMenu);
    if (!menu) return;
    SetText(Child(menu, "Title"), Txt("UI/KeysTitle"));
    SetText(Child(menu, "Hint"), Txt("UI/KeysHint"));
    SetText(Child(menu, "DefaultsButton/Text"), Txt("UI/KeysDefaults"));
    SetText(Child(menu, "Rows/move/Label"), Txt("UI/KeyMove"));
    SetText(Child(menu, "Rows/move/Key/Text"), "W A S D / ← ↑ → ↓");
    // The row being waited for shows the prompt and the others show their current key. All rows
    // are rewritten because one Bind can change two of them.
    for (int i = 0; i < kActionCount; ++i) {
        const std::string row = std::string("Rows/") + Bindings()[i].id;
        SetText(Child(menu, row + "/Label"), Txt(Bindings()[i].textKey));
        SetText(Child(menu, row + "/Key/Text"),
                waiting_ == i ? Txt("UI/KeyPressNew") : KeyLabel(KeyFor(static_cast<Action>(i))));
    }
    if (ash::GameObject* open = Child(Child(CanvasRoot(), kPauseMenu), "KeysButton"))
        SetText(Child(open, "Text"), Txt("UI/KeysTitle"));
}

void DesktopControls::KeysMenuOpen() {
    ash::GameObject* menu = Child(CanvasRoot(), kKeysMenu);
    if (!menu) return;
    // An unfinished wait is dropped before the texts are written, so the menu opens with no row
    // showing the prompt.
    waiting_ = -1;
    RefreshKeysMenu();
    menu->SetActive(true);
}

void DesktopControls::KeysMenuClose() {
    // If the wait outlived the menu, MenuFrame would go on swallowing keys and bind the next one
    // unseen.
    waiting_ = -1;
    if (ash::GameObject* menu = Child(CanvasRoot(), kKeysMenu)) menu->SetActive(false);
}

void DesktopControls::WaitForKey(Action a) {
    // Clicking a second row while one is waiting moves the wait there, and the refresh gives the
    // first row its key name back.
    waiting_ = a;
    RefreshKeysMenu();
}

ash::GameObject* DesktopControls::KeysMenu() {
    ash::GameObject* menu = Child(CanvasRoot(), kKeysMenu);
    return menu && menu->activeInHierarchy() ? menu : nullptr;
}

bool DesktopControls::MenuFrame(GameMenuHandler& menus, bool menuOpen) {
    using ash::Input;
    if (waiting_ >= 0) {
        for (const std::string& key : Input::keysDown()) {
            // Escape is tested before Bind, which would refuse it as a reserved key and leave the
            // wait running.
            if (key == "escape") waiting_ = -1;
            else if (!Bind(static_cast<Action>(waiting_), key)) continue;  // a pad button, or a key kept for moving and the menus
            else waiting_ = -1;
            RefreshKeysMenu();
            // The loop must end here: waiting_ is now -1, and a second key down in the same frame
            // would be bound with that as its action.
            break;
        }
        // The frame counts as taken even when no key came, so the menus and play stay still until
        // the wait ends.
        return true;
    }
    const bool back = Input::GetKeyDown("escape") || Input::GetKeyDown("pad b");
    if (KeysMenu()) {
        // The other keys are left to the caller, so the menu can still be moved through and
        // clicked.
        if (!back) return false;
        KeysMenuClose();
        return true;
    }
    const bool pause = Pressed(Pause) || Input::GetKeyDown("pad start");
    AssetsHolder* ah = menus.Assets();
    ash::GameObject* pauseMenu = ah ? ah->mainMenuObj.Get() : nullptr;
    // Closing is tried before opening and returns at once, so one press cannot close the pause
    // menu and open it again.
    if (pause && pauseMenu && pauseMenu->activeInHierarchy()) {
        menus.MainMenuCloseButton();
        return true;
    }
    if (pause && !menuOpen) {
        // Only where the menu button itself could be pressed, as Escape.
        auto* b = ah && ah->mainMenuButton ? ah->mainMenuButton->GetComponent<ash::Selectable>() : nullptr;
        if (b && b->IsInteractable()) menus.MainMenuOpenButton();
        return true;
    }
    return false;
}

void DesktopControls::Play() {
    GameManagerScript* gm = GameManagerScript::instance();
    // Play stops while input is disabled, but MenuFrame does not look at this flag.
    if (gm && gm->disableInput) return;
    if (Pressed(Attack)) PressButton("Canvas/AttackButton");
    if (Pressed(Throw)) PressButton("Canvas/ThrowColaButton");
    if (Pressed(Weapon)) NextWeapon();
    if (Pressed(Light)) FlipToggle("Canvas/LightSourceToggle");
    if (Pressed(Run)) FlipToggle("Canvas/NoRunToggle");
}

void DesktopControls::NextWeapon() {
    // The change-weapon button takes taps only while the survivor may change weapons.
    ash::GameObject* button = ash::GameObject::Find("Canvas/WeaponButton");
    auto* b = button ? button->GetComponent<ash::Button>() : nullptr;
    GameManagerScript* gm = GameManagerScript::instance();
    PlayerScript* ps = gm ? gm->ControlledPlayer() : nullptr;
    auto* h = GetComponent<GameMenuHandler>();
    if (!b || !b->IsInteractable() || !ps || !h) return;
    const std::string current(ToName(ps->weapon));
    const int n = static_cast<int>(ps->weapons.size());
    // If the current weapon matches no slot, the search counts from slot 0 and so tries slot 1
    // first.
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (ps->weapons[static_cast<size_t>(i)] == current) at = i;
    // Walks the slots after the current one, wrapping at the end and skipping empty ones. With
    // four slots, the current one 2 and slot 3 empty, it tries 3, then (2 + 2) % 4 = 0. It stops
    // short of the current slot, so with no other weapon nothing happens.
    for (int step = 1; step < n; ++step) {
        const int slot = (at + step) % n;
        if (!ps->weapons[static_cast<size_t>(slot)].empty()) {
            h->WeaponButton(slot);
            return;
        }
    }
}

}  // namespace game
