#pragma once

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "autoplay/Sight.h"
#include "engine/render/InputTimeline.h"
#include "game/core/LevelCheck.h"
#include "game/core/LevelFile.h"

namespace autoplay {

// How an automatic run went, as a player would tell it.
struct Report {
    std::string verdict = "playing";  // won, lost, stuck (playing while it runs)
    std::string why;                  // lost or stuck: what stopped it (caught, stuck at a door, timed out, ...)
    std::string progress;             // lost or stuck: how far it got (what it made for, how far off, where)
    double seconds = 0;               // game seconds played
    float closestCall = std::numeric_limits<float>::infinity();  // least distance to a drawn cone, metres
    int zombiesNoticed = 0;           // zombies that showed they heard or chased the survivor
    int fights = 0;                   // grabs fought
    int coins = 0;                    // coins the shop button gained

    // A few lines: the verdict, time to win, closest call, noticed, fights, coins.
    std::string Text() const;
};

// The automatic player: plays a level through the player's own input (the stick, the attack,
// throw and light buttons, the buttons that close panels) from what the screen shows (Sight)
// and the level's map. It plans its way on a walk grid of the map to the key and then to the
// exit, keeps out of the drawn view cones and where they are about to sweep, walks instead of
// running within earshot, waits for a cone to pass, and fights back when grabbed.
class AutoPlayer {
public:
    // Reads the level file's map. False, with the reason, when it cannot be read.
    bool Begin(const std::string& levelFile, std::string& error);

    // One frame: what the player does, given what the screen shows at clock `now` (seconds of the
    // input clock). Only changes are returned (a stick held stays held).
    std::vector<ash::InputTimeline::Event> Step(const Sight& sight, double now, double gameSeconds);

    // Ends the run as stuck when it has not ended by itself (time ran out).
    void GiveUp(const std::string& why);

    bool done() const { return report_.verdict != "playing"; }
    const Report& report() const { return report_; }

    // Longest run it tries before it calls itself stuck, in game seconds.
    static constexpr double kPatience = 240.0;

private:
    struct Cell {
        int x = 0, y = 0;
    };
    Cell ToCell(ash::Vector3 p) const;
    ash::Vector3 ToWorld(Cell c) const;
    bool Walkable(Cell c) const { return grid_.Walkable(c.x, c.y); }
    Cell NearestWalkable(Cell c) const;
    void Danger(const Sight& sight, ash::Vector3 me);
    bool Plan(Cell from, Cell to);
    // The nearest reachable locked door it has not been through yet, or null; sets doorAt_ and
    // doorInside_ to it.
    const SeenDoor* DoorToTry(const Sight& sight, ash::Vector3 me);
    Cell Retreat(Cell from, const Sight& sight) const;
    bool HeardRunning(const Sight& sight, ash::Vector3 at) const;
    bool ClearLine(ash::Vector3 a, ash::Vector3 b) const;
    bool DoorNear(ash::Vector3 at, float metres) const;
    void Watch(const Sight& sight, ash::Vector3 me, double gameSeconds);
    ash::Vector2 Stick(ash::Vector2 dir, bool run) const;
    void Lose(const std::string& why);
    void Progress();  // writes how far it got into the report
    void Log(double gameSeconds, const std::string& what) const;

    game::LevelKit kit_;
    game::LevelData level_;
    game::WalkGrid grid_;
    float q_ = 0.1f;  // metres per grid square
    std::string steered_;
    std::vector<float> danger_;      // extra cost of stepping onto each grid square
    std::vector<uint8_t> inCone_;    // 1 inside a drawn cone now, 2 inside its margin
    std::vector<uint8_t> walls_;     // 1 for each map cell that is a wall, row by row
    std::vector<Cell> path_;         // from the survivor to the goal
    bool planned_ = false;
    int frame_ = 0;

    // What the stick and the buttons do now.
    ash::Vector2 stick_{0, 0};
    double lastPress_ = -10;
    bool lightDone_ = false;

    // Stopping: whether letting go of the stick stops the survivor, learnt by watching.
    bool releaseSlides_ = false;
    double releasedAt_ = -1;
    ash::Vector3 holdAt_;
    bool holding_ = false;
    double holdSince_ = 0;
    double lastThrow_ = -100;

    // Progress and the report.
    std::vector<std::pair<double, ash::Vector3>> trail_;  // the survivor's recent positions
    ash::Vector3 lastPos_;
    double lastPosTime_ = -1;
    float speedSeen_ = 0;
    double bestProgressAt_ = 0;
    float bestRemaining_ = std::numeric_limits<float>::infinity();
    std::string goalName_;
    bool keyTaken_ = false;
    float remaining_ = std::numeric_limits<float>::infinity();  // metres of way to the goal
    ash::Vector3 lastSeenAt_;                                   // the steered survivor, last seen
    double waitedSince_ = -1;                                   // waiting for a cone to pass since
    // Two survivors.
    bool choseFirst_ = false;
    std::string firstOut_;   // the one who went out first
    double outSince_ = -1;   // the steered one went out of sight at
    double noWaySince_ = -1; // no way to the goal found since
    // Elevators: standing on the call mat since (game seconds); how long it waits there for the
    // doors before it steps off and calls again.
    double callSince_ = -1;
    double inCabinSince_ = -1;  // the steered survivor has stood at the back of the cabin since then
    std::string firstIn_;       // two survivors: the one who rode in first and waits in the cabin
    static constexpr double kCallWait = 4.0;
    // Longest it waits, in game seconds from the start, for a key to appear before it tries the
    // exit anyway.
    static constexpr double kKeyWait = 120.0;
    // Locked doors tried while no key was in sight (someone may be behind one with the key): the
    // doorways gone through, and since when it has stood inside the last one waiting.
    std::vector<ash::Vector2> triedDoors_;
    ash::Vector2 doorAt_, doorInside_;  // the doorway made for and the point a metre past it
    double doorSince_ = -1;             // making for it since (game seconds)
    double insideSince_ = -1;
    static constexpr double kDoorTry = 15.0;
    // Metres past the doorway it stands: clear of the leaf (1 m) swinging shut behind it.
    static constexpr float kInsideDepth = 1.6f;
    static constexpr double kInsideWait = 20.0;
    // Metres from a locked door within which someone seen behind it makes it worth trying.
    static constexpr float kBehindDoor = 6.0f;
    // Pickups taken on the way.
    std::vector<ash::Vector2> letBe_;  // where one was taken or given up on
    ash::Vector2 asideAt_{1e9f, 1e9f};
    double asideSince_ = 0;
    double pushingSince_ = -1;
    bool wasGrabbed_ = false;
    int startCoins_ = -1;
    struct Watched {
        ash::Vector3 last;
        ash::Vector3 velocity;  // smoothed over a few frames, metres per second
        double towardSince = -1;
        bool seen = false;
        bool noticed = false;
    };
    std::vector<Watched> watched_;
    struct Bump {
        ash::Vector2 at;  // where the survivor stuck fast (x, z)
        double until;     // game seconds it is kept in mind
    };
    std::vector<Bump> bumps_;
    double stuckSince_ = -1;  // the stick has been held since, without the survivor getting 0.3 m off
    ash::Vector3 stuckFrom_;
    int walkedFrame_ = -10;  // the last frame it walked its way
    Report report_;
};

}  // namespace autoplay
