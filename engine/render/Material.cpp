/*
 * Makes materials and keeps a library of shared ones by name. Named finds or adds an entry, while
 * Create leaves the library alone, so Exists does not know its materials.
 */
#include "engine/render/Material.h"

#include <map>

namespace ash {

namespace {

std::map<std::string, MaterialPtr>& Library() {
    static std::map<std::string, MaterialPtr> lib;
    return lib;
}

}  // namespace

MaterialPtr Material::Create(std::string name, Color color, bool lit, Blend blend) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->lit = lit;
    m->blend = blend;
    return m;
}

MaterialPtr Material::Named(const std::string& name) {
    auto& lib = Library();
    auto it = lib.find(name);
    if (it != lib.end()) return it->second;
    auto m = Create(name, Color::white());
    lib[name] = m;
    return m;
}

bool Material::Exists(const std::string& name) { return Library().count(name) > 0; }

// Materials still held elsewhere live on, but Named then makes new ones.
void Material::ClearLibrary() { Library().clear(); }

}  // namespace ash
