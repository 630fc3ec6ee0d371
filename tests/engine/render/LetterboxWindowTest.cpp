// A window whose picture keeps the portrait 9:16 shape: where the picture sits in any window size,
// what the game sees of it (screen size, pointer positions), and the fullscreen switch.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Window.h"
#include "tests/engine/render/RenderFixture.h"

using namespace ash;

namespace {

class LetterboxWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!rendertest::Display()) GTEST_SKIP() << "no display with OpenGL 3.3 (run the tests under xvfb-run)";
        Window::Options o;
        o.hidden = true;
        o.vsync = false;
        o.pictureAspect = 9.0f / 16.0f;
        window = Window::Open(o);
        ASSERT_TRUE(window);
        Input::Reset();
    }
    void TearDown() override {
        window.reset();
        // The other tests of this program draw with the shared display's context and size.
        if (Window* d = rendertest::Display()) {
            d->MakeCurrent();
            d->Resize(d->drawableWidth(), d->drawableHeight());
        }
        Input::Reset();
    }
    void Pump() {
        window->PumpEvents();
        Input::BeginFrame();
    }
    void Key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        Pump();
    }
    std::unique_ptr<Window> window;
};

TEST_F(LetterboxWindow, PictureSitsCentredAndTheGameSeesOnlyIt) {
    window->Resize(1000, 600);
    ASSERT_EQ(window->drawableWidth(), 1000);
    EXPECT_EQ(window->pictureHeight(), 600);
    EXPECT_EQ(window->pictureWidth(), 338);  // 600 × 9 / 16
    EXPECT_EQ(window->pictureX(), 331);
    EXPECT_EQ(window->pictureY(), 0);
    EXPECT_EQ(Input::screenWidth(), 338);
    EXPECT_EQ(Camera::targetWidth(), 338);

    // A click in the middle of the window is the middle of the picture.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 500;
    e.button.y = 300;
    SDL_PushEvent(&e);
    Pump();
    EXPECT_NEAR(Input::mousePosition().x, 169, 1);
    EXPECT_NEAR(Input::mousePosition().y, 300, 1);

    window->Resize(540, 1200);  // taller than the picture: bars above and below
    EXPECT_EQ(window->pictureWidth(), 540);
    EXPECT_EQ(window->pictureHeight(), 960);
    EXPECT_EQ(window->pictureY(), 120);
}

TEST_F(LetterboxWindow, F11AndAltEnterSwitchFullscreenAndTheWindowedSizeIsKept) {
    // The keys go through the application's switch (the pause menu's too), as the program sets it.
    Application::SetFullscreenSetter([w = window.get()](bool on) { return w->SetFullscreen(on); }, false);
    struct Unset {
        ~Unset() { Application::SetFullscreenSetter(nullptr, false); }
    } unset;
    window->Resize(700, 800);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Key(SDLK_F11);
    if (!window->fullscreen()) GTEST_SKIP() << "this display cannot go fullscreen";
    EXPECT_TRUE(Application::fullscreen());
    int w = 0, h = 0;
    window->WindowedSize(w, h);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 800);
    Key(SDLK_RETURN, KMOD_LALT);
    EXPECT_FALSE(window->fullscreen());
    EXPECT_FALSE(Application::fullscreen());
    EXPECT_FALSE(Input::GetKeyDown("return")) << "the switch's key reached the game";
    Key(SDLK_RETURN);
    EXPECT_FALSE(window->fullscreen());
    EXPECT_TRUE(Input::GetKeyDown("return"));
}

}  // namespace
