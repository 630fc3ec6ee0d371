#include "game/humans/FightRecord.h"

#include <set>

#include "engine/anim/AnimationLibrary.h"
#include "engine/content/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/Pickups.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/GameMenuHandler.h"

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

namespace {

ash::Ref<ash::GameObject> TemplateOf(const char* prefab) {
    ash::ContentError err;
    ash::GameObject* t = ash::Content::Get().Template(prefab, err);
    static std::set<std::string> told;  // one line per missing prefab and run
    if (!t && told.insert(prefab).second) ash::Debug::Log(std::string("fight effect: no template ") + prefab);
    return t;
}

}  // namespace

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

const ash::FieldSlice<FightAssets>& FightAssetFields() {
    using F = FightAssets;
    static const auto fields = ash::FieldSlice<F>()
                                   .Field("healthBarTemplate", &F::healthBarTemplate)
                                   .Field("gunshotParticles", &F::gunshotParticles)
                                   .Field("bloodSplatterParticle", &F::bloodSplatterParticle)
                                   .Field("bloodPuddleTemplate", &F::bloodPuddleTemplate)
                                   .Field("headShotParticle", &F::headShotParticle)
                                   .Field("zombieTemplate", &F::zombieTemplate)
                                   .Field("reanimationTemplate", &F::reanimationTemplate)
                                   .Field("Z_AnimController", &F::Z_AnimController)
                                   .Field("emojiSprites", &F::emojiSprites)
                                   .Field("deadCitizensMat", &F::deadCitizensMat);
    return fields;
}

const FightAssets& FightRecord::Assets() {
    if (GameManagerScript* gm = GameManagerScript::instance())
        if (AssetsHolder* ah = gm->AH.Get()) {
            if (assetsFrom_.Get() != ah) {
                assetsFrom_ = ah;
                contentLoaded_ = false;
                FightAssets& a = assets_;
                a = FightAssets{};
                FightAssetFields().CopyFrom(*ah, a);
                // A holder with short tables gets the built-in ones, which every index reads from.
                if (a.emojiSprites.size() < 4) a.emojiSprites = ash::SpriteLibrary::EmojiSprites();
                if (a.deadCitizensMat.size() < 10) a.deadCitizensMat = DefaultDeadCitizensMat();
            }
            return assets_;
        }
    // Templates made from the prefabs go with the engine; they are made again when that happened.
    const bool stale = contentLoaded_ && contentFound_ && !assets_.headShotParticle;
    if (!contentLoaded_ || stale || assetsFrom_) {
        assetsFrom_ = nullptr;
        contentLoaded_ = true;
        FightAssets& a = assets_;
        a = FightAssets{};
        a.healthBarTemplate = TemplateOf("HealthBar");
        for (const char* p : {"MuzzleFlashRevolver", "MuzzleFlashShotgun", "RicochetSparks", "MuzzleLight"})
            a.gunshotParticles.push_back(TemplateOf(p));
        a.bloodSplatterParticle = TemplateOf("BloodSplatter");
        a.bloodPuddleTemplate = TemplateOf("BloodPuddle");
        a.headShotParticle = TemplateOf("HeadShotParticle");
        a.zombieTemplate = TemplateOf("Zombie");
        a.reanimationTemplate = TemplateOf("Reanimation");
        a.Z_AnimController = ash::AnimationLibrary::Controller("Z_AnimController");
        a.emojiSprites = ash::SpriteLibrary::EmojiSprites();
        a.deadCitizensMat = DefaultDeadCitizensMat();
        contentFound_ = static_cast<bool>(a.headShotParticle);
    }
    return assets_;
}

bool FightRecord::LowPerformance() const {
    if (GameManagerScript* gm = GameManagerScript::instance())
        if (AssetsHolder* ah = gm->AH.Get())
            if (ash::Toggle* t = ah->lowPerformanceToggle.Get()) return t->isOn();
    return lowPerformance;
}

void FightRecord::CheckRebake() {
    ++rebakes;
    if (GameManagerScript* gm = GameManagerScript::instance()) gm->CheckRebake();
}

void FightRecord::ResetInfoMenu(const std::string& personName) {
    // Only a panel showing this person closes: its portrait copy is named after the person.
    GameManagerScript* gm = GameManagerScript::instance();
    GameMenuHandler* gmh = gm ? gm->GMH.Get() : nullptr;
    if (!gmh || !gmh->infoMenuActive) return;
    ash::GameObject* clone = gmh->clone.Get();
    if (!clone || personName.empty() || clone->name.find(personName) == std::string::npos) return;
    ++infoMenuResets;
    gmh->ResetInfoMenu();
}

int FightRecord::CoinsCarried(const ash::GameObject* zombie) const {
    GameManagerScript* gm = GameManagerScript::instance();
    const auto& list = gm ? gm->commonList : commonList;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == zombie) return PrefKeys::GetRnd(static_cast<int>(i));
    return 0;
}

ash::GameObject* FightRecord::AttackArrow() {
    if (GameManagerScript* gm = GameManagerScript::instance())
        if (AssetsHolder* ah = gm->AH.Get()) return ah->attackArrowObj.Get();
    // Hidden between fights, so looked up under the canvas rather than among the active objects.
    ash::GameObject* canvas = ash::GameObject::Find("Canvas");
    ash::Transform* t = canvas ? canvas->transform()->Find("AttackArrow") : nullptr;
    return t ? t->gameObject() : nullptr;
}

void FightRecord::SetPlayerAttacked(bool on) {
    playerAttacked = on;
    if (GameManagerScript* gm = GameManagerScript::instance()) gm->playerAttacked = on;
}

int FightRecord::KillsToAdd() const {
    if (GameManagerScript* gm = GameManagerScript::instance())
        if (GameMenuHandler* gmh = gm->GMH.Get()) return gmh->zombiesKilledToAdd;
    return zombiesKilledToAdd;
}

void FightRecord::ShowBullets(int bullets) {
    if (GameManagerScript* gm = GameManagerScript::instance())
        if (AssetsHolder* ah = gm->AH.Get(); ah && !ah->bulletsValue.empty())
            if (ash::Text* t = ah->bulletsValue[0].Get()) t->text = std::to_string(bullets);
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
