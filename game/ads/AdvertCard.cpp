/*
 * Puts a full-screen advert card over the game and reports its outcome to the advertising
 * facility. Install hands Present to the facility; Present builds the card, takes over the showing
 * handle, freezes game time and fills in the texts. From then on Update counts real seconds,
 * silences the music, reports completion once and redraws through Refresh. Closing by button, key
 * or destruction ends in Finish, which puts time and music back and reports the close once.
 */
#include "game/ads/AdvertCard.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSettings.h"
#include "game/ui/Localization.h"

namespace game {

ASH_DEFINE_COMPONENT(AdvertCard)

void AdvertCard::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<AdvertCard>(t)
        .Field("rewarded", &AdvertCard::rewarded)
        .Event("CloseButton", &AdvertCard::CloseButton)
        .Event("QuillmarkButton", &AdvertCard::QuillmarkButton)
        .Event("PebbletonButton", &AdvertCard::PebbletonButton);
}

namespace {

ash::Ref<AdvertCard>& Shown() {
    static ash::Ref<AdvertCard> card;
    return card;
}

ash::GameObject* Part(ash::GameObject* root, const char* path) {
    ash::Transform* t = root ? root->transform()->Find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
}

void SetText(ash::GameObject* root, const char* path, const std::string& text) {
    if (auto* t = Part(root, path) ? Part(root, path)->GetComponent<ash::Text>() : nullptr) t->text = text;
}

ash::AudioSource* Music() {
    SoundManager* sm = SoundManager::instance();
    return sm ? sm->musicSource.Get() : nullptr;
}

}  // namespace

void AdvertCard::Install() { ash::Advertising::SetPresenter(&AdvertCard::Present); }

AdvertCard* AdvertCard::Current() { return Shown().Get(); }

bool AdvertCard::Present(int adType, bool testing, std::shared_ptr<ash::AdShowing> showing) {
    const bool isRewarded = adType == ash::Advertising::REWARDED_VIDEO;
    ash::ContentError err;
    ash::GameObject* card = ash::Content::Get().InstantiatePrefab(isRewarded ? kRewardedPrefab : kInterstitialPrefab, nullptr, err);
    AdvertCard* c = card ? card->GetComponent<AdvertCard>() : nullptr;
    // A prefab that loads without the component is destroyed again, and false tells the caller
    // that nothing is on screen.
    if (!c) {
        ash::Debug::Log("The advert card cannot be shown: " + (card ? std::string("no AdvertCard on it") : err.Line()));
        if (card) ash::DestroyImmediate(card);
        return false;
    }
    c->rewarded = isRewarded;
    c->showing_ = std::move(showing);
    c->timeScaleBefore_ = ash::Time::timeScale;
    ash::Time::timeScale = 0.0f;
    if (ash::GameObject* badge = Part(card, "Panel/TestBadge")) badge->SetActive(testing);
    Shown() = c;
    c->Refresh();
    return true;
}

void AdvertCard::Refresh() {
    ash::GameObject* g = gameObject();
    const float closeAfter = rewarded ? kRewardedSeconds : kInterstitialCloseAfter;
    // Rounded up, so 3.2 s into an interstitial 1.8 s remain and 2 is shown; 0 appears only when
    // the full 5 s have passed, the same moment CloseButton starts to work.
    const int left = static_cast<int>(std::ceil(std::max(0.0f, closeAfter - elapsed)));
    auto* close = Part(g, "Panel/CloseButton") ? Part(g, "Panel/CloseButton")->GetComponent<ash::Button>() : nullptr;
    if (rewarded) {
        SetText(g, "Panel/Countdown", completed_ ? Txt("Ads/RewardEarned") : Txt("Ads/RewardIn", left));
        SetText(g, "Panel/CloseButton/Text", completed_ ? Txt("Ads/Close") : Txt("Ads/Skip"));
        if (auto* bar = Part(g, "Panel/Progress/Fill") ? Part(g, "Panel/Progress/Fill")->GetComponent<ash::Image>() : nullptr)
            bar->fillAmount = std::min(1.0f, elapsed / kRewardedSeconds);
        // The two games take turns on the screen, 7.5 s each, their icon beating once a second.
        const bool second = std::fmod(elapsed, kRewardedSeconds) >= kRewardedSeconds / 2;
        // The remainder keeps the turns going after the video has ended: 8 s gives the second
        // game, 16 s leaves 1 s and so the first again.
        if (auto* a = Part(g, "Panel/Quillmark")) a->SetActive(!second);
        if (auto* b = Part(g, "Panel/Pebbleton")) b->SetActive(second);
        const float beat = 1.0f + 0.08f * std::sin(elapsed * 6.2831853f);
        for (const char* icon : {"Panel/Quillmark/Icon", "Panel/Pebbleton/Icon"})
            if (auto* i = Part(g, icon)) i->transform()->SetLocalScale(ash::Vector3{beat, beat, 1.0f});
    } else {
        SetText(g, "Panel/CloseButton/Text", left > 0 ? Txt("Ads/CloseIn", left) : Txt("Ads/Close"));
        if (close) close->interactable = left == 0;
    }
}

void AdvertCard::Update() {
    if (finished_) return;  // closed this frame, gone at its end
    // Real time: game time stands still under the card.
    elapsed += ash::Time::unscaledDeltaTime;
    // Written every frame, so a time scale set elsewhere while the card is up is undone at the
    // next Update.
    ash::Time::timeScale = 0.0f;
    if (ash::AudioSource* m = Music(); m && m->volume() > 0.0f) {
        // Only the first audible volume is kept. Music that starts later under the card is muted
        // as well, but without replacing it; if none was heard, the value stays negative and
        // Finish leaves the volume alone.
        if (musicBefore_ < 0.0f) musicBefore_ = m->volume();
        m->SetVolume(0.0f);
    }
    if (rewarded && !completed_ && elapsed >= kRewardedSeconds) {
        completed_ = true;
        if (showing_) showing_->Completed();
    }
    Refresh();
    if ((ash::Input::GetKeyDown("escape") || ash::Input::GetKeyDown("return")) &&
        (rewarded || elapsed >= kInterstitialCloseAfter))
        CloseButton();
}

void AdvertCard::CloseButton() {
    if (finished_) return;
    // A rewarded card may be closed early; Completed has then not been called, so the showing gets
    // Closed alone.
    if (!rewarded && elapsed < kInterstitialCloseAfter) return;
    Finish();
    ash::Destroy(gameObject());
}

// Runs from CloseButton and again from OnDestroy, so finished_ lets only the first call act; a
// card destroyed without its button still restores the game. Time, music and the current card are
// put back before Closed, so code that reacts to it finds them already settled.
void AdvertCard::Finish() {
    if (finished_) return;
    finished_ = true;
    ash::Time::timeScale = timeScaleBefore_;
    if (ash::AudioSource* m = Music(); m && musicBefore_ >= 0.0f) m->SetVolume(musicBefore_);
    if (Shown().Get() == this) Shown().Reset();
    if (showing_) showing_->Closed();
    showing_.reset();
}

void AdvertCard::OnDestroy() { Finish(); }

void AdvertCard::QuillmarkButton() { ash::Application::OpenURL(GameSettings::Text("links", "quillmarkStorePage")); }
void AdvertCard::PebbletonButton() { ash::Application::OpenURL(GameSettings::Text("links", "pebbletonStorePage")); }

}  // namespace game
