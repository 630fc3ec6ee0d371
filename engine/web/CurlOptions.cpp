/*
 * Prepares libcurl for a transfer: the global set-up once per process, then the shared options on
 * an easy handle, to which the caller adds its own address and callbacks.
 */
#include "engine/web/CurlOptions.h"

#include <mutex>

namespace ash::web {

void EnsureCurlGlobal() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ApplySafeDefaults(CURL* easy, const CurlLimits& limits) {
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With a limit of 0 following is off, so a 3xx answer comes back as it is instead of failing
    // as one redirect too many.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    // No CURLOPT_COOKIEFILE: the cookie engine stays off, and each transfer is a fresh handle.
}

}  // namespace ash::web
