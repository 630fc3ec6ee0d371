#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Overlay.h"
#include "engine/ui/UI.h"
#include "tests/support/EngineFixture.h"

namespace uitest {

// A fresh engine with the interface installed and a portrait window of the given size.
class UiTest : public ashtest::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void Screen(int w, int h) { ash::Input::SetScreenSize(w, h); }

    // A root canvas scaled from 1080 × 1920, matching width or height by `match`.
    ash::GameObject* MakeCanvas(float match = 0.5f);
    // An object with a RectTransform under `parent`: anchored at one point with this size.
    ash::GameObject* MakeRect(const std::string& name, ash::GameObject* parent, ash::Vector2 anchor, ash::Vector2 pos,
                              ash::Vector2 size);
    ash::Image* MakeImage(const std::string& name, ash::GameObject* parent, ash::Vector2 anchor, ash::Vector2 pos, ash::Vector2 size,
                          ash::Color color = ash::Color::white());

    // Mouse and touch gestures in window pixels; each call steps one frame.
    void MouseDown(ash::Vector2 p);
    void MouseMove(ash::Vector2 p);
    void MouseUp(ash::Vector2 p);
    void Click(ash::Vector2 p) { MouseDown(p); MouseUp(p); }
    void Touch(int finger, ash::TouchPhase phase, ash::Vector2 p);
    // Screen centre of an object's rectangle.
    ash::Vector2 CenterOf(ash::GameObject* g);
};

// Draws overlay quads into a picture of the window (for looking at in review) and saves it as
// PNG; `background` fills first. Returns false when the file cannot be written.
ash::OverlayImage Rasterize(const std::vector<ash::OverlayQuad>& quads, int w, int h, ash::Color background);
bool SavePng(const ash::OverlayImage& img, const std::string& path);
// Folder for pictures made by the tests (build tree).
std::string PictureDir();

}  // namespace uitest
