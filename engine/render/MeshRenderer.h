#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"

namespace ash {

class Transform;

// Draws a mesh at its object's pose with one material. Switching the renderer off (disabling the
// component) hides it; the mesh may be changed every frame.
class MeshRenderer final : public Component, public RenderRegistration {
    ASH_COMPONENT(MeshRenderer)

public:
    MeshPtr mesh;
    MaterialPtr material;

    // The material, made on first use when there is none.
    Material& GetMaterial();

    void OnEnable() override { RenderRegistry<MeshRenderer>::Add(this); }
    void OnDisable() override { RenderRegistry<MeshRenderer>::Remove(this); }
};

// Rigid mesh pieces that each follow a bone of the character this object belongs to, the way a
// skinned body follows its skeleton. Put on a direct child of the character; bones are found by
// path from the character (the object's parent), e.g. "Bip001/Bip001 Pelvis/Bip001 Spine".
// Whatever its material, a character's body is kept in view: walls in front of it are drawn faint.
class BoneMeshRenderer final : public Component, public RenderRegistration {
    ASH_COMPONENT(BoneMeshRenderer)

public:
    struct Piece {
        std::string bone;  // path from the character; empty: the character itself
        MeshPtr mesh;      // in the bone's space
    };
    std::vector<Piece> pieces;
    MaterialPtr material;

    Material& GetMaterial();
    // The bone transform of a piece, or null when the path leads nowhere.
    Transform* BoneOf(const Piece& piece) const;

    void OnEnable() override { RenderRegistry<BoneMeshRenderer>::Add(this); }
    void OnDisable() override { RenderRegistry<BoneMeshRenderer>::Remove(this); }
};

}  // namespace ash
