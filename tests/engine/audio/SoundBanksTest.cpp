/*
 * Checks the sound banks from the JSON recipe up to the clip a game object would play. Some tests
 * read the shared SoundBanks::Default() and measure its clips: peak, loudness, brightness and
 * length. Others hand a parsed recipe to SoundSynth::Render, where a null clip together with a
 * filled error text means the recipe was refused. The loading tests fill SoundBanks objects of
 * their own, so refused recipes and files cannot disturb the shared banks. The last ones follow a
 * clip outwards, through the content fields that name it and into a WAV file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioFields.h"
#include "engine/audio/SoundBanks.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Debug.h"
#include "engine/core/JsonLib.h"

namespace {

using ash::SoundBanks;

// One row of the coverage table. The count is a lower limit, so a bank may grow without a change
// here, but a row must be raised when the game starts to play a higher index.
struct BankUse {
    const char* bank;
    size_t clips;  // the game plays entries 0 .. clips - 1
};

class BankCoverageTest : public ::testing::TestWithParam<BankUse> {};

// Every entry the game's code plays by index (or by the whole bank) exists and sounds.
TEST_P(BankCoverageTest, EntriesTheGamePlaysExist) {
    // The bank name leads to the clips and the count is only the least size allowed; the loop
    // below covers the whole bank.
    const auto [bank, clips] = GetParam();
    const auto& b = SoundBanks::Default().Bank(bank);
    // A bank that does not exist comes back empty, so a misspelled name in the table fails here
    // with size 0 instead of passing an empty loop.
    ASSERT_GE(b.size(), clips) << bank;
    for (size_t i = 0; i < b.size(); ++i) {
        ASSERT_TRUE(b[i]) << bank << "[" << i << "]";
        // A recipe that cannot be rendered keeps its place as a clip labelled "silence", so a
        // pointer that is not null does not prove that the entry was synthesised.
        EXPECT_NE(b[i]->label, "silence") << bank << "[" << i << "] failed to synthesise";
        float peak = 0.0f;
        // The peak is taken on absolute values, so a clip that swings mostly below zero counts as
        // well. It must lie above 0.05 and may reach 1.0 exactly.
        for (float s : b[i]->samples) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.05f) << bank << "[" << i << "] is silent";
        EXPECT_LE(peak, 1.0f) << bank << "[" << i << "] clips";
        // The name is the bank and the index counted from 0, as in "doorSounds/3", the same form
        // in which content fields refer to a clip.
        EXPECT_EQ(b[i]->name, std::string(bank) + "/" + std::to_string(i));
    }
}

// The bank name becomes the name of the test case, so a bank may appear in one row only and its
// name must consist of letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    Banks, BankCoverageTest,
    ::testing::Values(
        BankUse{"soundtrack", 1}, BankUse{"H_WalkFlipFlopsSounds", 4}, BankUse{"H_RunFlipFlopsSounds", 4},
        BankUse{"H_WalkBootsSounds", 4}, BankUse{"H_RunBootsSounds", 6}, BankUse{"H_WalkHHSounds", 4},
        BankUse{"H_RunHHSounds", 4}, BankUse{"H_WalkSneakersSounds", 6}, BankUse{"H_RunSneakersSounds", 6},
        BankUse{"H_WalkMoccasinsSounds", 6}, BankUse{"H_RunMoccasinsSounds", 6}, BankUse{"manScreamSounds", 1},
        BankUse{"womanScreamSounds", 1}, BankUse{"speachSounds", 5}, BankUse{"drinkingSounds", 2},
        BankUse{"zombieHearSounds", 1}, BankUse{"zombieChaseSounds", 1}, BankUse{"zombieBiteSounds", 1},
        BankUse{"zombieEatingSounds", 1}, BankUse{"zombieHurtSounds", 1}, BankUse{"disappointmentSounds", 1},
        BankUse{"reanimationSounds", 6}, BankUse{"Z_WalkBootsSounds", 4}, BankUse{"Z_RunBootsSounds", 4},
        BankUse{"Z_WalkBareSounds", 4}, BankUse{"Z_RunBareSounds", 4}, BankUse{"zombieBurpSounds", 4},
        BankUse{"punchSounds", 1}, BankUse{"punchKnockdownSound", 1}, BankUse{"headShotSounds", 1},
        BankUse{"rikoshetSounds", 4}, BankUse{"bodyFallSounds", 1}, BankUse{"bodyFallSoundsHeavy", 1},
        BankUse{"gunsSounds", 6}, BankUse{"UISounds", 5}, BankUse{"doorSounds", 9}, BankUse{"furnitureSounds", 16},
        BankUse{"elevatorSounds", 6}, BankUse{"canSounds", 5}, BankUse{"musicSounds", 3}, BankUse{"toggleSounds", 3},
        BankUse{"miscSounds", 7}, BankUse{"finalSceneSounds", 3}, BankUse{"furnitureMoveSounds", 2}),
    [](const auto& info) { return std::string(info.param.bank); });

// Loudness (dB of the mean square) and brightness (mean frequency, Hz) of a clip.
float Rms(const ash::AudioClip& c) {
    // Full scale is 0 dB: a constant 0.5 has a mean square of 0.25, which gives about -6 dB. The
    // added 1e-20 keeps the logarithm finite for a clip of zeros, which reads -200 dB. The clip
    // must hold samples, because the sum is divided by their number.
    double sum = 0.0;
    for (float s : c.samples) sum += double(s) * s;
    return static_cast<float>(10.0 * std::log10(sum / c.samples.size() + 1e-20));
}

float Brightness(const ash::AudioClip& c) {
    // Compares the energy of the steps between neighbouring samples with the energy of the samples
    // themselves: the faster a signal moves, the larger its steps. The clip must not be all zeros,
    // since its energy is the divisor.
    double sum = 0.0, diff = 0.0;
    for (size_t i = 1; i < c.samples.size(); ++i) {
        sum += double(c.samples[i]) * c.samples[i];
        const double d = c.samples[i] - c.samples[i - 1];
        diff += d * d;
    }
    // For a sine of frequency f the root of the ratio is 2 sin(pi f / rate), close to 2 pi f /
    // rate, so multiplying by rate / 2 pi gives f back. A 1000 Hz sine at 22050 samples a second
    // reads about 997; near half the rate the result falls well short of f.
    return static_cast<float>(std::sqrt(diff / sum) * c.frequency / 6.283185307);
}

// Averages over the clips, not over their samples, so a long variant weighs no more than a short
// one. The bank must not be empty.
float MeanBrightness(const char* bank) {
    float total = 0.0f;
    const auto& b = SoundBanks::Default().Bank(bank);
    for (const auto& c : b) total += Brightness(*c);
    return total / b.size();
}

// What a player should hear, measured: the differences the game's sounds are meant to carry.
TEST(SoundCharacter, SilencedShotsAreFarSofterThanShots) {
    // The indices are fixed places in the bank, so reordering its recipes breaks these
    // comparisons. A gap of 10 dB means a tenth of the mean square.
    const auto& guns = SoundBanks::Default().Bank("gunsSounds");
    EXPECT_LT(Rms(*guns[4]), Rms(*guns[0]) - 10.0f);
    EXPECT_LT(Rms(*guns[5]), Rms(*guns[2]) - 10.0f);
    EXPECT_LT(Rms(*guns[1]), Rms(*guns[0]) - 10.0f) << "an empty click is not a shot";
}

TEST(SoundCharacter, ShoesSoundDifferent) {
    // High heels click brightest, hard soles next, rubber and soft leather are dull.
    const float heels = MeanBrightness("H_WalkHHSounds");
    // The boots bank stands for the hard soles, and the other three are measured against it.
    const float dress = MeanBrightness("H_WalkBootsSounds");
    const float sneakers = MeanBrightness("H_WalkSneakersSounds");
    const float moccasins = MeanBrightness("H_WalkMoccasinsSounds");
    // The limits are ratios, so all banks may be retuned together: with boots at 2000 Hz, heels
    // must read above 2600 and the two soft shoes below about 1333.
    EXPECT_GT(heels, dress * 1.3f);
    EXPECT_GT(dress, moccasins * 1.5f);
    EXPECT_GT(dress, sneakers * 1.5f);
    // Variants of one bank differ from each other, so steps do not repeat mechanically.
    const auto& b = SoundBanks::Default().Bank("H_WalkSneakersSounds");
    EXPECT_NE(b[0]->samples, b[2]->samples);
}

TEST(SoundCharacter, FatZombiesBurpLongerAndMusicIsMusic) {
    const auto& burps = SoundBanks::Default().Bank("zombieBurpSounds");
    // Entry 3 is the fat zombie's burp. It is held against each of the other three, so the longest
    // of them decides: if that one lasts 1 s, entry 3 must last more than 1.4 s.
    for (int i = 0; i < 3; ++i) EXPECT_GT(burps[3]->length(), burps[i]->length() * 1.4f);
    const auto& music = SoundBanks::Default().Bank("musicSounds");
    for (const auto& m : music) EXPECT_GE(m->length(), 4.0f) << m->label;
    EXPECT_GE(SoundBanks::Default().Clip("finalSceneSounds", 2)->length(), 10.0f);
}

TEST(SoundSynth, SameRecipeSameSamplesOtherSeedOtherSamples) {
    // The recipe draws on chance in several places, with noise, a random cutoff and scattered
    // grains, so equal samples show that all of it follows from the seed.
    const auto recipe = nlohmann::json::parse(R"({"length": 0.3, "layers": [
        {"type": "noise", "color": "pink", "decay": 0.05, "filter": {"type": "lowpass", "cutoff": {"rand": [500, 900]}}},
        {"type": "voice", "f0": 90, "growl": 0.6, "vowels": ["a", "o"]},
        {"type": "grains", "count": 5, "grain": "ping", "freq": 3000}],
        "effects": [{"type": "reverb", "mix": 0.2}]})");
    std::string error;
    // The first two differ in name alone and the third in its seed, so the name must have no
    // influence on the samples.
    auto a = ash::SoundSynth::Render(recipe, "a", 42, 0, error);
    auto b = ash::SoundSynth::Render(recipe, "b", 42, 0, error);
    auto c = ash::SoundSynth::Render(recipe, "c", 43, 0, error);
    ASSERT_TRUE(a && b && c) << error;
    EXPECT_EQ(a->samples, b->samples);
    EXPECT_NE(a->samples, c->samples);
    EXPECT_EQ(a->sampleCount(), static_cast<int>(0.3f * ash::SoundSynth::kDefaultRate));

    // A whole set of banks built twice (in parallel) is identical too.
    SoundBanks first, second;
    // No cache folder is passed, so both objects synthesise their clips and the second cannot just
    // read back what the first one stored.
    ASSERT_TRUE(first.LoadFolder(ASHFALLOW_SOURCE_DIR "/content/sounds"));
    ASSERT_TRUE(second.LoadFolder(ASHFALLOW_SOURCE_DIR "/content/sounds"));
    for (const auto& name : first.Names())
        for (size_t i = 0; i < first.Bank(name).size(); ++i)
            EXPECT_EQ(first.Bank(name)[i]->samples, second.Bank(name)[i]->samples) << name << "/" << i;
}

// A repeating clip (music, a dragged piece of furniture) must run on from its end into its start
// without a click, whatever its length in cycles.
TEST(SoundSynth, LoopingClipsHaveNoSeam) {
    // 97 Hz over 0.503 s makes 48.791 cycles, so the tone does not come back to its starting phase
    // by itself and a plain cut would jump at the seam.
    const auto recipe = nlohmann::json::parse(R"({"length": 0.503, "loop": true, "layers": [
        {"type": "tone", "freq": 97, "attack": 0.05}, {"type": "noise", "color": "brown", "amp": 0.3}]})");
    std::string error;
    auto clip = ash::SoundSynth::Render(recipe, "loop", 5, 0, error);
    ASSERT_TRUE(clip) << error;
    const auto& s = clip->samples;
    // Closing the loop must not change the length that was asked for.
    EXPECT_EQ(s.size(), static_cast<size_t>(0.503f * clip->frequency));
    // The largest step inside the clip is the measure of a normal movement. The wrap from the last
    // sample to the first may be at most half as large again, which keeps the check independent of
    // the clip's loudness.
    float largestStep = 0.0f;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep * 1.5f);
    // The tone has an attack of 0.05 s; if it were played at each repetition, the loop would dip
    // to silence every time round.
    EXPECT_GT(std::abs(s.front()), 0.01f) << "a loop does not fade in from silence";
}

struct BadRecipe {
    // Must be well-formed JSON, because the test parses it before Render sees it and a syntax
    // error would throw there. Only the content of the recipe may be wrong.
    const char* json;
    const char* error;  // a fragment of the reason
};

class BadRecipeTest : public ::testing::TestWithParam<BadRecipe> {};

// A refusal has two halves: no clip, and a reason that names the offending key or value. Matching
// a fragment leaves the rest of the wording free.
TEST_P(BadRecipeTest, IsRefusedWithAReason) {
    std::string error;
    auto clip = ash::SoundSynth::Render(nlohmann::json::parse(GetParam().json), "x", 1, 0, error);
    EXPECT_FALSE(clip);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// The cases carry no names of their own, so GoogleTest numbers them by position; a row added at
// the end leaves the other numbers as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, BadRecipeTest,
    ::testing::Values(
        BadRecipe{R"([1, 2])", "object"},
        BadRecipe{R"({"layers": [{"type": "noise"}]})", "length"},
        BadRecipe{R"({"length": 1e9, "layers": [{"type": "noise"}]})", "length"},
        BadRecipe{R"({"length": 0.1})", "layers"},
        BadRecipe{R"({"length": 0.1, "layers": [{"type": "kazoo"}]})", "kazoo"},
        BadRecipe{R"({"length": 0.1, "layers": [{"type": "tone", "wave": "wobble"}]})", "wobble"},
        BadRecipe{R"({"length": 0.1, "layers": [{"type": "tone", "freq": "high"}]})", "freq"},
        BadRecipe{R"({"length": 0.1, "layers": [{"type": "tone", "freq": {"rand": [1]}}]})", "rand"},
        BadRecipe{R"({"length": 0.1, "layers": [{"type": "voice", "vowels": ["y"]}]})", "vowel"},
        BadRecipe{R"({"length": 0.1, "layers": [{"type": "modal", "modes": [[100, 0.1]]}]})", "mode"},
        BadRecipe{R"({"length": 0.1, "layers": [{"type": "notes", "score": "H4:1"}]})", "H4"},
        BadRecipe{R"({"length": 0.1, "layers": [{"type": "notes", "score": "C4:x"}]})", "length"},
        BadRecipe{R"({"length": 0.1, "layers": [{"type": "noise", "filter": {"type": "notch"}}]})", "notch"},
        BadRecipe{R"({"length": 0.1, "layers": [{"type": "noise"}], "effects": [{"type": "flanger"}]})", "flanger"},
        BadRecipe{R"({"length": 0.1, "rate": 1000000, "layers": [{"type": "noise"}]})", "rate"},
        BadRecipe{R"({"length": 0.1, "rate": 1e300, "layers": [{"type": "noise"}]})", "rate"},
        BadRecipe{R"({"length": 0.1, "layers": [{"type": "tone", "freq": 1e300}]})", "finite"},
        BadRecipe{R"({"length": 0.1, "loop": "yes", "layers": [{"type": "noise"}]})", "boolean"}));

// Absurd but well-formed numbers give a clip of the asked length, never a crash or a hang.
TEST(SoundSynth, ExtremeValuesStayBounded) {
    // 1e30 still fits a float, unlike the 1e300 in the table of bad recipes, so these values are
    // accepted and reach the synthesis itself.
    for (const char* text : {
             R"({"length": 0.2, "layers": [{"type": "notes", "bpm": 1e30, "score": "C4:1e30 D4:1", "release": 1e30}]})",
             R"({"length": 0.2, "layers": [{"type": "grains", "count": 1e30, "grainDecay": 1e30}]})",
             R"({"length": 0.2, "layers": [{"type": "modal", "modes": [[1e30, 1e30, 1], [-50, -1, 1]], "click": 1, "clickDecay": 1e30}]})",
             R"({"length": 0.2, "layers": [{"type": "voice", "f0": -5, "formantScale": 1e30, "bandwidth": 0}]})",
             R"({"length": 0.2, "layers": [{"type": "noise", "at": 1e30}, {"type": "tone", "filter": {"poles": 1e30, "q": 0}}],
                 "effects": [{"type": "echo", "delay": 1e30}, {"type": "fadeOut", "time": 1e30}, {"type": "drive", "amount": 0}]})"}) {
        std::string error;
        auto clip = ash::SoundSynth::Render(nlohmann::json::parse(text), "x", 1, 0, error);
        ASSERT_TRUE(clip) << text << ": " << error;
        // Only "length" decides the size: a note held for 1e30 beats or an echo as late as that
        // adds nothing to it.
        EXPECT_EQ(clip->sampleCount(), static_cast<int>(0.2f * clip->frequency));
        // ASSERT ends the test at the first bad sample, where EXPECT could print thousands of
        // failures.
        for (float v : clip->samples) ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 1.0f) << text;
    }
}

TEST(SoundBanksLoading, BadRecipesKeepTheirPlaceAndBadFilesAreRefused) {
    ash::LogCapture log;
    SoundBanks banks;
    std::string error;
    // A refused recipe does not fail the load. The three recipes give 1 + 1 + 2 = 4 clips: the
    // refused one holds index 1, so the pair from "count": 2 lands at 2 and 3, with 200 Hz for one
    // and 400 Hz for the other.
    EXPECT_TRUE(banks.LoadText(R"({"banks": {"test": [
        {"length": 0.1, "layers": [{"type": "tone"}]},
        {"length": 0.1, "layers": [{"type": "nonsense"}]},
        {"count": 2, "length": 0.1, "layers": [{"type": "tone", "freq": {"each": [200, 400]}}]}]}})",
                               "inline", error));
    const auto& b = banks.Bank("test");
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[1]->label, "silence");
    EXPECT_TRUE(log.Contains("inline: test recipe 1: layer 0: layer type \"nonsense\" is unknown; it stays silent"));
    EXPECT_NE(b[2]->samples, b[3]->samples) << "each variant picks its own value";

    // Text that is no JSON fails as a whole, unlike a single bad recipe inside a good file.
    EXPECT_FALSE(banks.LoadText("{not json", "broken.json", error));
    EXPECT_TRUE(log.Contains("broken.json: not a sound bank file"));
    // Bank names are unique across everything one SoundBanks has loaded, not just within a file.
    // The four clips of the first definition stay and are not replaced by the empty list.
    EXPECT_FALSE(banks.LoadText(R"({"banks": {"test": []}})", "again.json", error));
    EXPECT_TRUE(log.Contains("bank test is defined twice"));
    EXPECT_EQ(banks.Bank("test").size(), 4u);
    EXPECT_TRUE(banks.Bank("missing").empty());
    // The bank holds indices 0 to 3, so 4 is the first one past the end and gives a null clip.
    EXPECT_FALSE(banks.Clip("test", 4));
    EXPECT_FALSE(banks.LoadFolder("/nonexistent/sounds"));
    EXPECT_TRUE(log.Contains("/nonexistent/sounds cannot be read"));
}

TEST(SoundBanksLoading, ContentFieldsNameClipsAndBanks) {
    ash::FieldContext ctx;
    std::string err;
    ash::AudioClipPtr clip;
    ASSERT_TRUE(ash::FieldTraits<ash::AudioClipPtr>::Read(ash::Json("doorSounds/3"), clip, ctx, err)) << err;
    // Compares pointers, not samples: the field shares the clip of the default banks.
    EXPECT_EQ(clip, SoundBanks::Default().Clip("doorSounds", 3));
    EXPECT_EQ(ash::FieldTraits<ash::AudioClipPtr>::Write(clip), "doorSounds/3");
    // A bare bank name in a field for one clip means the bank's first entry; in a list field, as
    // below, the same form means the whole bank.
    EXPECT_TRUE(ash::FieldTraits<ash::AudioClipPtr>::Read(ash::Json("musicSounds"), clip, ctx, err));
    EXPECT_EQ(clip, SoundBanks::Default().Clip("musicSounds", 0));

    std::vector<ash::AudioClipPtr> list;
    ASSERT_TRUE(ash::FieldTraits<std::vector<ash::AudioClipPtr>>::Read(ash::Json("furnitureSounds"), list, ctx, err)) << err;
    EXPECT_EQ(list.size(), SoundBanks::Default().Bank("furnitureSounds").size());
    ASSERT_TRUE(ash::FieldTraits<std::vector<ash::AudioClipPtr>>::Read(ash::ViewOf(nlohmann::json{"UISounds/1", "UISounds/4"}), list,
                                                                       ctx, err));
    EXPECT_EQ(list[1], SoundBanks::Default().Clip("UISounds", 4));

    // In order: an index past the end, an unknown bank, an index that is no number and a negative
    // index.
    for (const char* bad : {"doorSounds/99", "nope", "doorSounds/x", "doorSounds/-1"})
        EXPECT_FALSE(ash::FieldTraits<ash::AudioClipPtr>::Read(ash::Json(bad), clip, ctx, err)) << bad;
    // Looking up an unknown bank gives an empty one, so the field reader has to refuse the name
    // itself or a misspelling would pass as a list without sounds.
    EXPECT_FALSE(ash::FieldTraits<std::vector<ash::AudioClipPtr>>::Read(ash::Json("nope"), list, ctx, err));
}

TEST(SoundBanksLoading, WavFilesHoldTheSamples) {
    auto clip = SoundBanks::Default().Clip("UISounds", 1);
    const std::string path = testing::TempDir() + "/click.wav";
    std::string error;
    ASSERT_TRUE(ash::WriteWav(*clip, path, error)) << error;
    std::ifstream f(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // A 44 byte header is followed by one channel of 16 bit samples, so 1000 samples make 2044
    // bytes.
    ASSERT_EQ(bytes.size(), 44 + 2 * clip->samples.size());
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    uint32_t rate = 0;
    // The sample rate is at byte 24 of the header, stored with the low byte first. It is copied as
    // it stands, so the comparison expects a machine with the same byte order.
    std::memcpy(&rate, bytes.data() + 24, 4);
    EXPECT_EQ(rate, static_cast<uint32_t>(clip->frequency));
    int16_t s100 = 0;
    // Sample 100 starts 200 bytes after the header, so the clip must hold more than 100 samples.
    std::memcpy(&s100, bytes.data() + 44 + 200, 2);
    // The tolerance is one step of the 16 bit scale, which admits rounding either way: 0.5 scales
    // to 16383.5 and may be stored as 16383 or 16384.
    EXPECT_NEAR(s100 / 32767.0f, clip->samples[100], 1.0f / 32767.0f);
    EXPECT_FALSE(ash::WriteWav(*clip, "/nonexistent/dir/x.wav", error));
}

}  // namespace
