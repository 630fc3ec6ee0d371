/*
 * Turns JSON values of content fields into materials, meshes and images, and back into JSON. The
 * three Read methods share one path: null clears the field, a string is offered to the context's
 * asset resolver and then looked up in the engine's built-in library. Materials may also be
 * written inline as an object. A Read that fails returns false with the reason in err.
 */
#include "engine/render/RenderFields.h"
#include "engine/core/JsonLib.h"

#include "engine/render/Image.h"
#include "engine/render/ModelBuilder.h"

namespace ash {

bool FieldTraits<MaterialPtr>::Read(JsonView jv, MaterialPtr& v, const FieldContext& ctx, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (j.is_string()) {
        std::string n = j.get<std::string>();
        if (ctx.resolveAsset) {
            // The resolver's error is dropped because a miss is not final here: the name still
            // goes to Material::Named.
            std::string ignored;
            if (auto a = ctx.resolveAsset("material", n, ignored)) {
                v = std::static_pointer_cast<Material>(a);
                return true;
            }
        }
        v = Material::Named(n);
        return true;
    }
    // The comma expression fills err first and then yields false as the return value.
    if (!j.is_object()) return (err = "expected a material name or {name, color, lit, blend}", false);
    // Built apart from v and moved into it at the end, so a bad colour, flag or blend leaves the
    // field's old material untouched.
    auto m = std::make_shared<Material>();
    m->name = j.value("name", std::string("Material"));
    if (j.contains("color") && !FieldTraits<Color>::Read(ViewOf(j["color"]), m->color, ctx, err)) return false;
    if (j.contains("lit")) {
        if (!j["lit"].is_boolean()) return (err = "lit: expected true or false", false);
        m->lit = j["lit"].get<bool>();
    }
    // Each key is paired with the address of its flag in m. An absent key keeps the Material
    // default.
    for (auto [key, flag] : {std::pair{"tintOnce", &m->tintOnce}, std::pair{"keepInView", &m->keepInView},
                             std::pair{"seeThrough", &m->seeThrough}}) {
        if (!j.contains(key)) continue;
        if (!j[key].is_boolean()) return (err = std::string(key) + ": expected true or false", false);
        *flag = j[key].get<bool>();
    }
    // An absent blend counts as "opaque", which matches no assignment below and so leaves m->blend
    // at its default.
    std::string blend = j.value("blend", std::string("opaque"));
    if (blend == "transparent")
        m->blend = Material::Blend::Transparent;
    else if (blend == "additive")
        m->blend = Material::Blend::Additive;
    else if (blend != "opaque")
        return (err = "blend: expected opaque, transparent or additive", false);
    v = std::move(m);
    return true;
}

Json FieldTraits<MaterialPtr>::Write(const MaterialPtr& v) {
    if (!v) return ToJson(nullptr);
    return ToJson(v->name);
}

bool FieldTraits<MeshPtr>::Read(JsonView jv, MeshPtr& v, const FieldContext& ctx, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) return (err = "expected a mesh name", false);
    std::string n = j.get<std::string>();
    if (ctx.resolveAsset) {
        std::string ignored;
        if (auto a = ctx.resolveAsset("mesh", n, ignored)) {
            v = std::static_pointer_cast<Mesh>(a);
            return true;
        }
    }
    // Reached only after the resolver has missed, so a content asset called "Cube" takes
    // precedence over this box.
    if (n == "Cube") {
        v = BuildBoxMesh({1, 1, 1});
        return true;
    }
    if (MeshPtr m = ModelLibrary::PropMesh(n)) {
        v = m;
        return true;
    }
    return (err = "no mesh named " + n, false);
}

Json FieldTraits<MeshPtr>::Write(const MeshPtr& v) {
    if (!v) return ToJson(nullptr);
    return ToJson(v->name);
}

bool FieldTraits<ImagePtr>::Read(JsonView jv, ImagePtr& v, const FieldContext& ctx, std::string& err) {
    const nlohmann::json& j = Lib(jv);
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) return (err = "expected an image name", false);
    std::string n = j.get<std::string>();
    if (ctx.resolveAsset) {
        std::string ignored;
        if (auto a = ctx.resolveAsset("image", n, ignored)) {
            v = std::static_pointer_cast<const OverlayImage>(a);
            return true;
        }
    }
    v = NamedImage(n);
    if (!v) return (err = "no image named " + n, false);
    return true;
}

Json FieldTraits<ImagePtr>::Write(const ImagePtr& v) {
    // The name is found by comparing pointers with each library image in turn, so "ring" matches
    // on the third try. A null image matches none and is written as null.
    for (const char* n : {"glow", "disc", "ring", "spark", "smoke", "padlock", "alert"})
        if (v && NamedImage(n) == v) return ToJson(n);
    return ToJson(nullptr);
}

}  // namespace ash
