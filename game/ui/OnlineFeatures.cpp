/*
 * Passes the stored online setting to the network gate and builds the limits for web requests from
 * the game settings.
 */
#include "game/ui/OnlineFeatures.h"

#include "engine/web/NetworkGate.h"
#include "game/core/GameSettings.h"
#include "game/persistence/PrefKeys.h"

namespace game {

void OnlineFeatures::Apply() { ash::web::NetworkGate::SetOnlineFeatures(PrefKeys::onlineFeatures.Get() != 0); }

bool OnlineFeatures::On() { return PrefKeys::onlineFeatures.Get() != 0; }

void OnlineFeatures::Set(bool on) {
    PrefKeys::onlineFeatures.Set(on ? 1 : 0);
    PrefKeys::Flush();
    Apply();
}

ash::WebRequestOptions OnlineFeatures::RequestOptions() {
    ash::WebRequestOptions o;
    o.timeoutSeconds = static_cast<float>(GameSettings::Number("web", "timeoutSeconds", 10.0));
    o.connectTimeoutSeconds = static_cast<float>(GameSettings::Number("web", "connectTimeoutSeconds", 5.0));
    const double cap = GameSettings::Number("web", "maxReplyBytes", 1048576.0);
    // The range is checked before the cast, since converting a negative or oversized double to
    // size_t is undefined. A cap of 0.5 or of 100 MiB becomes 1 MiB.
    o.maxReplyBytes = cap >= 1.0 && cap <= 64.0 * 1048576.0 ? static_cast<size_t>(cap) : 1048576u;
    return o;
}

}  // namespace game
