#include "app/InputReplay.h"

#include "engine/core/Debug.h"
#include "engine/core/FileRead.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#if ASH_APP_WITH_UI
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Toggle.h"
#endif

namespace app {

InputReplay::InputReplay() {
#if ASH_APP_WITH_UI
    SetPressHandler([](const std::string& path) {
        ash::GameObject* g = ash::GameObject::Find(path);
        ash::Button* b = g ? g->GetComponent<ash::Button>() : nullptr;
        // A toggle (the light, walk-only) takes the press as a click on it.
        if (!b) return g && g->GetComponent<ash::Toggle>() && ash::EventSystem::PressPath(path);
        if (!b->isActiveAndEnabled() || !b->IsInteractable()) {
            ash::Debug::Log("Input replay: " + path + " is not pressable now");
            return true;
        }
        b->Press();
        return true;
    });
#endif
}

bool InputReplay::Load(const std::string& path) {
    // A recorded timeline is a few kilobytes a minute; a day of it stays under this.
    constexpr size_t kMaxBytes = 16u << 20;
    std::string text, error;
    if (!ash::ReadRegularFile(path, kMaxBytes, text, error)) {
        ash::Debug::Log("Input file " + path + " cannot be read: " + error);
        return false;
    }
    if (!Parse(text, error)) {
        ash::Debug::Log("Input file " + path + " is not usable: " + error);
        return false;
    }
    return true;
}

void InputReplay::ApplyNow() {
    // The frame just run counted towards game time unless time was stopped during it.
    if (ash::Time::timeScale == 0.0f) stoppedSeconds_ += ash::Time::unscaledDeltaTime;
    clock_ = ash::Time::time + stoppedSeconds_;
    Apply(clock_);
}

}  // namespace app
