#include "game/humans/FightRecord.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/physics/BoxCollider.h"
#include "game/humans/Pickups.h"

namespace game {

namespace {
std::shared_ptr<FightRecord>& Installed() {
    static std::shared_ptr<FightRecord> record;
    return record;
}
}  // namespace

FightRecord& FightRecord::Get() {
    static FightRecord standIn;
    auto& r = Installed();
    return r ? *r : standIn;
}

void FightRecord::Install(std::shared_ptr<FightRecord> record) { Installed() = std::move(record); }

bool FightRecord::ReportAchievement(const std::string& id) {
    if (!SignedIn()) return false;
    ash::Debug::Log("Achievement received " + id);
    return true;
}

std::vector<ash::MaterialPtr> DefaultDeadCitizensMat() {
    // Tints multiplied over the painted skin: bitten pale and bloodied, then greyer and greener as
    // the body rises; the light-mode set is a little brighter, so it still reads under a carried
    // light. [4] and [5] are spares of the table.
    static const std::vector<ash::MaterialPtr> table = [] {
        const std::pair<const char*, ash::Color> tints[] = {
            {"DeadCitizenBitten", {0.86f, 0.63f, 0.58f, 1}},      {"DeadCitizenRising1", {0.72f, 0.83f, 0.62f, 1}},
            {"DeadCitizenRising2", {0.55f, 0.72f, 0.5f, 1}},      {"DeadCitizenRisen", {0.45f, 0.68f, 0.42f, 1}},
            {"DeadCitizenSpare4", {0.55f, 0.72f, 0.5f, 1}},       {"DeadCitizenSpare5", {0.45f, 0.68f, 0.42f, 1}},
            {"DeadCitizenBittenLight", {0.95f, 0.7f, 0.66f, 1}},  {"DeadCitizenRising1Light", {0.82f, 0.95f, 0.72f, 1}},
            {"DeadCitizenRising2Light", {0.68f, 0.86f, 0.6f, 1}}, {"DeadCitizenRisenLight", {0.58f, 0.82f, 0.52f, 1}},
        };
        std::vector<ash::MaterialPtr> t;
        for (const auto& [name, color] : tints) t.push_back(ash::Material::Create(name, color));
        return t;
    }();
    return table;
}

int KillScore(const std::string& zombieName) {
    if (zombieName == "Zombie") return 10;
    if (zombieName == "FatZombie") return 15;
    if (zombieName == "SWATZombie") return 20;
    if (zombieName == "ZombieMarine") return 25;
    return 0;
}

void GiveTorsoParts(ash::GameObject* torso, int layer, bool boxOn) {
    // The bone sits 0.3 m up the spine and 0.16 m behind it; the box reaches forward over the
    // chest and down to the hips (metres, bone space).
    constexpr ash::Vector3 kCenter{0.0f, -0.12f, 0.14f};
    constexpr ash::Vector3 kSize{0.45f, 0.65f, 0.32f};
    if (!torso) return;
    if (!torso->GetComponent<ash::BoxCollider>()) {
        auto* box = torso->AddComponent<ash::BoxCollider>();
        box->SetCenter(kCenter);
        box->SetSize(kSize);
        box->SetEnabled(boxOn);
        torso->layer = layer;
    }
    if (!torso->GetComponent<ash::NavMeshModifierVolume>()) {
        auto* v = torso->AddComponent<ash::NavMeshModifierVolume>();
        v->center = kCenter;
        v->size = kSize;
        v->SetEnabled(false);
    }
}

ash::GameObject* FightRecord::SpillBlood(ash::GameObject* head, bool human) {
    ash::GameObject* tmpl = Assets().bloodPuddleTemplate.Get();
    if (!tmpl || !head) return nullptr;
    ash::GameObject* floor = ash::GameObject::Find("EnviromentStatic/Blood");
    ash::GameObject* puddle = ash::Instantiate(*tmpl, floor ? floor->transform() : nullptr);
    puddle->transform()->SetPosition(head->transform()->position());
    puddle->transform()->SetRotation(ash::Quaternion::identity());
    if (auto* b = puddle->GetComponent<BloodPaddleScript>()) b->isHuman = human;
    puddle->SetActive(true);
    return puddle;
}

}  // namespace game
