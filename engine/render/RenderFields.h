#pragma once

// Content fields that name render assets: materials, meshes and images by name.

#include <memory>

#include "engine/core/Overlay.h"
#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace ash {

// A material by name (a shared one of the library), or inline: {"name", "color", "lit", "blend":
// "opaque" | "transparent" | "additive", "tintOnce", "keepInView", "seeThrough"}.
template <>
struct FieldTraits<MaterialPtr> {
    static constexpr const char* name = "material";
    static bool Read(JsonView j, MaterialPtr& v, const FieldContext& ctx, std::string& err);
    static Json Write(const MaterialPtr& v);
};

// A mesh by name: one of the model library's (see ModelLibrary.h) or an asset of the content.
template <>
struct FieldTraits<MeshPtr> {
    static constexpr const char* name = "mesh";
    static bool Read(JsonView j, MeshPtr& v, const FieldContext& ctx, std::string& err);
    static Json Write(const MeshPtr& v);
};

using ImagePtr = std::shared_ptr<const OverlayImage>;

// An image by name from the image library ("glow", "disc", "ring", "spark", "smoke").
template <>
struct FieldTraits<ImagePtr> {
    static constexpr const char* name = "image";
    static bool Read(JsonView j, ImagePtr& v, const FieldContext& ctx, std::string& err);
    static Json Write(const ImagePtr& v);
};

}  // namespace ash
