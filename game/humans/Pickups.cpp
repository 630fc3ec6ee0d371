/*
 * Runs the small objects around a survivor: the button that throws a can, the can itself, the
 * alcohol bottle, spinning equipment, the flying coin, popup texts and blood puddles. HumanHost
 * supplies the steered survivor and the sounds, and takes in noise, alcohol and coins. Timed
 * effects run as coroutines or small steps in Update, and the finished ones remove either the
 * whole object or just their component, leaving the model in the scene.
 */
#include "game/humans/Pickups.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/FixedJoystick.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/RectTransform.h"
#include "game/humans/HumanHost.h"
#include "game/humans/PlayerScript.h"

namespace game {

ASH_DEFINE_COMPONENT(ThrowColaButtonScript)
ASH_DEFINE_COMPONENT(ColaScript)
ASH_DEFINE_COMPONENT(AlcoholScript)
ASH_DEFINE_COMPONENT(EquipmentScript)
ASH_DEFINE_COMPONENT(CollectedCoinScript)
ASH_DEFINE_COMPONENT(TextPopupScript)
ASH_DEFINE_COMPONENT(BloodPaddleScript)

void ThrowColaButtonScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<ThrowColaButtonScript>(t).Field("button", &ThrowColaButtonScript::button)
        .Field("image", &ThrowColaButtonScript::image);
}
// Nothing is offered to level content: rb is found in Start and doOnce belongs to the collisions.
void ColaScript::Reflect(ash::TypeInfo&) {}
void AlcoholScript::Reflect(ash::TypeInfo&) {}
void EquipmentScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<EquipmentScript>(t)
        .Field("equipmentName", &EquipmentScript::equipmentName)
        .Field("bullets", &EquipmentScript::bullets);
}
void CollectedCoinScript::Reflect(ash::TypeInfo&) {}
void TextPopupScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<TextPopupScript>(t).Field("image", &TextPopupScript::image).Field("text_", &TextPopupScript::text_);
}
void BloodPaddleScript::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<BloodPaddleScript>(t)
        .Field("isHuman", &BloodPaddleScript::isHuman)
        .Field("finalSize", &BloodPaddleScript::finalSize);
}

namespace {

// Null both when nobody is steered and when the steered object has no PlayerScript, so callers
// need one test.
PlayerScript* SteeredSurvivor() {
    ash::GameObject* p = HumanHost::Get().Player();
    return p ? p->GetComponent<PlayerScript>() : nullptr;
}

// A missing parent, child or Text component is passed over silently.
void SetText(ash::Transform* parent, const char* child, const std::string& text) {
    if (!parent) return;
    if (ash::Transform* c = parent->Find(child))
        if (auto* t = c->gameObject()->GetComponent<ash::Text>()) t->text = text;
}

}  // namespace

// ---- throw-cola button

void ThrowColaButtonScript::Start() {
    // A reference set in the level wins; otherwise the component on the button's own object is
    // used.
    if (!button) button = GetComponent<ash::Button>();
    if (!image) image = GetComponent<ash::Image>();
    if (ash::Button* b = button.Get()) b->onClick.AddListener([this] { ThrowButton(); });
}

void ThrowColaButtonScript::ThrowButton() {
    HumanHost& host = HumanHost::Get();
    if (host.DisableInput()) return;
    PlayerScript* p = SteeredSurvivor();
    if (!p) return;
    p->canMove = false;
    if (ash::Animator* a = p->anim.Get()) a->SetTrigger("throw");
    p->cola = std::max(0, p->cola - 1);
    SetText(transform(), "ColaValue", std::to_string(p->cola));
    // With the last can gone the button hides and no cooldown begins. It returns before
    // interactable is cleared, so the button can be pressed when it is shown again.
    if (p->cola <= 0) {
        gameObject()->SetActive(false);
        return;
    }
    if (ash::Button* b = button.Get()) b->interactable = false;
    if (ash::Image* i = image.Get()) i->fillAmount = 0;
    StartCoroutine(ThrowButtonRoutine());
}

ash::Routine ThrowColaButtonScript::ThrowButtonRoutine() {
    while (true) {
        co_await ash::WaitForEndOfFrame{};
        // The image doubles as the cooldown gauge, filling over 1.2 s: after 0.6 s it is at 0.5.
        cooldownTimer += ash::Time::deltaTime;
        ash::Image* i = image.Get();
        float fill = std::min(1.0f, cooldownTimer / 1.2f);
        if (i) i->fillAmount = fill;
        if (fill >= 1) {
            cooldownTimer = 0;
            if (!HumanHost::Get().DisableInput())
                if (ash::Button* b = button.Get()) b->interactable = true;
            co_return;
        }
    }
}

// ---- thrown can

void ColaScript::Start() {
    rb = GetComponent<ash::Rigidbody>();
    if (ash::Rigidbody* body = rb.Get()) {
        body->SetAngularVelocity({20, 0, 0});
        body->SetMaxAngularVelocity(10);
    }
}

void ColaScript::OnCollisionEnter(const ash::Collision& collision) {
    if (doOnce) return;
    // One bounce can report several contacts; those in the next 0.1 s are ignored, so it makes one
    // sound and one noise.
    doOnce = true;
    StartCoroutine(ReleaseDoOnce());
    ash::GameObject* other = collision.gameObject;
    // A hit on a body plays its own sound, adds no noise for zombies to hear and does not count as
    // coming to rest.
    if (other && (other->CompareTag("zombie") || other->CompareTag("human"))) {
        PlaySound(ash::Random::Range(3, 5));
        return;
    }
    // The impact speed: the can against what it hit, as the bodies moved before the contact.
    float speed = collision.relativeVelocity.magnitude();
    HumanHost& host = HumanHost::Get();
    // The harder the impact, the louder the noise: 6 gives 1.5, 3 gives 1.0 and 1 gives 0.7. The
    // bounds are strict, so exactly 5 falls in the middle band and exactly 2 in the lowest, which
    // also starts laying the can to rest.
    if (speed > 5) {
        PlaySound(0);
        host.AddNoiseObjectToList(gameObject(), 1.5f);
    } else if (speed > 2) {
        PlaySound(1);
        host.AddNoiseObjectToList(gameObject(), 1.0f);
    } else {
        PlaySound(2);
        host.AddNoiseObjectToList(gameObject(), 0.7f);
        StartCoroutine(DisableRoutine());
    }
}

void ColaScript::PlaySound(int i) {
    auto* source = GetComponent<ash::AudioSource>();
    if (!source) return;
    HumanHost& host = HumanHost::Get();
    source->SetClip(host.Clip("canSounds", i));
    source->SetVolume(host.SoundVolume() * 0.6f);
    // A pitch shift of up to 5 percent either way keeps repeated bounces from sounding alike.
    source->SetPitch(ash::Random::Range(0.95f, 1.05f));
    source->Play();
}

ash::Routine ColaScript::ReleaseDoOnce() {
    co_await ash::WaitForSeconds{0.1f};
    doOnce = false;
}

// Turns a can that has come to rest into plain scenery. The body is made kinematic before the
// solid colliders go, since gravity would otherwise pull it through the floor.
ash::Routine ColaScript::DisableRoutine() {
    // The audio source is destroyed further down, so the last sound is allowed to finish first; a
    // can without a source does not wait here.
    co_await ash::WaitWhile{[this] {
        auto* s = GetComponent<ash::AudioSource>();
        return s && s->isPlaying();
    }};
    co_await ash::WaitForSeconds{5};
    // The can stays as scenery.
    if (ash::Rigidbody* body = rb.Get()) body->SetKinematic(true);
    // Its solid collider goes too (a mesh collider in the original scenes, any shape here).
    for (auto* c : gameObject()->GetComponents<ash::Collider>())
        if (!c->isTrigger()) ash::Destroy(c);
    if (auto* s = GetComponent<ash::AudioSource>()) ash::Destroy(s);
    // Only this component is destroyed; the object and its model remain.
    ash::Destroy(this);
}

// ---- alcohol bottle

void AlcoholScript::OnCollisionEnter(const ash::Collision& collision) {
    HumanHost& host = HumanHost::Get();
    ash::GameObject* p = host.Player();
    // The survivor's capsule sits on a child of the object that carries his body and his script.
    ash::GameObject* bumper = collision.rigidbody ? collision.rigidbody->gameObject() : collision.gameObject;
    // Either the object hit or the owner of its rigidbody may be the survivor; a bump by anything
    // else leaves the bottle in place.
    if (!p || (collision.gameObject != p && bumper != p)) return;
    host.SetAlcohol(true);
    if (auto* canvas = ash::GameObject::Find("Canvas"))
        if (ash::Transform* b = canvas->transform()->Find("AlcoholButton")) b->gameObject()->SetActive(true);
    host.TextPopup(3, gameObject(), host.Txt("Equip/Alcohol"), ash::Color(0, 0.6f, 0, 1));
    // The sound is requested for the survivor's object, because the bottle is destroyed right
    // after.
    if (auto* ps = p->GetComponent<PlayerScript>()) ps->PickUpSound(p);
    ash::Destroy(gameObject());
}

// ---- spinning pickup

void EquipmentScript::Update() { transform()->Rotate({0, -80 * ash::Time::deltaTime, 0}, true); }

// ---- collected coin

void CollectedCoinScript::Start() { StartCoroutine(CoinMoveRoutine()); }

ash::Routine CollectedCoinScript::CoinMoveRoutine() {
    ash::Vector3 start = transform()->position();
    ash::Vector3 startScale = transform()->localScale();
    // Without a counter or camera the target stays at the start, and the coin shrinks where it is.
    ash::Vector3 target = start;
    ash::GameObject* counter = ash::GameObject::Find("Canvas/ShopMenuButton/Image");
    ash::Camera* cam = ash::Camera::main();
    if (counter && cam) {
        if (auto* rt = counter->GetComponent<ash::RectTransform>()) {
            ash::Vector2 c[4];
            rt->GetScreenCorners(c);
            // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (100, 200) and
            // (140, 240) give (120, 220).
            ash::Vector2 centre = (c[0] + c[2]) * 0.5f;
            // Keep the coin at its own depth in front of the camera so it flies across the view.
            float depth = cam->WorldToScreenPoint(start).z;
            target = cam->ScreenToWorldPoint({centre.x, centre.y, depth});
        }
    }
    ash::Vector3 endScale(0.07f, 0.07f, 0.07f);
    float timer = 0;
    while (timer < 1) {
        co_await ash::WaitForEndOfFrame{};
        timer += ash::Time::deltaTime;
        transform()->SetPosition(ash::Vector3::Lerp(start, target, timer));
        transform()->SetLocalScale(ash::Vector3::Lerp(startScale, endScale, timer));
    }
    HumanHost& host = HumanHost::Get();
    host.PlaySound("miscSounds", 2, 1);
    // Looked up afresh, since the counter found before the flight may have gone during that
    // second.
    if (auto* g = ash::GameObject::Find("Canvas/ShopMenuButton/Image"))
        if (auto* a = g->GetComponent<ash::Animator>()) {
            // Resetting the animator first lets a coin that lands during the previous coin's
            // animation start it again.
            a->Rebind();
            a->SetTrigger("getCoin");
        }
    co_await ash::WaitForSeconds{0.1f};
    // The coin is credited only on arrival, about 1.1 s after the flight began.
    host.AddCoin();
    ash::Destroy(gameObject());
}

// ---- text popup

void TextPopupScript::Update() { transform()->Translate(transform()->up() * (0.25f * ash::Time::deltaTime), true); }

void TextPopupScript::StartTextPopup(const std::string& text, const ash::Color& color) {
    StartCoroutine(FadeOut(text, color));
}

// Text and colour are taken by value because the coroutine outlives the call that started it, and
// references could dangle after the first wait. The popup grows for 1/8 s, stands for 1.5 s and
// fades for 1/2 s, about 2.1 s in all.
ash::Routine TextPopupScript::FadeOut(std::string text, ash::Color color) {
    if (ash::Text* t = text_.Get()) {
        t->text = text;
        t->color = color;
    }
    for (float t = 0; t < 1; t += ash::Time::deltaTime * 8) {
        transform()->SetLocalScale({t, t, 0});
        co_await ash::NextFrame{};
    }
    // The loop ends without drawing t = 1, so the full size is set exactly here.
    transform()->SetLocalScale({1, 1, 0});
    co_await ash::WaitForSeconds{1.5f};
    for (float t = 1; t > 0; t -= ash::Time::deltaTime * 2) {
        // The fade writes alpha directly from 1 downwards, whatever alpha the given colour had.
        if (ash::Text* tx = text_.Get()) tx->color.a = t;
        if (ash::Image* im = image.Get()) im->color.a = t;
        co_await ash::NextFrame{};
    }
    ash::Destroy(gameObject());
}

// ---- blood puddle

void BloodPaddleScript::Start() {
    ash::Vector3 p = transform()->position();
    // The slight height keeps the puddle from flickering against a floor at height 0.
    transform()->SetPosition({p.x, 0.01f, p.z});
    transform()->Rotate({0, static_cast<float>(ash::Random::Range(0, 360)), 0}, true);
    float base = 1.2f;
    if (!isHuman) {
        if (ash::Transform* s = transform()->Find("Sprite"))
            if (auto* sr = s->gameObject()->GetComponent<ash::SpriteRenderer>()) sr->color = ash::Color(0.664f, 1, 0.949f, 1);
        base = 0.5f;
    }
    // Separate draws for x and z make the puddle oval. Each side ends between 1.2 and 2.2 for a
    // human and between 0.5 and 1.5 otherwise.
    float r1 = ash::Random::Range(0.0f, 1.0f);
    float r2 = ash::Random::Range(0.0f, 1.0f);
    finalSize = {base + r1, 1, base + r2};
}

void BloodPaddleScript::Update() {
    // Each frame covers deltaTime / 2.5 of the remaining difference, so growth starts fast and
    // slows down: a 0.02 s frame covers 0.8 percent, and after 2.5 s about 37 percent is left.
    ash::Vector3 s = ash::Vector3::Lerp(transform()->localScale(), finalSize, ash::Time::deltaTime / 2.5f);
    // Done once within 0.00001 of the final size. Single floats stop creeping closer a little above
    // that (the step falls under the last digit), so a step that changes nothing also ends it;
    // the puddle then takes its final size exactly and stays.
    bool stalled = s == transform()->localScale();
    transform()->SetLocalScale(s);
    // The squared limits stand for distances of 0.00001 and 0.0001. The second keeps a frame with
    // deltaTime 0, which also changes nothing, from ending the growth of a puddle that is still
    // small.
    if ((s - finalSize).sqrMagnitude() < 1e-10f || (stalled && (s - finalSize).sqrMagnitude() < 1e-8f)) {
        transform()->SetLocalScale(finalSize);
        ash::Destroy(this);
    }
}

}  // namespace game
