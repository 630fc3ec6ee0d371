#pragma once

// A run of one of the test levels under tests/levels/, built from the shipped kit and prefabs as
// the program builds a level, with the player's input fed frame by frame.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/InputTimeline.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace ashtest {

class LevelRunTest : public GameRunTest {
protected:
    // Starts tests/levels/`level` and steps its first frame.
    void Start(const char* level) {
        ASSERT_TRUE(game::StartRun(-1, std::string(ASHFALLOW_SOURCE_DIR) + "/tests/levels/" + level));
        Frames(1);
        gm = game::GameManagerScript::instance();
        ASSERT_TRUE(gm && gm->AH);
    }
    // The player's input, as a recorded timeline in game seconds from now.
    void Play(const std::string& timeline) {
        std::string error;
        ASSERT_TRUE(input.Parse(timeline, error)) << error;
        inputStart = ash::Time::time;
    }
    // Steps frames (feeding the input) until `done` or `seconds` have passed; true when it held.
    template <class F>
    bool Until(float seconds, F done) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f); ++f) {
            if (done()) return true;
            input.Apply(ash::Time::time - inputStart);
            Frames(1);
        }
        return done();
    }
    bool Logged(const std::string& part) const {
        for (const std::string& l : log.lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // The level's zombie of that name, or null.
    game::ZombieScript* Zombie(const std::string& name) const {
        for (auto& z : gm->zombieList)
            if (ash::GameObject* g = z.Get(); g && g->name == name) return g->GetComponent<game::ZombieScript>();
        return nullptr;
    }

    game::GameManagerScript* gm = nullptr;
    ash::InputTimeline input;
    double inputStart = 0;
};

}  // namespace ashtest
