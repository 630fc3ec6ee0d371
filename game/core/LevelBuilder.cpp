#include "game/core/LevelBuilder.h"

#include <cmath>
#include <map>

#include "engine/content/Content.h"
#include "game/core/LevelCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

#ifdef ASH_NAV_AVAILABLE
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Physics.h"
#endif
#ifdef ASH_RENDER_AVAILABLE
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelComponents.h"
#endif

namespace game {

using namespace ash;

namespace {

Json Vec(const Vector3& v) { return Json::Array({v.x, v.y, v.z}); }

// The node at `path` ("EnviromentStatic/Walls") among expanded root trees, made (as plain objects)
// where it is missing.
JsonRef PlaceNode(std::vector<Json>& roots, const std::string& path, const std::string& file) {
    JsonRef node;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        JsonRef found;
        if (!node.exists()) {
            for (Json& r : roots)
                if (r.Value("name", "") == part) found = r;
            if (!found.exists()) {
                roots.push_back(Json::Object({{"name", part}, {"$file", file}, {"$scope", true},
                                              {"components", Json::Array()}, {"children", Json::Array()}}));
                found = roots.back();
            }
        } else {
            for (JsonRef c : node["children"])
                if (c.Value("name", "") == part) found = c;
            if (!found.exists()) {
                node["children"].PushBack(Json::Object({{"name", part}, {"$file", file},
                                                        {"components", Json::Array()}, {"children", Json::Array()}}));
                found = node["children"].Back();
            }
        }
        node = found;
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return node;
}

// Sets "Type.field" on an expanded node when it carries that component; false when it does not.
// "Child/Path:Type.field" sets it on that descendant of the node (a door's lock lives on its leaf).
bool Bind(JsonRef node, const std::string& binding, const Json& value) {
    JsonRef target = node;
    std::string rest = binding;
    if (size_t colon = binding.find(':'); colon != std::string::npos) {
        rest = binding.substr(colon + 1);
        const std::string path = binding.substr(0, colon);
        size_t at = 0;
        while (target.exists() && at <= path.size()) {
            size_t slash = path.find('/', at);
            std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
            JsonRef found;
            if (target.contains("children"))
                for (JsonRef c : target["children"])
                    if (c.Value("name", "") == part) found = c;
            target = found;
            if (slash == std::string::npos) break;
            at = slash + 1;
        }
        if (!target.exists()) return false;
    }
    size_t dot = rest.find('.');
    if (dot == std::string::npos) return false;
    std::string type = rest.substr(0, dot), field = rest.substr(dot + 1);
    for (JsonRef c : target["components"])
        if (c["type"] == type) {
            c[field].Set(value);
            return true;
        }
    return false;
}

void SetPose(JsonRef node, const Vector3& position, const Vector3& euler, const Vector3* scale = nullptr) {
    if (!node.contains("transform")) node["transform"].Set(Json::Object());
    node["transform"]["position"].Set(Vec(position));
    node["transform"]["rotation"].Set(Vec(euler));
    if (scale) node["transform"]["scale"].Set(Vec(*scale));
}

// Objects one level may build, kit roots (the canvas alone is some 350) and prefab instances
// included: our levels build well under a thousand. A level file can name prefabs inside prefabs
// in its entities and story objects, so this is what bounds its cost, not the file's size.
constexpr size_t kMaxLevelObjects = 5000;

bool IsDoorLike(CellKind k) { return k == CellKind::kDoor || k == CellKind::kExit || k == CellKind::kElevator; }
bool IsFurniture(CellKind k) { return k == CellKind::kFurniture; }

// Whether a map cell is inside the level where people stand (not a wall, not off the map).
bool Inside(const LevelData& level, int c, int r) {
    if (c < 0 || r < 0 || c >= level.width() || r >= level.height()) return false;
    CellKind k = level.Cell(c, r).kind;
    return k != CellKind::kWall && k != CellKind::kExit && k != CellKind::kSwitch;
}

// A light switch's turn about y: its front (-z, the side the plate is on) faces the first
// neighbouring cell people stand on, the near one (towards the camera) tried first.
float SwitchYaw(const LevelData& level, int c, int r) {
    if (Inside(level, c, r + 1)) return 0.0f;
    if (Inside(level, c - 1, r)) return 90.0f;
    if (Inside(level, c + 1, r)) return -90.0f;
    return 180.0f;
}

// The exit door's turn about y: its forward (+z) points out of the level, away from the room the
// survivor comes from, so its inside face, sign and mat face the room and the survivor who
// vanishes through it moves outwards. Rows grow towards the camera (world -z).
float ExitYaw(const LevelData& level, const Region& g, bool alongX) {
    auto anyInside = [&](int c0, int r0, int c1, int r1) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (Inside(level, c, r)) return true;
        return false;
    };
    if (alongX) {
        bool nearSide = anyInside(g.c0, g.r1 + 1, g.c1, g.r1 + 1);  // world -z of the door
        bool farSide = anyInside(g.c0, g.r0 - 1, g.c1, g.r0 - 1);
        return !nearSide && farSide ? 180.0f : 0.0f;
    }
    bool leftSide = anyInside(g.c0 - 1, g.r0, g.c0 - 1, g.r1);  // world -x
    bool rightSide = anyInside(g.c1 + 1, g.r0, g.c1 + 1, g.r1);
    return !leftSide && rightSide ? 270.0f : 90.0f;
}

// An exit whose room side is partly walled off (a partition running up to it): its sign, mat and
// handle move over the longest run of cells that open onto the room, and the sign narrows to fit,
// so that the sign hangs on the wall that holds the exit, facing the room, not on the partition's
// end. Drawing and facing only: the door, its trigger and the walls stay where the map puts them.
void FitExitToRoom(JsonRef node, const LevelData& level, const LevelKit& kit, const Region& g, bool alongX, float yaw,
                   const Vector3& centre, float widthScale) {
    const int count = alongX ? g.c1 - g.c0 + 1 : g.r1 - g.r0 + 1;
    // The room side: the cell beyond the exit in the direction its inside face looks (local −z).
    const Vector3 inward = Quaternion::Euler(0, yaw, 0) * Vector3{0, 0, -1};
    const int dc = alongX ? 0 : (inward.x > 0 ? 1 : -1), dr = alongX ? (inward.z < 0 ? 1 : -1) : 0;
    int bestFrom = 0, bestLen = 0;
    for (int i = 0, from = 0; i <= count; ++i) {
        const int c = alongX ? g.c0 + i : g.c0, r = alongX ? g.r0 : g.r0 + i;
        if (i < count && Inside(level, c + dc, r + dr)) continue;
        if (i - from > bestLen) bestFrom = from, bestLen = i - from;
        from = i + 1;
    }
    if (bestLen == 0 || bestLen == count) return;
    const float mid = static_cast<float>(bestFrom) + (bestLen - 1) * 0.5f;
    const Vector2 cell = alongX ? Vector2{g.c0 + mid, static_cast<float>(g.r0)} : Vector2{static_cast<float>(g.c0), g.r0 + mid};
    const Vector3 right = Quaternion::Euler(0, yaw, 0) * Vector3::right();
    const float shift = Vector3::Dot(CellToWorld(level, kit, cell) - centre, right) / widthScale;
    const float openWidth = bestLen * kit.cellSize / widthScale;
    for (JsonRef child : node["children"]) {
        const std::string name = child.Value("name", "");
        if (name != "ExitSign" && name != "ExitMat" && name != "Handle") continue;
        JsonRef t = child["transform"];
        Json pos = t.Value("position", Json::Array({0, 0, 0}));
        pos[0].Set(pos[0].Float() + shift);
        t["position"].Set(pos);
        if (name != "Handle" && t.contains("scale")) {
            Json scale = t["scale"];
            // The sign keeps a little wall either side; the mat covers the open cells.
            scale[0].Set(std::min(scale[0].Float(), name == "ExitSign" ? openWidth - 0.08f / widthScale : openWidth));
            t["scale"].Set(scale);
        }
    }
}

Vector3 RegionCentre(const LevelData& level, const LevelKit& kit, const Region& g) {
    return CellToWorld(level, kit, Vector2{(g.c0 + g.c1) * 0.5f, (g.r0 + g.r1) * 0.5f});
}

std::string Binding(const LevelKit& kit, const std::string& key) {
    auto it = kit.bindings.find(key);
    return it == kit.bindings.end() ? std::string() : it->second;
}

// A level-wide binding "Object/Path:Type.field".
void BindLevelValue(std::vector<Json>& roots, const LevelKit& kit, const std::string& key, const Json& value) {
    std::string b = Binding(kit, key);
    size_t colon = b.find(':');
    if (colon == std::string::npos) return;
    Bind(PlaceNode(roots, b.substr(0, colon), kit.file), b.substr(colon + 1), value);
}

}  // namespace

bool BuildLevel(const LevelData& level, const LevelKit& kit, ContentError& err, std::vector<GameObject*>* made) {
#ifdef ASH_NAV_AVAILABLE
    // Levels are made of colliders and a navigation surface: their types must be known by name.
    InstallPhysics();
    InstallNavigation();
#endif
#ifdef ASH_RENDER_AVAILABLE
    // Only the types: the renderer itself is installed by the program that draws.
    RegisterRenderTypes();
#endif
    Content& content = Content::Get();
    PrefabLibrary& prefabs = content.prefabs();
    std::vector<ContentError> faults = CheckLevel(level, kit, &prefabs);
    if (!faults.empty()) {
        err = faults.front();
        return false;
    }
    const std::string& file = level.file;
    const size_t objectsBefore = prefabs.objectsExpanded();
    auto overBudget = [&](const std::string& where) {
        if (prefabs.objectsExpanded() - objectsBefore <= kMaxLevelObjects) return false;
        err = ContentError{file, where, "the level builds more than " + std::to_string(kMaxLevelObjects) + " objects"};
        return true;
    };

    // The kit's roots, with the light mode's and the level's overrides.
    std::vector<Json> roots;
    auto addStory = [&] {
        for (const auto& s2 : level.story) {
            Json tree;
            if (!prefabs.Expand(s2, file, s2.Value("name", std::string()), tree, err) ||
                overBudget(s2.Value("name", std::string())))
                return false;
            tree["$scope"].Set(true);
            roots.push_back(std::move(tree));
        }
        return true;
    };
    if (level.ownScene) {
        if (!addStory()) return false;
        std::vector<GameObject*> built;
        if (!content.InstantiateExpanded(roots, nullptr, built, err)) return false;
        if (made) *made = built;
        return true;
    }
    for (const auto& r : kit.roots) {
        Json tree;
        std::string name = r.IsObject() ? r.Value("name", std::string()) : std::string();
        if (!prefabs.Expand(r, kit.file, name, tree, err)) return false;
        tree["$scope"].Set(true);
        roots.push_back(std::move(tree));
    }
    auto overrideRoots = [&](const std::vector<Json>& overs, const std::string& from) {
        for (const auto& o : overs) {
            std::string name = o.Value("name", std::string());
            JsonRef target;
            for (Json& r : roots)
                if (r.Value("name", "") == name) target = r;
            if (!target.exists()) {
                Json tree;
                if (!prefabs.Expand(o, from, name, tree, err) || overBudget(name)) return false;
                tree["$scope"].Set(true);
                roots.push_back(std::move(tree));
            } else if (!prefabs.Override(target, o, from, name, err) || overBudget(name)) {
                return false;
            }
        }
        return true;
    };
    if (auto lm = kit.lightModes.find(level.lightMode); lm != kit.lightModes.end())
        if (!overrideRoots(lm->second, kit.file)) return false;
    if (!overrideRoots(level.sceneOverrides, file)) return false;
    // As its number: the bound field may be the manager's mode or a plain integer.
    BindLevelValue(roots, kit, "lightMode", static_cast<int>(level.lightMode));
    BindLevelValue(roots, kit, "twoPlayers", level.twoPlayers);

    // Adding objects may move the trees in memory, so a place is looked up for every object put there.
    auto place = [&](const char* what, const char* fallback) {
        std::string p = kit.Place(what);
        return PlaceNode(roots, p.empty() ? fallback : p, kit.file);
    };
    auto put = [&](const char* what, const char* fallback, Json node) {
        place(what, fallback)["children"].PushBack(std::move(node));
    };
    // A prefab instance, expanded so that bindings can see its components.
    auto instance = [&](const std::string& prefab, const std::string& name, JsonView extra, const std::string& where,
                        Json& out) {
        Json ref = extra.IsObject() ? Json(extra) : Json::Object();
        ref["prefab"].Set(prefab);
        if (!name.empty()) ref["name"].Set(name);
        if (!prefabs.Expand(ref, file, where, out, err) || overBudget(where)) return false;
        out["$scope"].Set(true);
        return true;
    };
    const float s = kit.cellSize;
    const float mapW = level.width() * s, mapD = level.height() * s;

    // Walls: runs of wall cells along each row, stacked into boxes where rows repeat.
    {
        struct Box {
            char ch;
            int c0, c1, r0, r1;
        };
        std::vector<Box> open, done;
        for (int r = 0; r < level.height(); ++r) {
            std::vector<Box> runs;
            for (int c = 0; c < level.width();) {
                char ch = level.At(c, r);
                if (level.Cell(c, r).kind != CellKind::kWall) {
                    ++c;
                    continue;
                }
                int c1 = c;
                while (c1 + 1 < level.width() && level.At(c1 + 1, r) == ch) ++c1;
                runs.push_back(Box{ch, c, c1, r, r});
                c = c1 + 1;
            }
            std::vector<Box> next;
            for (Box& run : runs) {
                bool grown = false;
                for (Box& b : open)
                    if (b.ch == run.ch && b.c0 == run.c0 && b.c1 == run.c1 && b.r1 == r - 1) {
                        b.r1 = r;
                        next.push_back(b);
                        b.ch = 0;  // taken
                        grown = true;
                        break;
                    }
                if (!grown) next.push_back(run);
            }
            for (Box& b : open)
                if (b.ch) done.push_back(b);
            open = std::move(next);
        }
        done.insert(done.end(), open.begin(), open.end());
        for (const Box& b : done) {
            const LegendEntry& e = level.legend.at(b.ch);
            Json node;
            if (!instance(e.prefab, "", JsonView(), "walls", node)) return false;
            Vector3 c = CellToWorld(level, kit, Vector2{(b.c0 + b.c1) * 0.5f, (b.r0 + b.r1) * 0.5f}, e.height * 0.5f);
            Vector3 size{(b.c1 - b.c0 + 1) * s, e.height, (b.r1 - b.r0 + 1) * s};
            SetPose(node, c, Vector3::zero(), &size);
            put("walls", "EnviromentStatic/Walls", std::move(node));
        }
    }

    // Doors, the exit and elevators: one object per group of cells, turned along the group.
    {
        for (const Region& g : Regions(level, IsDoorLike)) {
            const LegendEntry& e = level.legend.at(g.ch);
            Json node;
            // A legend entry may name its object: two exits or elevators apart for a story.
            if (!instance(e.prefab, e.name, JsonView(), level.CellWhere(g.c0, g.r0), node)) return false;
            int across = g.c1 - g.c0 + 1, deep = g.r1 - g.r0 + 1;
            bool alongX = across >= deep;
            Vector3 pos = RegionCentre(level, kit, g);
            if (e.kind == CellKind::kElevator) {
                SetPose(node, pos, Vector3::zero());
            } else {
                Vector3 scale{(alongX ? across : deep) * s / kit.doorWidth, 1.0f, 1.0f};
                float yaw = alongX ? 0.0f : 90.0f;
                if (e.kind == CellKind::kExit) yaw = ExitYaw(level, g, alongX);
                SetPose(node, pos, Vector3{0.0f, yaw, 0.0f}, &scale);
                if (e.kind == CellKind::kExit) FitExitToRoom(node, level, kit, g, alongX, yaw, pos, scale.x);
            }
            if (e.locked) {
                std::string b = Binding(kit, "door.locked");
                if (!b.empty()) Bind(node, b, true);
                b = Binding(kit, "door.strength");
                if (!b.empty()) Bind(node, b, e.strength);
            }
            if (e.kind == CellKind::kDoor) put("doors", "Enviroment/Doors", std::move(node));
            else put(e.kind == CellKind::kExit ? "exit" : "elevators", "Enviroment", std::move(node));
        }
    }

    // Light switches: a piece of wall each with the switch on its face towards the floor. It starts
    // off on a dark level and on anywhere else.
    for (int r = 0; r < level.height(); ++r)
        for (int c = 0; c < level.width(); ++c) {
            const LegendEntry& e = level.Cell(c, r);
            if (e.kind != CellKind::kSwitch) continue;
            Json node;
            if (!instance(e.prefab, "", JsonView(), level.CellWhere(c, r), node)) return false;
            SetPose(node, CellToWorld(level, kit, Vector2{float(c), float(r)}), Vector3{0.0f, SwitchYaw(level, c, r), 0.0f});
            Bind(node, "LightSwitcherScript.lightOn", level.lightMode != LightMode::dark);
            put("switches", "Enviroment", std::move(node));
        }

    // Furniture: one piece per group of cells, standing in the middle of the group at its own size
    // (the map's cells are the footprint it blocks).
    {
        for (const Region& g : Regions(level, IsFurniture)) {
            const LegendEntry& e = level.legend.at(g.ch);
            Json node;
            if (!instance(e.prefab, "", JsonView(), level.CellWhere(g.c0, g.r0), node)) return false;
            SetPose(node, RegionCentre(level, kit, g), Vector3{0.0f, e.rotation, 0.0f});
            put("furniture", "Enviroment/Furniture", std::move(node));
        }
    }

    // Decor: floor cells whose legend names a prefab (a puddle, a stripe on the floor, a lamp). One
    // piece per group of cells, in the middle of the group at its own size, like furniture; the
    // cells stay floor, so decor must not block anyone (no solid collider).
    {
        std::vector<Region> groups = Regions(level, [](CellKind k) { return k == CellKind::kFloor; });
        for (const Region& g : groups) {
            const LegendEntry& e = level.legend.at(g.ch);
            if (e.prefab.empty()) continue;
            Json node;
            if (!instance(e.prefab, "", JsonView(), level.CellWhere(g.c0, g.r0), node)) return false;
            SetPose(node, RegionCentre(level, kit, g), Vector3{0.0f, e.rotation, 0.0f});
            put("decor", "EnviromentStatic/Decor", std::move(node));
        }
    }

    // Survivors first among the characters (the kit's order), then named points.
    {
        std::vector<std::pair<size_t, Json>> survivors;
        for (int r = 0; r < level.height(); ++r)
            for (int c = 0; c < level.width(); ++c) {
                const LegendEntry& e = level.Cell(c, r);
                if (e.kind != CellKind::kSurvivor) continue;
                Json node;
                if (!instance(e.prefab, e.name, JsonView(), level.CellWhere(c, r), node)) return false;
                SetPose(node, CellToWorld(level, kit, Vector2{float(c), float(r)}), Vector3::zero());
                size_t rank = kit.survivorOrder.size();
                for (size_t i = 0; i < kit.survivorOrder.size(); ++i)
                    if (kit.survivorOrder[i] == e.name) rank = i;
                survivors.emplace_back(rank, std::move(node));
            }
        std::stable_sort(survivors.begin(), survivors.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [rank, node] : survivors) put("characters", "Characters", std::move(node));
        if (!level.marks.empty()) {
            for (const auto& [name, cell] : level.marks) {
                Json node = Json::Object({{"name", name}, {"$file", file}, {"components", Json::Array()},
                                          {"children", Json::Array()}});
                SetPose(node, CellToWorld(level, kit, cell), Vector3::zero());
                put("points", "Enviroment/Points", std::move(node));
            }
        }
    }

    // Zombies, humans and pickups.
    {
        std::string waypointsPath = kit.Place("waypoints").empty() ? "Enviroment/Waypoints" : kit.Place("waypoints");
        std::map<std::string, int> used;
        for (const LevelEntity& ent : level.entities) {
            std::string where = ent.list + "[" + std::to_string(ent.index) + "]";
            bool pickup = ent.list == "pickups";
            std::string name = ent.name;
            if (name.empty()) {
                int n = ++used[ent.kind];
                name = pickup || n == 1 ? ent.kind : ent.kind + " (" + std::to_string(n - 1) + ")";
            }
            Json node;
            if (!instance(ent.kind, name, ent.overrides, where, node)) return false;
            Vector3 pos = CellToWorld(level, kit, ent.cell, pickup ? kit.pickupHeight : 0.0f);
            SetPose(node, pos, Vector3{0.0f, ent.rotation, 0.0f});
            std::string single = ent.list == "zombies" ? "zombie" : ent.list == "humans" ? "human" : "pickup";
            if (!ent.waypoints.empty()) {
                Json route = Json::Object({{"name", name}, {"$file", file}, {"components", Json::Array()},
                                           {"children", Json::Array()}});
                Json paths = Json::Array();
                for (size_t i = 0; i < ent.waypoints.size(); ++i) {
                    Json wp = Json::Object({{"name", std::to_string(i)}, {"$file", file}, {"components", Json::Array()},
                                            {"children", Json::Array()}});
                    SetPose(wp, CellToWorld(level, kit, ent.waypoints[i]), Vector3::zero());
                    route["children"].PushBack(std::move(wp));
                    paths.PushBack("/" + waypointsPath + "/" + name + "/" + std::to_string(i));
                }
                PlaceNode(roots, waypointsPath, kit.file)["children"].PushBack(std::move(route));
                std::string b = Binding(kit, single + ".waypoints");
                if (!b.empty()) Bind(node, b, paths);
            }
            if (ent.equipment.IsObject()) {
                std::string type = Binding(kit, "equipment");
                for (auto it = ent.equipment.begin(); it != ent.equipment.end(); ++it)
                    if (!type.empty()) Bind(node, type + "." + it.key(), it.value());
            }
            if (pickup) put("pickups", "Enviroment", std::move(node));
            else put("characters", "Characters", std::move(node));
        }
    }
    if (!addStory()) return false;

    // The floor under the whole map, and the camera that frames it.
    {
        Vector3 scale{mapW, 1.0f, mapD};
        SetPose(place("ground", "EnviromentStatic/Ground"), Vector3{mapW * 0.5f, 0.0f, mapD * 0.5f}, Vector3::zero(), &scale);
        LevelCameraPose cam = FrameLevel(level, kit);
        SetPose(place("camera", "Main Camera"), cam.position, cam.eulerAngles);
        // The camera's lens is the one the framing was worked out for.
        std::string fov = Binding(kit, "camera.fov");
        if (!fov.empty()) Bind(place("camera", "Main Camera"), fov, kit.cameraFov);
    }

    std::vector<GameObject*> built;
    if (!content.InstantiateExpanded(roots, nullptr, built, err)) return false;
    if (made) *made = built;

#ifdef ASH_NAV_AVAILABLE
    // The navigation mesh is cut from the colliders, which join the physics world when they wake.
    std::string navPath = kit.Place("navSurface").empty() ? "EnviromentStatic/NavMeshSurface" : kit.Place("navSurface");
    ObjectId surfaceId;
    for (GameObject* r : built) {
        size_t slash = navPath.find('/');
        if (r->name != navPath.substr(0, slash)) continue;
        Transform* t = slash == std::string::npos ? r->transform() : r->transform()->Find(navPath.substr(slash + 1));
        if (t)
            if (auto* surface = t->gameObject()->GetComponent<NavMeshSurface>()) surfaceId = surface->instanceId();
    }
    if (surfaceId && kit.buildNavMesh)
        content.WhenBuilt([surfaceId] {
            if (auto* surface = dynamic_cast<NavMeshSurface*>(Object::Resolve(surfaceId))) surface->BuildNavMesh();
        });
#endif
    return true;
}

bool LoadLevelFile(const std::string& levelPath, const std::string& kitPath, ContentError& err) {
    LevelKit kit;
    if (!ReadLevelKit(kitPath, kit, err)) return false;
    LevelData level;
    if (!ReadLevelFile(levelPath, kit, level, err)) return false;
    return BuildLevel(level, kit, err);
}

}  // namespace game
