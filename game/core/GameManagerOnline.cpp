// The game manager's calls into online services that do not answer yet: no country answer leaves
// the advert reward multiplier at 1; without a sign-in there is no cloud save to fetch or upload.
#include "engine/core/Coroutine.h"
#include "game/core/GameManagerScript.h"

namespace game {

ash::Routine GameManagerScript::DetectCountry() { co_return; }

void GameManagerScript::RetrieveSaveFromGoogle() {}

void GameManagerScript::WriteSaveToGoogle() {}

}  // namespace game
