#pragma once

// The steps the story levels share: the first-run decision, the help panel, the dialogue scene, the
// skip step's fades, the episode caption and end, bodies, the key-carrier hint and the blinking of
// the way out. Each level component (CutSceneScriptN) calls these with its own objects and values;
// the routines run as the component's own (started by it, stopped with it).

#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace ash {
class Component;
class GameObject;
class Material;
class Text;
class Toggle;
}  // namespace ash

namespace game {

class AssetsHolder;
class DialogScript;
class GameManagerScript;
class GameMenuHandler;

namespace story {

using Obj = ash::Ref<ash::GameObject>;

// Seconds from level start to the help panel.
inline constexpr float kHelpDelay = 0.6f;
// A speaker turns to the other at this many radians per second (3 × frame time per frame).
inline constexpr float kTurnRate = 3.0f;
// Within this angle (degrees) a turn is done.
inline constexpr float kTurnDoneAngle = 1.0f;
// Alpha units per second of the dialogue's fades (one second each way).
inline constexpr float kFadeRate = 1.0f;

// The level's game manager, interface controller and registry, found by their scene names.
struct Managers {
    ash::Ref<GameManagerScript> GMS;
    ash::Ref<GameMenuHandler> GMH;
    ash::Ref<AssetsHolder> AH;
};
Managers FindManagers();

// What the first-run decision of a level found at creation.
struct FirstRun {
    bool isCutSceneShowed = false;  // the story was already shown on this arrival (a restart)
    bool helpDue = false;           // neither the story nor help was turned off
    bool needSave = false;          // a first-run save is due
};
// Reads "isCutSceneShowed" and, when `hasHelp`, "isHelpOff"; then writes "isCutSceneShowed" = 1.
FirstRun DecideFirstRun(bool hasHelp);

// Help panel.
// Before the help routine: input off, the controls locked, the stick drawn behind the others.
void PrepareHelp(const Managers& m);
// Waits 0.6 s of game time, stops game time and shows `helpMenu`.
ash::Routine HelpRoutine(Obj helpMenu);
// The close button: "isHelpOff" from the toggle, the panel gone, controls and game time back.
void CloseHelp(const Managers& m, Obj helpMenu, ash::Ref<ash::Toggle> turnOffHelpToggle);
// "Canvas/FixedJoystick" first among the canvas's children (drawn behind the other controls).
void JoystickToBack();

// Dialogue scene.
// Input off, the stick let go, the walk and run clips cleared and the body stopped.
void FreezePlayer(const Managers& m);
// The dialogue menu made from the registry's template under "Canvas", its panel hidden.
Obj MakeDialogMenu(const Managers& m);
DialogScript* DialogOf(const Obj& dialogObj);
// Fade to black, the menu made (into `dialogObj`), the heads-up controls hidden, the skip button
// shown, fade back: 2 s in all.
ash::Routine OpenDialogueRoutine(Managers m, Obj* dialogObj, Obj skipButton);
// The talk at a level's start, without a fade (levels 80, 81, 103): once the stick has set itself
// up, the survivor frozen, the menu made (into `dialogObj`) and the heads-up controls hidden; 0.5 s;
// the skip button; 1 s; the menu shown.
ash::Routine OpenStartDialogueRoutine(Managers m, Obj* dialogObj, Obj skipButton);
// Turns `who` about y towards `target` at `rate` radians per second until within 1 degree.
ash::Routine TurnToRoutine(Obj who, ash::Vector3 target, float rate = kTurnRate);
// One line: `speaker` says the localized `key`, then the wait.
ash::Routine LineRoutine(Obj dialogObj, Obj speaker, std::string key, float wait);
// Clears "isTalking" on the character.
void StopTalking(const Obj& who);
// Shows or hides the dialogue menu's panel.
void ShowDialogPanel(const Obj& dialogObj, bool on);
// The first half of the skip step: the skip button gone, the panel hidden, nobody talking.
void BeginSkip(Obj& skipButton, const Obj& dialogObj, const std::vector<Obj>& speakers);
// The heads-up controls back and the menu gone.
void EndSkip(const Obj& dialogObj);
// The skip step's fade to black (rate 1) and its second.
ash::Routine SkipFadeOutRoutine(Managers m);
// The close of a skip step: the controls back and the menu gone (EndSkip), fade back (rate 1), a
// second, input on again.
ash::Routine SkipCloseRoutine(Managers m, Obj dialogObj);
// The skip step up to the world's state: BeginSkip, fade to black, 1 s, EndSkip (the menu cleared
// from `dialogObj`).
ash::Routine CloseDialogueRoutine(Managers m, Obj* dialogObj, Obj* skipButton, std::vector<Obj> speakers);
// Whether the steered survivor stands within `distance` metres (flat) of `point`.
bool PlayerWithin(const Managers& m, const Obj& point, float distance);

// The caption of the first level of an episode: "UI/EpisodeNum" with `episode` in `episodeText`.
ash::Routine EpisodeCaptionRoutine(ash::Ref<ash::Text> episodeText, int episode);
// The end of an episode: game time stopped and the win menu saying "UI/EpisodeComplete".
void ShowEpisodeEnd(const Managers& m, int episode);

// Bodies.
// Lies dead where it stands: state "Death C old" at its end.
void PoseDead(ash::GameObject* body);
// A dead zombie on the floor ("Death A immediate"), out of the zombie list and switched off.
void PoseZombieCorpse(const Managers& m, ash::GameObject* zombie);
// A human killed before the player's eyes: the dead skin `skin`, its bar with the bitten face.
void MarkJustKilled(ash::GameObject* human, int skin);

// Key-carrier hint: `delay` s after start a copy of the key pulses 2 m over the carrier (following
// it when `follow`); the real key drops at the carrier 2 s after it is dead.
ash::Routine KeyCarrierHintRoutine(Obj carrier, float delay, bool follow);
// Exit-mat blinking: 1.5 s, then 8 red blinks of the colour of the mat object's material.
ash::Routine ExitMatBlinkRoutine(Obj exitMat);
// Exit-sign blinking: 0.7 s, then 6 blinks of the sign; it stays shown.
ash::Routine ExitSignBlinkRoutine(Obj sign);

// Stands `who` at `point` (keeping its height), turned `yaw` degrees about y, at rest: no
// velocity, the walk and run clips cleared.
void PlaceAt(const Obj& who, const Obj& point, float yaw);
// Random placement: each object in turn moves to the (x, z) of a spot drawn from those left
// (keeping its own height) and is shown. The list given is the level's: a copy is drawn from.
void PlaceAtRandom(std::vector<Obj> waypoints, const std::vector<Obj>& objects);

// The steered survivor, or null.
ash::GameObject* Player(const Managers& m);

}  // namespace story
}  // namespace game
