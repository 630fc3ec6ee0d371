/*
 * Connects the save store's failure handler to a prefab that shows a translated message and then
 * removes itself. Install must run first for failures to reach Report, which creates the object;
 * its Start fills in the texts and its Update counts down to its destruction.
 */
#include "game/ui/SaveFailedNotice.h"

#include "engine/content/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/persistence/SaveStore.h"
#include "game/ui/Localization.h"

namespace game {

ASH_DEFINE_COMPONENT(SaveFailedNotice)

void SaveFailedNotice::Reflect(ash::TypeInfo&) {}

namespace {

// Kept outside the component, so the flag exists before a notice does and outlasts its
// destruction.
bool& Shown() {
    static bool shown = false;
    return shown;
}

}  // namespace

void SaveFailedNotice::Install() {
    SaveStore::SetFailureHandler([](const std::string&) { Report(); });
}

bool SaveFailedNotice::shown() { return Shown(); }
void SaveFailedNotice::Forget() { Shown() = false; }

void SaveFailedNotice::Report() {
    if (Shown()) return;
    // Set before the prefab is created, so a failed attempt also counts and is not repeated at
    // each failed save.
    Shown() = true;
    ash::ContentError err;
    ash::GameObject* notice = ash::Content::Get().InstantiatePrefab(kPrefab, nullptr, err);
    if (!notice) {
        ash::Debug::Log("The notice that progress was not saved cannot be shown: " + err.Line());
        return;
    }
    ash::DontDestroyOnLoad(notice);
}

void SaveFailedNotice::Start() {
    for (ash::Text* t : gameObject()->GetComponentsInChildren<ash::Text>(true)) t->text = Txt(kTextKey);
}

void SaveFailedNotice::Update() {
    // Real time: the notice goes on counting while a menu has stopped the game.
    seconds_ += ash::Time::unscaledDeltaTime;
    if (seconds_ >= kSeconds) ash::Destroy(gameObject());
}

}  // namespace game
