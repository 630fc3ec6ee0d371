#pragma once
// The interface module: include this for everything the game uses of it.
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace ash {

// Adds the event system (layout, drawing, pointers) to the engine once and registers the
// interface component types.
void InstallUI();

}  // namespace ash
