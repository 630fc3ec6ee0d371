/*
 * Turns the model names stored on two components into visible content when their objects wake: one
 * fetches a mesh and adds a renderer for it, the other hands its fields to DressHumanoid.
 */
#include "engine/render/ModelComponents.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelBuilder.h"

namespace ash {

ASH_DEFINE_COMPONENT(PropModel)
ASH_DEFINE_COMPONENT(HumanoidModel)

void PropModel::Reflect(TypeInfo& t) {
    TypeBuilder<PropModel>(t).Field("model", &PropModel::model).Field("color", &PropModel::color).Field("lit", &PropModel::lit);
}

void HumanoidModel::Reflect(TypeInfo& t) {
    TypeBuilder<HumanoidModel>(t)
        .Field("kind", &HumanoidModel::kind)
        .Field("head", &HumanoidModel::head)
        .Field("body", &HumanoidModel::body);
}

void PropModel::Awake() {
    if (GetComponent<MeshRenderer>()) return;
    MeshPtr mesh;
    if (model == "Cube") {
        // Built on first use and shared by every later "Cube", so its size has to come from the
        // object's scale.
        static MeshPtr cube = BuildBoxMesh({1, 1, 1});
        mesh = cube;
    } else {
        mesh = ModelLibrary::PropMesh(model);
        if (!mesh) {
            Debug::Log("PropModel on " + name() + ": no model named " + model + "; a grey box stands in");
            mesh = BuildBoxMesh({0.5f, 0.5f, 0.5f}, Color::gray());
        }
    }
    auto* r = gameObject()->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    // The tint goes into the material, not the mesh, so props sharing a mesh can differ in colour.
    r->material = Material::Create(model, color, lit);
}

void HumanoidModel::Awake() { DressHumanoid(*gameObject(), kind, head, body); }

}  // namespace ash
