#pragma once

#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace autoplay {

// What the player sees on screen in one frame, and nothing else. Everything the automatic player
// knows of the world passes through here: where the characters on screen stand and face (their
// transforms), the zombies' view cones as they are drawn on the floor, the hearing signs over
// their heads, the ring round the survivor just given the stick, the door leaves as drawn and
// their padlock signs, the pickups and the exit where they lie, and what the canvas shows (the
// menus, the attack arrow of a fight, whether a button can be pressed, the numbers on the buttons). It reads
// no component's state: no zombie's target, route, hunger or memory. The level's map comes from
// the level file (LevelMap.h), as a player who has looked at the level would know it.
struct SeenFigure {
    std::string name;         // the object's name ("PlayerJason", "Zombie", "FatZombie(Clone)")
    ash::Vector3 position;
    ash::Vector3 forward;     // flat facing
    bool standing = true;     // zombies: false while it lies on the floor
    bool hearSign = false;    // a hearing sign floats over it
    std::vector<ash::Vector2> cone;  // the drawn view cone on the floor (x, z), eye first; empty when none is drawn
    ash::Vector2 tapAt;       // where a tap on it lands, in the input timeline's reference pixels
};

struct SeenPickup {
    std::string name;  // "Key", "Coin", "Cola", "Wrench", ...
    ash::Vector3 position;
};

// A door as it is drawn: the line of its leaf now (hinge to free end) and the doorway it shuts,
// and whether the padlock is shown over it.
struct SeenDoor {
    ash::Vector2 hinge, tip;            // the leaf now, on the floor (x, z)
    ash::Vector2 closedA, closedB;      // the doorway: the leaf's line when shut
    bool locked = false;                // the padlock sign shows
};

// An elevator as drawn: the call mat before its doors, the cabin's floor behind them and how far
// its two sliding leaves stand apart.
struct SeenElevator {
    ash::Vector3 callMat;     // the middle of the mat that calls the cabin
    ash::Vector3 cabinBack;   // a spot on the cabin's floor well inside, off the doorway
    ash::Vector3 forward;     // flat, from the doors into the cabin
    bool doorsOpen = false;   // the leaves stand fully apart
};

struct Sight {
    std::vector<SeenFigure> survivors;  // "Characters/Player…" that are on screen (not yet out)
    std::vector<SeenFigure> zombies;    // every zombie figure, standing or lying
    std::vector<SeenFigure> people;     // the other people on screen (companions, bystanders, bodies)
    std::vector<SeenPickup> pickups;    // what lies under "Enviroment" to be walked over
    std::vector<SeenDoor> doors;        // the swinging doors still standing
    bool exitShown = false;
    ash::Vector3 exitPosition, exitForward;  // the exit door; its front faces away from its room
    bool exitOpen = false;                   // its leaf is gone: the open doorway is drawn
    std::vector<SeenElevator> elevators;     // a ride down is a way out too

    bool ringShown = false;    // the ring that marks the survivor just given the controls
    ash::Vector3 ringPosition;

    // The canvas.
    bool winMenu = false;
    bool lostMenu = false;
    bool grabbed = false;        // the attack arrow pulses: the steered survivor is in a fight
    bool attackReady = false;    // the attack button can be pressed
    bool throwReady = false;     // the throw button is shown and can be pressed
    bool lightToggleReady = false;
    bool lightOn = false;        // the light toggle shows on
    int colaShown = 0;           // the number on the throw button
    int coinsShown = 0;          // the number on the shop button
    // The stick is on screen; a story scene takes it (and the other controls) away while it plays.
    bool controlsShown = true;
    // Buttons that close what covers the play field (help panels, dialogue, info panels), by path.
    std::vector<std::string> panelButtons;

    const SeenFigure* Survivor(const std::string& name) const;
};

// Looks at the active scene as the screen shows it.
Sight Look();

}  // namespace autoplay
