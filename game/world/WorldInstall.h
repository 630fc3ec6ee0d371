#pragma once

namespace game {

// Registers the door, elevator, light switch, furniture, rebuild and roof components so content can name them.
void InstallWorld();

}  // namespace game
