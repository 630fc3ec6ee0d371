#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/content/PrefabLibrary.h"
#include "engine/core/Json.h"
#include "engine/core/Object.h"
#include "engine/core/Subsystem.h"

namespace ash {

class GameObject;
class Transform;

// Builds objects from content: prefabs, scene files and object trees, with their components'
// field values set by name through the field registry. Object templates made from prefabs are
// kept for the whole run; assets are loaded by kind and name through the loaders other modules
// register.
//
// Field values that name other objects are paths: "Leaf/Hinge" from the root of the prefab the
// component belongs to ("" that root itself), "/Characters/Player" from the roots of the
// scene; {"prefab": "Can"} names the object template of a prefab.
class Content final : public Subsystem {
public:
    // The installed content service (installed on first use).
    static Content& Get();

    explicit Content(std::string prefabFolder);

    PrefabLibrary& prefabs() { return *prefabs_; }
    // Reads prefabs from another folder from now on (tests, tools); forgets cached templates.
    void SetPrefabFolder(std::string folder);

    // The object template of prefab `name`, built on first use; null with `err` filled.
    GameObject* Template(std::string_view name, ContentError& err);

    // Builds the tree `node` (written in `file`) as an object of the active scene, under `parent`.
    // On any fault nothing is left behind and `err` names the file, the object path and the problem.
    GameObject* Instantiate(JsonView node, const std::string& file, Transform* parent, ContentError& err);
    GameObject* InstantiatePrefab(std::string_view name, Transform* parent, ContentError& err);

    // Builds several root trees of one file together, so that their components can name one
    // another by "/Root/..." paths. All or nothing.
    bool InstantiateRoots(const std::vector<Json>& nodes, const std::string& file, Transform* parent,
                          std::vector<GameObject*>& made, ContentError& err);

    // The same for trees already expanded by PrefabLibrary::Expand (no second copy is made).
    bool InstantiateExpanded(const std::vector<Json>& trees, Transform* parent, std::vector<GameObject*>& made,
                             ContentError& err);

    // A scene file: {"roots": [node, ...]}, built into the active scene.
    bool LoadSceneFile(const std::string& path, ContentError& err);

    // Assets by kind ("material", "sprite", "soundBank", "animator", ...): the module that owns a
    // kind registers its loader; results are kept per name.
    using AssetLoader = std::function<std::shared_ptr<void>(std::string_view name, std::string& error)>;
    void RegisterAssetKind(const std::string& kind, AssetLoader loader);
    std::shared_ptr<void> Asset(std::string_view kind, std::string_view name, std::string& error);

    // Runs `step` once the scene being built is complete and awake: at once when no scene or copy
    // is being built, else right after the scene-loaded notification begins (before other
    // subscribers' handlers that subscribed later). Level set-up that needs awake objects
    // (colliders registered with physics) goes here.
    void WhenBuilt(std::function<void()> step);
    void RunWhenBuilt();

    void SceneUnloaded() override { whenBuilt_.clear(); }

private:
    struct Pending;
    bool Build(const std::vector<JsonView>& trees, Transform* parent, bool asTemplate,
               const std::string& templateName, std::vector<GameObject*>& made, ContentError& err);
    GameObject* CreateNode(JsonView node, Transform* parent, bool asTemplate, GameObject* scope,
                           const std::string& path, std::vector<Pending>& pending, ContentError& err);

    std::unique_ptr<PrefabLibrary> prefabs_;
    std::map<std::string, ObjectId, std::less<>> templates_;  // prefab name -> its template
    std::vector<std::string> templatesBuilding_;
    std::map<std::string, AssetLoader, std::less<>> assetKinds_;
    std::map<std::string, std::shared_ptr<void>, std::less<>> assets_;
    std::vector<std::function<void()>> whenBuilt_;
};

// Adds the content service to the engine (once) and registers the content module's types.
void InstallContent();

}  // namespace ash
