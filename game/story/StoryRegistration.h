#pragma once

namespace game {
// Registers the story levels' component types so level files can place them.
void RegisterStoryTypes();
}  // namespace game
