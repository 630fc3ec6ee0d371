#pragma once

#include <string>

#include "engine/core/Component.h"

namespace game {

// Beside a canvas text: keeps the text that of `key` in the current language, from when it is
// shown and again at every change of language, so every visible label follows the language
// buttons at once. A key without a translation leaves the text as the content wrote it.
class LocalizedText : public ash::Component {
    ASH_COMPONENT(LocalizedText)

public:
    std::string key;

    void OnEnable() override;
    void LateUpdate() override;
    // Writes the text now.
    void Refresh();

private:
    int revision_ = -1;  // the language revision last written
    std::string fallback_;  // the content's own text, shown where the table has no entry
    bool haveFallback_ = false;
};

}  // namespace game
