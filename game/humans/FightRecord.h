#pragma once

#include <memory>
#include <string>

namespace ash {
class GameObject;
}

namespace game {

// What a fight books outside the people: the kill counters of the level's summary, the saved kill
// count, achievements and the lost menu. The stand-in keeps the counters itself and logs the
// achievements; the level's menu handler and the game services take over when they are wired in.
class FightRecord {
public:
    virtual ~FightRecord() = default;

    static FightRecord& Get();
    static void Install(std::shared_ptr<FightRecord> record);

    // Kills already in the save.
    virtual int ZombiesKilled() const { return zombiesKilled; }
    virtual void AddKill(int score) {
        zombiesKilledToAdd += 1;
        scoreToAdd += score;
    }
    virtual bool SignedIn() const { return signedIn; }
    // 100 % progress of one achievement; true when the services took it.
    virtual bool ReportAchievement(const std::string& id);
    // The lost state for the steered survivor.
    virtual void OpenLostMenu() { lostMenuOpened = true; }

    int zombiesKilled = 0;
    int zombiesKilledToAdd = 0;
    int scoreToAdd = 0;
    bool signedIn = false;
    bool lostMenuOpened = false;
};

// Score of a head-shot kill by the zombie's kind: "Zombie" 10, "FatZombie" 15, "SWATZombie" 20,
// "ZombieMarine" 25, anything else 0.
int KillScore(const std::string& zombieName);

}  // namespace game
