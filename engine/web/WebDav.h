#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ash {

// One answer of a WebDAV server. `status` is the HTTP status, 0 when no answer came at all (no
// connection, a time-out, a refused address, a reply over the size cap); `error` then says why.
struct WebDavReply {
    int status = 0;
    std::string error;
    std::string body;
    std::string etag;  // the ETag header, quotes included, or ""
    bool Ok() const { return status >= 200 && status < 300; }
};

// One entry of a PROPFIND listing.
struct WebDavEntry {
    std::string href;  // the path as the server wrote it, percent-decoded
    std::string etag;
    bool collection = false;
    long long length = -1;
};

// A small WebDAV client over libcurl. Requests run one after another on a worker thread, so a
// slow or silent server never holds a frame; their answers wait until `Poll` hands them to their
// callbacks on the calling (main) thread. The engine's frame polls every live client.
//
// Every request carries the account's basic authentication, verifies TLS peers, follows at most
// 3 redirects (http and https only), keeps no cookies, caps the reply size and ends at the
// time-outs. The password is never written anywhere.
class WebDav {
public:
    struct Account {
        std::string server;  // "https://cloud.example.com/remote.php/dav/files/ann/", ending in "/"
        std::string user;
        std::string password;
    };
    struct Limits {
        long connectTimeoutSeconds = 5;
        long totalTimeoutSeconds = 15;
        size_t maxReplyBytes = 4u << 20;
    };
    // A PUT's condition: none, the resource must still have `etag` (If-Match), or must not exist
    // yet (If-None-Match: *).
    struct Condition {
        enum Kind { None, IfMatch, IfNoneMatch } kind = None;
        std::string etag;
    };
    using Callback = std::function<void(const WebDavReply&)>;

    WebDav(Account account, Limits limits);
    ~WebDav();  // aborts what is running and drops what waits; no callback runs after this
    WebDav(const WebDav&) = delete;
    WebDav& operator=(const WebDav&) = delete;

    // `path` is relative to the server address ("Ashfallow/AshfallowSavegame"); each segment is
    // percent-encoded here.
    void Propfind(const std::string& path, int depth, Callback done);
    void Get(const std::string& path, Callback done);
    void Put(const std::string& path, std::string body, const std::string& contentType, Condition condition, Callback done);
    void Mkcol(const std::string& path, Callback done);

    // Hands finished answers to their callbacks (main thread). Returns how many ran.
    int Poll();
    // Requests sent and not yet answered by `Poll`.
    size_t Pending() const;

    // Polls every live client (the engine frame's hook).
    static void PollAll();

    // The entries of a PROPFIND multistatus body (the ones whose status is 200).
    static std::vector<WebDavEntry> ParseMultistatus(const std::string& body);
    // "a b/c" → "a%20b/c": unreserved characters and "/" stay, everything else is encoded.
    static std::string EncodePath(const std::string& path);
    // True for an "http://" or "https://" address with a host.
    static bool ValidServer(const std::string& server);
    // True when the address names this machine (127.0.0.1, localhost, [::1]).
    static bool IsLoopback(const std::string& server);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace ash
