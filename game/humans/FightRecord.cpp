#include "game/humans/FightRecord.h"

#include "engine/core/Debug.h"

namespace game {

namespace {
std::shared_ptr<FightRecord>& Installed() {
    static std::shared_ptr<FightRecord> record;
    return record;
}
}  // namespace

FightRecord& FightRecord::Get() {
    static FightRecord standIn;
    auto& r = Installed();
    return r ? *r : standIn;
}

void FightRecord::Install(std::shared_ptr<FightRecord> record) { Installed() = std::move(record); }

bool FightRecord::ReportAchievement(const std::string& id) {
    if (!SignedIn()) return false;
    ash::Debug::Log("Achievement received " + id);
    return true;
}

int KillScore(const std::string& zombieName) {
    if (zombieName == "Zombie") return 10;
    if (zombieName == "FatZombie") return 15;
    if (zombieName == "SWATZombie") return 20;
    if (zombieName == "ZombieMarine") return 25;
    return 0;
}

}  // namespace game
