#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIModel.h"

namespace ash {

namespace {

constexpr float kDragThreshold = 10.0f;  // window pixels a press moves before a scroll area takes it

struct Clip {
    bool on = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Cuts an axis-aligned quad to the clip box, keeping its uvs in step; false when nothing is left.
// Other quads (rotated, radial pieces) are kept whole unless wholly outside.
bool ClipQuad(OverlayQuad& q, const Clip& c) {
    if (!c.on) return true;
    float minx = q.corners[0].x, maxx = minx, miny = q.corners[0].y, maxy = miny;
    for (const Vector2& p : q.corners) {
        minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
    }
    if (maxx <= c.x0 || minx >= c.x1 || maxy <= c.y0 || miny >= c.y1) return false;
    bool aligned = q.corners[0].y == q.corners[1].y && q.corners[2].y == q.corners[3].y && q.corners[0].x == q.corners[3].x &&
                   q.corners[1].x == q.corners[2].x && q.corners[0].x < q.corners[1].x && q.corners[0].y < q.corners[3].y;
    if (!aligned) return true;
    float x0 = q.corners[0].x, x1 = q.corners[1].x, y0 = q.corners[0].y, y1 = q.corners[3].y;
    float nx0 = std::max(x0, c.x0), nx1 = std::min(x1, c.x1), ny0 = std::max(y0, c.y0), ny1 = std::min(y1, c.y1);
    Vector2 uvBL = q.uv[0], uvTR = q.uv[2];
    auto u = [&](float x) { return uvBL.x + (uvTR.x - uvBL.x) * (x - x0) / (x1 - x0); };
    auto v = [&](float y) { return uvBL.y + (uvTR.y - uvBL.y) * (y - y0) / (y1 - y0); };
    q.corners[0] = {nx0, ny0}, q.corners[1] = {nx1, ny0}, q.corners[2] = {nx1, ny1}, q.corners[3] = {nx0, ny1};
    q.uv[0] = {u(nx0), v(ny0)}, q.uv[1] = {u(nx1), v(ny0)}, q.uv[2] = {u(nx1), v(ny1)}, q.uv[3] = {u(nx0), v(ny1)};
    return true;
}

bool InsideQuad(const Vector2 c[4], Vector2 p) {
    // Inside a convex quad whatever its winding: every edge sees the point on the same side.
    int pos = 0, neg = 0;
    for (int i = 0; i < 4; ++i) {
        Vector2 a = c[i], b = c[(i + 1) % 4];
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross > 0) ++pos;
        if (cross < 0) ++neg;
    }
    return pos == 0 || neg == 0;
}

// Calls `fn` on each live pointer handler of `g`. Handlers may add or destroy components and
// objects, so the list is taken first and each entry looked up again.
template <class Fn>
void ForHandlers(GameObject* g, Fn fn) {
    if (!g) return;
    std::vector<Ref<Component>> list;
    for (const auto& c : g->components())
        if (c && dynamic_cast<PointerHandler*>(c.get())) list.emplace_back(c.get());
    ObjectId owner = g->instanceId();
    for (const Ref<Component>& ref : list) {
        Component* c = ref.Get();
        if (!Object::Resolve(owner)) return;  // destroyed by an earlier handler
        if (!c || !c->isActiveAndEnabled()) continue;
        try {
            fn(*dynamic_cast<PointerHandler*>(c));
        } catch (const DeadReference& e) {
            Debug::Log(std::string("UI: ") + c->name() + ": " + e.what());
        }
    }
}

GameObject* FindUp(GameObject* g, bool press) {
    for (Transform* t = g ? g->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled() && (press ? h->WantsPress() : h->WantsDrag()))
                return t->gameObject();
    return nullptr;
}

// Extra scale about the pivot from an interface animation: "pulse" breathes by 6 % once a pass,
// "bump" swells by 25 % and settles.
float PoseScale(const GameObject* go) {
    auto* anim = go->GetComponent<Animator>();
    if (!anim || !anim->isActiveAndEnabled()) return 1.0f;
    AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
    const float pi = 3.14159265f;
    if (info.pose == "pulse") return 1.0f + 0.06f * std::sin(2 * pi * info.poseTime());
    if (info.pose == "bump") return 1.0f + 0.25f * std::sin(pi * Mathf::Clamp01(info.poseTime()));
    return 1.0f;
}

struct Frame {
    std::vector<OverlayQuad>& quads;
    std::vector<DrawnGraphic>& drawn;
    std::vector<OverlayModel>& models;
};

void Walk(Transform* t, const Rect& rect, const Affine2& mIn, float alpha, bool raycasts, Clip clip, Frame& out) {
    std::vector<OverlayQuad>& quads = out.quads;
    std::vector<DrawnGraphic>& drawn = out.drawn;
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    Affine2 m = mIn;
    if (float k = PoseScale(go); k != 1.0f) m = m * Affine2::Scale(k, k);
    if (auto* group = go->GetComponent<CanvasGroup>()) {
        alpha *= group->alpha;
        if (!group->blocksRaycasts) raycasts = false;
    }
    for (const auto& c : go->components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->enabled()) continue;
        size_t first = quads.size();
        g->Draw(rect, m, alpha, quads);
        size_t keep = first;
        for (size_t i = first; i < quads.size(); ++i)
            if (ClipQuad(quads[i], clip)) quads[keep++] = std::move(quads[i]);
        quads.resize(keep);
        DrawnGraphic d;
        d.graphic = g;
        d.corners[0] = m.Apply({rect.x, rect.y});
        d.corners[1] = m.Apply({rect.x + rect.width, rect.y});
        d.corners[2] = m.Apply({rect.x + rect.width, rect.y + rect.height});
        d.corners[3] = m.Apply({rect.x, rect.y + rect.height});
        d.hasClip = clip.on;
        d.clip[0] = clip.x0, d.clip[1] = clip.y0, d.clip[2] = clip.x1, d.clip[3] = clip.y1;
        d.raycast = raycasts && g->raycastTarget;
        drawn.push_back(d);
    }
    if (auto* model = go->GetComponent<UIModel>(); model && model->enabled()) {
        // 3D content below: the renderer places it here, between the quads drawn so far and the rest.
        const Vector3 s = t->localScale();
        const float det = std::fabs(m.a * m.d - m.b * m.c), own = std::fabs(s.x * s.y);
        OverlayModel om;
        om.root = go->instanceId();
        om.pivot = m.Apply({0, 0});
        om.pixelsPerUnit = own > 0 ? std::sqrt(det / own) : 0.0f;
        om.depth = t->localPosition().z;
        om.afterQuads = quads.size();
        if (om.pixelsPerUnit > 0) out.models.push_back(om);
        return;
    }
    if (auto* scroll = go->GetComponent<ScrollRect>(); scroll && scroll->enabled()) {
        Vector2 a = m.Apply(rect.min()), b = m.Apply(rect.max());
        Clip own{true, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        if (clip.on) {
            own.x0 = std::max(own.x0, clip.x0), own.y0 = std::max(own.y0, clip.y0);
            own.x1 = std::min(own.x1, clip.x1), own.y1 = std::min(own.y1, clip.y1);
        }
        clip = own;
    }
    // Children may be re-ordered or destroyed by nothing here, but copy anyway: graphics draw code
    // is ours, yet a text layout could someday call back.
    std::vector<Transform*> children = t->children();
    for (Transform* child : children) {
        auto* crt = child->gameObject()->GetComponent<RectTransform>();
        Walk(child, RectTransform::ChildRect(crt, rect), m * RectTransform::ChildToParent(*child, crt, rect), alpha, raycasts, clip,
             out);
    }
}

}  // namespace

EventSystem* EventSystem::current() { return Engine::Get().FindSubsystem<EventSystem>(); }

const std::vector<OverlayQuad>& EventSystem::BuildFrame() {
    quads_.clear();
    drawn_.clear();
    models_.clear();
    // The live canvases of the loaded scenes in the order a walk of the scenes would meet them
    // (scene, root, then sibling path: parents first); ties of sortingOrder keep that order.
    Engine& e = Engine::Get();
    const std::vector<int> handles = e.LoadedSceneHandles();
    std::vector<std::pair<std::vector<int>, Canvas*>> placed;
    for (Canvas* c : Canvas::All()) {
        GameObject* g = c->gameObject();
        if (!g || !g->activeInHierarchy() || !c->enabled() || g->GetComponent<Canvas>() != c) continue;
        std::vector<int> key;
        Transform* t = c->transform();
        for (; t->parent(); t = t->parent()) key.push_back(t->GetSiblingIndex());
        bool inScene = false;
        for (size_t h = 0; h < handles.size() && !inScene; ++h) {
            const std::vector<GameObject*>& roots = e.RootsOf(handles[h]);
            auto it = std::find(roots.begin(), roots.end(), t->gameObject());
            if (it == roots.end()) continue;
            key.push_back(static_cast<int>(it - roots.begin()));
            key.push_back(static_cast<int>(h));
            inScene = true;
        }
        if (!inScene) continue;
        std::reverse(key.begin(), key.end());
        placed.emplace_back(std::move(key), c);
    }
    std::sort(placed.begin(), placed.end());
    std::vector<Canvas*> canvases;
    for (auto& [key, c] : placed)
        if (Canvas::Of(*c->transform()) == c) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Frame out{quads_, drawn_, models_};
    for (Canvas* c : canvases) Walk(c->transform(), c->rect(), c->toScreen(), 1.0f, true, Clip{}, out);
    return quads_;
}

GameObject* EventSystem::RaycastTop(Vector2 p) {
    for (auto it = drawn_.rbegin(); it != drawn_.rend(); ++it) {
        if (!it->raycast) continue;
        Graphic* g = it->graphic.Get();
        if (!g || !g->isActiveAndEnabled()) continue;
        if (it->hasClip && (p.x < it->clip[0] || p.y < it->clip[1] || p.x > it->clip[2] || p.y > it->clip[3])) continue;
        if (InsideQuad(it->corners, p)) return g->gameObject();
    }
    return nullptr;
}

bool EventSystem::OverUi(Vector2 pos) { return RaycastTop(pos) != nullptr; }

bool EventSystem::IsPointerOverGameObject() {
    EventSystem* es = current();
    if (!es) return false;
    for (const Touch& t : Input::touches())
        if (es->OverUi(t.position)) return true;
    return es->OverUi(Input::mousePosition());
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
    EventSystem* es = current();
    if (!es) return false;
    if (pointerId < 0) return es->OverUi(Input::mousePosition());
    for (const Touch& t : Input::touches())
        if (t.fingerId == pointerId) return es->OverUi(t.position);
    return false;
}

bool EventSystem::PressPath(const std::string& path) {
    GameObject* g = GameObject::Find(path);
    if (!g) {
        Debug::Log("UI: nothing to press at \"" + path + "\"");
        return false;
    }
    PointerEventData data;
    data.pointerId = -2;  // not a real pointer
    Vector2 c[4];
    if (auto* rt = g->GetComponent<RectTransform>()) {
        rt->GetScreenCorners(c);
        data.position = data.pressPosition = (c[0] + c[2]) * 0.5f;
    }
    ForHandlers(g, [&](PointerHandler& h) { if (h.WantsPress()) h.OnPointerDown(data); });
    ForHandlers(g, [&](PointerHandler& h) { h.OnPointerUp(data); });
    ForHandlers(g, [&](PointerHandler& h) { h.OnPointerClick(data); });
    return true;
}

Vector2 EventSystem::ReferenceToWindow(Vector2 reference) {
    Engine& e = Engine::Get();
    for (int h : e.LoadedSceneHandles())
        for (GameObject* root : e.RootsOf(h))
            for (Canvas* c : root->GetComponentsInChildren<Canvas>())
                if (c->GetComponent<CanvasScaler>()) return reference * c->scaleFactor();
    // The default scaler: 1080 × 1920, halfway between matching width and height.
    float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
    return w > 0 && h > 0 ? reference * std::sqrt(w / 1080.0f * (h / 1920.0f)) : reference;
}

GameObject* EventSystem::pressed(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.press.Get();
}

void EventSystem::CancelPointer(int pointerId) {
    // Only marked here: a handler of this very pointer may be the caller.
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    it->second.cancelled = true;
    if (pointerId >= 0) cancelled_.insert(pointerId);
}

void EventSystem::Press(PointerState& p, Vector2 pos) {
    p.down = true;
    p.data.position = p.data.pressPosition = pos;
    p.data.delta = {};
    p.data.dragging = false;
    GameObject* hit = RaycastTop(pos);
    p.press = FindUp(hit, true);
    p.drag = FindUp(hit, false);
    p.eligibleForClick = static_cast<bool>(p.press);
    PointerEventData data = p.data;
    ForHandlers(p.press.Get(), [&](PointerHandler& h) { if (h.WantsPress()) h.OnPointerDown(data); });
}

void EventSystem::Move(PointerState& p, Vector2 pos) {
    p.data.delta = pos - p.data.position;
    p.data.position = pos;
    GameObject* drag = p.drag.Get();
    if (!drag) return;
    bool moved = p.data.delta.x != 0 || p.data.delta.y != 0;
    if (!p.data.dragging && moved) {
        bool same = p.drag == p.press;
        if (same || Vector2::Distance(pos, p.data.pressPosition) >= kDragThreshold) {
            p.data.dragging = true;
            if (!same && p.press) {
                PointerEventData data = p.data;
                ForHandlers(p.press.Get(), [&](PointerHandler& h) { h.OnPointerUp(data); });
                p.press.Reset();
                p.eligibleForClick = false;
            }
            PointerEventData data = p.data;
            ForHandlers(drag, [&](PointerHandler& h) { if (h.WantsDrag()) h.OnBeginDrag(data); });
        }
    }
    if (p.cancelled) return;
    if (p.data.dragging && moved) {
        PointerEventData data = p.data;
        ForHandlers(p.drag.Get(), [&](PointerHandler& h) { if (h.WantsDrag()) h.OnDrag(data); });
    }
}

void EventSystem::ReleasePointer(PointerState& p, Vector2 pos) {
    Move(p, pos);
    p.down = false;
    if (p.cancelled) return;
    PointerEventData data = p.data;
    GameObject* press = p.press.Get();
    if (press) {
        ForHandlers(press, [&](PointerHandler& h) { h.OnPointerUp(data); });
        if (p.eligibleForClick && Object::Resolve(press->instanceId())) {
            // A click needs the release over the pressed object (or a child of it).
            bool over = false;
            for (Transform* t = RaycastTop(pos) ? RaycastTop(pos)->transform() : nullptr; t; t = t->parent())
                if (t->gameObject() == press) over = true;
            if (over && !p.cancelled) ForHandlers(press, [&](PointerHandler& h) { h.OnPointerClick(data); });
        }
    }
    if (p.data.dragging && !p.cancelled) ForHandlers(p.drag.Get(), [&](PointerHandler& h) { h.OnEndDrag(data); });
}

void EventSystem::BeginFrame() {
    // Pointers hit what the last frame showed (the list Render made), which is what the player
    // aimed at; layout is not redone here.
    for (auto& [id, p] : pointers_) p.seen = false;
    auto state = [&](int id) -> PointerState& {
        PointerState& p = pointers_[id];
        p.data.pointerId = id;
        p.seen = true;
        return p;
    };
    // The mouse is pointer -1. A touch screen also reports each finger as mouse presses (the
    // window layer and input replays feed both), so while any finger is down or just lifted the
    // mouse starts no press of its own: a tap must click once, or a toggle would flip twice.
    Vector2 mouse = Input::mousePosition();
    bool mouseKnown = pointers_.count(-1) > 0;
    bool fingers = !Input::touches().empty() ||
                   std::any_of(pointers_.begin(), pointers_.end(), [](const auto& kv) { return kv.first >= 0; });
    if ((Input::GetMouseButtonDown(0) && !fingers) || mouseKnown) {
        PointerState& p = state(-1);
        if (Input::GetMouseButtonDown(0) && !p.down) Press(p, mouse);
        else if (p.down) Move(p, mouse);
        if (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0)) ReleasePointer(p, mouse);
    }
    for (const Touch& t : Input::touches()) {
        bool known = pointers_.count(t.fingerId) > 0;
        bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (cancelled_.count(t.fingerId)) {  // let go by a control: ignored until lifted
            if (ended) cancelled_.erase(t.fingerId);
            continue;
        }
        // A tap that began and ended within one frame arrives as ended only.
        bool tap = !known && t.phase == TouchPhase::Ended;
        if (!known && t.phase != TouchPhase::Began && !tap) continue;
        PointerState& p = state(t.fingerId);
        if ((t.phase == TouchPhase::Began || tap) && !p.down) Press(p, t.position);
        else if (t.phase == TouchPhase::Moved) Move(p, t.position);
        if (ended) ReleasePointer(p, t.position);
    }
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (!it->second.seen && it->second.down && !it->second.cancelled) ReleasePointer(it->second, it->second.data.position);
        if (!it->second.down || it->second.cancelled) it = pointers_.erase(it);
        else ++it;
    }
}

void EventSystem::Render() {
    BuildFrame();
    const size_t before = Overlay::Quads().size();
    for (const OverlayQuad& q : quads_) Overlay::Add(q);
    for (OverlayModel m : models_) {
        m.afterQuads += before;
        Overlay::AddModel(m);
    }
}

void EventSystem::SceneUnloaded() {
    pointers_.clear();
    cancelled_.clear();
    drawn_.clear();
    quads_.clear();
    models_.clear();
}

}  // namespace ash
