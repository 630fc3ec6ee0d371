#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"

namespace audiotest {

// A clip of exactly `seconds` of a quiet constant signal.
inline ash::AudioClipPtr MakeClip(float seconds, int rate = 22050) {
    auto c = std::make_shared<ash::AudioClip>();
    c->name = "test";
    c->frequency = rate;
    c->samples.assign(static_cast<size_t>(seconds * rate + 0.5f), 0.25f);
    return c;
}

}  // namespace audiotest
