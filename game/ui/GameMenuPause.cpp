/*
 * Binds the pause menu's buttons and carries the game into and out of the pause. Wiring comes
 * first: the menu button leads to opening, the close and resume buttons to closing. Both methods
 * check whether the menu is already active, so a repeated press changes nothing. Opening shuts off
 * input and stops time; closing restarts time, but hands input back only to a player object tagged
 * human and not dead.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanScript.h"
#include "game/ui/GameMenuHandler.h"

namespace game {

void GameMenuHandler::WirePauseMenu() {
    AssetsHolder* ah = Assets();
    ash::GameObject* menu = ah ? ah->mainMenuObj.Get() : nullptr;
    // The listeners hold this reference and test it on the click, so a button that outlives the
    // handler does nothing instead of calling into a dead object.
    ash::Ref<GameMenuHandler> self(this);
    auto listen = [&](ash::GameObject* g, void (GameMenuHandler::*op)()) {
        if (auto* b = g ? g->GetComponent<ash::Button>() : nullptr)
            b->onClick.AddListener([self, op] {
                if (self) (self.Get()->*op)();
            });
    };
    // The buttons' content calls play the click; the opening and closing come from here.
    listen(ah ? ah->mainMenuButton.Get() : nullptr, &GameMenuHandler::MainMenuOpenButton);
    if (!menu) return;
    for (const char* close : {"CloseButton", "ResumeButton"})
        if (ash::Transform* t = menu->transform()->Find(close)) listen(t->gameObject(), &GameMenuHandler::MainMenuCloseButton);
}

void GameMenuHandler::MainMenuOpenButton() {
    AssetsHolder* ah = Assets();
    GameManagerScript* gm = Manager();
    ash::GameObject* menu = ah ? ah->mainMenuObj.Get() : nullptr;
    if (!menu || menu->activeSelf() || leaving_) return;
    if (gm) gm->disableInput = true;
    WeaponButtonsHide();
    menu->SetActive(true);
    SetButtonsActive(false);
    if (ash::GameObject* arrow = ah->attackArrowObj.Get()) arrow->SetActive(false);
    ash::Time::timeScale = 0.0f;
}

void GameMenuHandler::MainMenuCloseButton() {
    AssetsHolder* ah = Assets();
    GameManagerScript* gm = Manager();
    ash::GameObject* menu = ah ? ah->mainMenuObj.Get() : nullptr;
    if (!menu || !menu->activeSelf()) return;
    menu->SetActive(false);
    ash::GameObject* p = gm ? gm->player.Get() : nullptr;
    auto* h = p ? p->GetComponent<HumanScript>() : nullptr;
    if (p && p->CompareTag("human") && h && !h->isDead) gm->disableInput = false;
    SetButtonsActive(true);
    ash::Time::timeScale = 1.0f;
}

}  // namespace game
