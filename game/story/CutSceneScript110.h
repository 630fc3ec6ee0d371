#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace ash {
class GameObject;
class Image;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace ash

namespace game {

// The closing scene after the last floor: Jason and Emily's car drives off into the night, a
// caption fades in, then the game-over menu drops in and bounces. The menu shows what players
// raised together (read from the online leaderboard service), posts the final score to the game
// services' leaderboard and offers a new game that keeps the coins and the advert setting. The
// scene has no game manager and no game menu handler: fades, texts and buttons are its own.
class CutSceneScript110 : public ash::Component {
    ASH_COMPONENT(CutSceneScript110)

public:
    ash::Ref<ash::GameObject> car;                // rigid body, child "Car2" the body that tilts
    std::vector<ash::Ref<ash::SpriteRenderer>> flares;  // head and tail light glows, off until lit
    std::vector<ash::Ref<ash::GameObject>> waypointsT;  // [0] where the camera glides to
    std::vector<ash::AudioClipPtr> clips;         // [0] opening sound, [1] car start, [2] closing music
    ash::Ref<ash::Transform> camT;                // the main camera's, taken at creation
    ash::Ref<ash::GameObject> camTargetT;         // what the camera looks at
    ash::Vector3 velocity;                        // the glide's running velocity, m/s
    ash::Ref<ash::Image> sceneFadeImage;
    ash::Ref<ash::Text> toBeContinuedText;
    ash::Ref<ash::GameObject> gameOverMenuObj;
    ash::Ref<ash::GameObject> restartGameMenuObj;
    ash::Ref<ash::Text> crowdfundedText;
    int crowdfundedAmount = 0;
    ash::Ref<ash::Text> scoreText;  // "UI/FinalScore" with the finished game's score

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    // Buttons.
    void RateItButton();
    void BrindlecoveStudioButton();
    void MusicByButton();
    void RestartGameButton();
    void RestartGameCancelButton();
    void RestartMenuOkButton();
    void ExitGameButton();
    void ShowAchievementsButton();
    void ShowLBButton();
    void ButtonClickSound();
    // The localized text of `key`.
    static std::string Txt(const std::string& key);

    // Sends the finished game's score to the leaderboard, when signed in.
    static void ReportLBScore();
    // The crowd-funded total in a reply of the leaderboard service: its first run of decimal
    // digits; false when it has none (or too many to be a total).
    static bool ParseCrowdfunded(const std::string& reply, int& amount);
    // The address of the service's text read of its entry "amount"; "" when the settings' host or
    // board code is unusable (the code is 24 hexadecimal characters).
    static std::string CrowdfundedUrl();

    // The menu's touches of the ground so far (five end the drop).
    int bounces() const { return bounces_; }
    bool menuDropping() const { return dropping_; }

    ash::Routine FinalClip();
    ash::Routine SceneFadeOut(ash::Ref<ash::Text> txt, bool fadeIn, float time);
    ash::Routine CarBoostRotate(float throttleTime);
    ash::Routine GetCrowdfundedAmount();
    ash::Routine NewGameRoutine();

private:
    void DropMenu();
    void DropStep(float dt);

    bool gliding_ = false;
    bool driving_ = false;
    bool dropping_ = false;
    bool leaving_ = false;
    float dropSpeed_ = 0.0f;   // canvas units per second, downwards
    float dropHeight_ = 0.0f;  // canvas units over the menu's resting place
    int bounces_ = 0;
};

}  // namespace game
