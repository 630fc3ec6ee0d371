/*
 * Opens an SDL window with an OpenGL context and connects it to the engine. Open sets everything
 * up, then each frame PumpEvents turns SDL events into Input calls and Present shows the result.
 * UpdateSize is the one place where the drawable size and the picture rectangle are worked out,
 * and it passes them to Input, Camera and RenderSystem. PumpEvents relies on the same numbers to
 * convert pointer and touch positions, so anything that changes the window's size must go through
 * UpdateSize.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Gamepad.h"
#include "engine/render/RenderSystem.h"

namespace ash {

// Keeps SDL's types out of Window.h, so code that includes the header does not need SDL.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool closed = false;
    std::map<SDL_FingerID, int> fingers;  // SDL's finger ids to small stable numbers
    int windowedW = 0, windowedH = 0;     // the size before fullscreen
};

namespace {

std::string KeyName(SDL_Keycode key) {
    std::string n = SDL_GetKeyName(key);
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold in non-ASCII key names.
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

// SDL counts left, middle, right; the input state wants 0 left, 1 right, 2 middle. Other buttons
// give -1, which PumpEvents drops.
int Button(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

std::unique_ptr<Window> Window::Open(const Options& o, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (error) *error = why;
        Debug::Log(why);
        return nullptr;
    };
    // Counted by SDL: each window holds the video system until it closes, so closing one of two
    // windows leaves the other working.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("Window: no display (") + SDL_GetError() + ")");
    // The attributes must be set before SDL_CreateWindow, since SDL uses them when it creates the
    // window and its context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    // From here on the destructor cleans up: an early return below destroys w, which releases
    // whatever was created and the video system taken above. Plain new is used because the
    // constructor is private, out of make_unique's reach.
    std::unique_ptr<Window> w(new Window());
    w->impl_ = std::make_unique<Impl>();
    w->impl_->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(1, o.width), std::max(1, o.height), flags);
    if (!w->impl_->window) return fail(std::string("Window: cannot be opened (") + SDL_GetError() + ")");
    w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
    if (!w->impl_->context) return fail(std::string("Window: no OpenGL 3.3 core context (") + SDL_GetError() + ")");
    SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
    // The swap interval applies to the current context, so this follows SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    // Gives a window that starts in fullscreen a size to go back to. For one that does not,
    // UpdateSize below replaces it with the actual size.
    w->impl_->windowedW = std::max(1, o.width);
    w->impl_->windowedH = std::max(1, o.height);
    w->aspect_ = o.pictureAspect;
    w->followFocus_ = o.followFocus;
    w->UpdateSize();
    w->gamepads_ = Gamepads::Init();
    return w;
}

// Releases in reverse order of creation: gamepads, context, window, then this window's hold on the
// video system. Gamepads are shut down only if this window's Init succeeded.
Window::~Window() {
    if (!impl_) return;
    if (gamepads_) Gamepads::Shutdown();
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Call after any change of size. With a 1920 × 1080 drawable and aspect 0.5625, 1920 exceeds
// 607.5, so the width is cut to 608 and picX_ becomes (1920 - 608) / 2 = 656; height stays 1080
// and picY_ 0.
void Window::UpdateSize() {
    SDL_GL_GetDrawableSize(impl_->window, &drawW_, &drawH_);
    picX_ = picY_ = 0;
    picW_ = drawW_, picH_ = drawH_;
    if (aspect_ > 0 && drawW_ > 0 && drawH_ > 0) {
        // The largest picture of the aspect that fits, centred; bars on the two other sides.
        if (drawW_ > drawH_ * aspect_) picW_ = std::max(1, static_cast<int>(drawH_ * aspect_ + 0.5f));
        else picH_ = std::max(1, static_cast<int>(drawW_ / aspect_ + 0.5f));
        picX_ = (drawW_ - picW_) / 2;
        picY_ = (drawH_ - picH_) / 2;
    }
    Input::SetScreenSize(picW_, picH_);
    Camera::SetTargetSize(picW_, picH_);
    if (RenderSystem* rs = RenderSystem::Get()) {
        rs->SetWindowSize(drawW_, drawH_);
        rs->SetPicture(picX_, picY_, picW_, picH_);
    }
    // Skipped in fullscreen so that the last windowed size survives. It is in window units, which
    // can differ from drawable pixels on high-DPI screens.
    if (!fullscreen()) SDL_GetWindowSize(impl_->window, &impl_->windowedW, &impl_->windowedH);
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(impl_->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

bool Window::SetFullscreen(bool on) {
    // Asking for the current state succeeds without touching SDL.
    if (on == fullscreen()) return true;
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Debug::Log(std::string("Window: fullscreen cannot be switched (") + SDL_GetError() + ")");
        return false;
    }
    Debug::Log(on ? "Window: fullscreen" : "Window: windowed");
    // Done at once, so sizes are right on return and need not wait for the size event in the next
    // PumpEvents.
    UpdateSize();
    return true;
}

void Window::WindowedSize(int& width, int& height) const {
    width = impl_->windowedW;
    height = impl_->windowedH;
}

void Window::Resize(int width, int height) {
    SDL_SetWindowSize(impl_->window, std::max(1, width), std::max(1, height));
    UpdateSize();
}

bool Window::PumpEvents() {
    int winW = 1, winH = 1;
    SDL_GetWindowSize(impl_->window, &winW, &winH);
    // Window coordinates to picture pixels, bottom-left origin.
    const float sx = static_cast<float>(drawW_) / std::max(1, winW), sy = static_cast<float>(drawH_) / std::max(1, winH);
    // SDL counts y downwards, the engine upwards. In a 960 × 540 window with a 1920 × 1080
    // drawable and the 608-wide picture at 656, the centre (480, 270) becomes (960 - 656, 1080 -
    // 540) = (304, 540). Points on the bars fall outside the picture, with negative values on the
    // left or below.
    auto pixel = [&](int x, int y) { return Vector2{x * sx - picX_, drawH_ - y * sy - picY_}; };
    // Reset on each call, so a close request is reported only by the call that received it, and a
    // caller may carry on after it.
    impl_->closed = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: impl_->closed = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) impl_->closed = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
                // Close and size events are handled above this, so they work even when focus is
                // not followed.
                if (!followFocus_) break;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Engine::Get().SetApplicationPaused(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && Engine::Get().applicationPaused())
                    Engine::Get().SetApplicationPaused(false);
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode k = e.key.keysym.sym;
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
                    // The application's switch, the pause menu's too: it calls back SetFullscreen.
                    if (!e.key.repeat) Application::SetFullscreen(!Application::fullscreen());
                    break;  // the game does not see the key
                }
                // Pasted text arrives as if typed. There is no break, so the game also gets the V
                // key itself. SDL allocates the clipboard string, which must go back through
                // SDL_free.
                if (k == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) != 0) {
                    if (char* clip = SDL_GetClipboardText()) {
                        Input::TextEvent(clip);
                        SDL_free(clip);
                    }
                }
                // Key repeats are filtered out, so a held key gives a single press.
                if (!e.key.repeat) Input::KeyEvent(KeyName(k), true);
                break;
            }
            case SDL_TEXTINPUT: Input::TextEvent(e.text.text); break;
            case SDL_KEYUP: Input::KeyEvent(KeyName(e.key.keysym.sym), false); break;
            case SDL_MOUSEMOTION: Input::PointerMoved(pixel(e.motion.x, e.motion.y)); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (int b = Button(e.button.button); b >= 0)
                    Input::PointerButton(b, e.type == SDL_MOUSEBUTTONDOWN, pixel(e.button.x, e.button.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                auto& ids = impl_->fingers;
                auto it = ids.find(e.tfinger.fingerId);
                // A new finger takes the smallest free number: with 0 and 1 down, lifting 0 lets
                // the next finger become 0 while the other stays 1.
                if (it == ids.end()) {
                    int next = 0;
                    while (std::any_of(ids.begin(), ids.end(), [&](const auto& kv) { return kv.second == next; })) ++next;
                    it = ids.emplace(e.tfinger.fingerId, next).first;
                }
                // Finger positions come as fractions from 0 to 1 of the window, so they scale by
                // the drawable size directly, without sx and sy.
                Vector2 p{e.tfinger.x * drawW_ - picX_, (1.0f - e.tfinger.y) * drawH_ - picY_};
                TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                   : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
                Input::TouchEvent(it->second, phase, p);
                // Freed only after the Ended event has been sent with its number.
                if (e.type == SDL_FINGERUP) ids.erase(it);
                break;
            }
            default: Gamepads::HandleEvent(e); break;
        }
    }
    return !impl_->closed;
}

void Window::Present() { SDL_GL_SwapWindow(impl_->window); }

// Open makes each new window's context current, so an earlier window needs this call before it is
// drawn to again.
void Window::MakeCurrent() { SDL_GL_MakeCurrent(impl_->window, impl_->context); }

bool Window::OpenURL(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        Debug::Log(std::string("OpenURL failed: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace ash
