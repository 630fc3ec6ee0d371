#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ash {

// A mono sound held in memory as float samples in -1..1.
struct AudioClip {
    std::string name;            // how content names it: "bank/index"
    std::string label;           // what it is, for people ("creak", "revolver")
    int frequency = 22050;       // samples per second
    std::vector<float> samples;  // mono

    // Seconds at pitch 1.
    float length() const { return frequency > 0 ? static_cast<float>(samples.size()) / frequency : 0.0f; }
    int sampleCount() const { return static_cast<int>(samples.size()); }
};

// Content fields holding clips need engine/audio/AudioFields.h where they are reflected.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Writes the clip as a 16-bit mono PCM WAV file; false (with `error`) when the file cannot be written.
bool WriteWav(const AudioClip& clip, const std::string& path, std::string& error);

}  // namespace ash
