#pragma once

// The safe set-up every libcurl transfer of the engine shares (web requests, WebDAV): one place for
// the options that decide what a transfer may reach and trust. Include only from engine/web sources.

#include <cstddef>

#include <curl/curl.h>

#include "engine/web/NetworkGate.h"

namespace ash::web {

// Limits of one transfer.
struct CurlLimits {
    long totalTimeoutMs = 10000;   // the whole transfer, connection included
    long connectTimeoutMs = 5000;  // name look-up and connection
    long maxRedirects = 3;         // 0: redirects are not followed
};

// Sets on `easy`: http and https only (for the first address and for every redirect), at most
// `maxRedirects` redirects, both time-outs, TLS peer and host verification always on, no signals
// (time-outs must not interrupt the frame loop), no cookie engine and no .netrc, so nothing a
// server sends is kept between transfers.
void ApplySafeDefaults(CURL* easy, const CurlLimits& limits);

// One libcurl global initialisation for the process (thread-safe since libcurl 7.84).
void EnsureCurlGlobal();

}  // namespace ash::web
