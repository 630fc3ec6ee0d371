#pragma once

#include <map>
#include <set>
#include <string>
#include <memory>
#include <vector>

#include "engine/core/Overlay.h"
#include "engine/core/Ref.h"
#include "engine/core/Subsystem.h"
#include "engine/math/Vector2.h"

namespace ash {

class GameObject;
class Graphic;
class Canvas;

// A pointer (the mouse, id -1, or one touch by finger id) as a control sees it.
struct PointerEventData {
    int pointerId = -1;
    Vector2 position;       // window pixels from the bottom left
    Vector2 pressPosition;
    Vector2 delta;
    bool dragging = false;
};

// Implemented by controls. The event system sends press and release to the nearest object under
// the pointer (itself or an ancestor) whose handler wants presses, click when the release falls
// on the same object, and drags to the nearest one that wants drags. When a drag starts on
// another object (a scroll area around a button), the press is cancelled: no click.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool WantsPress() const { return false; }
    virtual bool WantsDrag() const { return false; }
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

// One drawn graphic of the frame, in drawing order; what hit testing walks backwards.
struct DrawnGraphic {
    Ref<Graphic> graphic;
    Vector2 corners[4];   // window pixels
    bool hasClip = false;
    float clip[4] = {0, 0, 0, 0};  // window-pixel box (x0, y0, x1, y1) of an enclosing scroll area
    bool raycast = false;  // raycastTarget and not under a group that lets pointers through
};

// Lays out every canvas, draws them into the overlay (Render, low order so the renderer that
// draws the overlay comes later) and routes the pointers of ash::Input to the controls
// (BeginFrame, after input is gathered), hit-testing what the last frame drew.
class EventSystem final : public Subsystem {
public:
    EventSystem() { order = 100; }
    static EventSystem* current();

    void BeginFrame() override;
    void Render() override;
    void SceneUnloaded() override;

    // True when the mouse, or any touch, is over a graphic that catches pointers.
    static bool IsPointerOverGameObject();
    // The same for one pointer (-1 the mouse, else a touch's finger id).
    static bool IsPointerOverGameObject(int pointerId);
    // The topmost pointer-catching object at a window point, or null.
    GameObject* RaycastTop(Vector2 screen);
    // A press and release on the object at `path` ("Canvas/AttackButton") without hit testing, as
    // an input replay presses controls by name: its handlers get down, up and click. False with a
    // log line when no active object has that path.
    static bool PressPath(const std::string& path);
    // Reference canvas pixels (1080 × 1920 layouts) to window pixels, by the scale of the first
    // scaled canvas (the default scaler's when there is none).
    static Vector2 ReferenceToWindow(Vector2 reference);
    // Forgets a pointer's press and drag without sending release events (a control let go).
    void CancelPointer(int pointerId);
    // Lays out all canvases now and returns the quads in drawing order (also for screenshots).
    const std::vector<OverlayQuad>& BuildFrame();
    const std::vector<DrawnGraphic>& drawn() const { return drawn_; }
    // The 3D objects BuildFrame placed in the interface, `afterQuads` counting its quads.
    const std::vector<OverlayModel>& models() const { return models_; }
    // The object a pointer currently presses, or null.
    GameObject* pressed(int pointerId) const;

private:
    struct PointerState {
        PointerEventData data;
        Ref<GameObject> press;     // press/click receiver
        Ref<GameObject> drag;      // drag receiver
        bool down = false;
        bool eligibleForClick = false;
        bool seen = false;
        bool cancelled = false;  // let go by a control; dropped at the end of the frame's pointer pass
    };
    void Press(PointerState& p, Vector2 pos);
    void Move(PointerState& p, Vector2 pos);
    void ReleasePointer(PointerState& p, Vector2 pos);
    bool OverUi(Vector2 pos);

    std::vector<OverlayQuad> quads_;
    std::vector<DrawnGraphic> drawn_;
    std::vector<OverlayModel> models_;  // 3D content placed in the interface (UIModel)
    std::map<int, PointerState> pointers_;
    std::set<int> cancelled_;  // touches let go by a control, until lifted
};

}  // namespace ash
