#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

// Level 21, the first of episode 2: Bill's floor. Bodies lie in the ward, the caption says
// "Episode 2", the first arrival saves the game as Bill's and the help panel greets the new
// survivor.
class CutSceneScript21 : public ash::Component {
    ASH_COMPONENT(CutSceneScript21)

public:
    static constexpr int kEpisode = 2;

    std::vector<ash::Ref<ash::GameObject>> deads;
    ash::Ref<ash::GameObject> helpMenu;
    ash::Ref<ash::Toggle> turnOffHelpToggle;
    ash::Ref<ash::Text> episodeText;
    bool isCutSceneShowed = false;
    bool skipHelp = false;  // no help panel on this arrival
    bool needSave = false;  // the first arrival's save is due

    void Awake() override;
    void Start() override;
    void CloseHelpButton();

private:
    story::Managers m_;
};

}  // namespace game
