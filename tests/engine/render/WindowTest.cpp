/*
 * Pushes synthetic SDL events into the queue and checks what the engine makes of them: key,
 * pointer and touch state in Input, pause calls on components, and the signal to quit. The tests
 * empty the queue first so that stray desktop events cannot interfere, push their own, then call
 * Step, which pumps the queue and runs one frame. Down and up edges last a single frame, so each
 * check depends on how many Steps came before it.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "tests/engine/render/RenderFixture.h"

using namespace ash;

namespace {

class PauseWatcher final : public Component {
    ASH_COMPONENT(PauseWatcher)
public:
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};
void PauseWatcher::Reflect(TypeInfo&) {}
ASH_DEFINE_COMPONENT(PauseWatcher)

class WindowTest : public rendertest::RenderTest {
protected:
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    void Key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        Push(e);
    }
    void Step() {
        ASSERT_TRUE(rendertest::Display()->PumpEvents());
        Frames(1);
    }
};

TEST_F(WindowTest, KeysArriveByLowerCaseNameWithEdges) {
    // Gathers what the system still holds into the queue first, because the flush drops just the
    // events already queued.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Key(SDLK_w, true);
    Key(SDLK_SPACE, true);
    Step();
    EXPECT_TRUE(Input::GetKeyDown("w"));
    EXPECT_TRUE(Input::GetKey("space"));
    Step();
    EXPECT_FALSE(Input::GetKeyDown("w"));
    EXPECT_TRUE(Input::GetKey("w"));
    Key(SDLK_w, false);
    Key(SDLK_ESCAPE, true);
    Step();
    EXPECT_TRUE(Input::GetKeyUp("w"));
    EXPECT_TRUE(Input::GetKeyDown("escape"));
}

TEST_F(WindowTest, PointerAndTouchesUseBottomLeftPixels) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const int w = rendertest::Display()->drawableWidth(), h = rendertest::Display()->drawableHeight();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 50;  // 50 px below the top edge
    Push(e);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 12345;
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.75f;
    Push(f);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // SDL counts y down from the top in window units (960 high here), Input counts up from the
    // bottom in drawable pixels. With h = 1920 the press lands at 1920 - 100 = 1820.
    EXPECT_NEAR(Input::mousePosition().y, h - 50.0f * h / 960.0f, 1.0f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // Input numbers fingers itself from 0, whatever id SDL reports.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_NEAR(Input::GetTouch(0).position.x, 0.25f * w, 1.0f);
    EXPECT_NEAR(Input::GetTouch(0).position.y, 0.25f * h, 1.0f);
    f.type = SDL_FINGERUP;
    Push(f);
    Step();
    // A lifted finger stays listed for one frame as Ended, so code that polls once a frame can
    // notice the lift.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(WindowTest, FocusLossPausesAndClosingEndsTheLoop) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto* watcher = GameObject::Create("Watcher")->AddComponent<PauseWatcher>();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
    Step();
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(e);
    Step();
    EXPECT_EQ(watcher->calls, (std::vector<bool>{true, false}));
    SDL_Event q{};
    q.type = SDL_QUIT;
    Push(q);
    // Calls PumpEvents directly because Step asserts that it returns true.
    EXPECT_FALSE(rendertest::Display()->PumpEvents());
}

}  // namespace

// System libraries keep a few allocations they never free: the desktop bus library SDL's video
// start-up opens, and Mesa's software rasteriser with the LLVM code it compiles for each shader
// variant. They are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libGLX_mesa.so\n";
}
