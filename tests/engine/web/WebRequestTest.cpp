/*
 * Checks web requests against a loopback server: good, slow and broken replies, the offline
 * switches, and cancelling. The fixture installs the web service and gives requests one-second
 * limits, so that the failing cases end soon. A test sends a request and steps frames until it
 * reports done, which also shows that the frame loop keeps running meanwhile.
 */
#include "engine/web/WebRequest.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/web/CurlOptions.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LoopbackServer.h"

namespace {

class WebRequestTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ash::InstallWeb();
        options.timeoutSeconds = 1.0f;
        options.connectTimeoutSeconds = 1.0f;
    }
    void TearDown() override {
        // The gate is static, so both switches go back here, even when a test stops halfway, and
        // the next one starts online.
        ash::web::NetworkGate::SetForcedOffline(false);
        ash::web::NetworkGate::SetOnlineFeatures(true);
        EngineTest::TearDown();
    }
    // Steps frames until the request is done; the frames counted show the loop never waited.
    int Await(ash::WebRequest& r) {
        // The slow-reply test comes here with its request already sent, so this line also runs as
        // a second Send.
        r.Send();
        return ashtest::StepUntil([&] { return r.isDone(); }, [&] { Frames(1); });
    }
    ashtest::LoopbackServer server;
    ash::WebRequestOptions options;
};

TEST_F(WebRequestTest, AGoodReplyArrivesWhileFramesGoOn) {
    auto r = ash::WebRequest::Get(server.Url("/uk/json"), options);
    Await(*r);
    EXPECT_FALSE(r->isNetworkError()) << r->error();
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_NE(r->text().find("United Kingdom"), std::string::npos);
}

TEST_F(WebRequestTest, ASlowReplyLeavesFramesStepping) {
    auto r = ash::WebRequest::Get(server.Url("/slow/json"), options);
    r->Send();
    // The server sits on the reply for 2 s; sixty frames pass meanwhile without it.
    Frames(60);
    EXPECT_FALSE(r->isDone());
    // Holds only while nothing steps a frame before the sixty above; a frame added to the set-up
    // would shift the count.
    EXPECT_EQ(ash::Time::frameCount, 60);
    Await(*r);  // past the 1 s time-out
    EXPECT_TRUE(r->isNetworkError());
}

struct BadCase {
    const char* name;
    const char* path;  // on the loopback server; null: a refusing port
};
class BadReplies : public WebRequestTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadReplies, EndAsNetworkErrorsWithNoBody) {
    std::string url = GetParam().path ? server.Url(GetParam().path) : ashtest::LoopbackServer::RefusingUrl();
    auto r = ash::WebRequest::Get(url, options);
    Await(*r);
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_FALSE(r->error().empty());
    // A reply cut off or refused partway must not leave the part already received as text.
    EXPECT_TRUE(r->text().empty());
}

INSTANTIATE_TEST_SUITE_P(Replies, BadReplies,
                         ::testing::Values(BadCase{"huge", "/huge/json"}, BadCase{"endless", "/endless/json"},
                                           BadCase{"redirectLoop", "/loop/json"}, BadCase{"redirectToFtp", "/ftp/json"},
                                           BadCase{"refused", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequestTest, OfflineNothingLeavesAndTheAnswerIsNoConnection) {
    ash::web::NetworkGate::SetForcedOffline(true);
    auto r = ash::WebRequest::Get(server.Url("/uk/json"), options);
    r->Send();
    // No frame is stepped after Send, so the refusal has to happen within the call itself.
    EXPECT_TRUE(r->isDone());
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_EQ(ash::WebService::current()->active(), 0u);
    // The first switch is released before the second is tried, so that each is shown to block a
    // request alone.
    ash::web::NetworkGate::SetForcedOffline(false);
    ash::web::NetworkGate::SetOnlineFeatures(false);
    auto q = ash::WebRequest::Get(server.Url("/uk/json"), options);
    q->Send();
    EXPECT_TRUE(q->isNetworkError());
}

TEST_F(WebRequestTest, ARequestDroppedWhileRunningIsCancelled) {
    auto r = ash::WebRequest::Get(server.Url("/slow/json"), options);
    r->Send();
    Frames(2);
    EXPECT_EQ(ash::WebService::current()->active(), 1u);
    // The test holds the request's only handle after Send, so letting go of it must also take it
    // off the service's active count, with no frame in between.
    r.reset();
    EXPECT_EQ(ash::WebService::current()->active(), 0u);
    // Steps on after the cancel, to show that the loop copes with a request that is gone.
    Frames(2);
}

}  // namespace
