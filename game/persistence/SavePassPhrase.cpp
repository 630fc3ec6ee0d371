/*
 * Supplies the pass phrase set by the build, as one string created on the first call and shared
 * afterwards.
 */
#include "game/persistence/SavePassPhrase.h"

#ifndef ASHFALLOW_SAVE_PASSPHRASE
#error "ASHFALLOW_SAVE_PASSPHRASE must be defined by the build (the CMake cache variable of the same name)"
#endif

namespace game::SaveSystem {

const std::string& SavePassPhrase() {
    static const std::string phrase = ASHFALLOW_SAVE_PASSPHRASE;
    return phrase;
}

}  // namespace game::SaveSystem
