/*
 * Writes a key's translation into the text component on the same object, when enabled and after a
 * language change.
 */
#include "game/ui/LocalizedText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"
#include "game/ui/Localization.h"

namespace game {

ASH_DEFINE_COMPONENT(LocalizedText)

void LocalizedText::Reflect(ash::TypeInfo& t) { ash::TypeBuilder<LocalizedText>(t).Field("key", &LocalizedText::key); }

void LocalizedText::OnEnable() { Refresh(); }

void LocalizedText::LateUpdate() {
    if (revision_ != Localization::Revision()) Refresh();
}

void LocalizedText::Refresh() {
    // Recorded before the early return, so an object without a text or key is not retried each
    // frame.
    revision_ = Localization::Revision();
    auto* text = gameObject()->GetComponent<ash::Text>();
    if (!text || key.empty()) return;
    // Captured once, before the first write; later the component may hold a translation.
    if (!haveFallback_) {
        fallback_ = text->text;
        haveFallback_ = true;
    }
    text->text = Localization::Has(key) ? Localization::Get(key) : fallback_;
}

}  // namespace game
