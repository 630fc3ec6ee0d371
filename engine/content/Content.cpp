/*
 * Turns JSON object trees into live game objects in two passes. Entry points expand each tree
 * through the prefab library, and Build then runs CreateNode over all of them to make objects and
 * components, and afterwards sets component fields, when references can be resolved. Field values
 * may pull in prefab templates, which re-enters Build, or assets, which are loaded once per kind
 * and name. Templates are cached by object id, and a failed build destroys its roots. Set-up steps
 * postponed during construction run from the scene-loaded handler that InstallContent subscribes.
 */
#include "engine/content/Content.h"
#include "engine/content/ContentJson.h"


#include "engine/core/Check.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace ash {

// A component made in the first pass, whose fields are set in the second (once every object of the
// trees exists, so references can be resolved).
struct Content::Pending {
    // `spec` points into the tree given to Build, so the trees must stay alive and unmoved until
    // the second pass ends. `scope` is where relative references start; `path` serves error
    // messages only.
    Component* component;
    const nlohmann::json* spec;
    GameObject* scope;
    std::string path;
};

namespace {

// Gives the file that errors about `j` should name: its own "$file" mark when that is a string,
// else the fallback.
std::string FileOf(const nlohmann::json& j, const std::string& fallback) {
    auto it = j.find("$file");
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// An empty key is safe to test here, since `k[0]` of an empty std::string is the null character.
bool IsFieldKey(const std::string& k) {
    return k != "type" && k != "enabled" && k != "remove" && k != "fields" && k[0] != '$';
}

// "Characters/Player" splits into the root name "Characters" and the rest "Player". When several
// roots share a name, one that lacks the rest of the path is passed over and the next is tried.
GameObject* FindFromRoots(const std::vector<GameObject*>& roots, std::string_view path) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots) {
        if (!r || r->name != first) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

}  // namespace

Content& Content::Get() {
    InstallContent();
    return *Engine::Get().FindSubsystem<Content>();
}

Content::Content(std::string prefabFolder) : prefabs_(std::make_unique<PrefabLibrary>(std::move(prefabFolder))) {}

// Replacing the library ends the life of the old one, so references taken from prefabs() must not
// be kept across this call. The cache has to go too, because Template looks there first and would
// answer with objects from the old folder. Loaded assets stay.
void Content::SetPrefabFolder(std::string folder) {
    prefabs_ = std::make_unique<PrefabLibrary>(std::move(folder));
    templates_.clear();
}

GameObject* Content::Template(std::string_view name, ContentError& err) {
    if (auto it = templates_.find(name); it != templates_.end()) {
        // The cache holds an id, not a pointer, so a template destroyed in the meantime is noticed
        // here, its entry dropped and the template built again.
        if (auto* g = dynamic_cast<GameObject*>(Object::Resolve(it->second))) return g;
        templates_.erase(it);
    }
    ContentError findErr;
    JsonView base = prefabs_->Find(name, findErr);
    if (!base.exists()) {
        err = findErr;
        return nullptr;
    }
    Json tree;
    if (!prefabs_->Expand(base, prefabs_->PathOf(name), "", tree, err)) return nullptr;
    Lib(tree)["$scope"] = true;
    std::vector<GameObject*> made;
    // Passing the name makes Build enter the template in the cache itself, before any field is
    // set.
    if (!Build({tree}, nullptr, true, std::string(name), made, err)) return nullptr;
    return made.front();
}

GameObject* Content::Instantiate(JsonView node, const std::string& file, Transform* parent,
                                 ContentError& err) {
    std::vector<GameObject*> made;
    if (!InstantiateRoots({Json(node)}, file, parent, made, err)) return nullptr;
    return made.front();
}

GameObject* Content::InstantiatePrefab(std::string_view name, Transform* parent, ContentError& err) {
    // A one-key node such as {"prefab": "Can"} takes the same expansion path as a node written in
    // a scene file.
    nlohmann::json ref = {{"prefab", std::string(name)}};
    return Instantiate(ViewOf(ref), "", parent, err);
}

bool Content::InstantiateRoots(const std::vector<Json>& nodes, const std::string& file, Transform* parent,
                               std::vector<GameObject*>& made, ContentError& err) {
    // Every tree is expanded before any object is made, so a fault in the last one leaves the
    // scene untouched. The vector also owns the JSON that pending components point into, and so
    // must outlive Build.
    std::vector<Json> trees(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const nlohmann::json& n = Lib(nodes[i]);
        std::string path = n.is_object() && n.contains("name") && n["name"].is_string() ? n["name"].get<std::string>()
                                                                                       : std::string();
        if (!prefabs_->Expand(nodes[i], file, path, trees[i], err)) {
            if (err.file.empty()) err.file = file;
            return false;
        }
        Lib(trees[i])["$scope"] = true;
    }
    return Build(std::vector<JsonView>(trees.begin(), trees.end()), parent, false, "", made, err);
}

bool Content::InstantiateExpanded(const std::vector<Json>& trees, Transform* parent,
                                  std::vector<GameObject*>& made, ContentError& err) {
    // No "$scope" mark is needed on the roots: Build starts each with a null scope, which makes
    // CreateNode use the root itself.
    return Build(std::vector<JsonView>(trees.begin(), trees.end()), parent, false, "", made, err);
}

bool Content::LoadSceneFile(const std::string& path, ContentError& err) {
    nlohmann::json j;
    if (!ReadJsonFile(path, j, err)) return false;
    if (!j.is_object() || !j.contains("roots") || !j["roots"].is_array()) {
        err = ContentError{path, "(root)", "a scene file needs \"roots\": [...]"};
        return false;
    }
    std::vector<Json> roots;
    for (const auto& r : j["roots"]) roots.push_back(ToJson(r));
    std::vector<GameObject*> made;
    return InstantiateRoots(roots, path, nullptr, made, err);
}

// First pass, depth first. Expects an expanded node: "components" and "children" are read from
// const JSON without a check, which is only valid when the keys exist. On a fault it still returns
// the partly built object, so that Build can destroy it.
GameObject* Content::CreateNode(JsonView nodeView, Transform* parent, bool asTemplate, GameObject* scope,
                                const std::string& path, std::vector<Pending>& pending, ContentError& err) {
    const nlohmann::json& node = Lib(nodeView);
    std::string name = node.value("name", std::string("GameObject"));
    std::string file = FileOf(node, "");
    GameObject* g = asTemplate && !parent ? GameObject::CreateTemplate(name) : GameObject::Create(name, parent);
    // A marked node starts a new scope for itself and its descendants, so paths inside a nested
    // prefab count from that prefab's root rather than the outer one.
    if (!scope || node.contains("$scope")) scope = g;
    if (node.contains("tag")) g->tag = node["tag"].get<std::string>();
    // Checked when the tree was expanded: a name from layers.json or a number 0..31.
    if (auto l = node.find("layer"); l != node.end()) {
        const int layer = l->is_string() ? Layers::NameToLayer(l->get<std::string>()) : l->get<int>();
        g->layer = ASH_CHECK(layer >= 0, "an expanded tree names known layers") ? layer : 0;
    }
    if (auto t = node.find("transform"); t != node.end()) {
        auto vec = [](const nlohmann::json& a) { return Vector3{a[0].get<float>(), a[1].get<float>(), a[2].get<float>()}; };
        if (t->contains("position")) g->transform()->SetLocalPosition(vec((*t)["position"]));
        if (t->contains("rotation")) g->transform()->SetLocalRotation(Quaternion::Euler(vec((*t)["rotation"])));
        if (t->contains("scale")) g->transform()->SetLocalScale(vec((*t)["scale"]));
    }
    for (const auto& c : node["components"]) {
        std::string typeName = c["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->create) {
            err = ContentError{FileOf(c, file), path, "unknown component type \"" + typeName + "\""};
            return g;
        }
        Component* comp = g->AddComponent(*type);
        pending.push_back(Pending{comp, &c, scope, path});
    }
    for (const auto& child : node["children"]) {
        std::string childPath = path + "/" + child.value("name", std::string("GameObject"));
        CreateNode(ViewOf(child), g->transform(), asTemplate, scope, childPath, pending, err);
        if (err) return g;
    }
    if (node.contains("active") && !node["active"].get<bool>()) g->SetActive(false);
    return g;
}

bool Content::Build(const std::vector<JsonView>& trees, Transform* parent, bool asTemplate,
                    const std::string& templateName, std::vector<GameObject*>& made, ContentError& err) {
    Engine& engine = Engine::Get();
    engine.BeginConstruction();
    std::vector<Pending> pending;
    std::vector<GameObject*> roots;
    err = ContentError{};
    for (JsonView t : trees) {
        std::string path = Lib(t).value("name", std::string("GameObject"));
        // For a tree "Door" under a parent "Level" errors read "Level/Door", and a child adds
        // "/Hinge".
        if (parent) path = parent->gameObject()->name + "/" + path;
        roots.push_back(CreateNode(t, parent, asTemplate, nullptr, path, pending, err));
        if (err) break;
    }
    // Entered between the passes: a field that names this same prefab, directly or through another
    // template, then finds the entry instead of building it again without end.
    if (!err && !templateName.empty()) templates_[templateName] = roots.front()->instanceId();

    for (size_t i = 0; !err && i < pending.size(); ++i) {
        const Pending& p = pending[i];
        const TypeInfo& type = p.component->type();
        std::string file = FileOf(*p.spec, "");
        FieldContext ctx;
        // Runs while fields are being set. A prefab reference may call Template and so a nested
        // Build, which has its own pending list and its own Begin/EndConstruction pair inside this
        // one.
        ctx.resolveObject = [&](JsonView refView, std::string& e) -> Object* {
            const nlohmann::json& ref = Lib(refView);
            if (ref.is_object() && ref.contains("prefab") && ref["prefab"].is_string()) {
                ContentError te;
                GameObject* tmpl = Template(ref["prefab"].get<std::string>(), te);
                // Line() would open with "(content)" when no file is known, so the bare problem is
                // used then.
                if (!tmpl) e = te.file.empty() ? te.problem : te.Line();
                return tmpl;
            }
            if (!ref.is_string()) {
                e = "expected an object path or {\"prefab\": name}";
                return nullptr;
            }
            std::string s = ref.get<std::string>();
            GameObject* found = nullptr;
            if (!s.empty() && s[0] == '/') {
                // The trees being built win over scene objects of the same name. Templates never
                // look in the active scene.
                found = FindFromRoots(roots, std::string_view(s).substr(1));
                if (!found && !asTemplate)
                    found = FindFromRoots(engine.RootsOf(engine.activeSceneHandle()), std::string_view(s).substr(1));
            } else if (s.empty() || s == ".") {
                found = p.scope;
            } else if (Transform* t = p.scope->transform()->Find(s)) {
                found = t->gameObject();
            }
            if (!found) e = "no object at \"" + s + "\"";
            return found;
        };
        ctx.resolveAsset = [this](std::string_view kind, std::string_view name, std::string& e) {
            return Asset(kind, name, e);
        };
        // Fields are written beside "type", or inside "fields" when their name is one of the entry's
        // own words ("type", "enabled", "remove").
        std::vector<std::pair<std::string, const nlohmann::json*>> values;
        // The "=" prefix marks names taken from "fields". With {"type": "Door", "fields": {"type":
        // "oak"}} the list holds "type", skipped below as the entry's own word, and "=type", set
        // as a field. nlohmann::json sorts object keys, so fields are set in key order, not as
        // written.
        for (auto f = p.spec->begin(); f != p.spec->end(); ++f) {
            if (f.key() == "fields" && f.value().is_object()) {
                for (auto g = f.value().begin(); g != f.value().end(); ++g) values.emplace_back("=" + g.key(), &g.value());
            } else {
                values.emplace_back(f.key(), &f.value());
            }
        }
        for (const auto& [rawKey, value] : values) {
            bool named = rawKey[0] == '=';
            const std::string key = named ? rawKey.substr(1) : rawKey;
            const nlohmann::json& fieldValue = *value;
            if (!named && key == "enabled") {
                if (!fieldValue.is_boolean()) {
                    err = ContentError{file, p.path, type.name + ".enabled: expected true or false"};
                    break;
                }
                p.component->SetEnabled(fieldValue.get<bool>());
                continue;
            }
            if (!named && !IsFieldKey(key)) continue;
            const FieldInfo* field = type.FindField(key);
            if (!field) {
                err = ContentError{file, p.path, type.name + " has no field \"" + key + "\""};
                break;
            }
            std::string e;
            if (!field->set(*p.component, ViewOf(fieldValue), ctx, e)) {
                err = ContentError{file, p.path, type.name + "." + key + ": " + e};
                break;
            }
        }
    }

    if (err) {
        // The cache entry would otherwise name an object destroyed just below.
        if (!templateName.empty()) templates_.erase(templateName);
        for (GameObject* r : roots)
            if (r) DestroyImmediate(r);
        engine.EndConstruction();
        return false;
    }
    engine.EndConstruction();
    // Appended only on success, so a failed call leaves the caller's list as it was.
    made.insert(made.end(), roots.begin(), roots.end());
    return true;
}

// Registering a kind again replaces its loader, but assets already loaded through the old one stay
// cached.
void Content::RegisterAssetKind(const std::string& kind, AssetLoader loader) { assetKinds_[kind] = std::move(loader); }

// Cached under "kind:name", as in "sprite:Leaf", so equal names of different kinds stay apart.
// Failures are not cached: the next request calls the loader again. The pointer is untyped, and
// callers must cast it to the type that the kind's loader made.
std::shared_ptr<void> Content::Asset(std::string_view kind, std::string_view name, std::string& error) {
    std::string key = std::string(kind) + ":" + std::string(name);
    if (auto it = assets_.find(key); it != assets_.end()) return it->second;
    auto loader = assetKinds_.find(kind);
    if (loader == assetKinds_.end()) {
        error = "no assets of kind \"" + std::string(kind) + "\" are known";
        return nullptr;
    }
    std::shared_ptr<void> asset = loader->second(name, error);
    if (!asset) {
        if (error.empty()) error = "unknown " + std::string(kind) + " \"" + std::string(name) + "\"";
        return nullptr;
    }
    assets_[key] = asset;
    return asset;
}

void Content::WhenBuilt(std::function<void()> step) {
    if (!Engine::Get().constructing()) {
        step();
        return;
    }
    whenBuilt_.push_back(std::move(step));
}

void Content::RunWhenBuilt() {
    // The list is moved out first, because a step may call WhenBuilt itself; during construction
    // that would grow the vector being looped over. Such a step waits for the next run.
    auto steps = std::move(whenBuilt_);
    whenBuilt_.clear();
    for (auto& s : steps) s();
}

void InstallContent() {
    Engine& e = Engine::Get();
    // Get() comes through here on every call, so this check keeps the service and its scene
    // handler from being added twice.
    if (e.FindSubsystem<Content>()) return;
    e.AddSubsystem(std::make_shared<Content>(ContentPath("prefabs")));
    SceneManager::AddSceneLoaded(nullptr, [](const Scene&) {
        if (auto* c = Engine::Get().FindSubsystem<Content>()) c->RunWhenBuilt();
    });
}

}  // namespace ash
