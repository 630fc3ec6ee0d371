#include "game/ui/LocalizedText.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"
#include "game/ui/Localization.h"

namespace game {

ASH_DEFINE_COMPONENT(LocalizedText)

void LocalizedText::Reflect(ash::TypeInfo& t) { ash::TypeBuilder<LocalizedText>(t).Field("key", &LocalizedText::key); }

void LocalizedText::Update() {
    if (language_ != Localization::CurrentLanguage()) Apply();
}

void LocalizedText::Apply() {
    const std::string& language = Localization::CurrentLanguage();
    if (language == language_) return;
    auto* text = GetComponent<ash::Text>();
    if (!text || key.empty()) {
        if (language_.empty()) ash::Debug::Log(name() + ": a localized text needs a Text and a key");
        language_ = language;
        return;
    }
    const bool overwritten = !language_.empty() && text->text != shown_;
    language_ = language;
    if (overwritten) return;
    shown_ = Txt(key);
    text->text = shown_;
}

}  // namespace game
