#pragma once

#include <memory>
#include <string>

namespace ash {

// The game's window with its OpenGL 3.3 context (SDL2). Each frame PumpEvents feeds the input
// state: the mouse (or the first touch, which the window also reports as the mouse) as the
// primary pointer, every touch with its phase, keys by lower-case name ("w", "up", "space",
// "escape", "return"); gamepads (see Gamepad.h); focus loss and return pause and resume the
// application. F11 and Alt+Enter switch between the window and fullscreen. With a picture aspect
// the game's picture keeps that shape in any window size, centred between black bars: the game
// (the camera, the interface, pointer positions) sees only the picture's pixels.
class Window {
public:
    struct Options {
        int width = 540, height = 960;  // portrait by default
        bool fullscreen = false;
        bool resizable = true;
        bool hidden = false;  // an off-screen context (tests, benchmarks)
        bool vsync = true;
        std::string title = "Ashfallow";
        float pictureAspect = 0;  // width / height of the picture; 0 fills the window
        // Focus loss and return pause and resume the application. Off for runs that no person
        // watches (pictures, replays), whose result must not depend on other windows.
        bool followFocus = true;
    };

    // Null with `error` filled when there is no display or no OpenGL 3.3.
    static std::unique_ptr<Window> Open(const Options& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles the pending events; false when they include a request to close the window.
    bool PumpEvents();
    // Shows the frame just drawn.
    void Present();
    // Makes this window's OpenGL context the one drawn with (after another window was opened).
    void MakeCurrent();

    int drawableWidth() const { return drawW_; }
    int drawableHeight() const { return drawH_; }
    // The game's picture inside the drawable area, pixels from the bottom left.
    int pictureX() const { return picX_; }
    int pictureY() const { return picY_; }
    int pictureWidth() const { return picW_; }
    int pictureHeight() const { return picH_; }

    bool fullscreen() const;
    // The window's size in screen units when it is not fullscreen (what a next start restores).
    void WindowedSize(int& width, int& height) const;
    void Resize(int width, int height);

    // Fills the screen (desktop resolution) or returns to the window; false when SDL refuses.
    bool SetFullscreen(bool on);

    // Opens an address in the browser through the desktop (no shell).
    static bool OpenURL(const std::string& url);

private:
    Window() = default;
    void UpdateSize();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int drawW_ = 0, drawH_ = 0;
    int picX_ = 0, picY_ = 0, picW_ = 0, picH_ = 0;
    float aspect_ = 0;
    bool followFocus_ = true;
    bool gamepads_ = false;  // this window holds the gamepads (Gamepads::Init succeeded)
};

}  // namespace ash
