#pragma once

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
    // The banks of content/sounds/, built the first time they are asked for (in parallel).
    static const SoundBanks& Default();

    // Synthesises every *.json of `folder`; false when the folder cannot be read.
    bool LoadFolder(const std::string& folder);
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

    std::map<std::string, std::vector<AudioClipPtr>, std::less<>> banks_;
};

}  // namespace ash
