#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ash {
class Text;
}  // namespace ash

namespace game {

class AssetsHolder;
class GameManagerScript;

// The story levels' dialogue menu, made from the registry's dialogue-menu template under "Canvas":
// the speaker's name, a live portrait of the speaker in a frame, and the line.
class DialogScript : public ash::Component {
    ASH_COMPONENT(DialogScript)

public:
    using Obj = ash::Ref<ash::GameObject>;

    Obj dialogMenu;                  // the panel, shown and hidden by the story levels
    ash::Ref<ash::Text> nameText;    // the speaker's name
    Obj dialogImage;                 // the frame that holds the portrait
    ash::Ref<ash::Text> dialogText;  // the line
    Obj clone;                       // the portrait copy of the speaker
    Obj talkingPerson;               // the character speaking now
    ash::Ref<GameManagerScript> GMS;
    ash::Ref<AssetsHolder> AH;

    // Where the portrait copy is made (out of the level's sight) and how it is posed, in the frame's
    // space: turned three-quarters to the viewer, seen a little from above (the interface draws it
    // facing the screen, not through the level's tilted camera), and scaled from metres to canvas
    // units.
    static constexpr float kCloneRotX = 12.0f, kCloneRotY = 161.0f, kCloneRotZ = 0.0f;
    static constexpr float kPortraitScale = 120.0f;
    static constexpr float kPortraitDepth = -5.0f;
    static constexpr float kPortraitDrop = -85.0f;  // canvas units below the frame's centre

    void Awake() override;

    // Shows one line: `person` speaks `text` (already localized).
    void Dialog(const Obj& person, const std::string& text);
    // Shows (true) or hides the heads-up controls around a dialogue.
    void SetObjectsActive(bool isOn);

private:
    ash::GameObject* Canvas() const;
};

}  // namespace game

namespace game {
// Registers the dialogue menu's component type so content can name it.
void RegisterDialogTypes();
}  // namespace game
