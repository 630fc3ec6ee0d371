#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Reflect.h"

namespace ash {

// Animator controllers and clips as content (content/animators/):
//   animators/<Name>.json    a controller, or an override controller naming its "base"
//   animators/clips/*.json   the shared clips, an object of clip name -> clip
// A bad file is refused with one log line naming the file and the problem; nothing is thrown.
class AnimationLibrary {
public:
    // A controller by name, loaded once and shared. Null when missing or refused.
    static std::shared_ptr<const RuntimeAnimatorController> Controller(std::string_view name);
    // A clip of the shared library by name; null when there is none.
    static AnimationClipPtr Clip(std::string_view name);

    // Reads one controller file without caching (tools, tests). Null when refused: `error` holds the
    // reason, which starts with the file's path, and the same line is logged.
    static std::shared_ptr<const RuntimeAnimatorController> LoadFile(const std::string& path, std::string& error);
    // Builds a controller from JSON; `label` names the source in errors.
    static std::shared_ptr<const RuntimeAnimatorController> Parse(JsonView j, const std::string& label,
                                                                  std::string& error);
    // Reads a clip from JSON ({"length": s, "loop": b, "pose": "walk", "events": [...]}).
    static AnimationClipPtr ParseClip(const std::string& clipName, JsonView j, std::string& error);
};

// Content fields holding a clip ("maleFightAnimClip": ["m_fight_idle", ...]) or a controller
// ("Z_AnimController": "Z_AnimController"), written as names.
template <>
struct FieldTraits<AnimationClipPtr> {
    static constexpr const char* name = "AnimationClip";
    static bool Read(JsonView j, AnimationClipPtr& v, const FieldContext&, std::string& err);
    static Json Write(const AnimationClipPtr& v);
};

template <>
struct FieldTraits<std::shared_ptr<const RuntimeAnimatorController>> {
    static constexpr const char* name = "AnimatorController";
    static bool Read(JsonView j, std::shared_ptr<const RuntimeAnimatorController>& v,
                     const FieldContext&, std::string& err);
    static Json Write(const std::shared_ptr<const RuntimeAnimatorController>& v);
};

}  // namespace ash
