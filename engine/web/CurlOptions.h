#pragma once

// The safe set-up every libcurl transfer of the engine shares (web requests, WebDAV): one place for
// the options that decide what a transfer may reach and trust. Include only from engine/web sources.

#include <cstddef>

#include <curl/curl.h>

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

// The process-wide switch for traffic leaving the machine: off when the program was started with
// --offline or the player turned online features off. Every client checks it before a transfer.
class NetworkGate {
public:
    static bool Allowed() { return !forcedOffline_ && onlineFeatures_; }
    static void SetForcedOffline(bool on) { forcedOffline_ = on; }
    static void SetOnlineFeatures(bool on) { onlineFeatures_ = on; }
    static bool forcedOffline() { return forcedOffline_; }

private:
    static inline bool forcedOffline_ = false;
    static inline bool onlineFeatures_ = true;
};

}  // namespace ash::web
