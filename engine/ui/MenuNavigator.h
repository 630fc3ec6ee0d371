#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace ash {

class GameObject;
class Selectable;

// Moves a choice among the controls of one open menu with direction keys or a gamepad's d-pad and
// presses the chosen one, for players without a pointer. The reachable controls are the active,
// interactable buttons, toggles and sliders under the menu; a move goes to the nearest one whose
// centre lies in that direction (within 60° of it). The chosen control is `highlighted`.
class MenuNavigator {
public:
    // The menu to move in; a new menu (or none) drops the choice. The first move of a menu chooses
    // its top-left control.
    void SetMenu(GameObject* menu);
    GameObject* menu() const { return menu_.Get(); }
    // dir: (1, 0) right, (0, 1) up, ...
    void Move(Vector2 dir);
    // Presses the chosen control: a button clicks, a toggle flips. False when nothing is chosen.
    bool Submit();
    // Steps the chosen slider by `step` of its range; false when the choice is no slider.
    bool Nudge(float step);
    Selectable* selected() const { return selected_.Get(); }
    void Select(Selectable* s);

private:
    Ref<GameObject> menu_;
    Ref<Selectable> selected_;
};

}  // namespace ash
