/*
 * Builds a whole WAV image in memory, then writes it out in one call. Numbers are split into bytes
 * low byte first, so the result does not depend on the host's byte order.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace ash {

namespace {

void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

bool WriteWav(const AudioClip& clip, const std::string& path, std::string& error) {
    const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // Counts everything after this field: three samples make 6 data bytes, 42 here and a 50-byte
    // file.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<uint32_t>(clip.frequency));
    Put32(out, static_cast<uint32_t>(clip.frequency) * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (float s : clip.samples) {
        // NaN would pass through clamp, so non-finite samples become silence first. Full scale
        // maps to ±32767.
        const float c = std::clamp(std::isfinite(s) ? s : 0.0f, -1.0f, 1.0f);
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = path + ": cannot be opened for writing";
        return false;
    }
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing flushes buffered bytes, so a late write error shows up in the check below.
    f.close();
    if (!f) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

}  // namespace ash
