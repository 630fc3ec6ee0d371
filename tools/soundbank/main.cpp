// soundbank: synthesises the sound banks and writes clips to WAV files to listen to them.
//
//   soundbank [--folder DIR] --list              banks, clip counts and levels
//   soundbank [--folder DIR] BANK... --out DIR   BANK_<index>_<label>.wav for each clip
//   soundbank [--folder DIR] --all --out DIR     every bank

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/SoundBanks.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"

namespace {

struct Levels {
    float peak = 0.0f;
    float rmsDb = -120.0f;
    float centroid = 0.0f;  // Hz: where the sound's energy sits, bright or dull
    float pitch = 0.0f;     // Hz of the strongest period in the loudest 80 ms, 0 when unpitched
    float voicing = 0.0f;   // 0..1: how periodic that stretch is
};

// Normalised autocorrelation over the loudest 80 ms window, periods of 1/1000 to 1/40 s.
void MeasurePitch(const ash::AudioClip& c, Levels& l) {
    const int win = c.frequency * 8 / 100;
    if (c.sampleCount() < win * 2) return;
    int best = 0;
    double bestE = -1.0;
    for (int s = 0; s + win < c.sampleCount(); s += win / 4) {
        double e = 0.0;
        for (int i = 0; i < win; ++i) e += double(c.samples[s + i]) * c.samples[s + i];
        if (e > bestE) bestE = e, best = s;
    }
    const int minLag = c.frequency / 1000, maxLag = c.frequency / 40;
    if (best + win + maxLag >= c.sampleCount()) best = std::max(0, c.sampleCount() - win - maxLag - 1);
    const float* x = c.samples.data() + best;
    double e0 = 0.0;
    for (int i = 0; i < win; ++i) e0 += double(x[i]) * x[i];
    float bestR = 0.0f;
    int bestLag = 0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double xy = 0.0, e1 = 0.0;
        for (int i = 0; i < win; ++i) xy += double(x[i]) * x[i + lag], e1 += double(x[i + lag]) * x[i + lag];
        const float r = static_cast<float>(xy / std::sqrt(e0 * e1 + 1e-20));
        if (r > bestR + 0.02f) bestR = r, bestLag = lag;  // the first clear peak, not an octave below
    }
    l.voicing = bestR;
    l.pitch = bestLag ? static_cast<float>(c.frequency) / bestLag : 0.0f;
}

// Peak, loudness and brightness, measured so sounds can be compared without listening.
Levels Measure(const ash::AudioClip& c) {
    Levels l;
    double sum = 0.0, zc = 0.0, diff = 0.0;
    for (size_t i = 0; i < c.samples.size(); ++i) {
        const float v = c.samples[i];
        l.peak = std::max(l.peak, std::abs(v));
        sum += double(v) * v;
        if (i > 0) {
            const double d = v - c.samples[i - 1];
            diff += d * d;
            if ((v >= 0) != (c.samples[i - 1] >= 0)) zc += 1;
        }
    }
    if (!c.samples.empty() && sum > 0.0) {
        l.rmsDb = static_cast<float>(10.0 * std::log10(sum / c.samples.size()));
        // The mean frequency of a signal relates to the power of its derivative.
        l.centroid = static_cast<float>(std::sqrt(diff / sum) * c.frequency / (2.0 * M_PI));
    }
    MeasurePitch(c, l);
    return l;
}

std::string Safe(std::string s) {
    for (auto& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_') ch = '_';
    return s;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: soundbank [--folder DIR] --list\n"
                 "       soundbank [--folder DIR] (BANK... | --all) --out DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = ash::ContentPath("sounds");
    std::string out;
    bool list = false, all = false;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--folder" && i + 1 < argc) folder = argv[++i];
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--list") list = true;
        else if (a == "--all") all = true;
        else if (a.starts_with("--")) return Usage();
        else wanted.push_back(a);
    }
    if (!list && (out.empty() || (wanted.empty() && !all))) return Usage();

    ash::Debug::AddSink([](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); });
    ash::SoundBanks banks;
    if (!banks.LoadFolder(folder)) return 1;
    if (all) wanted = banks.Names();

    if (list) {
        for (const auto& name : banks.Names()) {
            const auto& clips = banks.Bank(name);
            std::printf("%s (%zu)\n", name.c_str(), clips.size());
            for (size_t i = 0; i < clips.size(); ++i) {
                const Levels l = Measure(*clips[i]);
                std::printf("  [%zu] %-22s %5.2f s  peak %.2f  rms %6.1f dB  centroid %5.0f Hz  pitch %4.0f Hz (%.2f)\n",
                            i, clips[i]->label.c_str(), clips[i]->length(), l.peak, l.rmsDb, l.centroid, l.pitch,
                            l.voicing);
            }
        }
        if (out.empty()) return 0;
    }

    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int written = 0, failed = 0;
    for (const auto& name : wanted) {
        if (!banks.Has(name)) {
            std::fprintf(stderr, "soundbank: no bank %s\n", name.c_str());
            ++failed;
            continue;
        }
        const auto& clips = banks.Bank(name);
        for (size_t i = 0; i < clips.size(); ++i) {
            const std::string path =
                out + "/" + Safe(name) + "_" + std::to_string(i) + (clips[i]->label.empty() ? "" : "_" + Safe(clips[i]->label)) + ".wav";
            std::string error;
            if (ash::WriteWav(*clips[i], path, error)) ++written;
            else std::fprintf(stderr, "soundbank: %s\n", error.c_str()), ++failed;
        }
    }
    std::printf("%d files written to %s\n", written, out.c_str());
    return failed ? 1 : 0;
}
