/*
 * Runs the drawing step of each frame and owns the GlRenderer that does the work. The window
 * reports its drawable size and picture rectangle, Render passes them to the cameras and the
 * renderer, and a requested screenshot is served by the same call. Until AttachDevice succeeds,
 * gl_ is null and Render only drops any screenshot request and clears the overlay.
 * InstallRendering puts the pieces into the engine.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/HumanoidPoser.h"
#include "engine/render/Image.h"
#include "engine/render/InputFeed.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelComponents.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

#include <SDL.h>
#include <chrono>
#include <epoxy/gl.h>

namespace ash {

RenderSystem::RenderSystem() {
    // After the animator (poses read its state) and after everything else in the render phase.
    order = 100;
}

// Defined here because the header only forward-declares GlRenderer, and unique_ptr needs the
// complete type to delete it.
RenderSystem::~RenderSystem() = default;

// Null until InstallRendering has added the subsystem, so callers such as Window::UpdateSize check
// the result.
RenderSystem* RenderSystem::Get() { return Engine::Get().FindSubsystem<RenderSystem>(); }

bool RenderSystem::AttachDevice() {
    // Repeated calls keep the existing renderer. After a failure gl_ stays null, so a later call
    // can try again.
    if (gl_) return true;
    if (!SDL_GL_GetCurrentContext()) {
        Debug::Log("Renderer: no OpenGL context is current; nothing will be drawn");
        return false;
    }
    gl_ = GlRenderer::Create();
    if (!gl_) Debug::Log("Renderer: no usable OpenGL 3.3 context; nothing will be drawn");
    return gl_ != nullptr;
}

void RenderSystem::SetWindowSize(int width, int height) {
    windowW_ = width;
    windowH_ = height;
}

void RenderSystem::SetPicture(int x, int y, int width, int height) {
    picX_ = x, picY_ = y, picW_ = width, picH_ = height;
}

// Only stores the path; the next Render does the work. A second request before that frame replaces
// the first.
void RenderSystem::RequestScreenshot(const std::string& path) {
    screenshotPath_ = path;
    screenshotWritten_ = false;
}

void RenderSystem::Animate(float dt) { HumanoidPoser::PoseAll(dt); }

void RenderSystem::Render() {
    if (gl_ && windowW_ > 0 && windowH_ > 0) {
        // Without a picture rectangle the whole window is used. With a 1920 × 1080 window and a
        // 608 × 1080 picture at x = 656, the cameras get 608 × 1080 and the frame is placed 656
        // pixels in.
        const bool whole = picW_ <= 0 || picH_ <= 0;
        const int w = whole ? windowW_ : picW_, h = whole ? windowH_ : picH_;
        const int x = whole ? 0 : picX_, y = whole ? 0 : picY_;
        Camera::SetTargetSize(w, h);
        if (!screenshotPath_.empty()) {
            // The picture is taken from an off-screen copy of the window: what a window shows
            // where another covers it is undefined, and test displays stack windows.
            OverlayImage shot;
            unsigned fbo = gl_->OffscreenTarget(windowW_, windowH_);
            if (fbo) {
                gl_->DrawFrame(fbo, w, h, stats_, x, y, windowW_, windowH_);
                gl_->ReadPixels(fbo, windowW_, windowH_, shot);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            }
            // Without an off-screen target the && skips WritePng, and the flag reports the
            // failure.
            screenshotWritten_ = fbo && WritePng(screenshotPath_, shot);
            if (screenshotWritten_) Debug::Log("Screenshot written to " + screenshotPath_);
            // Cleared on failure too, so a failed screenshot is not retried every frame and
            // screenshotPending turns false.
            screenshotPath_.clear();
        }
        gl_->DrawFrame(0, w, h, stats_, x, y, windowW_, windowH_);
    } else if (!screenshotPath_.empty()) {
        Debug::Log("Screenshot " + screenshotPath_ + " not written: nothing is drawn in this run");
        screenshotPath_.clear();
    }
    // The overlay belongs to this frame only, drawn or not.
    Overlay::Clear();
}

bool RenderSystem::RenderToImage(int width, int height, OverlayImage& out) {
    if (!gl_ || width <= 0 || height <= 0) return false;
    unsigned fbo = gl_->OffscreenTarget(width, height);
    if (!fbo) return false;
    Camera::SetTargetSize(width, height);
    auto t0 = std::chrono::steady_clock::now();
    gl_->DrawFrame(fbo, width, height, stats_);
    // DrawFrame issues the commands; ReadPixels has to wait until the picture is finished. Hence
    // t0 to t1 is the issuing time and t1 to t2 the finishing time.
    auto t1 = std::chrono::steady_clock::now();
    gl_->ReadPixels(fbo, width, height, out);
    auto t2 = std::chrono::steady_clock::now();
    stats_.issueSeconds = std::chrono::duration<double>(t1 - t0).count();
    stats_.finishSeconds = std::chrono::duration<double>(t2 - t1).count();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Gives the cameras back the on-screen size, the picture's first and otherwise the window's.
    // With neither set, they keep the size of this image.
    if (picW_ > 0) Camera::SetTargetSize(picW_, picH_);
    else if (windowW_ > 0) Camera::SetTargetSize(windowW_, windowH_);
    return true;
}

void UseAnimatorPoses();  // AnimatorPoses.cpp

void RegisterRenderTypes() {
    TypeOf<Camera>();
    TypeOf<Light>();
    TypeOf<MeshRenderer>();
    TypeOf<BoneMeshRenderer>();
    TypeOf<SpriteRenderer>();
    TypeOf<ParticleSystem>();
    TypeOf<HumanoidPoser>();
    TypeOf<PropModel>();
    TypeOf<HumanoidModel>();
}

// A call with headless false after a headless one adds no second subsystem but still attaches the
// device.
void InstallRendering(bool headless) {
    RegisterRenderTypes();
    if (!Engine::Get().FindSubsystem<InputFeed>()) Engine::Get().AddSubsystem(std::make_shared<InputFeed>());
    RenderSystem* rs = Engine::Get().FindSubsystem<RenderSystem>();
    if (!rs) {
        // A fresh engine: scene-wide light settings start over, poses follow the animators.
        RenderSettings::Reset();
        UseAnimatorPoses();
        auto s = std::make_shared<RenderSystem>();
        rs = s.get();
        Engine::Get().AddSubsystem(s);
    }
    if (!headless) rs->AttachDevice();
}

}  // namespace ash
