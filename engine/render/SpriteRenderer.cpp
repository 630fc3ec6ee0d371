/*
 * Registers SpriteRenderer as a component and lists the fields content can set; RenderFields.h
 * supplies the conversion that lets the sprite be given by image name.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/RenderFields.h"

namespace ash {

ASH_DEFINE_COMPONENT(SpriteRenderer)

void SpriteRenderer::Reflect(TypeInfo& t) {
    TypeBuilder<SpriteRenderer>(t)
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("size", &SpriteRenderer::size)
        .Field("billboard", &SpriteRenderer::billboard)
        .Field("additive", &SpriteRenderer::additive)
        .Field("overScene", &SpriteRenderer::overScene);
}

}  // namespace ash
