#pragma once

namespace game {

// Registers the door, furniture, rebuild and roof components so content can name them.
void InstallWorld();

}  // namespace game
