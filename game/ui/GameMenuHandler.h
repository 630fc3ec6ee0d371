#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

namespace game {

// The level's interface controller, on "Canvas/GameMenuHandler". It carries the operations the
// game manager calls at level start and on taps, and the menus that leave or reload a level:
// the restart confirmation, the lost menu and the win menu's next-level button.
class GameMenuHandler : public ash::Component {
    ASH_COMPONENT(GameMenuHandler)

public:
    bool infoMenuActive = false;  // an information panel is open
    bool buttonsActive = true;    // the heads-up controls take taps
    // The level's earnings, booked when the next level is entered.
    int karmaToAdd = 0;
    int scoreToAdd = 0;
    int zombiesKilledToAdd = 0;

    virtual void ChooseHand() {}
    virtual void LowPerformance() {}
    virtual void InfoRayCast() {}
    virtual void ResetInfoMenu() { infoMenuActive = false; }
    virtual void WeaponButtonsHideDelayed() {}
    // Fades the screen to black (`fadeIn` true) or in from black over `time` seconds.
    virtual void SceneFadeOut(bool fadeIn, float time) {
        (void)fadeIn;
        (void)time;
    }
    // Makes the heads-up controls (stick, attack, weapon, restart and menu buttons) take taps or not.
    virtual void SetButtonsActive(bool on);
    // Hands control to the survivor at `path` ("Characters/PlayerEmily").
    virtual void SwitchPlayers(const std::string& path, bool moveCamera, bool immediately);

    // "restart" asks for confirmation; anything else ("lost") opens the lost menu.
    void RestartMenuButton(const std::string& type);
    void RestartMenuOkButton();
    void RestartMenuCancelButton(const std::string& type);
    void NextLevelButton();
    // Ends the level: fade, freeze the world, book the earnings and save ("nextLevel"), load.
    ash::Routine FadeoutBeforeLoadscene(std::string type);

    void Start() override;

private:
    bool leaving_ = false;  // a scene load is on its way; further presses do nothing
};

}  // namespace game
