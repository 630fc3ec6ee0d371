/*
 * Fetches addresses with HTTP GET on the frame loop instead of a worker thread. A WebRequest
 * shares its State with WebService: Send hands it over, BeginFrame moves the transfers on through
 * one curl multi handle, and Finish records the outcome that the accessors and the returned wait
 * read. The service keeps a State on its list while it runs, and Cancel takes it off again, after
 * success as well. Nothing here is locked, so requests and service must stay on one thread.
 */
#include "engine/web/WebRequest.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/web/CurlOptions.h"

namespace ash {

// While `easy` is set, libcurl holds raw pointers to this object and to curlError, so it must stay
// alive and in place.
struct WebRequest::State {
    std::string url;
    WebRequestOptions options;
    CURL* easy = nullptr;
    WebService* service = nullptr;
    bool sent = false;
    bool done = false;
    bool networkError = false;
    bool tooLong = false;
    long status = 0;
    std::string error;
    std::string body;
    char curlError[CURL_ERROR_SIZE] = {};

    // A failure drops the partial body. An HTTP error such as 404 is not a failure here, so its
    // page stays readable through text().
    void Finish(bool failed, std::string why) {
        done = true;
        networkError = failed;
        error = std::move(why);
        if (failed) body.clear();
    }
};

namespace {

// At least 1, because libcurl does not read 0 as an immediate time-out: 2.5 s gives 2500, 0.0001 s
// gives 1.
long Ms(float seconds) { return std::max(1L, std::lround(static_cast<double>(seconds) * 1000.0)); }

// Catches replies that announce no length, which the size option in Start cannot refuse
// beforehand. tooLong tells BeginFrame why the write failed.
size_t Write(char* data, size_t size, size_t n, void* user) {
    auto* s = static_cast<WebRequest::State*>(user);
    const size_t bytes = size * n;
    if (s->body.size() + bytes > s->options.maxReplyBytes) {
        s->tooLong = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    s->body.append(data, bytes);
    return bytes;
}

}  // namespace

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
    WebService* w = WebService::current();
    return Get(std::move(url), w ? w->defaults : WebRequestOptions{});
}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url, const WebRequestOptions& options) {
    return std::unique_ptr<WebRequest>(new WebRequest(std::move(url), options));
}

WebRequest::WebRequest(std::string url, const WebRequestOptions& options) : state_(std::make_shared<State>()) {
    state_->url = std::move(url);
    state_->options = options;
}

WebRequest::~WebRequest() { Abort(); }

// A running transfer ends as "cancelled" inside Cancel; "aborted" is for a request the service did
// not hold. A finished request keeps its result.
void WebRequest::Abort() {
    if (state_->service) state_->service->Cancel(*state_);
    if (!state_->done) state_->Finish(true, "aborted");
}

// The first call starts the transfer; a later one gives another wait on the same transfer. A
// refusal finishes the request at once, so the wait still ends.
WaitUntil WebRequest::Send() {
    std::shared_ptr<State> s = state_;
    if (!s->sent) {
        s->sent = true;
        WebService* w = WebService::current();
        if (!web::NetworkGate::Allowed())
            s->Finish(true, "offline: online features are off");
        else if (!w)
            s->Finish(true, "no network service");
        else
            w->Start(s);
    }
    // The wait holds the state weakly: a request destroyed with its routine leaves nothing behind.
    std::weak_ptr<State> weak = s;
    return WaitUntil{[weak] {
        auto st = weak.lock();
        return !st || st->done;
    }};
}

bool WebRequest::isDone() const { return state_->done; }
bool WebRequest::isNetworkError() const { return state_->networkError; }
bool WebRequest::isHttpError() const { return !state_->networkError && state_->status >= 400; }
const std::string& WebRequest::error() const { return state_->error; }
const std::string& WebRequest::text() const { return state_->body; }
long WebRequest::responseCode() const { return state_->status; }
const std::string& WebRequest::url() const { return state_->url; }

WebService::WebService() {
    web::EnsureCurlGlobal();
    multi_ = curl_multi_init();
}

WebService::~WebService() {
    // Cancel erases from transfers_, so the loop walks a copy. It also clears `service`, so a
    // request that outlives the service no longer calls it.
    auto list = transfers_;
    for (auto& s : list) Cancel(*s);
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

WebService* WebService::current() { return Engine::Get().FindSubsystem<WebService>(); }

void WebService::Start(const std::shared_ptr<WebRequest::State>& s) {
    CURL* easy = curl_easy_init();
    if (!easy || !multi_) {
        if (easy) curl_easy_cleanup(easy);
        s->Finish(true, "the transfer could not be set up");
        return;
    }
    web::CurlLimits limits;
    limits.totalTimeoutMs = Ms(s->options.timeoutSeconds);
    limits.connectTimeoutMs = Ms(std::min(s->options.connectTimeoutSeconds, s->options.timeoutSeconds));
    // A negative count becomes 0, as libcurl would read -1 as unlimited.
    limits.maxRedirects = std::max(0, s->options.maxRedirects);
    web::ApplySafeDefaults(easy, limits);
    curl_easy_setopt(easy, CURLOPT_URL, s->url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, s.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, s->curlError);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, s.get());
    // A length announced above the cap ends the transfer before any of the body is read.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s->options.maxReplyBytes));
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        s->Finish(true, "the transfer could not be started");
        return;
    }
    // Set once the multi handle has accepted the transfer, so a failed set-up leaves nothing for
    // Cancel to undo. The list entry keeps the State that libcurl points to alive.
    s->easy = easy;
    s->service = this;
    transfers_.push_back(s);
}

// The caller must hold another owner of `s`: erasing the list entry could otherwise free it before
// `s.done` is read. libcurl wants the handle out of the multi before its clean-up.
void WebService::Cancel(WebRequest::State& s) {
    if (s.easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), s.easy);
        curl_easy_cleanup(s.easy);
        s.easy = nullptr;
    }
    s.service = nullptr;
    std::erase_if(transfers_, [&](const auto& p) { return p.get() == &s; });
    if (!s.done) s.Finish(true, "cancelled");
}

void WebService::BeginFrame() {
    if (transfers_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        WebRequest::State* s = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&s));
        if (!s) continue;
        // Copied out now, as the message is no longer valid once Cancel removes the handle.
        const CURLcode code = m->data.result;
        curl_easy_getinfo(s->easy, CURLINFO_RESPONSE_CODE, &s->status);
        if (code == CURLE_OK) {
            s->Finish(false, s->status >= 400 ? "HTTP " + std::to_string(s->status) : std::string());
        } else if (s->tooLong || code == CURLE_FILESIZE_EXCEEDED) {
            s->Finish(true, "the reply is longer than " + std::to_string(s->options.maxReplyBytes) + " bytes");
        } else {
            std::string why = s->curlError[0] ? s->curlError : curl_easy_strerror(code);
            s->Finish(true, why);
        }
        // Keep the state alive until it has been taken off the list.
        std::shared_ptr<WebRequest::State> keep;
        for (auto& p : transfers_)
            if (p.get() == s) keep = p;
        Cancel(*s);
    }
}

// A repeated call returns the service already installed. The engine owns it; callers get a plain
// pointer.
WebService* InstallWeb() {
    if (WebService* w = WebService::current()) return w;
    auto w = std::make_shared<WebService>();
    WebService* raw = w.get();
    Engine::Get().AddSubsystem(std::move(w));
    return raw;
}

}  // namespace ash
