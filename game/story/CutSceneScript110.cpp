/*
 * Plays the closing clip and then runs the final menu. FinalClip is the timetable: it starts
 * sounds, fades and car tilts, and raises flags that FixedUpdate acts on for the camera glide, the
 * car's drive and the menu's fall. A second coroutine fetches the crowdfunded amount on its own,
 * so a slow or failed answer does not hold up the clip. The menu's buttons open links, show the
 * online boards, quit, or clear the progress and start a new game.
 */
#include "game/story/CutSceneScript110.h"

#include <cctype>

#include "engine/audio/AudioFields.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSettings.h"
#include "game/persistence/GoogleSaveScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/persistence/SaveStore.h"
#include "game/ui/Localization.h"
#include "game/ui/OnlineFeatures.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript110)

void CutSceneScript110::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript110>(t)
        .Field("car", &CutSceneScript110::car)
        .Field("flares", &CutSceneScript110::flares)
        .Field("waypointsT", &CutSceneScript110::waypointsT)
        .Field("clips", &CutSceneScript110::clips)
        .Field("camTargetT", &CutSceneScript110::camTargetT)
        .Field("sceneFadeImage", &CutSceneScript110::sceneFadeImage)
        .Field("toBeContinuedText", &CutSceneScript110::toBeContinuedText)
        .Field("gameOverMenuObj", &CutSceneScript110::gameOverMenuObj)
        .Field("restartGameMenuObj", &CutSceneScript110::restartGameMenuObj)
        .Field("crowdfundedText", &CutSceneScript110::crowdfundedText)
        .Field("scoreText", &CutSceneScript110::scoreText)
        .Event("RateItButton", &CutSceneScript110::RateItButton)
        .Event("BrindlecoveStudioButton", &CutSceneScript110::BrindlecoveStudioButton)
        .Event("MusicByButton", &CutSceneScript110::MusicByButton)
        .Event("RestartGameButton", &CutSceneScript110::RestartGameButton)
        .Event("RestartGameCancelButton", &CutSceneScript110::RestartGameCancelButton)
        .Event("RestartMenuOkButton", &CutSceneScript110::RestartMenuOkButton)
        .Event("ExitGameButton", &CutSceneScript110::ExitGameButton)
        .Event("ShowAchievementsButton", &CutSceneScript110::ShowAchievementsButton)
        .Event("ShowLBButton", &CutSceneScript110::ShowLBButton)
        .Event("ButtonClickSound", &CutSceneScript110::ButtonClickSound);
}

namespace {

// The camera eases onto its last place over about this many seconds (critically damped).
constexpr float kGlideSmoothTime = 6.0f;
// The glide stops once the car has rolled out past this z (m); the drive ends past kDriveEndZ.
constexpr float kGlideEndZ = -2.0f;
constexpr float kDriveEndZ = -18.0f;
// The push along the car's nose while it drives off (newtons).
constexpr float kDriveForce = 15.0f;
// Degrees per second the body leans back and sideways while the engine pulls.
constexpr float kTiltRate = 1.5f;
// The menu falls at this many canvas units per second squared and keeps a fifth of its speed at
// each touch; the fifth touch ends the drop.
constexpr float kMenuGravity = 1000.0f;
constexpr float kMenuBounce = 0.2f;
constexpr int kMenuTouches = 5;
// The board's public code: 24 hexadecimal characters.
constexpr size_t kBoardCodeLength = 24;

// The colour is passed in whole and only its alpha replaced, so whatever tint the graphic had
// before is overwritten.
void SetAlpha(ash::Graphic* g, ash::Color c, float a) {
    if (!g) return;
    c.a = a;
    g->color = c;
}

// A link with no setting gives an empty text, and the button then does nothing.
void OpenLink(const char* key) {
    std::string url = GameSettings::Text("links", key);
    if (!url.empty()) ash::Application::OpenURL(url);
}

}  // namespace

void CutSceneScript110::Awake() {
    if (ash::Camera* cam = ash::Camera::main()) camT = cam->transform();
    // The lights come on in the clip, not before.
    for (const auto& f : flares)
        if (f) f->SetEnabled(false);
    if (gameOverMenuObj) gameOverMenuObj->SetActive(false);
    if (restartGameMenuObj) restartGameMenuObj->SetActive(false);
}

void CutSceneScript110::Start() {
    // A second try, for a main camera that was not there yet when Awake ran.
    if (!camT)
        if (ash::Camera* cam = ash::Camera::main()) camT = cam->transform();
    // A screen wider than the portrait layout keeps the scene's height in view, as the floors do.
    GameManagerScript::ApplyScreenShape();
    if (scoreText) scoreText->text = game::Txt("UI/FinalScore", PrefKeys::shadersQuantity3.Get());
    StartCoroutine(FinalClip());
    StartCoroutine(GetCrowdfundedAmount());
}

ash::Routine CutSceneScript110::FinalClip() {
    SoundManager* sm = SoundManager::instance();
    // A clip list that is too short gives an empty clip instead of reading past its end.
    auto clip = [this](size_t i) { return i < clips.size() ? clips[i] : ash::AudioClipPtr(); };
    if (sm) sm->PlaySingle(1.0f, clip(0));
    co_await ash::WaitForSeconds{2.0f};
    // The sound manager is asked for again after each wait, because it may have gone in the
    // meantime.
    sm = SoundManager::instance();
    if (sm) {
        sm->PlayMusic(0.8f, clip(2));
        if (ash::AudioSource* music = sm->musicSource.Get()) sm->FadeIn(music, 10.0f, music->volume());
    }
    co_await ash::WaitForSeconds{1.0f};
    // From here FixedUpdate moves the camera. The flag stays set; the glide ends through the car's
    // position instead.
    gliding_ = true;
    // With no text given, this clears the black image; at a rate of 0.5 it takes two seconds.
    StartCoroutine(SceneFadeOut({}, false, 0.5f));
    co_await ash::WaitForSeconds{1.0f};
    for (const auto& f : flares)
        if (f) f->SetEnabled(true);
    co_await ash::WaitForSeconds{1.0f};
    if ((sm = SoundManager::instance())) sm->PlaySingle(1.0f, clip(1));
    co_await ash::WaitForSeconds{0.1f};
    // The boosts must not overlap, since each writes the same body's rotation. This one lasts 0.6
    // s plus 0.5 s to settle, well inside the 2.9 s wait; the next takes 1.9 s of its 2.2 s.
    StartCoroutine(CarBoostRotate(0.6f));
    co_await ash::WaitForSeconds{2.9f};
    StartCoroutine(CarBoostRotate(1.4f));
    co_await ash::WaitForSeconds{2.2f};
    // The car starts to move about 10.2 s into the clip, the sum of the waits above. The caption
    // follows six seconds later and the menu three after that.
    driving_ = true;
    StartCoroutine(CarBoostRotate(1.5f));
    co_await ash::WaitForSeconds{6.0f};
    StartCoroutine(SceneFadeOut(toBeContinuedText, true, 2.0f));
    co_await ash::WaitForSeconds{3.0f};
    DropMenu();
}

void CutSceneScript110::FixedUpdate() {
    const float dt = ash::Time::fixedDeltaTime;
    ash::GameObject* c = car.Get();
    // The car drives towards lower z, so the glide holds while z is above -2 and stops for good
    // once the car has passed it or is gone.
    if (gliding_ && c && c->transform()->position().z > kGlideEndZ && camT && !waypointsT.empty() && waypointsT[0]) {
        ash::Vector3 goal = waypointsT[0]->transform()->position();
        // The velocity member carries the camera's speed from step to step, which the smoothing
        // needs; resetting it would make the motion jerk. The huge speed limit means no cap in
        // practice.
        camT->SetPosition(ash::Vector3::SmoothDamp(camT->position(), goal, velocity, kGlideSmoothTime, 1e9f, dt));
        if (camTargetT) camT->LookAt(camTargetT->transform()->position());
    }
    if (driving_ && c) {
        if (c->transform()->position().z > kDriveEndZ) {
            // The push is applied again at each physics step, so the car keeps gaining speed until
            // it passes kDriveEndZ.
            if (auto* rb = c->GetComponent<ash::Rigidbody>()) rb->AddForce(c->transform()->forward() * kDriveForce);
        } else {
            // The flag falls along with the car, and the other users of the car test its reference
            // before touching it.
            driving_ = false;
            ash::Destroy(c);
        }
    }
    if (dropping_) DropStep(dt);
}

// The time argument is a rate, not a length: alpha changes by that much each second, so 2.0 takes
// half a second. Fading in raises the text if there is one, otherwise the black image, which
// darkens the scene. Fading out works on the black image only and ignores the text.
ash::Routine CutSceneScript110::SceneFadeOut(ash::Ref<ash::Text> txt, bool fadeIn, float time) {
    if (fadeIn) {
        float value = 0.0f;
        while (true) {
            value += time * ash::Time::deltaTime;
            if (value > 1.0f) co_return;
            if (txt) SetAlpha(txt.Get(), ash::Color::white(), value);
            else SetAlpha(sceneFadeImage.Get(), ash::Color::black(), value);
            co_await ash::NextFrame{};
        }
    }
    float value = 1.0f;
    while (true) {
        value -= time * ash::Time::deltaTime;
        if (value < 0.0f) {
            // The last step is written as exactly zero, so no faint black is left over the scene.
            SetAlpha(sceneFadeImage.Get(), ash::Color::black(), 0.0f);
            co_return;
        }
        SetAlpha(sceneFadeImage.Get(), ash::Color::black(), value);
        co_await ash::NextFrame{};
    }
}

// Tilts the body in proportion to the time pulled, then levels it. At 1.5 degrees a second, a pull
// of 1.4 s ends near 2.1 degrees.
ash::Routine CutSceneScript110::CarBoostRotate(float throttleTime) {
    // The body is looked up on each frame, because FixedUpdate may destroy the car while a boost
    // is still running.
    auto body = [this]() -> ash::Transform* {
        if (!car) return nullptr;
        return car->transform()->Find("Car2");
    };
    float t = 0.0f;
    while (t < throttleTime) {
        if (ash::Transform* b = body()) b->SetLocalEulerAngles({-kTiltRate * t, 0.0f, kTiltRate * t});
        co_await ash::NextFrame{};
        t += ash::Time::deltaTime;
    }
    // The body settles back as the pull eases: half a second to level.
    float factor = 1.0f;
    while (factor > 0.0f) {
        // Each frame scales the tilt that is already left, so the shrinking adds up: factors of
        // 0.9 and then 0.8 leave about 0.72 of it. The last factor is held at 0, which puts the
        // body exactly level.
        factor -= 2.0f * ash::Time::deltaTime;
        if (ash::Transform* b = body())
            b->SetLocalRotation(ash::Quaternion::Lerp(ash::Quaternion::identity(), b->localRotation(), factor > 0 ? factor : 0));
        co_await ash::NextFrame{};
    }
}

void CutSceneScript110::DropMenu() {
    if (!gameOverMenuObj) return;
    gameOverMenuObj->SetActive(true);
    // The caption becomes the menu's title: it keeps its place over the menu's centre and drops in with it.
    if (toBeContinuedText) toBeContinuedText->transform()->SetParent(gameOverMenuObj->transform(), false);
    auto* rt = gameOverMenuObj->GetComponent<ash::RectTransform>();
    dropSpeed_ = 0.0f;
    // The fall starts from the height at which the scene has placed the menu; an anchored y of 0
    // is where it lands.
    dropHeight_ = rt ? rt->anchoredPosition.y : 0.0f;
    bounces_ = 0;
    dropping_ = true;
}

// Called from FixedUpdate while the menu falls. Speed counts downwards, so a negative value means
// the menu is rising after a touch.
void CutSceneScript110::DropStep(float dt) {
    auto* rt = gameOverMenuObj ? gameOverMenuObj->GetComponent<ash::RectTransform>() : nullptr;
    if (!rt) {
        dropping_ = false;
        return;
    }
    const float newSpeed = dropSpeed_ + kMenuGravity * dt;
    dropHeight_ -= dropSpeed_ * dt + 0.5f * dt * dt;
    dropSpeed_ = newSpeed;
    if (dropHeight_ <= 0.0f) {
        // Clearing the flag on the last touch stops further steps, so the score is sent once for
        // each drop.
        if (++bounces_ >= kMenuTouches) {
            dropping_ = false;
            ash::Debug::Log("Game over menu in place");
            ReportLBScore();
            return;
        }
        dropHeight_ = 0.0f;
        // A landing at 1500 units a second becomes -300: the menu rises, gravity brings the speed
        // back through zero, and the next touch is softer.
        dropSpeed_ = -kMenuBounce * newSpeed;
    }
    rt->anchoredPosition = ash::Vector2{rt->anchoredPosition.x, dropHeight_};
}

void CutSceneScript110::ReportLBScore() {
    // A player who is not signed in simply gets no report; the menu works the same.
    if (!GoogleSaveScript::IsAuthenticated()) return;
    GoogleSaveScript::ReportScore("leaderboard_leaderboard_by_score", PrefKeys::shadersQuantity3.Get());
}

// Takes the first run of digits in the reply: "sum: 250 of 900" gives 250. On failure it returns
// false and leaves the amount untouched.
bool CutSceneScript110::ParseCrowdfunded(const std::string& reply, int& amount) {
    size_t first = 0;
    while (first < reply.size() && !std::isdigit(static_cast<unsigned char>(reply[first]))) ++first;
    if (first == reply.size()) return false;
    // The limit is tested after every digit, so the total never grows past ten times the int limit
    // plus 9, which this wider type holds easily.
    long long total = 0;
    for (size_t i = first; i < reply.size() && std::isdigit(static_cast<unsigned char>(reply[i])); ++i) {
        total = total * 10 + (reply[i] - '0');
        // More than an int holds is no total of ours: the text stays as it is.
        if (total > 2147483647LL) return false;
    }
    amount = static_cast<int>(total);
    return true;
}

// Builds the request address from the settings, or returns an empty text that tells the caller not
// to ask. Closing slashes are cut from the host, because the path added below brings its own.
std::string CutSceneScript110::CrowdfundedUrl() {
    std::string host = GameSettings::Text("web", "leaderboardHost");
    std::string code = GameSettings::Text("web", "leaderboardPublicCode");
    while (!host.empty() && host.back() == '/') host.pop_back();
    // The length decides first and each character can only turn the result false, so an empty code
    // fails as well.
    bool hex = code.size() == kBoardCodeLength;
    for (char ch : code) hex = hex && std::isxdigit(static_cast<unsigned char>(ch));
    if (host.empty() || !hex) {
        ash::Debug::Log("Crowdfunded amount: the leaderboard host or the board's 24-character public code is not set");
        return {};
    }
    return host + "/lb/" + code + "/pipe-get/amount";
}

ash::Routine CutSceneScript110::GetCrowdfundedAmount() {
    std::string url = CrowdfundedUrl();
    if (url.empty()) co_return;
    OnlineFeatures::Apply();
    auto request = ash::WebRequest::Get(url, OnlineFeatures::RequestOptions());
    co_await request->Send();
    // On an error, as on a reply without a usable number, the routine ends and the text keeps what
    // the scene gave it.
    if (request->isNetworkError() || request->isHttpError()) {
        ash::Debug::Log("Crowdfunded amount: no answer (" + request->error() + ")");
        co_return;
    }
    int amount = 0;
    if (request->text().empty() || !ParseCrowdfunded(request->text(), amount)) co_return;
    crowdfundedAmount = amount;
    if (crowdfundedText) crowdfundedText->text = Localization::Format("UI/Crowdfunded", amount);
    // The request goes with the routine.
}

std::string CutSceneScript110::Txt(const std::string& key) { return game::Txt(key); }

void CutSceneScript110::ButtonClickSound() {
    // The click is the second of the interface sounds, so the list must hold at least two for it
    // to be heard.
    if (SoundManager* sm = SoundManager::instance(); sm && sm->UISounds.size() > 1) sm->PlaySingle(0.6f, sm->UISounds[1]);
}

void CutSceneScript110::RateItButton() { OpenLink("storePage"); }
void CutSceneScript110::BrindlecoveStudioButton() { OpenLink("makerSite"); }
void CutSceneScript110::MusicByButton() { OpenLink("musicCredit"); }

void CutSceneScript110::RestartGameButton() {
    if (restartGameMenuObj) restartGameMenuObj->SetActive(true);
}

void CutSceneScript110::RestartGameCancelButton() {
    if (restartGameMenuObj) restartGameMenuObj->SetActive(false);
}

void CutSceneScript110::RestartMenuOkButton() {
    // The flag keeps a second press from starting another routine, which would wipe the save and
    // load the scene twice.
    if (leaving_) return;
    leaving_ = true;
    StartCoroutine(NewGameRoutine());
}

// Hides the menus, darkens the screen and clears the run before loading. The black image needs one
// second at this rate, and the two waits give it 1.6 s, so the change of scene is not seen.
ash::Routine CutSceneScript110::NewGameRoutine() {
    if (gameOverMenuObj) gameOverMenuObj->SetActive(false);
    if (restartGameMenuObj) restartGameMenuObj->SetActive(false);
    StartCoroutine(SceneFadeOut({}, true, 1.0f));
    if (SoundManager* sm = SoundManager::instance())
        if (ash::AudioSource* music = sm->musicSource.Get()) sm->FadeOut(music, 1.5f, music->volume());
    // Only the run's own progress is reset and the game marked as completed. The coins, advert
    // flag and score saved by the last floor are left as they are. The preferences are flushed
    // before the save is deleted.
    PrefKeys::isCutSceneShowed.Set(0);
    PrefKeys::levelRun.Set(0);
    PrefKeys::gameCompleted.Set(1);
    PrefKeys::Flush();
    SaveStore().DeleteSave();
    co_await ash::WaitForSeconds{0.8f};
    // The light goes halfway through the waits, when the fade has already covered most of the
    // picture.
    if (ash::GameObject* spot = ash::GameObject::Find("Spot Light")) ash::Destroy(spot);
    co_await ash::WaitForSeconds{0.8f};
    ash::SceneManager::LoadScene(1);
}

void CutSceneScript110::ExitGameButton() {
    // Signing out: the services are let go before the program ends.
    GoogleSaveScript::SetServices(nullptr);
    ash::Application::Quit();
}

void CutSceneScript110::ShowAchievementsButton() { GoogleSaveScript::ShowAchievementsUI(); }
void CutSceneScript110::ShowLBButton() { GoogleSaveScript::ShowLeaderboardUI(); }

}  // namespace game
