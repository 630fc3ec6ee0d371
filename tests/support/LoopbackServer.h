#pragma once

// A web server of the test's own on 127.0.0.1 (any free port) answering the replies the network
// code must survive: good, slow, huge, never-ending, malformed, redirect-looping, closing early.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace ashtest {

class LoopbackServer {
public:
    LoopbackServer() {
        auto json = [](std::string country) { return "{\"status\":\"success\",\"country\":\"" + country + "\"}"; };
        server_.Get("/uk/json", [=](const httplib::Request&, httplib::Response& r) { r.set_content(json("United Kingdom"), "application/json"); });
        server_.Get("/fi/json", [=](const httplib::Request&, httplib::Response& r) { r.set_content(json("Finland"), "application/json"); });
        server_.Get("/lower/json", [=](const httplib::Request&, httplib::Response& r) { r.set_content(json("united kingdom"), "application/json"); });
        server_.Get("/empty/json", [](const httplib::Request&, httplib::Response& r) { r.set_content("", "application/json"); });
        server_.Get("/malformed/json", [](const httplib::Request&, httplib::Response& r) { r.set_content("{\"country\": \"United King", "application/json"); });
        server_.Get("/huge/json", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(5u << 20, ' ') + "{\"country\":\"United Kingdom\"}", "application/json");
        });
        // A body that never ends: a byte every 50 ms until the client gives up or the test ends.
        server_.Get("/endless/json", [this](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink& sink) {
                if (stopping_) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return sink.write(" ", 1);
            });
        });
        server_.Get("/slow/json", [this](const httplib::Request&, httplib::Response& r) {
            for (int i = 0; i < 40 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            r.set_content("{\"country\":\"Japan\"}", "application/json");
        });
        server_.Get("/loop/json", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop/json"); });
        server_.Get("/ftp/json", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("ftp://127.0.0.1/x"); });
        // The leaderboard service's text read of an entry ("/<case>/lb/<board code>/pipe-get/amount").
        server_.Get(R"(/named/lb/[0-9a-f]{24}/pipe-get/amount)", [](const httplib::Request&, httplib::Response& r) { r.set_content("name|x|1234", "text/plain"); });
        server_.Get(R"(/nodigits/lb/[0-9a-f]{24}/pipe-get/amount)", [](const httplib::Request&, httplib::Response& r) { r.set_content("nobody|x|", "text/plain"); });
        server_.Get(R"(/empty/lb/[0-9a-f]{24}/pipe-get/amount)", [](const httplib::Request&, httplib::Response& r) { r.set_content("", "text/plain"); });
        // One request a connection: the server shuts down without waiting on idle clients.
        server_.set_keep_alive_max_count(1);
        server_.set_keep_alive_timeout(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // An address where nothing listens: a port this server held and gave back.
    static std::string RefusingUrl() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    }

private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
};

// Steps frames until `done`, for at most 30 s of wall time (a guard against a hang, not a
// measurement); returns the frames stepped.
template <class Done, class Step>
int StepUntil(Done done, Step step) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int frames = 0;
    while (!done() && std::chrono::steady_clock::now() < limit) {
        step();
        ++frames;
    }
    return frames;
}

}  // namespace ashtest
