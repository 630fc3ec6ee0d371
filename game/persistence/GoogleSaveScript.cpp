#include "game/persistence/GoogleSaveScript.h"

namespace game {

namespace {
bool initialized_ = false;
}

void GoogleSaveScript::Initialize(bool debug) {
    (void)debug;
    initialized_ = true;
}

void GoogleSaveScript::Auth(const std::function<void(bool)>& onAuth) {
    if (onAuth) onAuth(false);
}

bool GoogleSaveScript::initialized() { return initialized_; }

}  // namespace game
