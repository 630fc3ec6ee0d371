#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace ash {

// Named banks of clips, synthesised from the recipes of a folder of JSON files:
//   {"banks": {"doorSounds": [recipe, recipe, {"count": 2, ...recipe}], ...}}
// A bank holds its recipes' clips in order (a recipe with "count": n gives n variants). A file or
// recipe that cannot be used is logged; a bad recipe keeps its place as a short silent clip, so the
// indices of the rest do not move.
class SoundBanks {
public:
    // The banks of content/sounds/, built the first time they are asked for: read from the sound
    // cache of Application::cachePath() when it holds these recipes, else synthesised (in parallel)
    // and the cache written for the next start.
    static const SoundBanks& Default();

    // Synthesises every *.json of `folder`; false when the folder cannot be read. With `cacheDir`
    // the clips come from a cache file there that was made from exactly these recipes by this
    // build of the program; a missing, stale or damaged file is (re)written after synthesis, and
    // one that cannot be written costs a log line and a synthesis at every start.
    bool LoadFolder(const std::string& folder, const std::string& cacheDir = {});
    // Where LoadFolder keeps the cache of `folder`'s recipes in `cacheDir` (tests damage it).
    static std::string CacheFile(const std::string& folder, const std::string& cacheDir);
    // Adds the banks of one file; false (with `error`, also logged) when the file is refused.
    bool LoadFile(const std::string& path, std::string& error);
    // Adds the banks of parsed JSON text; `label` names it in log lines.
    bool LoadText(const std::string& text, const std::string& label, std::string& error);

    // The clips of a bank; an empty list when there is no such bank.
    const std::vector<AudioClipPtr>& Bank(std::string_view name) const;
    // One clip; null when the bank or the entry does not exist.
    AudioClipPtr Clip(std::string_view bank, size_t index) const;
    bool Has(std::string_view name) const { return banks_.find(name) != banks_.end(); }
    std::vector<std::string> Names() const;

    // Resolves "bank" (its first clip) or "bank/3" (entry 3).
    AudioClipPtr Find(std::string_view reference) const;

private:
    struct Job;
    bool Add(const std::string& text, const std::string& label, std::string& error, std::vector<Job>& jobs);
    static void Run(std::vector<Job>& jobs);
    static bool ReadCache(const std::string& path, uint64_t key, std::vector<Job>& jobs, std::string& why);
    static bool WriteCache(const std::string& path, uint64_t key, const std::vector<Job>& jobs, std::string& why);

    std::map<std::string, std::vector<AudioClipPtr>, std::less<>> banks_;
};

}  // namespace ash
