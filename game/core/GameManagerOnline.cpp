// The game manager's calls into the cloud: the cloud save is fetched and offered, and uploaded,
// through the game services.
#include "engine/core/Coroutine.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/persistence/GoogleSaveScript.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"

namespace game {

void GameManagerScript::RetrieveSaveFromGoogle() {
    // Until the cloud answers, the menu says it is looking and offers nothing to take.
    if (ash::GameObject* menu = AH ? AH->googleSaveMenuObj.Get() : nullptr) {
        if (ash::Transform* t = menu->transform()->Find("Text"))
            if (auto* text = t->gameObject()->GetComponent<ash::Text>()) text->text = Txt("UI/CloudChecking");
        if (ash::Transform* ok = menu->transform()->Find("OkButton")) ok->gameObject()->SetActive(false);
    }
    ash::Ref<GameManagerScript> self(this);
    GoogleSaveScript::ReadSaveData(GoogleSaveScript::DEFAULT_SAVE_NAME, [self](int status, std::optional<std::string> bytes) {
        if (self) self->OfferCloudSave(status, bytes);
    });
}

void GameManagerScript::OfferCloudSave(int status, const std::optional<std::string>& bytes) {
    ash::GameObject* menu = AH ? AH->googleSaveMenuObj.Get() : nullptr;
    ash::Transform* textT = menu ? menu->transform()->Find("Text") : nullptr;
    ash::Transform* okT = menu ? menu->transform()->Find("OkButton") : nullptr;
    auto* message = textT ? textT->gameObject()->GetComponent<ash::Text>() : nullptr;
    std::optional<SaveClass> save;
    if (status == GoogleSaveScript::kSuccess && bytes && !bytes->empty()) save = cryptography().Decrypt(*bytes);
    // A record that names no level of the game is as unreadable as one that does not decrypt.
    if (save && (save->level < SaveStore::kFirstLevel || save->level > SaveStore::kLastLevel)) {
        ash::Debug::Log("Cloud save names level " + std::to_string(save->level) + ", which is not a level; it is not offered");
        save.reset();
    }
    if (!save) {
        if (message) message->text = Txt("UI/SomethingWrong");
        if (okT) okT->gameObject()->SetActive(false);
        return;
    }
    googleSave = save;
    ash::Time::timeScale = 0.0f;
    disableInput = true;
    if (GMH) GMH->SetButtonsActive(false);
    if (message) message->text = Txt(googleSave->level < level ? "UI/HaveOldGoogleSave" : "UI/HaveGoogleSave", googleSave->level);
    if (okT) okT->gameObject()->SetActive(true);
    if (menu) {
        menu->SetActive(true);
        menu->transform()->SetAsLastSibling();
    }
}

void GameManagerScript::WriteSaveToGoogle() {
    if (!GoogleSaveScript::IsAuthenticated()) {
        ash::Debug::Log("cloud save: not signed in, nothing uploaded");
        return;
    }
    std::optional<std::string> text = SaveSystem::FileSave(SaveSystem::FileFormat::Xml).ReadFromFile(store_.FilePath());
    if (text && !text->empty()) GoogleSaveScript::WriteSaveData(*text);
}

}  // namespace game
