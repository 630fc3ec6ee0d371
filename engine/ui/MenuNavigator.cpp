/*
 * Picks a control by direction for players without a pointer. Each move gathers the controls
 * afresh from the menu's tree, compares their centres in window pixels and hands the winner to
 * Select, the one place where the highlight changes hands. Submit and Nudge act on that choice and
 * ask again whether it is interactable, since this may have changed after it was chosen.
 */
#include "engine/ui/MenuNavigator.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace ash {

namespace {

// Parents come before their children. An inactive object cuts off its whole subtree, while under a
// control that is not interactable the search goes on. An object gives at most one control: button
// before toggle before slider.
void Gather(Transform* t, std::vector<Selectable*>& out) {
    GameObject* g = t->gameObject();
    if (!g->activeSelf()) return;
    Selectable* s = g->GetComponent<Button>();
    if (!s) s = g->GetComponent<Toggle>();
    if (!s) s = g->GetComponent<Slider>();
    if (s && s->IsInteractable()) out.push_back(s);
    for (int i = 0; i < t->childCount(); ++i) Gather(t->GetChild(i), out);
}

Vector2 Centre(Selectable* s) {
    auto* rt = s->GetComponent<RectTransform>();
    if (!rt) return {};
    Vector2 c[4];
    rt->GetScreenCorners(c);
    return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
}

}  // namespace

void MenuNavigator::SetMenu(GameObject* menu) {
    if (menu_.Get() == menu) return;
    // Must come before the switch to the new menu, so that the old choice loses its highlight.
    Select(nullptr);
    menu_ = menu;
}

void MenuNavigator::Select(Selectable* s) {
    if (Selectable* old = selected_.Get()) old->highlighted = false;
    selected_ = s;
    if (s) s->highlighted = true;
}

void MenuNavigator::Move(Vector2 dir) {
    GameObject* m = menu_.Get();
    if (!m) return;
    std::vector<Selectable*> all;
    Gather(m->transform(), all);
    if (all.empty()) return Select(nullptr);
    Selectable* cur = selected_.Get();
    if (!cur || !cur->IsInteractable()) {
        // Top left first: highest, then leftmost.
        Selectable* best = all.front();
        for (Selectable* s : all) {
            Vector2 a = Centre(s), b = Centre(best);
            // Centres within one pixel in height count as one row: with y at 300.4 and 300 the
            // smaller x decides.
            if (a.y > b.y + 1 || (std::fabs(a.y - b.y) <= 1 && a.x < b.x)) best = s;
        }
        return Select(best);
    }
    const Vector2 from = Centre(cur);
    const float len = dir.magnitude();
    if (len <= 0) return;
    const Vector2 d = dir / len;
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Selectable* s : all) {
        if (s == cur) continue;
        const Vector2 v = Centre(s) - from;
        const float dist = v.magnitude();
        // A control on the very same centre has no direction, and dividing by its distance would
        // fail.
        if (dist <= 0) continue;
        // Cosine of the angle to dir. 100 px straight ahead scores 100 * (2 - 1) = 100; 80 px away
        // with cosine 0.6 scores 80 * 1.4 = 112 and loses.
        const float along = (v.x * d.x + v.y * d.y) / dist;
        if (along < 0.5f) continue;  // more than 60° off the direction
        // Straight ahead beats a little closer but off to the side.
        const float score = dist * (2.0f - along);
        if (score < bestScore) bestScore = score, best = s;
    }
    // With nothing in that direction the choice stays; moves do not wrap around.
    if (best) Select(best);
}

bool MenuNavigator::Submit() {
    Selectable* s = selected_.Get();
    if (!s || !s->IsInteractable()) return false;
    if (auto* b = dynamic_cast<Button*>(s)) b->Press();
    else if (auto* t = dynamic_cast<Toggle*>(s)) t->SetIsOn(!t->isOn());
    else return false;
    return true;
}

bool MenuNavigator::Nudge(float step) {
    // The cast of a null choice gives null too, so this also covers an empty choice.
    auto* sl = dynamic_cast<Slider*>(selected_.Get());
    if (!sl || !sl->IsInteractable()) return false;
    sl->SetValue(sl->value() + step * (sl->maxValue - sl->minValue));
    return true;
}

}  // namespace ash
