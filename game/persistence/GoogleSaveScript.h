#pragma once

#include <functional>
#include <memory>
#include <string>

namespace game {

// The platform's game services as the game reaches them. Until a service is attached the player is
// never signed in: nothing is uploaded, reported or offered, and the screens stay shut.
class GoogleSaveScript {
public:
    // What a signed-in service answers.
    class Services {
    public:
        virtual ~Services() = default;
        virtual bool IsAuthenticated() const = 0;
        // Progress (percent, 100 = unlocked) of the achievement `id`; `done` gets the success.
        virtual void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) = 0;
        virtual void ShowAchievementsUI() = 0;
        virtual void ShowLeaderboardUI() = 0;
    };

    static void Initialize(bool debug);
    // Calls `onAuth` with the sign-in result.
    static void Auth(const std::function<void(bool)>& onAuth);
    static bool initialized();

    // Attaches (or with null, detaches) the service that answers.
    static void SetServices(std::shared_ptr<Services> services);
    static bool IsAuthenticated();
    // Reports full or partial progress of the achievement named by the settings' entry `constant`
    // ("achievement_no_underpants"); only while signed in. A success logs "Achievement received".
    static void ReportProgress(const std::string& constant, double percent);
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
};

}  // namespace game
