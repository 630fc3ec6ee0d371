/*
 * Registers the two renderers' fields for reflection, makes a white material on first request and
 * resolves bone paths for rigid body pieces.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderFields.h"

namespace ash {

ASH_DEFINE_COMPONENT(MeshRenderer)
ASH_DEFINE_COMPONENT(BoneMeshRenderer)

void MeshRenderer::Reflect(TypeInfo& t) {
    TypeBuilder<MeshRenderer>(t).Field("mesh", &MeshRenderer::mesh).Field("material", &MeshRenderer::material);
}

void BoneMeshRenderer::Reflect(TypeInfo& t) {
    TypeBuilder<BoneMeshRenderer>(t).Field("material", &BoneMeshRenderer::material);
}

Material& MeshRenderer::GetMaterial() {
    if (!material) material = Material::Create(name(), Color::white());
    return *material;
}

Material& BoneMeshRenderer::GetMaterial() {
    if (!material) material = Material::Create(name(), Color::white());
    return *material;
}

Transform* BoneMeshRenderer::BoneOf(const Piece& piece) const {
    // Paths start at the parent; an object without one serves as its own root, so an empty bone
    // path still gives a transform.
    Transform* root = transform()->parent() ? transform()->parent() : transform();
    return piece.bone.empty() ? root : root->Find(piece.bone);
}

}  // namespace ash
