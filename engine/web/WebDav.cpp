/*
 * Runs WebDAV requests off the main thread and brings the answers back to it. A public method such
 * as Propfind builds a Job and Send queues it; the client's worker performs it as a blocking
 * libcurl transfer and moves it to a second queue. WebDavPump then has Poll run the callbacks at
 * the start of a frame. One mutex guards both queues, while the list of live clients and the
 * pending count have no lock and belong to the main thread.
 */
#include "engine/web/WebDav.h"

#include <curl/curl.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Subsystem.h"

namespace ash {

namespace {

// Hands the clients' answers over at the start of every frame, paused or not.
class WebDavPump : public Subsystem {
public:
    void BeginFrame() override { WebDav::PollAll(); }
};

// Never destroyed: a client held in a static of its owner may outlive every other static.
std::vector<WebDav*>& LiveClients() {
    // The pointers are not owned: a client adds itself at the end of its constructor and leaves at
    // the start of its destructor, both on the main thread.
    static auto* clients = new std::vector<WebDav*>;
    return *clients;
}

void EnsurePump() {
    Engine& e = Engine::Get();
    if (!e.FindSubsystem<WebDavPump>()) e.AddSubsystem(std::make_shared<WebDavPump>());
}

// Must run before a worker starts: curl_easy_init would otherwise do the global set-up itself, on
// whichever worker came first.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Servers choose their own namespace prefixes, so names are compared without them: "d:response"
// and "response" both give "response".
std::string LocalName(const char* name) {
    std::string n = name;
    size_t colon = n.find(':');
    return colon == std::string::npos ? n : n.substr(colon + 1);
}

// Without a match the result is a null node, which pugixml lets ParseMultistatus query further and
// get empty values from.
pugi::xml_node ChildNamed(pugi::xml_node parent, const std::string& local) {
    for (pugi::xml_node c : parent.children())
        if (LocalName(c.name()) == local) return c;
    return {};
}

// Turns "a%20b" into "a b". A "%" without two hex digits after it is copied as it stands, so
// "100%" is unchanged and stoi gets valid hex.
std::string PercentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

bool WebDav::IsLoopback(const std::string& server) {
    size_t start = server.find("://");
    if (start == std::string::npos) return false;
    std::string rest = server.substr(start + 3);
    for (const char* host : {"127.0.0.1", "localhost", "[::1]"}) {
        std::string h = host;
        // The host must be followed by the end, ":" or "/": "localhost:8080/dav" matches,
        // "localhost.example" does not.
        if (rest.compare(0, h.size(), h) == 0 && (rest.size() == h.size() || rest[h.size()] == ':' || rest[h.size()] == '/'))
            return true;
    }
    return false;
}

// State shared by the main thread and the worker. A Job has one user at a time: a public method
// fills it, the worker performs it, Poll reads it, and the locked queues hand it over.
struct WebDav::Impl {
    struct Job {
        std::string method;
        std::string url;
        std::string body;
        std::vector<std::string> headers;
        Callback done;
        WebDavReply reply;
    };

    // Both are set before the worker starts and stay unchanged until it is joined, so Perform
    // reads them without the lock.
    Account account;
    Limits limits;
    // Guards `waiting` and `finished`; it is not held during a transfer or a callback.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> waiting;
    std::deque<std::shared_ptr<Job>> finished;
    size_t pending = 0;  // main thread only
    // Atomic because OnProgress reads it in mid-transfer without the mutex.
    std::atomic<bool> stop{false};
    std::thread worker;

    void Run() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stop || !waiting.empty(); });
                if (stop) return;
                job = waiting.front();
                waiting.pop_front();
            }
            Perform(*job);
            std::lock_guard lock(mutex);
            finished.push_back(std::move(job));
        }
    }

    struct Transfer {
        Impl* impl;
        Job* job;
        size_t readOffset = 0;
        bool overCap = false;
    };

    // Refuses a chunk whole when it would pass the cap: with a cap of 4194304 and 4194000 bytes
    // held, 304 more fit and 305 do not. Returning 0 for it makes libcurl fail the transfer, and
    // overCap lets Perform name the reason.
    static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (t->job->reply.body.size() + n > t->impl->limits.maxReplyBytes) {
            t->overCap = true;
            return 0;
        }
        t->job->reply.body.append(data, n);
        return n;
    }

    // Feeds a PUT from the job's body. For 100000 bytes and a 65536-byte buffer the calls give
    // 65536, then 34464; after that n is 0, which means the end.
    static size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = std::min(size * count, t->job->body.size() - t->readOffset);
        std::copy_n(t->job->body.data() + t->readOffset, n, buffer);
        t->readOffset += n;
        return n;
    }

    // Gets one complete header line per call. The name is matched on a lower-case copy because its
    // case is free; the tag is cut from the original, so 'ETag: "aB1"' is stored as '"aB1"'.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        std::string line(data, n);
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // Each response of a redirect chain starts again; only the last one's tag counts.
        if (lower.rfind("http/", 0) == 0) t->job->reply.etag.clear();
        if (lower.rfind("etag:", 0) == 0) {
            std::string v = line.substr(5);
            v.erase(0, v.find_first_not_of(" \t"));
            v.erase(v.find_last_not_of(" \t\r\n") + 1);
            t->job->reply.etag = v;
        }
        return n;
    }

    // A non-zero result makes libcurl abort, so the destructor need not sit out the time-outs.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(user)->impl->stop ? 1 : 0;
    }

    void Perform(Job& job) {
        CURL* curl = curl_easy_init();
        if (!curl) {
            job.reply.error = "the transfer could not be set up";
            return;
        }
        Transfer t{this, &job};
        curl_slist* headers = nullptr;
        for (const std::string& h : job.headers) headers = curl_slist_append(headers, h.c_str());
        // No "Expect: 100-continue" round trip before small uploads.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, account.password.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        if (job.method == "PUT") {
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Impl::OnRead);
            curl_easy_setopt(curl, CURLOPT_READDATA, &t);
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        } else if (job.method != "GET") {
            // Replaces just the method word. POSTFIELDS gives a PROPFIND its body and does not
            // copy it, so the job must outlive the transfer.
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, job.method.c_str());
            if (!job.body.empty()) {
                curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.data());
                curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
            }
        }
        CURLcode rc = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // An HTTP failure such as 404 is still CURLE_OK: the status tells it and `error` stays
        // empty. A failed transfer drops whatever part of the body had arrived.
        if (rc == CURLE_OK) {
            job.reply.status = static_cast<int>(status);
        } else {
            job.reply.status = 0;
            job.reply.body.clear();
            job.reply.error = t.overCap ? "the reply is over " + std::to_string(limits.maxReplyBytes) + " bytes"
                                        : curl_easy_strerror(rc);
        }
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }

    // `pending` rises here and falls in Poll, so it also counts jobs that are running or finished
    // but not yet delivered.
    void Send(std::shared_ptr<Job> job) {
        EnsurePump();
        ++pending;
        std::lock_guard lock(mutex);
        waiting.push_back(std::move(job));
        wake.notify_one();
    }
};

WebDav::WebDav(Account account, Limits limits) : impl_(std::make_shared<Impl>()) {
    GlobalInit();
    // Paths are appended directly: a server ending in "/dav" and the path "a b" give "/dav/a%20b".
    if (!account.server.empty() && account.server.back() != '/') account.server += '/';
    impl_->account = std::move(account);
    impl_->limits = limits;
    Impl* impl = impl_.get();
    impl_->worker = std::thread([impl] { impl->Run(); });
    LiveClients().push_back(this);
}

WebDav::~WebDav() {
    std::erase(LiveClients(), this);
    {
        // Without the lock the worker could find `stop` false and miss the notification just
        // before it sleeps, and the join would hang.
        std::lock_guard lock(impl_->mutex);
        impl_->stop = true;
    }
    impl_->wake.notify_all();
    if (impl_->worker.joinable()) impl_->worker.join();
    // The password leaves memory with the client.
    std::fill(impl_->account.password.begin(), impl_->account.password.end(), '\0');
}

void WebDav::Propfind(const std::string& path, int depth, Callback done) {
    auto job = std::make_shared<Impl::Job>();
    job->method = "PROPFIND";
    job->url = impl_->account.server + EncodePath(path);
    job->headers = {"Depth: " + std::to_string(depth == 0 ? 0 : 1), "Content-Type: application/xml; charset=utf-8"};
    job->body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\"><d:prop>"
        "<d:resourcetype/><d:getetag/><d:getcontentlength/></d:prop></d:propfind>";
    job->done = std::move(done);
    impl_->Send(std::move(job));
}

void WebDav::Get(const std::string& path, Callback done) {
    auto job = std::make_shared<Impl::Job>();
    job->method = "GET";
    job->url = impl_->account.server + EncodePath(path);
    job->done = std::move(done);
    impl_->Send(std::move(job));
}

// The server judges the condition; a refusal comes back as an ordinary status, 412 by the HTTP
// standard.
void WebDav::Put(const std::string& path, std::string body, const std::string& contentType, Condition condition, Callback done) {
    auto job = std::make_shared<Impl::Job>();
    job->method = "PUT";
    job->url = impl_->account.server + EncodePath(path);
    job->body = std::move(body);
    job->headers = {"Content-Type: " + contentType};
    if (condition.kind == Condition::IfMatch) job->headers.push_back("If-Match: " + condition.etag);
    if (condition.kind == Condition::IfNoneMatch) job->headers.push_back("If-None-Match: *");
    job->done = std::move(done);
    impl_->Send(std::move(job));
}

void WebDav::Mkcol(const std::string& path, Callback done) {
    auto job = std::make_shared<Impl::Job>();
    job->method = "MKCOL";
    job->url = impl_->account.server + EncodePath(path);
    job->done = std::move(done);
    impl_->Send(std::move(job));
}

// Takes each answer off under the lock but runs its callback unlocked, because a callback that
// sends a new request locks the same mutex. `pending` drops first, so the callback sees a count
// without its own request.
int WebDav::Poll() {
    int ran = 0;
    for (;;) {
        std::shared_ptr<Impl::Job> job;
        {
            std::lock_guard lock(impl_->mutex);
            if (impl_->finished.empty()) break;
            job = impl_->finished.front();
            impl_->finished.pop_front();
        }
        --impl_->pending;
        ++ran;
        // The callback may destroy this client; keep the state alive until it returns.
        std::shared_ptr<Impl> keep = impl_;
        if (job->done) job->done(job->reply);
        // A count of 1 means the callback destroyed the client: `this` is gone, and impl_ must not
        // be read again.
        if (keep.use_count() == 1) return ran;
    }
    return ran;
}

size_t WebDav::Pending() const { return impl_->pending; }

void WebDav::PollAll() {
    // A callback may create or destroy clients: walk a copy, skipping the ones gone meanwhile.
    std::vector<WebDav*> clients = LiveClients();
    for (WebDav* c : clients)
        if (std::find(LiveClients().begin(), LiveClients().end(), c) != LiveClients().end()) c->Poll();
}

// A body that is not a multistatus document gives an empty list. An entry needs an href and a
// propstat with status 200; properties reported under another status, such as 404, are skipped, so
// a folder without a length keeps -1.
std::vector<WebDavEntry> WebDav::ParseMultistatus(const std::string& body) {
    std::vector<WebDavEntry> entries;
    pugi::xml_document doc;
    if (!doc.load_buffer(body.data(), body.size(), pugi::parse_default & ~pugi::parse_doctype)) return entries;
    pugi::xml_node root = doc.document_element();
    if (LocalName(root.name()) != "multistatus") return entries;
    for (pugi::xml_node r : root.children()) {
        if (LocalName(r.name()) != "response") continue;
        WebDavEntry e;
        e.href = PercentDecode(ChildNamed(r, "href").text().as_string());
        bool ok = false;
        for (pugi::xml_node ps : r.children()) {
            if (LocalName(ps.name()) != "propstat") continue;
            std::string status = ChildNamed(ps, "status").text().as_string();
            if (status.find(" 200") == std::string::npos) continue;
            ok = true;
            pugi::xml_node prop = ChildNamed(ps, "prop");
            if (pugi::xml_node tag = ChildNamed(prop, "getetag")) e.etag = tag.text().as_string();
            if (pugi::xml_node len = ChildNamed(prop, "getcontentlength")) e.length = len.text().as_llong(-1);
            if (pugi::xml_node type = ChildNamed(prop, "resourcetype")) e.collection = static_cast<bool>(ChildNamed(type, "collection"));
        }
        if (ok && !e.href.empty()) entries.push_back(std::move(e));
    }
    return entries;
}

// Works byte by byte: a space (32) gives hex[2] and hex[0], so "%20". A "%" is encoded too, so an
// already encoded path would be encoded twice.
std::string WebDav::EncodePath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

bool WebDav::ValidServer(const std::string& server) {
    for (const char* scheme : {"http://", "https://"}) {
        std::string s = scheme;
        if (server.size() > s.size() && server.compare(0, s.size(), s) == 0 && server[s.size()] != '/') {
            for (unsigned char c : server)
                if (c <= ' ' || c == 0x7f) return false;
            return true;
        }
    }
    return false;
}

}  // namespace ash
