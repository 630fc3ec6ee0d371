/*
 * Tracks steps towards achievements and a short list of best scores, and converts both to and from
 * JSON. A catalogue, read on first use and then kept for the whole run, decides which ids are
 * accepted, how many steps each needs and how many scores are kept. Progress from the game goes
 * through ReportProgress, and a second book comes in through Merge; both only raise step counts.
 * Changes stay in memory until Save is called. Score lists pass through Trim after each change,
 * which leaves them sorted best first, without duplicates and within the limit.
 */
#include "game/persistence/AchievementBook.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"
#include "engine/core/FileRead.h"
#include "engine/core/Json.h"
#include "game/core/GameSettings.h"
#include "game/persistence/FileSave.h"

namespace game {

namespace {

// The same limit applies to gameservices.json.
constexpr size_t kMaxBookBytes = 256u << 10;  // a book is a few hundred bytes
constexpr int kDefaultEntries = 10;

struct Catalogue {
    std::vector<AchievementBook::Definition> definitions;
    int entries = kDefaultEntries;
};

// A missing or malformed file yields no definitions and ten leaderboard entries. Every id is then
// unknown, so progress is refused, while scores still work.
Catalogue ReadCatalogue() {
    Catalogue c;
    std::string text, error;
    const std::string path = ash::ContentPath("gameservices.json");
    if (!ash::ReadRegularFile(path, kMaxBookBytes, text, error)) {
        ash::Debug::Log("gameservices.json: " + error + "; no achievements are shown");
        return c;
    }
    ash::Json j = ash::Json::Parse(text);
    if (!j.IsObject() || !j.contains("achievements") || !j["achievements"].IsArray()) {
        ash::Debug::Log("gameservices.json is not a list of achievements; none are shown");
        return c;
    }
    for (const auto& a : j["achievements"]) {
        if (!a.IsObject()) continue;
        AchievementBook::Definition d;
        d.constant = a.Value("constant", "");
        // The catalogue names a constant and the settings supply the id for it. An entry whose id
        // comes back empty is left out below.
        d.id = GameSettings::Text("gameServices", d.constant);
        d.nameKey = a.Value("name", "");
        d.descriptionKey = a.Value("description", "");
        d.icon = a.Value("icon", "");
        // At least one step, because Increment divides by this number.
        d.steps = std::max(1, a.Value("steps", 1));
        if (!d.id.empty()) c.definitions.push_back(std::move(d));
    }
    if (j.contains("leaderboardEntries") && j["leaderboardEntries"].IsInteger())
        c.entries = std::clamp(j["leaderboardEntries"].Int32(), 1, 100);
    return c;
}

// The catalogue is not changed after this first read, so the pointers DefinitionOf returns stay
// valid.
const Catalogue& Cat() {
    static Catalogue c = ReadCatalogue();
    return c;
}

const AchievementBook::Definition* DefinitionOf(const std::string& id) {
    for (const auto& d : Cat().definitions)
        if (d.id == id) return &d;
    return nullptr;
}

}  // namespace

const std::vector<AchievementBook::Definition>& AchievementBook::Definitions() { return Cat().definitions; }

int AchievementBook::LeaderboardEntries() { return Cat().entries; }

// The formatted text and its terminator must fit into 64 bytes; the longer format used here takes
// 20. Both formats run from the year down at fixed widths, so comparing two such strings as text
// compares their clock times.
std::string AchievementBook::LocalTime(const char* format) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

std::string AchievementBook::FilePath() { return ash::Application::persistentDataPath() + "/achievements.json"; }

AchievementBook AchievementBook::Load() {
    AchievementBook book;
    std::error_code ec;
    // No file yet is the normal first start: an empty book, with nothing logged.
    if (!std::filesystem::exists(FilePath(), ec)) return book;
    std::string text, error;
    // When the file was read but FromJson refused it, error is still empty and the message gives
    // no reason. The book is empty in both cases.
    if (!ash::ReadRegularFile(FilePath(), kMaxBookBytes, text, error) || !book.FromJson(text))
        ash::Debug::Log("achievements.json cannot be read" + (error.empty() ? std::string() : ": " + error) +
                        "; it starts again from the cloud's copy");
    return book;
}

bool AchievementBook::Save() const {
    std::string error;
    if (SaveSystem::FileSave::WriteFileAtomically(FilePath(), ToJson(), 0644, error)) return true;
    ash::Debug::Log("achievements.json cannot be written: " + error);
    return false;
}

bool AchievementBook::ReportProgress(const std::string& id, double percent) {
    const Definition* d = DefinitionOf(id);
    if (!d || !std::isfinite(percent)) return false;
    // Rounds to the nearest step, halves upwards: 50 percent of 5 steps is 2.5 and counts as 3.
    int steps = static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0) / 100.0 * d->steps));
    // Find is const for its other callers; the entry belongs to this non-const book, so it may be
    // changed here.
    Earned* e = const_cast<Earned*>(Find(id));
    if (!e) e = &earned_.emplace_back(Earned{id, 0, ""});
    e->steps = std::max(e->steps, steps);
    // The time is written once, at the first report that reaches the total; later reports keep it.
    if (e->steps >= d->steps && e->unlockedAt.empty()) e->unlockedAt = LocalTime("%Y-%m-%d %H:%M");
    return true;
}

bool AchievementBook::Increment(const std::string& id, int steps) {
    const Definition* d = DefinitionOf(id);
    if (!d || steps <= 0) return false;
    const Earned* e = Find(id);
    const int now = std::min(d->steps, (e ? e->steps : 0) + steps);
    // Goes through percent so that creation, the maximum and the unlock time are handled in one
    // place. The rounding there restores the whole step: 3 of 7 becomes about 42.857 percent and
    // then 3 again.
    return ReportProgress(id, 100.0 * now / d->steps);
}

// True means the score was valid, not that it stayed in the list: Trim may drop it at once.
bool AchievementBook::AddScore(int64_t score) {
    if (score < 0) return false;
    scores_.push_back({score, LocalTime("%Y-%m-%d %H:%M:%S")});
    Trim();
    return true;
}

const AchievementBook::Earned* AchievementBook::Find(const std::string& id) const {
    for (const Earned& e : earned_)
        if (e.id == id) return &e;
    return nullptr;
}

// The best entries are kept; the screen lists them by date, newest on top.
void AchievementBook::Trim() {
    // Ordering by score and then by time puts identical entries side by side, which std::unique
    // needs to remove them. Such pairs arise when Merge brings in scores this book already has.
    std::stable_sort(scores_.begin(), scores_.end(), [](const Score& a, const Score& b) {
        return a.score != b.score ? a.score > b.score : a.at > b.at;
    });
    scores_.erase(std::unique(scores_.begin(), scores_.end(),
                              [](const Score& a, const Score& b) { return a.score == b.score && a.at == b.at; }),
                  scores_.end());
    if (scores_.size() > static_cast<size_t>(LeaderboardEntries())) scores_.resize(static_cast<size_t>(LeaderboardEntries()));
}

std::vector<AchievementBook::Score> AchievementBook::BestNewestFirst() const {
    std::vector<Score> s = scores_;
    // The sort is stable and scores_ is ordered best first, so scores with the same time stay best
    // first.
    std::stable_sort(s.begin(), s.end(), [](const Score& a, const Score& b) { return a.at > b.at; });
    return s;
}

void AchievementBook::Merge(const AchievementBook& other) {
    for (const Earned& o : other.earned_) {
        const Definition* d = DefinitionOf(o.id);
        if (!d) continue;
        Earned* e = const_cast<Earned*>(Find(o.id));
        if (!e) e = &earned_.emplace_back(Earned{o.id, 0, ""});
        // Takes the larger count, not the sum: 3 steps here and 5 there give 5. Merging the same
        // book again therefore adds no progress.
        e->steps = std::clamp(std::max(e->steps, o.steps), 0, d->steps);
        if (!o.unlockedAt.empty() && (e->unlockedAt.empty() || o.unlockedAt < e->unlockedAt)) e->unlockedAt = o.unlockedAt;
        // Covers a full count for which neither book has an unlock time.
        if (e->steps >= d->steps && e->unlockedAt.empty()) e->unlockedAt = LocalTime("%Y-%m-%d %H:%M");
    }
    scores_.insert(scores_.end(), other.scores_.begin(), other.scores_.end());
    Trim();
}

std::string AchievementBook::ToJson() const {
    ash::Json j;
    // Set even for an empty book, so that both keys are present in the text.
    j["achievements"].Set(ash::Json::Object());
    for (const Earned& e : earned_)
        j["achievements"][e.id].Set(ash::Json::Object({{"steps", e.steps}, {"unlockedAt", e.unlockedAt}}));
    j["scores"].Set(ash::Json::Array());
    for (const Score& s : scores_) j["scores"].PushBack(ash::Json::Object({{"score", s.score}, {"at", s.at}}));
    return j.Dump(1);
}

bool AchievementBook::FromJson(const std::string& text) {
    ash::Json j = ash::Json::Parse(text);
    if (!j.IsObject()) return false;
    // Fills a separate book and moves it in at the end, so this one is replaced as a whole and not
    // merged. Single entries that are malformed or have an unknown id are skipped without failing
    // the rest.
    AchievementBook book;
    if (j.contains("achievements") && j["achievements"].IsObject()) {
        for (const auto& member : j["achievements"].Items()) {
            const std::string& id = member.key();
            ash::JsonView v = member.value();
            const Definition* d = DefinitionOf(id);
            if (!d || !v.IsObject()) continue;
            Earned e{id, 0, ""};
            if (v.contains("steps") && v["steps"].IsInteger()) e.steps = std::clamp(v["steps"].Int32(), 0, d->steps);
            if (v.contains("unlockedAt") && v["unlockedAt"].IsString()) e.unlockedAt = v["unlockedAt"].String().substr(0, 32);
            book.earned_.push_back(std::move(e));
        }
    }
    if (j.contains("scores") && j["scores"].IsArray()) {
        for (const auto& s : j["scores"]) {
            if (!s.IsObject() || !s.contains("score") || !s["score"].IsInteger()) continue;
            // A score without a time gets an empty one, which sorts as older than any dated score.
            Score sc{s["score"].Int(), s.contains("at") && s["at"].IsString() ? s["at"].String().substr(0, 32) : ""};
            if (sc.score >= 0) book.scores_.push_back(std::move(sc));
        }
    }
    // The text may hold its scores in any order or number, so the list is brought to its usual
    // form here.
    book.Trim();
    *this = std::move(book);
    return true;
}

}  // namespace game
