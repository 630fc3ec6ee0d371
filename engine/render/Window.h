#pragma once

#include <memory>
#include <string>

namespace ash {

// The game's window with its OpenGL 3.3 context (SDL2). Each frame PumpEvents feeds the input
// state: the mouse (or the first touch, which the window also reports as the mouse) as the
// primary pointer, every touch with its phase, keys by lower-case name ("w", "up", "space",
// "escape", "return"); focus loss and return pause and resume the application.
class Window {
public:
    struct Options {
        int width = 540, height = 960;  // portrait by default
        bool fullscreen = false;
        bool resizable = true;
        bool hidden = false;  // an off-screen context (tests, benchmarks)
        bool vsync = true;
        std::string title = "Ashfallow";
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

    int drawableWidth() const { return drawW_; }
    int drawableHeight() const { return drawH_; }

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
};

}  // namespace ash
