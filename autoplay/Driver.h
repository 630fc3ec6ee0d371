#pragma once

#include <string>

#include "autoplay/AutoPlayer.h"
#include "engine/render/InputTimeline.h"

namespace autoplay {

// Runs the automatic player inside a frame loop: before each frame it looks at the screen and
// feeds the player's input through the same input feed a replay uses.
class Driver {
public:
    // `levelFile` is the map the player plans on; empty: the file of the level scene that is
    // running once one is.
    explicit Driver(std::string levelFile = "") : levelFile_(std::move(levelFile)) {}

    // Before each frame, with the input clock of the frame (game seconds, going on in real
    // seconds while game time stands still).
    void BeforeFrame(double clock);

    // Ends an unfinished run as stuck (its time ran out).
    void GiveUp(const std::string& why) { player_.GiveUp(why); }
    bool done() const { return player_.done() || !error_.empty(); }
    // Why the player could not start (an unreadable map), or empty.
    const std::string& error() const { return error_; }
    const Report& report() const { return player_.report(); }

private:
    std::string levelFile_;
    bool begun_ = false;
    std::string error_;
    AutoPlayer player_;
    ash::InputTimeline feed_;
};

// The proof of winnability of one level, as content/levels/proofs.json lists it.
struct Proof {
    std::string level;   // the level file's name, "003.json"
    // "autoplay", "timeline" (a kept input timeline that wins) or "ending" (the closing scene, a
    // scene of its own without an exit: played to its game-over menu, there is nothing to win)
    std::string kind;
    std::string input;   // timeline: the file, from the source folder
    unsigned seed = 1;   // timeline: the seed it wins with
    std::string reason;  // timeline: why the automatic player cannot prove it yet
    // autoplay: a fault of the game that keeps anyone from winning the level today; the proof is
    // expected to fail until it is mended.
    std::string pending;
};
// The seeds an automatic proof plays; it must win at least kProofWins of them.
constexpr unsigned kProofSeeds[] = {1, 2, 3, 4, 5};
constexpr int kProofWins = 3;

// Reads the proof table. False, with the fault, when it is unreadable or an entry is malformed.
bool ReadProofs(const std::string& path, std::vector<Proof>& proofs, std::string& error);

// Plays `levelFile` once with the automatic player in this process, as the program runs a
// headless game: a fresh engine, the game's types, seed `seed`, the data under `dataDir`.
Report PlayOnce(const std::string& levelFile, unsigned seed, const std::string& dataDir);

}  // namespace autoplay
