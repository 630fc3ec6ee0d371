#pragma once

// A small level made in code for the picture tests and the benchmark: a tiled floor with walls,
// a door and the exit door, furniture, survivors and zombies with their view cones, under the fixed
// portrait camera. Header-only so that the benchmark can share it.

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/HumanoidPoser.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelBuilder.h"

namespace sample {

// Rebuilds a flat fan in front of its object every frame, the way a zombie's view mesh is
// rebuilt (the game's version stops each ray at walls; this one stops at a fixed radius).
class ConeDrawer final : public ash::Component {
    ASH_COMPONENT(ConeDrawer)

public:
    float radius = 3.5f;
    float angle = 90.0f;
    int steps = 18;
    ash::MeshPtr mesh;

    void LateUpdate() override {
        if (!mesh) return;
        std::vector<ash::Vector3> v{{0, 0, 0}};
        std::vector<int> t;
        for (int i = 0; i <= steps; ++i) {
            float a = (-angle / 2 + angle * i / steps) * ash::Mathf::Deg2Rad;
            v.push_back({std::sin(a) * radius, 0, std::cos(a) * radius});
            if (i > 0) t.insert(t.end(), {0, i, i + 1});
        }
        mesh->Clear();
        mesh->SetVertices(std::move(v));
        mesh->SetTriangles(std::move(t));
        mesh->RecalculateNormals();
    }
};

inline void ConeDrawer::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<ConeDrawer>(t).Field("radius", &ConeDrawer::radius).Field("angle", &ConeDrawer::angle);
}
inline const ash::TypeInfo& ConeDrawer::type() const { return ash::TypeOf<ConeDrawer>(); }

inline const ash::Color kConeColor{1.0f, 0.15f, 0.1f, 0.45f};

struct Level {
    ash::Camera* camera = nullptr;
    ash::GameObject* sun = nullptr;
    std::vector<ash::GameObject*> survivors, zombies;
    std::vector<ash::GameObject*> cones;
};

// The cone lies just above the floor in front of the zombie.
inline ash::GameObject* AddCone(ash::GameObject& zombie) {
    ash::GameObject* g = ash::GameObject::Create("View Mesh", zombie.transform());
    g->transform()->SetLocalPosition({0, 0.03f, 0.15f});
    auto* r = g->AddComponent<ash::MeshRenderer>();
    r->mesh = std::make_shared<ash::Mesh>();
    r->mesh->name = "View Mesh";
    static ash::MaterialPtr coneMaterial = [] {
        auto m = ash::Material::Create("ViewCone", kConeColor, false, ash::Material::Blend::Transparent);
        m->tintOnce = true;
        m->keepInView = true;
        return m;
    }();
    r->material = coneMaterial;
    g->AddComponent<ConeDrawer>()->mesh = r->mesh;
    return g;
}

// A room 9 × 16 m around the origin. `dark`: the directional light off, near-black ambient and the
// first survivor carrying a lit lantern. `moreHumans` and `moreZombies` spread that many more
// characters over the floor (benchmark).
inline Level Build(bool dark, int moreHumans = 0, int moreZombies = 0) {
    using namespace ash;
    Level L;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    L.camera = cam->AddComponent<Camera>();
    L.camera->fieldOfView = 50;
    L.camera->backgroundColor = Color::black();
    cam->transform()->SetPosition({0, 17.0f, -5.2f});
    cam->transform()->SetEulerAngles({72, 0, 0});

    L.sun = GameObject::Create("Directional Light");
    auto* sun = L.sun->AddComponent<Light>();
    sun->lightType = LightType::Directional;
    sun->intensity = 0.75f;
    sun->color = Color{1.0f, 0.97f, 0.9f};
    L.sun->transform()->SetEulerAngles({55, -30, 0});
    if (dark) L.sun->SetActive(false);

    GameObject* env = GameObject::Create("EnviromentStatic");
    GameObject* ground = BuildFloor("Ground", {9, 0.2f, 16}, Color::FromBytes(196, 200, 192), Color::FromBytes(172, 178, 170), 1.0f,
                                    env->transform());
    (void)ground;
    const Color wall = Color::FromBytes(120, 130, 150);
    auto wallAt = [&](Vector3 p, Vector3 s) { BuildWall("Wall", s, wall, env->transform())->transform()->SetPosition(p); };
    wallAt({0, 0, 8}, {9.2f, 2.6f, 0.2f});
    wallAt({0, 0, -8}, {9.2f, 2.6f, 0.2f});
    wallAt({-4.5f, 0, 0}, {0.2f, 2.6f, 16});
    wallAt({4.5f, 0, 0}, {0.2f, 2.6f, 16});
    // An inner wall with a doorway, across the room.
    wallAt({-2.75f, 0, 2}, {3.5f, 2.6f, 0.2f});
    wallAt({2.75f, 0, 2}, {3.5f, 2.6f, 0.2f});
    GameObject* door = BuildDoor("Door", 1.0f, 2.2f, Color::FromBytes(150, 100, 60), false, env->transform());
    door->transform()->SetPosition({-1.0f, 0, 2});
    door->transform()->SetEulerAngles({0, -60, 0});
    GameObject* exit = BuildDoor("ExitDoor", 1.2f, 2.2f, Color::FromBytes(60, 160, 90), true, env->transform());
    exit->transform()->SetPosition({-0.6f, 0, 7.9f});

    struct Put {
        const char* kind;
        Vector3 at;
        float yaw;
    };
    for (const Put& p : std::vector<Put>{{"HospitalBed", {-3.3f, 0, 5.5f}, 0},
                                         {"MedicDevice", {-2.3f, 0, 6.8f}, 0},
                                         {"Cabinet", {3.9f, 0, 6.5f}, -90},
                                         {"Table", {2.5f, 0, 4.0f}, 0},
                                         {"Chair", {2.5f, 0, 3.3f}, 0},
                                         {"Trashcan", {4.0f, 0, 2.6f}, 0},
                                         {"VendingMachine", {3.8f, 0, -1.5f}, -90},
                                         {"Kitchen", {-3.5f, 0, -3.0f}, 90},
                                         {"Stove", {-3.8f, 0, -5.0f}, 90},
                                         {"CabinetSmall", {3.9f, 0, -6.8f}, -90},
                                         {"MorgueBed", {-3.3f, 0, 0.2f}, 0}}) {
        GameObject* f = ModelLibrary::BuildProp(p.kind, env->transform());
        f->transform()->SetPosition(p.at);
        f->transform()->SetEulerAngles({0, p.yaw, 0});
    }

    GameObject* chars = GameObject::Create("Characters");
    GameObject* jason = BuildHumanoid("PlayerJason", "Male", "head_28_cap_A", "Body_24_leatherjacket", chars->transform());
    jason->transform()->SetPosition({0.2f, 0, -4.5f});
    jason->GetComponent<HumanoidPoser>()->state = "Walk";
    L.survivors.push_back(jason);
    if (dark) {
        Transform* lantern = jason->transform()->Find(std::string(HumanoidBones::kLeftHand) + "/Lantern");
        if (lantern) lantern->gameObject()->SetActive(true);
    }
    GameObject* zombie = BuildHumanoid("Zombie", "Zombie", {}, {}, chars->transform());
    zombie->transform()->SetPosition({0.5f, 0, 0.5f});
    zombie->transform()->SetEulerAngles({0, 180, 0});
    zombie->GetComponent<HumanoidPoser>()->state = "Walk";
    L.zombies.push_back(zombie);
    L.cones.push_back(AddCone(*zombie));

    const char* kinds[] = {"Zombie", "FatZombie", "SWATZombie", "ZombieMarine"};
    // Places on a 6 × 11 grid over the room, off the inner wall's line, shuffled a little.
    auto spot = [](int i, float& x, float& z) {
        int c = i % 6, r = (i / 6) % 11;
        x = -3.4f + 1.36f * float(c) + 0.25f * float((i * 13) % 5 - 2) / 2.0f;
        z = -7.0f + 1.4f * float(r) + 0.2f * float((i * 7) % 3 - 1);
        if (std::fabs(z - 2.0f) < 0.5f) z += 0.7f;
    };
    for (int i = 0; i < moreHumans; ++i) {
        float x, z;
        spot(i, x, z);
        GameObject* s = BuildHumanoid("NPC", i % 2 ? "Female" : "Male", {}, {}, chars->transform());
        s->transform()->SetPosition({x, 0, z});
        s->GetComponent<HumanoidPoser>()->state = i % 3 ? "Run" : "Idle";
        L.survivors.push_back(s);
    }
    for (int i = 0; i < moreZombies; ++i) {
        float x, z;
        spot(i + moreHumans, x, z);
        GameObject* zz = BuildHumanoid("Zombie", kinds[i % 4], {}, {}, chars->transform());
        zz->transform()->SetPosition({x, 0, z});
        zz->transform()->SetEulerAngles({0, float(i * 47 % 360), 0});
        zz->GetComponent<HumanoidPoser>()->state = "Walk";
        L.zombies.push_back(zz);
        L.cones.push_back(AddCone(*zz));
    }
    return L;
}

}  // namespace sample
