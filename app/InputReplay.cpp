#include "app/InputReplay.h"

#include <fstream>
#include <sstream>

#include "engine/core/Debug.h"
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
    std::ifstream in(path);
    if (!in) {
        ash::Debug::Log("Input file " + path + " cannot be read");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    if (!Parse(ss.str(), error)) {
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
