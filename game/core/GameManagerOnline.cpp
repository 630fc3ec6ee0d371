// The game manager's calls into the cloud: without a sign-in there is no cloud save to fetch or upload.
#include "engine/core/Coroutine.h"
#include "engine/core/Debug.h"
#include "game/core/GameManagerScript.h"
#include "game/persistence/GoogleSaveScript.h"

namespace game {

void GameManagerScript::RetrieveSaveFromGoogle() {}

void GameManagerScript::WriteSaveToGoogle() {
    if (!GoogleSaveScript::IsAuthenticated()) ash::Debug::Log("not signed in");
}

}  // namespace game
