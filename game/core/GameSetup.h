#pragma once

#include <string>

namespace game {

// The game's scene list: scene 0 the loader, 1–110 the levels.
constexpr int kSceneCount = 111;

// The file of level `level` in the content folder: "levels/NNN.json".
std::string LevelPath(int level);

// The highest level below `level` that has a file, or 0 when there is none.
int PlayableLevelBefore(int level);

// The screen of a level that has no file yet, reached in play: "MissingLevelCanvas" says that
// level `level` is not built yet, with a button back to the last level there is and one to quit.
// False, with a log line, when its prefab cannot be made.
bool BuildMissingLevelScene(int level);

// Registers the game's component types and its scene builder with the engine.
void RegisterGame();

// Loads the first scene of a run: level `level` (or the loader when it is negative), or the level
// file at `levelFile` in place of the level it names. False, with a log line, when it cannot be built.
bool StartRun(int level, const std::string& levelFile);

// What a headless run reports at its end.
struct RunOutcome {
    int level = 0;
    std::string result = "playing";  // won, lost, playing; ended: the closing scene's game-over menu is up
    int zombies = 0;
    int humans = 0;
};
RunOutcome CurrentOutcome();

}  // namespace game
