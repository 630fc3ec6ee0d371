/*
 * Sets up the interface in one call. The lookup keeps a repeated call from adding a second event
 * system; the TypeOf calls are made without using their results.
 */
#include "engine/ui/UI.h"

#include <memory>

#include "engine/core/Engine.h"

namespace ash {

void InstallUI() {
    Engine& e = Engine::Get();
    if (!e.FindSubsystem<EventSystem>()) e.AddSubsystem(std::make_shared<EventSystem>());
    TypeOf<RectTransform>();
    TypeOf<Canvas>();
    TypeOf<CanvasScaler>();
    TypeOf<CanvasGroup>();
    TypeOf<Image>();
    TypeOf<Text>();
    TypeOf<Button>();
    TypeOf<Toggle>();
    TypeOf<Slider>();
    TypeOf<ScrollRect>();
    TypeOf<FixedJoystick>();
    TypeOf<UIModel>();
}

}  // namespace ash
