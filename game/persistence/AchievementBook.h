#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The player's achievements and best scores, kept in "<persistent data folder>/achievements.json"
// and mirrored to the cloud share. What each achievement is (its texts, icon and steps) comes from
// content/gameservices.json; the file holds only what the player earned.
class AchievementBook {
public:
    struct Definition {
        std::string constant;     // "achievement_butcher"
        std::string id;           // the settings' identifier, "ACH_BUTCHER"
        std::string nameKey, descriptionKey;
        std::string icon;         // an emoji
        int steps = 1;            // steps to unlock (1 for a plain achievement)
    };
    struct Earned {
        std::string id;
        int steps = 0;
        std::string unlockedAt;   // "2026-12-26 01:23" local time, "" while locked
    };
    struct Score {
        int64_t score = 0;
        std::string at;           // "2026-12-26 01:23:45" local time
    };

    // The definitions, in the screen's order (read once).
    static const std::vector<Definition>& Definitions();
    static int LeaderboardEntries();

    // The book of the persistent data folder; an unreadable file counts as empty (logged).
    static AchievementBook Load();
    static std::string FilePath();
    bool Save() const;

    // Sets the achievement `id` to at least `percent` of its steps. False for an unknown id.
    bool ReportProgress(const std::string& id, double percent);
    // Adds `steps` (clamped to the total). False for an unknown id.
    bool Increment(const std::string& id, int steps);
    // Adds a score of the leaderboard `id` (one leaderboard is known); keeps the best entries.
    bool AddScore(int64_t score);

    const Earned* Find(const std::string& id) const;
    // The best scores, newest first.
    std::vector<Score> BestNewestFirst() const;
    const std::vector<Score>& scores() const { return scores_; }

    // Takes in another device's book: the more steps, the earlier unlock, every score.
    void Merge(const AchievementBook& other);
    std::string ToJson() const;
    // False (the book unchanged) when `text` is not a book.
    bool FromJson(const std::string& text);

    static std::string LocalTime(const char* format);

private:
    void Trim();
    std::vector<Earned> earned_;
    std::vector<Score> scores_;
};

}  // namespace game
