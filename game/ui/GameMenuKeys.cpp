// Keyboard use of the menus: Tab and the arrow keys move a frame from control to control of the
// topmost open menu in reading order, Enter or Space presses the framed button or flips the framed
// switch, left and right move a framed slider. A gamepad's d-pad and A do what the arrows and Enter
// do. Escape is handled with the menus themselves.
#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/core/AssetsHolder.h"
#include "game/ui/DesktopControls.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/MenuParts.h"

namespace game {

using namespace menu;

namespace {

// A framed slider moves a tenth of its range per key press.
constexpr float kSliderStep = 0.1f;
// Controls whose centres lie within this many window pixels in height read as one row.
constexpr float kRowTolerance = 12.0f;
// The frame stands this far outside its control, in canvas units, and is this thick.
constexpr float kFrameMargin = 10.0f;
constexpr float kFrameWidth = 6.0f;
const ash::Color kFrameColour(1.0f, 0.85f, 0.2f, 1.0f);

bool AnyKeyDown(std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (ash::Input::GetKeyDown(k)) return true;
    return false;
}

}  // namespace

ash::GameObject* GameMenuHandler::TopMenu() const {
    AssetsHolder* ah = Assets();
    if (!ah) return nullptr;
    // Inner menus first: each lies over the one it was opened from.
    ash::GameObject* more = Child(ah->mainMenuObj.Get(), "More");
    for (ash::GameObject* m : {DesktopControls::KeysMenu(), ah->notEnoughCoinsMenu.Get(), ah->buyMoneyMenuObj.Get(), ah->infoMenuObject.Get(), ah->shopMenuObj.Get(),
                               ah->equipmentMenuObj.Get(), more, ah->mainMenuObj.Get(), ah->googleSaveMenuObj.Get(),
                               ah->restartMenuObj.Get(), ah->lostMenuObj.Get(), ah->winMenuObj.Get()})
        if (Shown(m)) return m;
    return nullptr;
}

std::vector<ash::Selectable*> GameMenuHandler::MenuControls(ash::GameObject* top) const {
    std::vector<ash::Selectable*> out;
    if (!top) return out;
    AssetsHolder* ah = Assets();
    ash::GameObject* inner[] = {DesktopControls::KeysMenu(), ah ? ah->notEnoughCoinsMenu.Get() : nullptr, ah ? ah->buyMoneyMenuObj.Get() : nullptr,
                                Child(ah ? ah->mainMenuObj.Get() : nullptr, "More")};
    for (ash::Selectable* s : top->GetComponentsInChildren<ash::Selectable>()) {
        if (!s->IsInteractable()) continue;
        // A control of an inner page belongs to that page.
        bool nested = false;
        for (ash::GameObject* g : inner)
            if (g && g != top && s->transform()->IsChildOf(g->transform())) nested = true;
        if (!nested) out.push_back(s);
    }
    // Reading order by the controls' centres on the screen: rows from the top, left to right.
    auto centre = [](ash::Selectable* s) {
        ash::Vector2 c[4];
        if (auto* rt = s->GetComponent<ash::RectTransform>()) rt->GetScreenCorners(c);
        return ash::Vector2{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    };
    std::stable_sort(out.begin(), out.end(), [&](ash::Selectable* a, ash::Selectable* b) {
        const ash::Vector2 pa = centre(a), pb = centre(b);
        if (std::abs(pa.y - pb.y) > kRowTolerance) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return out;
}

void GameMenuHandler::FrameControl(ash::Selectable* s) {
    if (ash::Selectable* old = focused_.Get()) old->highlighted = false;
    if (s) s->highlighted = true;
    focused_ = s;
    ash::GameObject* frame = focusFrame_.Get();
    if (!frame) {
        frame = ash::GameObject::Create("MenuFocus");
        frame->AddComponent<ash::RectTransform>();
        // Four thin bars around the control: left, right, bottom, top.
        const ash::Vector2 mins[] = {{0, 0}, {1, 0}, {0, 0}, {0, 1}}, maxs[] = {{0, 1}, {1, 1}, {1, 0}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            ash::GameObject* bar = ash::GameObject::Create("Bar", frame->transform());
            auto* rt = bar->AddComponent<ash::RectTransform>();
            rt->anchorMin = mins[i];
            rt->anchorMax = maxs[i];
            rt->sizeDelta = i < 2 ? ash::Vector2{kFrameWidth, 0} : ash::Vector2{0, kFrameWidth};
            auto* img = bar->AddComponent<ash::Image>();
            img->color = kFrameColour;
            img->raycastTarget = false;
        }
        focusFrame_ = frame;
    }
    if (!s) {
        frame->SetActive(false);
        return;
    }
    frame->transform()->SetParent(s->transform(), false);
    frame->transform()->SetAsLastSibling();
    auto* rt = frame->GetComponent<ash::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {2 * kFrameMargin, 2 * kFrameMargin};
    frame->SetActive(true);
}

void GameMenuHandler::MenuKeys() {
    ash::GameObject* top = TopMenu();
    ash::Selectable* current = focused_.Get();
    if (!top) {
        if (current || focusFrame_) FrameControl(nullptr);
        return;
    }
    const bool shift = ash::Input::GetKey("left shift") || ash::Input::GetKey("right shift");
    const bool next = AnyKeyDown({"down", "pad dpdown"}) || (ash::Input::GetKeyDown("tab") && !shift);
    const bool previous = AnyKeyDown({"up", "pad dpup"}) || (ash::Input::GetKeyDown("tab") && shift);
    const bool left = AnyKeyDown({"left", "pad dpleft"}), right = AnyKeyDown({"right", "pad dpright"});
    const bool submit = AnyKeyDown({"return", "space", "keypad enter", "pad a"});
    if (!next && !previous && !left && !right && !submit) {
        // A frame left on a control that went away (a page closed) goes too.
        if (current && (!current->IsInteractable() || !current->transform()->IsChildOf(top->transform()))) FrameControl(nullptr);
        return;
    }
    std::vector<ash::Selectable*> controls = MenuControls(top);
    if (controls.empty()) return;
    auto at = std::find(controls.begin(), controls.end(), current);
    if (at == controls.end()) {
        // The first key only shows where the frame starts.
        FrameControl(controls.front());
        return;
    }
    auto* slider = dynamic_cast<ash::Slider*>(current);
    if (slider && (left || right)) {
        const float step = (slider->maxValue - slider->minValue) * kSliderStep;
        slider->SetValue(std::clamp(slider->value() + (right ? step : -step), slider->minValue, slider->maxValue));
        return;
    }
    if (submit) {
        if (auto* b = dynamic_cast<ash::Button*>(current)) b->Press();
        if (auto* t = dynamic_cast<ash::Toggle*>(current)) t->SetIsOn(!t->isOn());
        return;
    }
    const size_t i = static_cast<size_t>(at - controls.begin());
    const size_t n = controls.size();
    FrameControl(controls[(next || right) ? (i + 1) % n : (i + n - 1) % n]);
}

}  // namespace game
