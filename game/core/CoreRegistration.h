#pragma once

namespace game {

// Registers the types of the game manager, the registry, the camera framing, the sound manager,
// the loader and the placeholders they call, and installs the humans, zombies and world objects,
// so content finds every game type by name. Idempotent.
void RegisterCoreComponents();

// Builds the loader scene (scene 0): one object carrying the LevelLoader.
bool BuildLoaderScene();

}  // namespace game
