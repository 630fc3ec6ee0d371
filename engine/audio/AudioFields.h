#pragma once

// Content fields holding clips, written as bank references: "doorSounds/3" (one entry) or
// "musicSounds" (its first clip); a list field may name a whole bank ("doorSounds") or list
// references.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Reflect.h"

namespace ash {

template <>
struct FieldTraits<AudioClipPtr> {
    static constexpr const char* name = "AudioClip";
    static bool Read(JsonView j, AudioClipPtr& v, const FieldContext& ctx, std::string& err);
    static Json Write(const AudioClipPtr& v);
};

template <>
struct FieldTraits<std::vector<AudioClipPtr>> {
    static constexpr const char* name = "AudioClips";
    static bool Read(JsonView j, std::vector<AudioClipPtr>& v, const FieldContext& ctx, std::string& err);
    static Json Write(const std::vector<AudioClipPtr>& v);
};

}  // namespace ash
