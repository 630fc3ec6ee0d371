/*
 * Builds named banks of clips from JSON recipe files and lets the engine's JSON fields refer to
 * those clips by name. Loading has two stages: Add parses a text, reserves a slot in the bank for
 * each clip and lists a job for it; then the jobs get their clips, from the cache file or from
 * Run, which synthesises them on several threads. The results are moved into the reserved slots
 * last. LoadFolder is the path with a cache; LoadFile and LoadText synthesise directly. The field
 * readers at the end look up clips in the shared Default banks.
 */
#include "engine/audio/SoundBanks.h"
#include "engine/core/JsonLib.h"

#include "engine/core/JsonNumber.h"
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/audio/AudioFields.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Application.h"
#include "engine/core/CacheFile.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"

namespace ash {

namespace {

using cachefile::Fnv1a;

// Goes into the cache key and is also handed to the cache reader and writer, so changing this text
// makes older cache files unusable and the banks are built again.
constexpr const char* kCacheMagic = "ashfallow sound cache 1\n";

// Stands in for a recipe that failed, so the bank keeps its length.
AudioClipPtr SilentClip(const std::string& name) {
    // The samples are zeros but not absent: AudioSystem skips clips without samples, while this
    // one plays and ends like any other.
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->label = "silence";
    c->samples.assign(SoundSynth::kDefaultRate / 10, 0.0f);
    return c;
}

}  // namespace

// One clip to be made. The variants of a recipe share its JSON and seed and differ in `variant`
// and `slot`. `result` is null until ReadCache or Run fills it, and bank and slot say where it
// goes in banks_.
struct SoundBanks::Job {
    std::shared_ptr<const nlohmann::json> recipe;
    std::string bank;
    std::string name;
    std::string where;  // for log lines
    uint64_t seed = 0;
    int variant = 0;
    size_t slot = 0;
    AudioClipPtr result;
    std::string failure;  // why the recipe stays silent, logged again when read from the cache
};

const SoundBanks& SoundBanks::Default() {
    // A function-local static, so the folder is loaded on the first call and later calls return
    // the same banks. Concurrent first calls wait for that load to finish.
    static const SoundBanks banks = [] {
        SoundBanks b;
        b.LoadFolder(ContentPath("sounds"), Application::cachePath());
        return b;
    }();
    return banks;
}

bool SoundBanks::LoadFolder(const std::string& folder, const std::string& cacheDir) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    // An error part way through the listing also ends up here, so a half-read folder loads
    // nothing.
    if (ec) {
        Debug::Log("sound banks: " + folder + " cannot be read (" + ec.message() + "); no sounds");
        return false;
    }
    // Directory order is unspecified. Sorting fixes which file wins when two define the same bank,
    // and keeps the cache key and job order the same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<Job> jobs;
    // The cache key: every recipe file's name and text, and the program that synthesises them.
    uint64_t key = Fnv1a(kCacheMagic) ^ cachefile::ProgramStamp();
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string error;
        if (!in) {
            Debug::Log("sound banks: " + f.string() + " cannot be read");
            continue;
        }
        const std::string text = ss.str();
        // Multiplying after each xor makes the key depend on order, so renaming a file or swapping
        // the texts of two files changes it as well as editing one.
        key = (key ^ Fnv1a(f.filename().string())) * 1099511628211ull;
        key = (key ^ Fnv1a(text)) * 1099511628211ull;
        // The result is ignored on purpose of the loop: Add logs what it refuses, and the
        // remaining files still load.
        Add(text, f.string(), error, jobs);
    }
    const std::string cache = cacheDir.empty() ? std::string() : CacheFile(folder, cacheDir);
    std::string why;
    // With no cache directory the banks are synthesised and nothing is written. A failed read
    // leaves the jobs untouched, so Run can start on them as they are.
    if (cache.empty() || !ReadCache(cache, key, jobs, why)) {
        if (!why.empty()) Debug::Log("sound banks: the cache " + cache + " " + why + "; synthesising the banks again");
        Run(jobs);
        if (!cache.empty() && !WriteCache(cache, key, jobs, why))
            Debug::Log("sound banks: the cache " + cache + " cannot be written (" + why +
                       "); the banks are synthesised at every start");
    }
    // Add created these slots as null pointers. Every job has a clip by now, because Run puts
    // silence in place of a failed one.
    for (auto& j : jobs) banks_[j.bank][j.slot] = std::move(j.result);
    return true;
}

std::string SoundBanks::CacheFile(const std::string& folder, const std::string& cacheDir) {
    std::string name = std::filesystem::path(folder).lexically_normal().filename().string();
    // A trailing slash leaves the file name empty, so the parent's name is used: both
    // "data/sounds" and "data/sounds/" give "sounds.bank".
    if (name.empty()) name = std::filesystem::path(folder).lexically_normal().parent_path().filename().string();
    return cacheDir + "/" + (name.empty() ? std::string("sounds") : name) + ".bank";
}

// The cache file's payload: key, clip count, then per clip its slot, bank, name, label, failure,
// rate and samples (32-bit floats as synthesised).
bool SoundBanks::ReadCache(const std::string& path, uint64_t key, std::vector<Job>& jobs, std::string& why) {
    cachefile::FileBytes file;
    std::string_view payload;
    if (!cachefile::Read(path, kCacheMagic, "sound", file, payload, why)) return false;
    cachefile::Reader r(payload);
    // The key covers the recipe texts and the program, so an edited recipe or another build is
    // turned away before any clip is read.
    if (r.U64() != key) return why = "was made from other recipes or by another build", false;
    if (r.U64() != jobs.size()) return why = "holds another number of clips", false;
    std::vector<AudioClipPtr> clips(jobs.size());
    std::vector<std::string> failures(jobs.size());
    for (size_t i = 0; i < jobs.size() && r.ok; ++i) {
        auto c = std::make_shared<AudioClip>();
        const uint64_t slot = r.U64();
        const std::string bank = r.String();
        c->name = r.String();
        c->label = r.String();
        failures[i] = r.String();
        c->frequency = static_cast<int>(r.U64());
        const uint64_t n = r.U64();
        // The sample count is checked before the resize, so a damaged file cannot ask for a huge
        // allocation. Dividing what is left, rather than multiplying n, keeps the test itself from
        // overflowing.
        if (!r.ok || slot != jobs[i].slot || bank != jobs[i].bank || c->name != jobs[i].name ||
            n > r.left() / sizeof(float))
            return why = "does not match the recipes", false;
        c->samples.resize(n);
        std::memcpy(c->samples.data(), r.Bytes(n * sizeof(float)), n * sizeof(float));
        clips[i] = std::move(c);
    }
    // Leftover bytes count as damage too, since a whole payload is used up exactly.
    if (!r.ok || r.left() != 0) return why = "is damaged", false;
    // Jobs change only from here on, after the whole file has passed, so a bad file cannot leave a
    // mix of cached and missing clips.
    for (size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].result = std::move(clips[i]);
        jobs[i].failure = std::move(failures[i]);
        if (!jobs[i].failure.empty())
            Debug::Log("sound banks: " + jobs[i].where + ": " + jobs[i].failure + "; it stays silent");
    }
    return true;
}

// Must write the fields in the order ReadCache takes them. It needs a clip in every job, so it
// runs after Run. Failures are stored with their silent clips, which spares the next start from
// trying those recipes again.
bool SoundBanks::WriteCache(const std::string& path, uint64_t key, const std::vector<Job>& jobs, std::string& why) {
    using cachefile::PutString;
    using cachefile::PutU64;
    std::string out;
    PutU64(out, key);
    PutU64(out, jobs.size());
    for (const Job& j : jobs) {
        PutU64(out, j.slot);
        PutString(out, j.bank);
        PutString(out, j.result->name);
        PutString(out, j.result->label);
        PutString(out, j.failure);
        PutU64(out, static_cast<uint64_t>(j.result->frequency));
        PutU64(out, j.result->samples.size());
        out.append(reinterpret_cast<const char*>(j.result->samples.data()), j.result->samples.size() * sizeof(float));
    }
    return cachefile::Write(path, kCacheMagic, out, why);
}

bool SoundBanks::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        Debug::Log("sound banks: " + error);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadText(ss.str(), path, error);
}

// Returns false if anything was refused, yet the banks that were accepted are still synthesised
// and kept.
bool SoundBanks::LoadText(const std::string& text, const std::string& label, std::string& error) {
    std::vector<Job> jobs;
    const bool ok = Add(text, label, error, jobs);
    Run(jobs);
    for (auto& j : jobs) banks_[j.bank][j.slot] = std::move(j.result);
    return ok;
}

// Turns one file's text into jobs without making any sound. A text of the wrong shape adds
// nothing; a bad bank inside a good text is logged and skipped while the others go on, and the
// return value is then false.
bool SoundBanks::Add(const std::string& text, const std::string& label, std::string& error, std::vector<Job>& jobs) {
    // The last argument turns off exceptions, so broken JSON comes back as a discarded value and
    // is caught by the next test.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("banks") || !doc["banks"].is_object()) {
        error = label + ": not a sound bank file (expected {\"banks\": {name: [recipes]}})";
        Debug::Log("sound banks: " + error);
        return false;
    }
    bool ok = true;
    for (auto& [bank, recipes] : doc["banks"].items()) {
        // Sees banks from earlier files as well, because the entry is created further down as soon
        // as a bank is accepted, before its clips exist.
        if (banks_.count(bank)) {
            Debug::Log("sound banks: " + label + ": bank " + bank + " is defined twice; the first one is kept");
            ok = false;
            continue;
        }
        if (!recipes.is_array()) {
            Debug::Log("sound banks: " + label + ": bank " + bank + " is not a list of recipes");
            ok = false;
            continue;
        }
        auto& clips = banks_[bank];
        for (size_t r = 0; r < recipes.size(); ++r) {
            auto recipe = std::make_shared<const nlohmann::json>(recipes[r]);
            int count = 1;
            // The default seed comes from the bank's name and the recipe's position, so a recipe
            // sounds the same at each start. Inserting one before it shifts its position and so
            // its seed, unless the recipe sets "seed" itself.
            uint64_t seed = Fnv1a(bank + "/" + std::to_string(r));
            if (recipe->is_object()) {
                if (auto c = recipe->find("count"); c != recipe->end()) {
                    // A bad count is logged and makes the call return false, but the recipe still
                    // yields one clip.
                    if (long long n = 0; JsonToInteger(*c, 1, 64, n)) {
                        count = static_cast<int>(n);
                    } else {
                        Debug::Log("sound banks: " + label + ": " + bank + " recipe " + std::to_string(r) +
                                   ": \"count\" must be 1..64");
                        ok = false;
                    }
                }
                if (auto s = recipe->find("seed"); s != recipe->end() && s->is_number_unsigned())
                    seed = s->get<uint64_t>();
            }
            for (int v = 0; v < count; ++v) {
                Job j;
                j.recipe = recipe;
                j.bank = bank;
                // Slots run on across recipes: if recipe 0 has a count of 3 and recipe 1 a count
                // of 1, they fill slots 0 to 2 and slot 3. The clip's name uses the slot, while
                // log lines give the recipe's number.
                j.slot = clips.size();
                j.name = bank + "/" + std::to_string(j.slot);
                j.where = label + ": " + bank + " recipe " + std::to_string(r);
                j.seed = seed;
                j.variant = v;
                clips.emplace_back();
                jobs.push_back(std::move(j));
            }
        }
    }
    if (!ok) error = label + ": some banks were refused (see the log)";
    return ok;
}

// Gives every job a clip, a silent one if its recipe fails. The threads take jobs from a shared
// counter; logging, replacing failed clips and labelling wait until they have all been joined.
void SoundBanks::Run(std::vector<Job>& jobs) {
    // Clips are independent, so they are rendered on all cores; longest first keeps the tail short.
    std::vector<size_t> order(jobs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto lengthOf = [&](size_t i) {
        const auto& r = *jobs[i].recipe;
        auto l = r.is_object() ? r.find("length") : r.end();
        float length = 0.0f;
        // A missing or unusable length counts as 0, which puts the recipe at the end of the queue.
        return l != r.end() && JsonToFloat(*l, length) ? length : 0.0f;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lengthOf(a) > lengthOf(b); });
    std::atomic<size_t> next{0};
    std::mutex logMutex;
    std::vector<std::pair<size_t, std::string>> failures;
    auto work = [&] {
        // fetch_add hands each index to one thread, so a thread can write its own job without a
        // lock. Only the shared failure list needs the mutex.
        for (size_t k; (k = next.fetch_add(1)) < order.size();) {
            Job& j = jobs[order[k]];
            std::string error;
            j.result = SoundSynth::Render(*j.recipe, j.name, j.seed, j.variant, error);
            if (!j.result) {
                std::lock_guard lock(logMutex);
                failures.emplace_back(order[k], error);
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    // The calling thread works too, so the pool gets one fewer: 8 cores and 3 jobs make 3 threads,
    // 2 of them new. With no jobs none is started and work() returns at once.
    const size_t threads = std::min<size_t>(std::min(hw, 16u), jobs.size());
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    // Threads add failures in any order; sorting by job index makes the log come out the same each
    // time.
    std::sort(failures.begin(), failures.end());
    for (auto& [i, error] : failures) {
        Debug::Log("sound banks: " + jobs[i].where + ": " + error + "; it stays silent");
        jobs[i].result = SilentClip(jobs[i].name);
        jobs[i].failure = error;
    }
    for (auto& j : jobs) {
        // A label that is already set stays, including "silence" on failed clips. This happens
        // before WriteCache, so cached clips carry their labels as well.
        if (j.result->label.empty() && j.recipe->is_object()) {
            auto l = j.recipe->find("name");
            if (l != j.recipe->end() && l->is_string()) {
                // Clips are shared as const, but these have not been put into a bank yet, so the
                // label can still be set.
                auto c = std::const_pointer_cast<AudioClip>(j.result);
                c->label = l->get<std::string>();
            }
        }
    }
}

const std::vector<AudioClipPtr>& SoundBanks::Bank(std::string_view name) const {
    // An unknown name gives a reference to this shared empty list, so callers can loop over the
    // result without a check.
    static const std::vector<AudioClipPtr> kNone;
    auto it = banks_.find(name);
    return it == banks_.end() ? kNone : it->second;
}

AudioClipPtr SoundBanks::Clip(std::string_view bank, size_t index) const {
    const auto& b = Bank(bank);
    return index < b.size() ? b[index] : nullptr;
}

std::vector<std::string> SoundBanks::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, clips] : banks_) out.push_back(name);
    return out;
}

// "doorSounds/3" is clip 3 of that bank and "doorSounds" alone is clip 0. The split is at the last
// slash, so a bank name with a slash in it needs an index.
AudioClipPtr SoundBanks::Find(std::string_view ref) const {
    const size_t slash = ref.rfind('/');
    if (slash == std::string_view::npos) return Clip(ref, 0);
    size_t index = 0;
    const std::string_view digits = ref.substr(slash + 1);
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The whole rest must be a number: "doorSounds/", "doorSounds/3x" and "doorSounds/-1" all give
    // null.
    if (ec != std::errc() || p != digits.data() + digits.size()) return nullptr;
    return Clip(ref.substr(0, slash), index);
}

// JSON null clears the field, and a string is looked up with Find. On an error `v` keeps its old
// value. The first clip read may trigger the loading of the default banks.
bool FieldTraits<AudioClipPtr>::Read(JsonView jv, AudioClipPtr& v, const FieldContext&, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) return (err = "expected a clip reference such as \"doorSounds/3\"", false);
    AudioClipPtr c = SoundBanks::Default().Find(j.get<std::string>());
    if (!c) return (err = "no clip " + j.get<std::string>(), false);
    v = std::move(c);
    return true;
}

Json FieldTraits<AudioClipPtr>::Write(const AudioClipPtr& v) {
    // Writes the clip's name, the same "bank/slot" form that Find takes.
    return ToJson(v ? nlohmann::json(v->name) : nlohmann::json(nullptr));
}

bool FieldTraits<std::vector<AudioClipPtr>>::Read(JsonView jv, std::vector<AudioClipPtr>& v,
                                                  const FieldContext& ctx, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    if (j.is_string()) {
        const auto& banks = SoundBanks::Default();
        if (!banks.Has(j.get<std::string>())) return (err = "no sound bank " + j.get<std::string>(), false);
        // Copies the bank's list of pointers; the clips themselves stay shared.
        v = banks.Bank(j.get<std::string>());
        return true;
    }
    if (!j.is_array()) return (err = "expected a bank name or a list of clip references", false);
    // The list is built aside, so one bad item leaves `v` as it was, and the error names that
    // item's index.
    std::vector<AudioClipPtr> out(j.size());
    for (size_t i = 0; i < j.size(); ++i)
        if (!FieldTraits<AudioClipPtr>::Read(ViewOf(j[i]), out[i], ctx, err)) return (err = "item " + std::to_string(i) + ": " + err, false);
    v = std::move(out);
    return true;
}

// Writes one reference per clip, even when the list was read from a bank name.
Json FieldTraits<std::vector<AudioClipPtr>>::Write(const std::vector<AudioClipPtr>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& c : v) a.push_back(Lib(FieldTraits<AudioClipPtr>::Write(c)));
    return ToJson(a);
}

}  // namespace ash
