#pragma once

#include <string>

namespace game {

// The IP-geolocation service's reply. Only `country` (the English name) is used.
struct Country {
    std::string businessName, businessWebsite, city, continent, country, countryCode, ipName, ipType, isp, lat, lon,
        org, query, region, status;
};

// Reads a reply; false (and `out` untouched) when it is not a JSON object. Absent or non-text keys
// stay empty.
bool ParseCountry(const std::string& body, Country& out);

// The rewarded-advert multiplier for a country name exactly as the service spells it: 2.4, 1.7,
// or `current` for any other name.
float CountryAdsCostMultiplier(const std::string& country, float current);

// The address asked: the settings' host with "/json".
std::string CountryLookupUrl();

}  // namespace game
