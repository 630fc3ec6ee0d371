#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "tests/support/EngineFixture.h"

namespace rendertest {

// One hidden window (and its OpenGL context) for the whole test program. It is kept to the very
// end on purpose: closing it at exit unloads the system's GL driver, whose own small allocations
// the leak checker would then report as ours.
inline ash::Window* Display() {
    static ash::Window* window = [] {
        ash::Window::Options o;
        o.hidden = true;
        o.vsync = false;
        return ash::Window::Open(o).release();
    }();
    return window;
}

// Pictures the tests draw are kept here for a person to look at.
inline std::string ShotPath(const std::string& name) {
    std::string dir = (std::filesystem::temp_directory_path() / "ashfallow-render-tests").string();
    std::filesystem::create_directories(dir);
    return dir + "/" + name + ".png";
}

// An engine test that draws: skipped with a clear message where there is no display.
class RenderTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!Display()) GTEST_SKIP() << "no display with OpenGL 3.3 (run the tests under xvfb-run)";
        ash::InstallRendering(false);
        renderer = ash::RenderSystem::Get();
        if (!renderer->hasDevice()) GTEST_SKIP() << "the display offers no usable OpenGL 3.3";
    }

    ash::OverlayImage Shot(int w, int h, const std::string& saveAs = {}) {
        ash::OverlayImage img;
        EXPECT_TRUE(renderer->RenderToImage(w, h, img));
        if (!saveAs.empty()) ash::WritePng(ShotPath(saveAs), img);
        return img;
    }

    ash::RenderSystem* renderer = nullptr;
};

inline float Luma(const ash::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Mean absolute difference of two pictures of the same size, 0..1.
inline float Difference(const ash::OverlayImage& a, const ash::OverlayImage& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1.0f;
    double s = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int k = 0; k < 3; ++k) s += std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k]));
    return float(s / (a.rgba.size() / 4 * 3) / 255.0);
}

}  // namespace rendertest
