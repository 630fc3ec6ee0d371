#pragma once

#include <string>

#include "engine/core/Component.h"

namespace game {

// A fixed text of the interface (a menu's title, a button's caption) shown in the current
// language: the Text beside it takes the translation of `key` when the object wakes, when it is
// shown and whenever the language changes. A text the game has written over it since (a score,
// a count) is the game's and stays.
class LocalizedText : public ash::Component {
    ASH_COMPONENT(LocalizedText)

public:
    std::string key;  // e.g. "UI/LostTitle"

    void Awake() override { Apply(); }
    void OnEnable() override { Apply(); }
    void Update() override;
    // Puts the current language's text in, unless it is already there or the game's own text is.
    void Apply();

private:
    std::string language_;  // the language of the text last put in; empty before the first
    std::string shown_;     // that text
};

}  // namespace game
