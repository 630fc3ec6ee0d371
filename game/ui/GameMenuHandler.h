#pragma once

#include "engine/core/Component.h"

namespace game {

// The level's interface controller, on "Canvas/GameMenuHandler". This carries the operations the
// game manager calls at level start and on taps; the menus themselves come with the interface work.
class GameMenuHandler : public ash::Component {
    ASH_COMPONENT(GameMenuHandler)

public:
    bool infoMenuActive = false;  // an information panel is open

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
};

}  // namespace game
