// Country detection: one question to the IP-geolocation service on the game manager's first
// frame; the answer raises the rewarded-advert payout in countries where adverts earn more.
#include "game/ads/CountryDetection.h"

#include <array>
#include <string_view>


#include "engine/core/Debug.h"
#include "engine/core/Json.h"
#include "engine/web/WebRequest.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSettings.h"
#include "game/ui/OnlineFeatures.h"

namespace game {

namespace {

// Names are compared whole and case-sensitively with the service's spelling, so a changed letter
// here drops that country to the unchanged multiplier.
constexpr std::array<std::string_view, 11> kHigh = {"United States", "Japan",          "Australia",   "South Korea",
                                                    "Norway",        "Taiwan",         "United Kingdom", "New Zealand",
                                                    "Canada",        "Hong Kong",      "Switzerland"};
constexpr std::array<std::string_view, 11> kMiddle = {"Denmark", "Sweden",    "Germany",   "Austria",      "Ireland", "France",
                                                      "Netherlands", "Belgium", "Singapore", "South Africa", "Finland"};
constexpr float kHighMultiplier = 2.4f;
constexpr float kMiddleMultiplier = 1.7f;

}  // namespace

bool ParseCountry(const std::string& body, Country& out) {
    // Text that does not parse comes back as a discarded value, and an array or bare number parses
    // but is no object; both are refused before any key is looked up.
    ash::Json j = ash::Json::Parse(body);
    if (j.IsDiscarded() || !j.IsObject()) return false;
    auto text = [&](const char* key, std::string& field) {
        ash::JsonView v = j.Find(key);
        if (v.IsString()) field = v.String();
    };
    // Filled aside and moved out at the end, so the caller's record is replaced as a whole: a key
    // absent from this reply does not keep an older value.
    Country c;
    text("businessName", c.businessName);
    text("businessWebsite", c.businessWebsite);
    text("city", c.city);
    text("continent", c.continent);
    text("country", c.country);
    text("countryCode", c.countryCode);
    text("ipName", c.ipName);
    text("ipType", c.ipType);
    text("isp", c.isp);
    text("lat", c.lat);
    text("lon", c.lon);
    text("org", c.org);
    text("query", c.query);
    text("region", c.region);
    text("status", c.status);
    out = std::move(c);
    return true;
}

// Canada gives 2.4 and Ireland 1.7, whatever current was; an unlisted or empty name returns
// current, so a failed match leaves the payout as it is.
float CountryAdsCostMultiplier(const std::string& country, float current) {
    for (std::string_view name : kHigh)
        if (country == name) return kHighMultiplier;
    for (std::string_view name : kMiddle)
        if (country == name) return kMiddleMultiplier;
    return current;
}

std::string CountryLookupUrl() { return GameSettings::Text("web", "countryLookupHost") + "/json"; }

// Runs as a routine on the game manager; the request is a local of it, so ending the routine early
// destroys the request and thereby cancels the transfer. Each failure leaves the multiplier
// untouched.
ash::Routine GameManagerScript::DetectCountry() {
    OnlineFeatures::Apply();
    auto request = ash::WebRequest::Get(CountryLookupUrl(), OnlineFeatures::RequestOptions());
    co_await request->Send();
    if (request->isNetworkError()) {
        ash::Debug::Log("Player Location error : " + request->error());
        co_return;
    }
    if (request->isHttpError()) {
        ash::Debug::Log("Player Location error : " + request->error());
        co_return;
    }
    Country c;
    if (!ParseCountry(request->text(), c)) {
        ash::Debug::Log("Player Location: the reply is not a JSON object; the advert reward stays x" +
                        std::to_string(countryAdsCostMultiplier).substr(0, 3));
        co_return;
    }
    // Compared exactly, since an unmatched name returns the very same float. The line is also
    // logged when a matched country's multiplier was already in force.
    const float before = countryAdsCostMultiplier;
    countryAdsCostMultiplier = CountryAdsCostMultiplier(c.country, countryAdsCostMultiplier);
    if (countryAdsCostMultiplier == before)
        ash::Debug::Log("Player Location: \"" + c.country + "\" keeps the advert reward as it is");
}

}  // namespace game
