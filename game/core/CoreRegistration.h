#pragma once

namespace game {

// Registers the types of the game manager, the registry, the camera framing, the sound manager,
// the loader and the placeholders they call, so content finds them by name. Idempotent.
void RegisterCoreComponents();

// Builds the loader scene (scene 0): one object carrying the LevelLoader.
bool BuildLoaderScene();

}  // namespace game
