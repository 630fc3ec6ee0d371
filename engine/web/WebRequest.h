#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Subsystem.h"

namespace ash {

class WebService;

// Limits of one GET; the service's defaults come from the game's settings.
struct WebRequestOptions {
    float timeoutSeconds = 10.0f;        // the whole transfer
    float connectTimeoutSeconds = 5.0f;  // name look-up and connection
    size_t maxReplyBytes = 1u << 20;     // a longer body ends the transfer as an error
    int maxRedirects = 3;
};

// A plain GET. Sent, it runs inside the web service (polled once a frame, never waited on), and
// its answer is read on the main thread once `isDone`. A routine waits for it with
// `co_await request->Send();`. Destroying a request that is still running cancels it, so a
// routine's request ends with the routine's owner.
class WebRequest {
public:
    static std::unique_ptr<WebRequest> Get(std::string url);
    static std::unique_ptr<WebRequest> Get(std::string url, const WebRequestOptions& options);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Starts the transfer (once) and gives the wait for its end. With no service, or the network
    // switched off, it is done at once as a network error.
    WaitUntil Send();
    void Abort();

    bool isDone() const;
    bool isNetworkError() const;  // no HTTP answer was completed (no connection, time-out, too long, refused, ...)
    bool isHttpError() const;     // an answer with a status of 400 or above
    const std::string& error() const;
    const std::string& text() const;  // the body; empty after an error
    long responseCode() const;
    const std::string& url() const;

    struct State;

private:
    WebRequest(std::string url, const WebRequestOptions& options);
    std::shared_ptr<State> state_;
};

// The engine's web transfers over libcurl's multi interface: BeginFrame moves every transfer on
// without blocking (libcurl resolves names on its own thread) and finishes those that ended, so a
// routine waiting on one resumes in the same frame.
class WebService final : public Subsystem {
public:
    WebService();
    ~WebService() override;
    static WebService* current();

    void BeginFrame() override;

    // Defaults for requests made without options.
    WebRequestOptions defaults;
    // Transfers still running.
    size_t active() const { return transfers_.size(); }

    void Start(const std::shared_ptr<WebRequest::State>& s);
    void Cancel(WebRequest::State& s);

private:
    void* multi_ = nullptr;
    std::vector<std::shared_ptr<WebRequest::State>> transfers_;
};

// Adds the web service to the engine (the program does; tests that talk to their own loopback
// servers do). Returns it.
WebService* InstallWeb();

}  // namespace ash
