#pragma once

#include <array>
#include <string>

#include "engine/core/Component.h"

namespace ash {
class GameObject;
}  // namespace ash

namespace game {

class GameMenuHandler;

// Keyboard and gamepad play of the level's heads-up controls, beside "Canvas/GameMenuHandler".
// In play each action presses its control as a tap would (and only while that control takes
// taps): attack, throw a can, the next weapon, the light, run or walk. The stick itself reads
// W A S D, the arrows and the pad's left stick (ash::FixedJoystick). The pause key (P) and the
// pad's Start open and close GameMenuHandler's pause menu; in the menus the d-pad and A work as
// the arrows and Enter do there, and B as Escape. The keys menu ("Canvas/KeysMenu", opened from
// the pause menu's Keys button) lists the actions and changes their keys; the choices live in the
// preference store under "desktop.key.<action>". GameMenuHandler::Update calls MenuFrame and Play.
class DesktopControls : public ash::Component {
    ASH_COMPONENT(DesktopControls)

public:
    enum Action { Attack, Throw, Weapon, Light, Run, Pause, kActionCount };
    struct Binding {
        const char* id;          // preference key suffix: "attack"
        const char* textKey;     // its name on the keys menu: "UI/KeyAttack"
        const char* defaultKey;  // Input key name: "space"
        const char* padButton;   // the gamepad's fixed button: "pad a"
    };
    static const std::array<Binding, kActionCount>& Bindings();
    // The key bound to `a`: the stored choice, else the default.
    static std::string KeyFor(Action a);
    // Binds `key` to `a` and stores it; an action that had that key gets `a`'s old key, so no key
    // does two things. Keys kept for moving, the menus and the window cannot be bound (false).
    static bool Bind(Action a, const std::string& key);
    static void ResetBindings();
    static bool Reserved(const std::string& key);
    // "left shift" → "Left Shift": how a key shows on the menu.
    static std::string KeyLabel(const std::string& key);

    // The pause menu ("Canvas/MainMenu") and the keys menu.
    void KeysMenuOpen();
    void KeysMenuClose();
    // The next key pressed becomes the key of `a` (Escape cancels).
    void WaitForKey(Action a);
    bool waitingForKey() const { return waiting_ >= 0; }

    // The keys menu while it is shown, else null.
    static ash::GameObject* KeysMenu();

    // Before the menus' own keys each frame: takes an awaited key, closes the keys menu on
    // Escape or B, opens or closes the pause menu on the pause key or Start. True when the frame's
    // keys were taken.
    bool MenuFrame(GameMenuHandler& menus, bool menuOpen);
    // The actions' keys in play (no menu open).
    void Play();

    void Start() override;

private:
    static bool Pressed(Action a);
    void RefreshKeysMenu();
    void NextWeapon();

    int waiting_ = -1;  // the action whose new key is awaited
};

}  // namespace game
