#pragma once

#include <memory>
#include <string>

#include "engine/math/Color.h"

namespace ash {

// How a surface is drawn. Materials are shared: every renderer holding the same material changes
// with it; `Material::Named` gives the one material of a name.
struct Material {
    enum class Blend { Opaque, Transparent, Additive };

    std::string name;
    Color color = Color::white();
    bool lit = true;  // false: drawn in its own colour whatever the lights (view cones, signs)
    Blend blend = Blend::Opaque;
    // Drawn over everything else without depth testing (signs that must stay readable).
    bool overlay = false;
    // Transparent surfaces: where several with this flag overlap, the picture is tinted once, by
    // the nearest (view cones crossing each other stay one even colour).
    bool tintOnce = false;
    // What this draws (characters, view cones, keys) is never hidden by surfaces marked `seeThrough`.
    bool keepInView = false;
    // Walls, frames, leaves: drawn faint where they stand between the camera and something kept in
    // view. Drawing only; what the surface is for physics and sight does not change.
    bool seeThrough = false;

    bool transparent() const { return blend != Blend::Opaque; }

    static std::shared_ptr<Material> Create(std::string name, Color color, bool lit = true, Blend blend = Blend::Opaque);
    // The shared material of this name, made white and lit the first time it is asked for.
    static std::shared_ptr<Material> Named(const std::string& name);
    static bool Exists(const std::string& name);
    // Forgets every shared material (tests).
    static void ClearLibrary();
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace ash
