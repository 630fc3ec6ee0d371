#pragma once

#include <memory>
#include <string>

#include "engine/core/Overlay.h"
#include "engine/core/Subsystem.h"

namespace ash {

class GlRenderer;

// What the last drawn frame cost.
struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int lights = 0;
    // Off-screen pictures: seconds spent issuing the frame (our code and the driver taking the
    // commands) and waiting for the finished picture (the card, or a software rasteriser, drawing).
    double issueSeconds = 0;
    double finishSeconds = 0;
};

// Draws every camera's view of the scene, then the 2D overlay, in the frame's render phase, and poses
// the procedural characters in the animation phase. Without a graphics device (headless runs, a
// machine without a display) it is the null renderer: characters are still posed, particles still
// simulated and the overlay still cleared, but nothing is drawn.
class RenderSystem final : public Subsystem {
public:
    RenderSystem();
    ~RenderSystem() override;

    static RenderSystem* Get();

    // Starts drawing with the OpenGL context current on this thread (the window's). False, with a
    // log line, when there is none or it is too old; the null renderer stays in place.
    bool AttachDevice();
    bool hasDevice() const { return gl_ != nullptr; }

    // The size of the window's drawable area, for the frames drawn on screen.
    void SetWindowSize(int width, int height);
    // Where the game's picture sits in the window (letterboxing); the rest is drawn black. The
    // whole window unless set.
    void SetPicture(int x, int y, int width, int height);
    // Writes the next frame drawn on screen to a PNG file.
    void RequestScreenshot(const std::string& path);
    bool screenshotPending() const { return !screenshotPath_.empty(); }
    bool lastScreenshotWritten() const { return screenshotWritten_; }

    // Draws the scene as it stands now into a picture of width × height pixels (tests, tools,
    // benchmarks). False when there is no device.
    bool RenderToImage(int width, int height, OverlayImage& out);

    const RenderStats& stats() const { return stats_; }

    void Animate(float dt) override;
    void Render() override;

private:
    std::unique_ptr<GlRenderer> gl_;
    int windowW_ = 0, windowH_ = 0;
    int picX_ = 0, picY_ = 0, picW_ = 0, picH_ = 0;  // picW_ 0: the whole window
    std::string screenshotPath_;
    bool screenshotWritten_ = false;
    RenderStats stats_;
};

// Adds the input feed and the render subsystem to the engine if they are not there and registers
// the render component types. With headless false it also starts drawing through the current OpenGL context, when there
// is one. Idempotent.
void InstallRendering(bool headless);
// Only the render component types, so that content naming them can be read where nothing is drawn
// (level checks, tools).
void RegisterRenderTypes();

}  // namespace ash
