#include "game/persistence/GoogleSaveScript.h"

#include "engine/core/Debug.h"
#include "game/core/GameSettings.h"

namespace game {

namespace {
bool initialized_ = false;

std::shared_ptr<GoogleSaveScript::Services>& Attached() {
    static std::shared_ptr<GoogleSaveScript::Services> s;
    return s;
}
}  // namespace

void GoogleSaveScript::Initialize(bool debug) {
    (void)debug;
    initialized_ = true;
}

void GoogleSaveScript::Auth(const std::function<void(bool)>& onAuth) {
    if (onAuth) onAuth(IsAuthenticated());
}

bool GoogleSaveScript::initialized() { return initialized_; }

void GoogleSaveScript::SetServices(std::shared_ptr<Services> services) { Attached() = std::move(services); }

bool GoogleSaveScript::IsAuthenticated() { return Attached() && Attached()->IsAuthenticated(); }

void GoogleSaveScript::ReportProgress(const std::string& constant, double percent) {
    if (!IsAuthenticated()) return;
    std::string id = GameSettings::Text("gameServices", constant);
    if (id.empty()) return;
    Attached()->ReportProgress(id, percent, [](bool success) {
        if (success) ash::Debug::Log("Achievement received");
    });
}

void GoogleSaveScript::ShowAchievementsUI() {
    if (IsAuthenticated()) Attached()->ShowAchievementsUI();
}

void GoogleSaveScript::ShowLeaderboardUI() {
    if (IsAuthenticated()) Attached()->ShowLeaderboardUI();
}

}  // namespace game
