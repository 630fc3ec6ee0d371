/*
 * Closes the last floor: two coroutines start together, one marking the key's carrier and finding
 * the dropped key, the other waiting until either survivor holds a key. The second then freezes
 * play, turns the pair to each other behind a fade, plays the call and starts their run. Its end
 * and the skip button share SkipRoutine, which saves what carries over, removes the game manager
 * and loads the closing scene. The saving must come first, because the sums are read from the
 * manager and both survivors.
 */
#include "game/story/CutSceneScript109.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/NPCScript.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/DialogScript.h"
#include "game/ui/GameMenuHandler.h"

namespace game {

using story::Obj;

ASH_DEFINE_COMPONENT(CutSceneScript109)

void CutSceneScript109::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript109>(t)
        .Field("Emily", &CutSceneScript109::Emily)
        .Field("Jason", &CutSceneScript109::Jason)
        .Field("keyZombie", &CutSceneScript109::keyZombie)
        .Field("key", &CutSceneScript109::key)
        .Field("waypointT", &CutSceneScript109::waypointT)
        .Field("dialogObj", &CutSceneScript109::dialogObj)
        .Field("skipCutSceneButton", &CutSceneScript109::skipCutSceneButton)
        .Field("guard", &CutSceneScript109::guard)
        .Event("SkipButton", &CutSceneScript109::SkipButton);
}

namespace {

// Seconds from level start to the key-carrier hint.
constexpr float kHintDelay = 0.7f;
// How fast the two run for the way out while the screen is still theirs (m/s).
constexpr float kStoryRunSpeed = 3.0f;

PlayerScript* PlayerOf(const Obj& o) { return o ? o->GetComponent<PlayerScript>() : nullptr; }

}  // namespace

void CutSceneScript109::Awake() { m_ = story::FindManagers(); }

void CutSceneScript109::Start() {
    // The button stays hidden until KeySceneRoutine shows it. A press ends the level, so it must
    // not be within reach before the key is taken.
    if (skipCutSceneButton) skipCutSceneButton->SetActive(false);
    if (auto* h = guard ? guard->GetComponent<HumanScript>() : nullptr) h->critChance = 1.0f;
    StartCoroutine(KeyRoutine());
    StartCoroutine(KeySceneRoutine());
}

// The hint and the drop: the shared steps mark the carrier, and 2 s after it is dead the key lies
// where it fell.
ash::Routine CutSceneScript109::KeyRoutine() {
    co_await story::KeyCarrierHintRoutine(keyZombie, kHintDelay, true);
    // The dropped key is known by its name's beginning: "Key1" matches and "OldKey" does not. With
    // several matches the last child wins.
    if (ash::GameObject* env = ash::GameObject::Find("Enviroment"))
        for (ash::Transform* child : env->transform()->children())
            if (child->gameObject()->name.rfind("Key", 0) == 0) key = child->gameObject();
}

ash::Routine CutSceneScript109::KeySceneRoutine() {
    auto taken = [this] {
        auto* j = PlayerOf(Jason);
        auto* e = PlayerOf(Emily);
        return (j && j->haveKey) || (e && e->haveKey);
    };
    co_await ash::WaitUntil{taken};
    // If the game is already lost when the key is seen, the scene is dropped and the level is not
    // completed.
    if (m_.GMS && m_.GMS->playerIsDead) co_return;
    auto* jason = PlayerOf(Jason);
    // Jason is asked first, so he is the holder if both have a key. The one who is not the holder
    // runs first later on.
    Obj holder = jason && jason->haveKey ? Jason : Emily;
    Obj other = holder == Jason ? Emily : Jason;
    story::FreezePlayer(m_);
    for (const Obj& o : {holder, other})
        if (auto* a = o ? o->GetComponent<ash::Animator>() : nullptr) {
            // The walk and run flags are cleared by hand, so neither survivor keeps stepping on
            // the spot once frozen.
            a->SetBool("isWalking", false);
            a->SetBool("isRunning", false);
        }
    co_await ash::WaitForSeconds{0.8f};
    dialogObj = story::MakeDialogMenu(m_);
    if (DialogScript* d = story::DialogOf(dialogObj)) d->SetObjectsActive(false);
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (skipCutSceneButton) skipCutSceneButton->SetActive(true);
    if (holder && other) {
        // The turn is made after the one-second wait on the fade, so the sudden change of facing
        // is hidden.
        holder->transform()->LookAt(other->transform()->position());
        other->transform()->LookAt(holder->transform()->position());
        for (const Obj& o : {holder, other}) {
            // LookAt also tilts a body when the two stand at different heights. Keeping only the
            // turn about y leaves both upright.
            ash::Vector3 e = o->transform()->eulerAngles();
            o->transform()->SetRotation(ash::Quaternion::Euler(0.0f, e.y, 0.0f));
        }
    }
    if (m_.GMH) m_.GMH->SceneFadeOut(false, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    story::ShowDialogPanel(dialogObj, true);
    co_await story::LineRoutine(dialogObj, holder, "Dialog15/Person", 3.0f);
    co_await ash::WaitForSeconds{0.5f};
    if (waypointT.size() > 1) {
        // Both runs are started, not awaited, so they overlap: the other leaves first and the
        // holder follows 0.6 s later. The routine goes on to the ending 1.5 s after that, whether
        // or not they have arrived.
        StartCoroutine(RunTo(other, waypointT[0]));
        co_await ash::WaitForSeconds{0.6f};
        story::StopTalking(holder);
        StartCoroutine(RunTo(holder, waypointT[1]));
    }
    co_await ash::WaitForSeconds{1.5f};
    co_await SkipRoutine();
}

// The survivors have no navigation agent of their own: the short run for the door is played on
// the spot, the body carried along the floor towards the point with the run clip on.
ash::Routine CutSceneScript109::RunTo(Obj who, Obj where) {
    if (!who || !where) co_return;
    if (auto* rb = who->GetComponent<ash::Rigidbody>()) {
        // The speed is cleared before the body turns kinematic, so that physics does not pull
        // against the positions set below.
        rb->SetVelocity(ash::Vector3::zero());
        rb->SetKinematic(true);
    }
    if (auto* a = who->GetComponent<ash::Animator>()) a->SetBool("isRunning", true);
    // Both references are tested again after each frame, as either object may be gone by then.
    while (who && where) {
        ash::Vector3 to = where->transform()->position() - who->transform()->position();
        // Height is dropped from the offset, so the runner keeps its own y and a point set higher
        // or lower can still be reached.
        to.y = 0;
        float d = to.magnitude();
        if (d < 0.1f) break;
        who->transform()->LookAt(who->transform()->position() + to);
        // The step is capped at the distance left, so the runner cannot overshoot. At 0.05 s a
        // frame the full step is 0.15 m; with 0.12 m to go it moves 0.12 m. The division below is
        // sound because d is at least 0.1 here.
        float step = std::min(d, kStoryRunSpeed * ash::Time::deltaTime);
        who->transform()->SetPosition(who->transform()->position() + to * (step / d));
        co_await ash::NextFrame{};
    }
    if (who)
        if (auto* a = who->GetComponent<ash::Animator>()) a->SetBool("isRunning", false);
}

void CutSceneScript109::SkipButton() {
    // Once the ending has begun, another press would stop it halfway, before the next scene is
    // loaded.
    if (skipping_) return;
    // This also halts any run in progress and the key routine, leaving SkipRoutine as the only one
    // at work.
    StopAllCoroutines();
    StartCoroutine(SkipRoutine());
}

ash::Routine CutSceneScript109::SkipRoutine() {
    skipping_ = true;
    story::BeginSkip(skipCutSceneButton, dialogObj, {Jason, Emily});
    if (m_.GMH) m_.GMH->SceneFadeOut(true, story::kFadeRate);
    co_await ash::WaitForSeconds{1.0f};
    if (dialogObj) ash::Destroy(dialogObj.Get());
    dialogObj = {};
    GameManagerScript* gm = m_.GMS.Get();
    if (!gm) {
        ash::Debug::Log("level 109: no game manager; the closing scene is not reached");
        co_return;
    }
    // The three values go through preferences because the manager does not outlive this routine: 1
    // holds the coins, 2 the advert flag, 3 the score, which the closing scene reads back.
    PrefKeys::shadersQuantity1.Set(CarryOverCoins());
    PrefKeys::shadersQuantity2.Set(gm->noAds ? 1 : 0);
    PrefKeys::shadersQuantity3.Set(gm->score);
    PrefKeys::Flush();
    co_await ash::WaitForSeconds{1.0f};
    // The closing scene runs without the manager that has led every floor; the sound manager
    // stands on its own and goes on.
    if ((gm = m_.GMS.Get())) gm->UnsubscribeSceneLoaded();
    co_await ash::NextFrame{};
    // The manager is fetched again after each wait, since the pointer taken earlier may no longer
    // be valid.
    if ((gm = m_.GMS.Get())) ash::Destroy(gm->gameObject());
    co_await ash::NextFrame{};
    ash::SceneManager::LoadScene(110);
}

int CutSceneScript109::ShopPrice(const char* item) {
    ash::GameObject* canvas = ash::GameObject::Find("Canvas");
    ash::Transform* t = canvas ? canvas->transform()->Find(std::string("ShopMenu/Scroll/Panel/") + item + "/Price") : nullptr;
    auto* text = t ? t->gameObject()->GetComponent<ash::Text>() : nullptr;
    if (!text) {
        ash::Debug::Log(std::string("no shop price for ") + item + "; it counts 0 coins");
        return 0;
    }
    // Reads the leading digits only: "250 coins" gives 250, and a text that starts with anything
    // else gives 0.
    int price = 0;
    for (char ch : text->text) {
        if (!std::isdigit(static_cast<unsigned char>(ch))) break;
        // A price of exactly 100000000 may still take one more digit, reaching at most 1000000009,
        // which fits an int.
        if (price > 100000000) break;  // no price of ours comes near; the sum stays an int
        price = price * 10 + (ch - '0');
    }
    return price;
}

// Only the listed pieces are counted; whatever else is worn or carried adds nothing. A null
// survivor is worth 0, so callers need not test.
int CutSceneScript109::CountEquipmentPrice(const HumanScript* h) {
    if (!h) return 0;
    int sum = 0;
    if (h->weapon == HumanScript::Weapon::Lucy) sum += ShopPrice("Lucy");
    if (h->head == HumanScript::Head::SWATHelmet) sum += ShopPrice("SWATHelmet");
    if (h->clothes == HumanScript::Clothes::SWATUniform) sum += ShopPrice("SWATUniform");
    if (h->shoes == HumanScript::Shoes::Moccasins) sum += ShopPrice("Moccasins");
    // The silencers belong to PlayerScript, not to its base, so they count only when the human is
    // a player.
    if (auto* p = dynamic_cast<const PlayerScript*>(h)) {
        if (p->haveMagnumSilencer) sum += ShopPrice("MagnumSilencer");
        if (p->haveShotgunSilencer) sum += ShopPrice("ShotgunSilencer");
    }
    return sum;
}

int CutSceneScript109::CarryOverCoins() const {
    GameManagerScript* gm = m_.GMS.Get();
    if (!gm) return 0;
    // With 300 coins, alcohol at 50 and one helmet at 200 between the two survivors, the new game
    // starts with 550.
    int coins = gm->coins;
    if (gm->isAlcohol) coins += ShopPrice("Alcohol");
    coins += CountEquipmentPrice(PlayerOf(Jason));
    coins += CountEquipmentPrice(PlayerOf(Emily));
    return coins;
}

}  // namespace game
