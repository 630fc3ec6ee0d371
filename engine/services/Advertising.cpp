/*
 * Plays the part of an advertising service in-process: a kind of advert counts down a caching
 * time, becomes loaded, goes to a presenter to be drawn, and caches again once its showing ends.
 * All state sits in the one State behind S(). Tick moves the countdowns, show hands the presenter
 * a Showing, and the presenter's reports come back through that object. A kind is served only
 * after initialize accepts a key, and show also needs a presenter.
 */
#include "engine/services/Advertising.h"

#include <cctype>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace ash {

namespace {

struct Kind {
    int type;
    bool autoCache = true;
    bool loaded = false;
    float caching = -1.0f;  // seconds of caching left; < 0 not caching
};

struct State {
    bool testing = false;
    bool initialized = false;
    bool consent = false;
    int types = Advertising::NONE;
    Kind interstitial{Advertising::INTERSTITIAL};
    Kind rewarded{Advertising::REWARDED_VIDEO};
    bool showing = false;
    RewardedVideoCallbacks* callbacks = nullptr;
    Advertising::Presenter presenter;
};

State& S() {
    static State s;
    return s;
}

Kind* KindOf(int adType) {
    if (adType == Advertising::INTERSTITIAL) return &S().interstitial;
    if (adType == Advertising::REWARDED_VIDEO) return &S().rewarded;
    return nullptr;
}

// INTERSTITIAL is 3, two bits, so the mask is compared with the whole type: adTypes 1 does not
// serve interstitials, while 131 serves both kinds.
bool Serves(const Kind& k) { return S().initialized && (S().types & k.type) == k.type; }

// Does nothing while a countdown runs or a card is loaded, so repeated calls do not restart the
// wait.
void StartCaching(Kind& k) {
    if (Serves(k) && k.autoCache && !k.loaded && k.caching < 0) k.caching = Advertising::kCacheSeconds;
}

bool GoodKey(const std::string& key) {
    if (key.size() != 48) return false;
    // std::isxdigit is undefined for negative values, which a plain char may hold, hence unsigned
    // char.
    for (unsigned char c : key)
        if (!std::isxdigit(c)) return false;
    return true;
}

// One showing; reports after the facility was reset (a new run) are dropped.
class Showing final : public AdShowing {
public:
    Showing(int type, int generation) : type_(type), generation_(generation) {}
    static int& Generation() {
        static int g = 0;
        return g;
    }
    void Completed() override {
        // completed_ is what Closed later passes on as isFinished, so a completion after the close
        // is ignored.
        if (!Live() || completed_ || closed_) return;
        completed_ = true;
        if (type_ == Advertising::REWARDED_VIDEO)
            if (auto* cb = S().callbacks) cb->onRewardedVideoFinished(1.0, "coins");
    }
    void Closed() override {
        if (auto* cb = End()) cb->onRewardedVideoClosed(completed_);
    }
    void Failed() override {
        if (auto* cb = End()) cb->onRewardedVideoShowFailed();
    }

private:
    // Ends the showing once and starts caching the next card; the receiver to tell, for a
    // rewarded video.
    RewardedVideoCallbacks* End() {
        if (!Live() || closed_) return nullptr;
        closed_ = true;
        // Cleared before the caller notifies the receiver, so a callback can already show a loaded
        // advert of the other kind.
        S().showing = false;
        if (Kind* k = KindOf(type_)) StartCaching(*k);
        return type_ == Advertising::REWARDED_VIDEO ? S().callbacks : nullptr;
    }
    bool Live() const { return generation_ == Generation(); }
    int type_;
    int generation_;
    bool completed_ = false;
    bool closed_ = false;
};

}  // namespace

void Advertising::setTesting(bool on) { S().testing = on; }
bool Advertising::testing() { return S().testing; }
void Advertising::muteVideosIfCallsMuted(bool) {}
void Advertising::disableLocationPermissionCheck() {}
void Advertising::disableWriteExternalStoragePermissionCheck() {}

void Advertising::initialize(const std::string& appKey, int adTypes, bool consent) {
    if (!GoodKey(appKey)) {
        Debug::Log("Advertising: the application key is not 48 hexadecimal characters; no adverts");
        return;
    }
    // Serves reads these fields, so they are set before StartCaching. A bad key has returned by
    // now with nothing changed.
    S().initialized = true;
    S().consent = consent;
    S().types = adTypes;
    StartCaching(S().interstitial);
    StartCaching(S().rewarded);
}

bool Advertising::isInitialized() { return S().initialized; }
bool Advertising::consent() { return S().consent; }

bool Advertising::isLoaded(int adType) {
    Kind* k = KindOf(adType);
    return k && Serves(*k) && k->loaded;
}

bool Advertising::show(int adType) {
    Kind* k = KindOf(adType);
    RewardedVideoCallbacks* cb = S().callbacks;
    const bool rewarded = adType == REWARDED_VIDEO;
    if (!k || !isLoaded(adType) || S().showing || !S().presenter) {
        if (rewarded && cb) cb->onRewardedVideoShowFailed();
        return false;
    }
    // Both are set before the presenter runs, because it may report through the showing before it
    // returns.
    k->loaded = false;
    S().showing = true;
    auto showing = std::make_shared<Showing>(adType, Showing::Generation());
    if (!S().presenter(adType, S().testing, showing)) {
        // Clears the showing flag, restarts caching and sends the show-failed notice, unless the
        // presenter has already ended this showing itself.
        showing->Failed();
        return false;
    }
    if (rewarded && (cb = S().callbacks)) cb->onRewardedVideoShown();
    return true;
}

bool Advertising::isShowing() { return S().showing; }

void Advertising::setAutoCache(int adTypes, bool on) {
    for (Kind* k : {&S().interstitial, &S().rewarded}) {
        if ((adTypes & k->type) != k->type) continue;
        // Switching off drops a running countdown but keeps a card that is already loaded.
        k->autoCache = on;
        if (on) StartCaching(*k);
        else k->caching = -1.0f;
    }
}

bool Advertising::autoCache(int adType) {
    Kind* k = KindOf(adType);
    return k && k->autoCache;
}

void Advertising::setRewardedVideoCallbacks(RewardedVideoCallbacks* callbacks) { S().callbacks = callbacks; }
RewardedVideoCallbacks* Advertising::rewardedVideoCallbacks() { return S().callbacks; }
void Advertising::SetPresenter(Presenter presenter) { S().presenter = std::move(presenter); }

void Advertising::Reset() {
    // The presenter is the one setting carried over, so it is moved out before the assignment
    // wipes the State.
    Presenter keep = std::move(S().presenter);
    S() = State{};
    S().presenter = std::move(keep);
    ++Showing::Generation();
}

void Advertising::Tick(float realSeconds) {
    for (Kind* k : {&S().interstitial, &S().rewarded}) {
        if (k->caching < 0) continue;
        // With ticks of 0.2 seconds the countdown goes from 0.5 to 0.3, 0.1 and below zero, so the
        // third tick loads the card.
        k->caching -= realSeconds;
        if (k->caching > 0) continue;
        k->caching = -1.0f;
        k->loaded = true;
        if (k->type == REWARDED_VIDEO)
            if (auto* cb = S().callbacks) cb->onRewardedVideoLoaded(false);
    }
}

void AdvertisingService::EndFrame() { Advertising::Tick(Time::unscaledDeltaTime); }

void InstallAdvertising() {
    if (Engine::Get().FindSubsystem<AdvertisingService>()) return;
    Advertising::Reset();
    Engine::Get().AddSubsystem(std::make_shared<AdvertisingService>());
}

}  // namespace ash
