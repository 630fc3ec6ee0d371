// The info side of the menu handler: a tap on the play field switches survivors or opens the
// panel of what it hit (a person, a zombie or a piece of equipment), with a live portrait copy of
// the character inside the panel and a zombie's hunger and speed bars following it while open.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ModelComponents.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIModel.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanScript.h"
#include "game/humans/Pickups.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/zombies/ZombieScript.h"

namespace game {

namespace {

using GM = GameManagerScript;

// A tap reaches this far into the scene, in metres.
constexpr float kInfoRayLength = 30.0f;
// A torch lights what lies within this angle of its beam on the floor plan, in degrees.
constexpr float kTorchHalfAngle = 45.0f;
// Dark levels: the tapped thing is judged lit at this height above the floor, in metres.
constexpr float kLitTargetHeight = 1.0f;
// Where the weapon pictures begin in the equipment pictures; this first one stands for a dead
// person's weapon.
constexpr size_t kWeaponSpritesStart = 18;

// The portrait: made at a point off the playing area, then hung in the panel picture with its feet
// 174 canvas units below the picture's centre at 200 times life size, turned to face the viewer
// three-quarters and leaning 15 degrees towards them (seen from slightly above). Our characters
// stand y-up, so no tilt makes up for a model lying on its back.
const ash::Vector3 kCloneMadeAt{-10.0f, 0.0f, 0.0f};
const ash::Vector3 kCloneEuler{15.0f, 161.0f, 0.0f};
const ash::Vector3 kCloneLocalPosition{0.0f, 0.0f, -45.0f};
const ash::Vector2 kCloneAnchoredPosition{0.0f, -174.0f};
constexpr float kCloneScale = 200.0f;
// A dead character lies in its last death pose, seen from above with the head up, centred in the
// picture (the pose lies about the feet's spot).
const ash::Vector3 kDeadCloneEuler{70.0f, 180.0f, 0.0f};
const ash::Vector2 kDeadCloneAnchoredPosition{0.0f, 0.0f};
// The light made over the portrait in dark levels.
const ash::Vector3 kInfoFlashlightAt{3.84f, 16.3f, -0.493f};
const ash::Vector3 kInfoFlashlightEuler{71.0f, 0.0f, 0.0f};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

void ShowObj(ash::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

void SetFill(ash::Image* img, float fill) {
    if (img) img->fillAmount = ash::Mathf::Clamp01(fill);
}

void SetText(ash::Text* t, const std::string& s) {
    if (t) t->text = s;
}

// The image component of the "Image" child of a panel's picture, or null.
ash::Image* InnerImage(ash::Image* objImage) {
    if (!objImage) return nullptr;
    ash::Transform* t = objImage->transform()->Find("Image");
    return t ? t->gameObject()->GetComponent<ash::Image>() : nullptr;
}

void SwitchImage(ash::Image* img, bool on) {
    if (img) img->SetEnabled(on);
}

// The first picture from `from` on whose lower-case name is `name` in lower case, or null.
ash::SpritePtr SpriteNamed(const std::vector<ash::SpritePtr>& table, const std::string& name, size_t from = 0) {
    const std::string want = Lower(name);
    for (size_t i = from; i < table.size(); ++i)
        if (table[i] && Lower(table[i]->name) == want) return table[i];
    return nullptr;
}

// The object a ray hit, as the character it belongs to: a collider on a child of a moving body
// stands for the body.
ash::GameObject* HitObject(const ash::RaycastHit& hit) {
    if (hit.rigidbody) return hit.rigidbody->gameObject();
    return hit.transform ? hit.transform->gameObject() : nullptr;
}

// Whether `t` is `root` or below it.
bool PartOf(const ash::Transform* t, const ash::GameObject* root) {
    for (; t && root; t = t->parent())
        if (t == root->transform()) return true;
    return false;
}

// A carried light's lamp: "Light/Main Light" under it, else the light of its "Light" child.
ash::Light* LampOf(ash::GameObject* lightSource) {
    if (!lightSource) return nullptr;
    if (ash::Transform* t = lightSource->transform()->Find("Light/Main Light"))
        if (auto* l = t->gameObject()->GetComponent<ash::Light>()) return l;
    ash::Transform* t = lightSource->transform()->Find("Light");
    return t ? t->gameObject()->GetComponentInChildren<ash::Light>(true) : nullptr;
}

// The angle between two directions seen on the floor plan, in degrees.
float FlatAngle(ash::Vector3 a, ash::Vector3 b) {
    a.y = 0;
    b.y = 0;
    if (a.magnitude() < 1e-5f || b.magnitude() < 1e-5f) return 0.0f;
    return ash::Vector3::Angle(a, b);
}

// Pickups are triggers, which physics rays pass through: the tap meets their spheres here. The
// nearest pickup sphere closer than `distance` along the ray, or null.
ash::GameObject* PickupOnRay(const ash::CameraRay& ray, float distance, int layerMask) {
    ash::GameObject* best = nullptr;
    for (ash::GameObject* e : ash::GameObject::FindGameObjectsWithTag("equipment")) {
        if (!(layerMask & (1 << e->layer))) continue;
        auto* sphere = e->GetComponent<ash::SphereCollider>();
        if (!sphere || !sphere->enabled()) continue;
        const ash::Vector3 oc = ray.origin - sphere->worldCenter();
        const float r = sphere->worldRadius();
        const float b = ash::Vector3::Dot(oc, ray.direction);
        const float disc = b * b - (ash::Vector3::Dot(oc, oc) - r * r);
        if (disc < 0) continue;
        float t = -b - std::sqrt(disc);
        if (t < 0) t = -b + std::sqrt(disc);
        if (t >= 0 && t < distance) {
            distance = t;
            best = e;
        }
    }
    return best;
}

// The name a person's panel is titled by: its own, else the survivor's, else its object's name when
// there is a text for it, else "Person".
std::string InfoName(const HumanScript& h) {
    if (!h.humanName.empty()) return h.humanName;
    if (auto* ps = dynamic_cast<const PlayerScript*>(&h)) {
        switch (ps->personage) {
            case PlayerScript::Personage::Emily: return "Emily";
            case PlayerScript::Personage::Bill: return "Bill";
            default: return "Jason";
        }
    }
    if (Localization::Has("Info/" + h.gameObject()->name)) return h.gameObject()->name;
    return "Person";
}

// The captions of a panel's rows ("Hunger/Label" under the panel) in the current language, from
// "Info/" + the row's name. Without that text English shows the row's name, which is its English
// caption, and other languages show the row's icon alone rather than a word in another language.
void CaptionRows(ash::GameObject* panel, std::initializer_list<const char*> rows) {
    if (!panel) return;
    for (const char* row : rows) {
        ash::Transform* t = panel->transform()->Find(std::string(row) + "/Label");
        auto* text = t ? t->gameObject()->GetComponent<ash::Text>() : nullptr;
        if (!text) continue;
        const std::string key = std::string("Info/") + row;
        if (Localization::Has(key))
            text->text = Localization::Get(key);
        else
            text->text = Localization::CurrentLanguage() == Localization::kDefaultLanguage ? row : "";
    }
}

}  // namespace

void GameMenuHandler::ResetInfoMenu() {
    if (ash::GameObject* c = clone.Get()) ash::Destroy(c);
    clone.Reset();
    GameManagerScript* gm = Manager();
    if (gm && gm->lightMode == LightMode::dark) {
        if (ash::GameObject* f = infoFlashlight.Get()) ash::Destroy(f);
        infoFlashlight.Reset();
    }
    if (AssetsHolder* ah = Assets()) {
        ShowObj(ah->infoMenuHuman.Get(), false);
        ShowObj(ah->infoMenuZombie.Get(), false);
        ShowObj(ah->infoMenuObject.Get(), false);
    }
    infoMenuActive = false;
    // A panel opened again by the same press gets its own refresh; the old one stops here.
    ++infoPanelShown_;
}

void GameMenuHandler::InfoRayCast() {
    GameManagerScript* gm = Manager();
    AssetsHolder* ah = Assets();
    ash::Camera* cam = ash::Camera::main();
    if (!gm || !ah || !cam) return;

    // 1. What is under the pointer, roofs aside.
    const ash::CameraRay ray = cam->ScreenPointToRay(ash::Input::mousePosition());
    ash::RaycastHit hit;
    const int mask = ~gm->roofMask;
    const bool solid = ash::Physics::Raycast(ray.origin, ray.direction, hit, kInfoRayLength, mask);
    ash::GameObject* obj = solid ? HitObject(hit) : nullptr;
    if (ash::GameObject* pickup = PickupOnRay(ray, solid ? hit.distance : kInfoRayLength, mask)) obj = pickup;
    if (!obj) return;
    ash::GameObject* player = gm->player.Get();

    // 2. The other survivor of a two-survivor level takes over, unless a zombie holds it.
    if (gm->twoPlayers && (Contains(obj->name, "Jason") || Contains(obj->name, "Emily")) && obj != player &&
        !Contains(obj->name, "Zombie")) {
        auto* other = obj->GetComponent<HumanScript>();
        if (other && !other->attacked && !other->isDead) {
            bool needButtonsActivated = true;
            if (player && !Contains(player->name, "Zombie")) {
                if (auto* was = player->GetComponent<PlayerScript>()) {
                    was->notControlled = true;
                    needButtonsActivated = was->isDead;
                }
            }
            SwitchPlayers(obj, needButtonsActivated, true);
            return;
        }
    }

    // 3. In the dark only what the survivor's own light reaches can be looked at.
    if (gm->lightMode == LightMode::dark) {
        if (!player || Contains(player->name, "Zombie")) return;
        auto* ps = player->GetComponent<PlayerScript>();
        ash::GameObject* source = ps ? ps->lightSource.Get() : nullptr;
        if (!ps || !source) return;
        const ash::Vector3 from = source->transform()->position();
        const ash::Vector3 objAt = obj->transform()->position();
        const ash::Vector3 target{objAt.x, kLitTargetHeight, objAt.z};
        const float distance = ash::Vector3::Distance(from, target);
        ash::Light* lamp = LampOf(source);
        if (!lamp) {
            ash::Debug::Log("InfoRayCast: the carried light " + source->name + " has no lamp; nothing is lit");
            return;
        }
        if (!ps->isLightSourceOn || distance > lamp->range) return;
        if (ps->lightSourceNum < 0) return;
        // A torch's beam (number 0) reaches ahead only; lamps light all round.
        if (ps->lightSourceNum == 0 && FlatAngle(source->transform()->forward(), target - from) >= kTorchHalfAngle) return;
        // The survivor carrying the light and the tapped body itself cast no shadow on it.
        if (distance > 0)
            for (const ash::RaycastHit& h : ash::Physics::RaycastAll(from, target - from, distance, gm->obstacleVisualMask))
                if (!PartOf(h.transform, player) && !PartOf(h.transform, obj)) return;
    }

    // 4. The panel of what was tapped.
    if (obj->CompareTag("human") || obj->CompareTag("humanBody")) {
        auto* h = obj->GetComponent<HumanScript>();
        if (!h) return;
        infoMenuActive = true;
        ShowObj(ah->infoMenuHuman.Get(), true);
        CaptionRows(ah->infoMenuHuman.Get(), {"Protection", "Speed", "Weapon"});
        SetText(ah->infoMenuHumanName.Get(), Txt("Info/" + InfoName(*h)));
        ash::Image* picture = ah->infoMenuHumanImage.Get();
        if (picture) InstantiateCloneForInfo(obj, picture->gameObject());
        SetFill(ah->protectionImage.Get(), h->protection / (GM::maxHeadProtection + GM::maxBodyProtection));
        SetFill(ah->humanSpeedImage.Get(),
                (h->speed - GM::minHumanSpeed + 0.1f) / (GM::maxHumanSpeed - GM::minHumanSpeed + 0.1f));
        ash::Image* weaponImage = ah->humanWeaponImage.Get();
        if (!h->isDead) {
            SwitchImage(InnerImage(picture), false);
            if (ash::SpritePtr s = SpriteNamed(ah->equipmentSprites, std::string(ToName(h->weapon)), kWeaponSpritesStart);
                s && weaponImage)
                weaponImage->sprite = s;
        } else {
            if (weaponImage && ah->equipmentSprites.size() > kWeaponSpritesStart)
                weaponImage->sprite = ah->equipmentSprites[kWeaponSpritesStart];
            SwitchImage(InnerImage(picture), true);
        }
    } else if (obj->CompareTag("zombie") || obj->CompareTag("zombieBody")) {
        auto* z = obj->GetComponent<ZombieScript>();
        if (!z) return;
        infoMenuActive = true;
        ShowObj(ah->infoMenuZombie.Get(), true);
        CaptionRows(ah->infoMenuZombie.Get(), {"Hunger", "Attack", "Speed"});
        SetText(ah->infoMenuZombieName.Get(), Txt("Info/" + z->zombieName));
        ash::Image* picture = ah->infoMenuZombieImage.Get();
        if (picture) InstantiateCloneForInfo(obj, picture->gameObject());
        StartCoroutine(HungerRefreshRoutine(ash::Ref<ZombieScript>(z), infoPanelShown_));
        SetFill(ah->zombieAttackImage.Get(), z->attackStrength / GM::maxZombieAttack);
        SetText(ah->infoMenuZombieDescription.Get(), Txt("Info/" + z->zombieName + "Text"));
        SwitchImage(InnerImage(picture), z->isDead);
    } else if (obj->CompareTag("equipment")) {
        auto* e = obj->GetComponent<EquipmentScript>();
        if (!e) return;
        infoMenuActive = true;
        ShowObj(ah->infoMenuObject.Get(), true);
        SetText(ah->infoMenuObjectName.Get(), Txt("Equip/" + e->equipmentName));
        if (ash::Image* inner = InnerImage(ah->infoMenuObjectImage.Get()))
            if (ash::SpritePtr s = SpriteNamed(ah->equipmentSprites, e->equipmentName)) inner->sprite = s;
        SetText(ah->infoMenuObjectDescription.Get(), Txt("Equip/" + e->equipmentName + "Text"));
    }
}

ash::Routine GameMenuHandler::HungerRefreshRoutine(ash::Ref<ZombieScript> zombie, int shown) {
    while (infoMenuActive && shown == infoPanelShown_ && zombie) {
        if (AssetsHolder* ah = Assets()) {
            ZombieScript* z = zombie.Get();
            SetFill(ah->hungerImage.Get(), z->hunger);
            SetFill(ah->zombieSpeedImage.Get(), (z->speed * z->HungerMultiplier() - GM::minZombieSpeed + 0.1f) /
                                                    (GM::maxZombieSpeed - GM::minZombieSpeed + 0.1f));
        }
        co_await ash::NextFrame{};
    }
}

void GameMenuHandler::InstantiateCloneForInfo(ash::GameObject* obj, ash::GameObject* parent) {
    if (!obj || !parent) return;
    GameManagerScript* gm = Manager();
    if (ash::GameObject* old = clone.Get()) ash::Destroy(old);
    bool dead = false;
    if (auto* h = obj->GetComponent<HumanScript>()) dead = h->isDead;
    if (auto* z = obj->GetComponent<ZombieScript>()) dead = z->isDead;

    // 1-2. The copy is stripped before any of its parts wakes, so the portrait never acts as a
    // person, a zombie or a body in the world (no lists joined, no sounds, no steering), and its
    // looks are kept as they are now rather than dressed again.
    ash::Engine& engine = ash::Engine::Get();
    engine.BeginConstruction();
    ash::GameObject* copy = ash::Instantiate(*obj, kCloneMadeAt, ash::Quaternion::Euler(kCloneEuler));
    auto hide = [&](const ash::Ref<ash::GameObject>& original) {
        // The copy's counterpart of an object of the original: same path from the root.
        if (!original) return;
        std::string path;
        for (ash::Transform* t = original->transform(); t && t != obj->transform(); t = t->parent())
            path = t->gameObject()->name + (path.empty() ? "" : "/" + path);
        if (path.empty()) return;
        if (ash::Transform* t = copy->transform()->Find(path)) t->gameObject()->SetActive(false);
    };
    if (auto* h = obj->GetComponent<HumanScript>()) hide(h->torso);
    if (auto* z = obj->GetComponent<ZombieScript>()) {
        hide(z->torso);
        hide(z->viewMeshFilter);
    }
    // Every collider off, the main one included: a portrait 200 times life size must not stop rays.
    for (ash::Collider* c : copy->GetComponentsInChildren<ash::Collider>(true)) c->SetEnabled(false);
    std::vector<ash::Component*> strip;
    for (const auto& c : copy->components()) {
        ash::Component* comp = c.get();
        if (dynamic_cast<HumanScript*>(comp) || dynamic_cast<ZombieScript*>(comp) ||
            dynamic_cast<ash::NavMeshAgent*>(comp) || dynamic_cast<ash::Rigidbody*>(comp) ||
            dynamic_cast<ash::HumanoidModel*>(comp))
            strip.push_back(comp);
    }
    for (ash::Component* comp : strip) ash::DestroyImmediate(comp);
    copy->name = obj->name + " (info)";
    engine.EndConstruction();
    clone = copy;

    // 3. Into the panel picture as an interface element whose 3D content the renderer draws there.
    if (!copy->GetComponent<ash::RectTransform>()) copy->AddComponent<ash::RectTransform>();
    if (!copy->GetComponent<ash::Text>()) copy->AddComponent<ash::Text>()->raycastTarget = false;
    copy->AddComponent<ash::UIModel>();
    copy->transform()->SetParent(parent->transform(), true);
    copy->transform()->SetLocalPosition(kCloneLocalPosition);
    copy->transform()->SetLocalRotation(ash::Quaternion::Euler(kCloneEuler));
    copy->transform()->SetLocalScale(ash::Vector3{kCloneScale, kCloneScale, kCloneScale});
    if (auto* rt = copy->GetComponent<ash::RectTransform>()) rt->anchoredPosition = kCloneAnchoredPosition;

    // 4. The dead lie as they fell.
    if (dead) {
        if (auto* anim = copy->GetComponent<ash::Animator>()) anim->Play("Death A immediate", 0, 1.0f);
        copy->transform()->SetLocalEulerAngles(kDeadCloneEuler);
        if (auto* rt = copy->GetComponent<ash::RectTransform>()) rt->anchoredPosition = kDeadCloneAnchoredPosition;
    }

    // 5. Dark levels light the portrait.
    if (gm && gm->lightMode == LightMode::dark) {
        if (ash::GameObject* old = infoFlashlight.Get()) ash::Destroy(old);
        infoFlashlight.Reset();
        AssetsHolder* ah = Assets();
        if (ah && ah->flashlightTemplate)
            infoFlashlight = ash::Instantiate(*ah->flashlightTemplate, kInfoFlashlightAt, ash::Quaternion::Euler(kInfoFlashlightEuler));
    }
}

}  // namespace game
