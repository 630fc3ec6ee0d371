// The menu handler's game-services menus: the cloud-save choice, the cloud account panel with its
// typed fields, and the game's own achievements and leaderboard screens.
#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteLibrary.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/HumanScript.h"
#include "game/persistence/AchievementBook.h"
#include "game/persistence/GoogleSaveScript.h"
#include "game/persistence/WebDavGameServices.h"
#include "game/ui/GameMenuHandler.h"
#include "game/ui/Localization.h"
#include "game/ui/MenuParts.h"

namespace game {

using namespace menu;

namespace {

// CanvasMenu looks these names up from the root, so they must match the scene's objects. When one
// is not found, the functions that open a menu return before they hide anything.
constexpr const char* kCloudMenu = "CloudMenu";
constexpr const char* kAchievementsMenu = "AchievementsMenu";
constexpr const char* kLeaderboardMenu = "LeaderboardMenu";
// Compared with std::string::size(), so the limit counts bytes: a letter of two UTF-8 bytes uses
// up two of the 256.
constexpr size_t kMaxFieldChars = 256;  // an address, a name or an app password fits easily
// Also fills the progress bar of an unlocked achievement, so a change here recolours that screen
// too.
const ash::Color kFieldFocused(0.184f, 0.62f, 0.494f, 1.0f);
const ash::Color kFieldIdle(0.173f, 0.227f, 0.263f, 1.0f);
const ash::Color kLocked(0.35f, 0.4f, 0.43f, 1.0f);

void SetText(ash::GameObject* g, const std::string& text) {
    if (auto* t = Part<ash::Text>(g)) t->text = text;
}

// A menu of the canvas by name, found while hidden too.
ash::GameObject* CanvasMenu(ash::Component& from, const char* name) { return Child(from.transform()->root()->gameObject(), name); }

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is 0xC3 0xA9, and just
// the first byte adds a bullet. The row stops at 32 bullets, so a 40-character password looks the
// same as one of 32.
std::string Masked(const std::string& password) {
    std::string dots;
    for (size_t i = 0, n = 0; i < password.size() && n < 32; ++i)
        if ((static_cast<unsigned char>(password[i]) & 0xC0) != 0x80) dots += "\xE2\x80\xA2", ++n;  // one bullet per character
    return dots;
}

// Strips the trailing continuation bytes first, then the byte that leads them. For "a€" (61 E2 82
// AC) the loop drops AC and 82, the last step drops E2, and "a" is left. An empty string stays
// empty.
void PopLastCharacter(std::string& s) {
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    if (!s.empty()) s.pop_back();
}

// Null when there are no services or when the current ones are of another kind; callers test for
// it.
WebDavGameServices* Dav() { return dynamic_cast<WebDavGameServices*>(GoogleSaveScript::services()); }

}  // namespace

// ---- the cloud-save choice

void GameMenuHandler::GoogleSaveMenuOkButton() {
    GameManagerScript* gm = Manager();
    AssetsHolder* ah = Assets();
    // Takes the cloud's record: it is stored as this device's save first, and its level is set
    // before RestartMenuOkButton, which is passed no level. Without a record the button just
    // closes the menu.
    if (gm && gm->googleSave) {
        gm->SaveGameWithSaveClass(*gm->googleSave);
        gm->level = gm->googleSave->level;
        RestartMenuOkButton();
    }
    if (ah) Show(ah->googleSaveMenuObj.Get(), false);
}

void GameMenuHandler::GoogleSaveMenuCancelButton() {
    GameManagerScript* gm = Manager();
    AssetsHolder* ah = Assets();
    ash::Time::timeScale = 1.0f;
    // This also clears gm->isMenu but leaves disableInput alone, which is why input is handled
    // separately below.
    SetButtonsActive(true);
    if (gm) {
        ash::GameObject* p = gm->player.Get();
        auto* h = Part<HumanScript>(p);
        // Input comes back just for a living survivor; a dead one, or an object without the
        // "human" tag, keeps the setting it had.
        if (p && p->CompareTag("human") && h && !h->isDead) gm->disableInput = false;
        gm->googleSave.reset();
    }
    if (ah) Show(ah->googleSaveMenuObj.Get(), false);
}

// ---- the account panel

void GameMenuHandler::CloudAccountButton() {
    ash::GameObject* menu = CanvasMenu(*this, kCloudMenu);
    if (!menu) return;
    if (AssetsHolder* ah = Assets()) Show(ah->mainMenuObj.Get(), false);
    WebDavGameServices* dav = Dav();
    cloudServer_ = dav ? dav->server() : "";
    cloudUser_ = dav ? dav->user() : "";
    // The password is never filled in from the service, so it has to be typed anew. Focus goes to
    // the first gap: with a server and a user known, typing starts in "Password".
    cloudPassword_.clear();
    cloudField_ = cloudServer_.empty() ? "Server" : cloudUser_.empty() ? "User" : "Password";
    ShowCloudFields();
    // A signed-in account gets the fixed message; otherwise the service's last message key is
    // shown, or a blank line when there is no WebDAV service.
    CloudStatus(GoogleSaveScript::IsAuthenticated() ? "UI/CloudSignedIn" : dav ? dav->lastMessage() : "");
    menu->SetActive(true);
    menu->transform()->SetAsLastSibling();
}

// Redraws the panel from the three cloud strings and cloudField_, so it must be called after any
// of them changes. With cloudField_ empty no field has a caret and all are drawn idle.
void GameMenuHandler::ShowCloudFields() {
    ash::GameObject* menu = CanvasMenu(*this, kCloudMenu);
    // Each name serves twice: as the child's name in the menu and as the value cloudField_ takes
    // while that field has the focus.
    const std::pair<const char*, std::string> fields[] = {
        {"Server", cloudServer_}, {"User", cloudUser_}, {"Password", Masked(cloudPassword_)}};
    for (const auto& [name, shown] : fields) {
        ash::GameObject* f = Child(menu, std::string(name) + "/Field");
        std::string caret = cloudField_ == name ? "|" : "";
        SetText(Child(f, "Text"), shown + caret);
        if (auto* img = Part<ash::Image>(f)) img->color = cloudField_ == name ? kFieldFocused : kFieldIdle;
    }
    const bool signedIn = GoogleSaveScript::IsAuthenticated();
    Show(Child(menu, "SignOutButton"), signedIn);
}

void GameMenuHandler::CloudStatus(const std::string& key) {
    SetText(Child(CanvasMenu(*this, kCloudMenu), "Status"), key.empty() ? std::string() : Txt(key));
}

// Unknown names are refused here because CloudTyping takes any non-empty name other than "Server"
// and "User" to mean the password.
void GameMenuHandler::CloudFieldButton(const std::string& field) {
    if (field != "Server" && field != "User" && field != "Password") return;
    cloudField_ = field;
    ShowCloudFields();
}

// Returns true when the panel claims this frame's keys: on Escape, and whenever a field has the
// focus, even if nothing was typed. It returns false while the panel is hidden or has no focused
// field.
bool GameMenuHandler::CloudTyping() {
    ash::GameObject* menu = CanvasMenu(*this, kCloudMenu);
    if (!Shown(menu)) return false;
    if (ash::Input::GetKeyDown("escape")) {
        // The first Escape drops the focus, the next one closes the panel.
        if (cloudField_.empty()) {
            CloudMenuCloseButton();
        } else {
            cloudField_.clear();
            ShowCloudFields();
        }
        return true;
    }
    if (cloudField_.empty()) return false;
    std::string* value = cloudField_ == "Server" ? &cloudServer_ : cloudField_ == "User" ? &cloudUser_ : &cloudPassword_;
    bool changed = false;
    // Text arrives byte by byte. The unsigned cast matters: bytes of non-ASCII letters are 0x80
    // and up, and as negative chars they would count as control characters and be lost.
    for (char c : ash::Input::inputString()) {
        // Typed text only: no line breaks or control characters (a paste may carry them).
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || value->size() >= kMaxFieldChars) continue;
        value->push_back(c);
        changed = true;
    }
    if (ash::Input::GetKeyDown("backspace")) {
        PopLastCharacter(*value);
        changed = true;
    }
    // Checked after the text is added, so characters typed in the same frame still go to the field
    // being left. The focus runs Server, User, Password and round again.
    if (ash::Input::GetKeyDown("tab")) {
        cloudField_ = cloudField_ == "Server" ? "User" : cloudField_ == "User" ? "Password" : "Server";
        changed = true;
    }
    if (ash::Input::GetKeyDown("return") || ash::Input::GetKeyDown("keypad enter")) {
        CloudSignInButton();
        return true;
    }
    if (changed) ShowCloudFields();
    return true;
}

void GameMenuHandler::CloudSignInButton() {
    ash::GameObject* menu = CanvasMenu(*this, kCloudMenu);
    // Cuts spaces and tabs from both ends. A string of blanks becomes empty: the first search
    // returns npos, which erases everything, and the second gives npos + 1 = 0, a valid start in
    // an empty string. The password is not trimmed, since blanks may belong to it.
    auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \t"));
        s.erase(s.find_last_not_of(" \t") + 1);
        return s;
    };
    cloudServer_ = trim(cloudServer_);
    cloudUser_ = trim(cloudUser_);
    if (cloudServer_.empty() || cloudUser_.empty() || cloudPassword_.empty()) return CloudStatus("UI/CloudFillIn");
    // CheckServer answers with an empty string or the key of a complaint. Returning here keeps the
    // typed password, so the address can be corrected without entering it again.
    if (std::string why = WebDavGameServices::CheckServer(cloudServer_); !why.empty()) return CloudStatus(why);
    // The copy must be made before the fields are wiped below; from then on the sign-in works from
    // it alone.
    WebDavGameServices::Account account{cloudServer_, cloudUser_, cloudPassword_};
    const bool remember = Part<ash::Toggle>(Child(menu, "Remember/Toggle")) && Part<ash::Toggle>(Child(menu, "Remember/Toggle"))->isOn();
    // Overwritten before clear(), which by itself need not erase the characters from the buffer.
    std::fill(cloudPassword_.begin(), cloudPassword_.end(), '\0');
    cloudPassword_.clear();
    cloudField_.clear();
    ShowCloudFields();
    // Set before SignIn starts, so that the callback's message replaces this one however soon it
    // comes.
    CloudStatus("UI/CloudSigningIn");
    auto dav = std::make_shared<WebDavGameServices>(account);
    GoogleSaveScript::SetServices(dav);
    // The handler may be gone when the reply comes, so the callback tests this reference before
    // touching the menu.
    ash::Ref<GameMenuHandler> self(this);
    dav->SignIn([self, account, remember](bool ok, const std::string& key) mutable {
        // Kept only once the share took it, and only in the owner-only account file.
        if (ok && remember) WebDavGameServices::WriteAccountFile(account);
        // Comes after the file is written, which needs the password, and before the test of self,
        // so the copy is wiped even when the menu is gone. The lambda is mutable for this.
        std::fill(account.password.begin(), account.password.end(), '\0');
        if (!self) return;
        self->CloudStatus(key);
        self->ShowCloudFields();
        // A device without a save is offered the cloud's, as at a sign-in on starting.
        if (GameManagerScript* gm = GameManagerScript::instance(); ok && gm && gm->noSave) {
            // The order matters: closing the cloud menu opens the pause menu again, so the pause
            // menu has to be closed after it.
            self->CloudMenuCloseButton();
            self->MainMenuCloseButton();
            gm->OnAuthenticated(true);
        }
    });
}

void GameMenuHandler::CloudSignOutButton() {
    if (WebDavGameServices* dav = Dav()) dav->SetAccount(std::nullopt);
    // Done even when no WebDAV service is running, so a remembered account does not outlive the
    // sign-out. The server and user stay in their fields, leaving the password to type.
    WebDavGameServices::DeleteAccountFile();
    cloudPassword_.clear();
    ShowCloudFields();
    CloudStatus("UI/CloudSignedOut");
}

void GameMenuHandler::CloudMenuCloseButton() {
    std::fill(cloudPassword_.begin(), cloudPassword_.end(), '\0');
    cloudPassword_.clear();
    cloudField_.clear();
    Show(CanvasMenu(*this, kCloudMenu), false);
    // Back to the pause menu, which shows the services' buttons for the new state.
    MainMenuOpenButton();
}

// ---- the achievements and leaderboard screens

void GameMenuHandler::OpenGameServicesScreen(bool achievements) {
    ash::GameObject* screen = CanvasMenu(*this, achievements ? kAchievementsMenu : kLeaderboardMenu);
    if (!screen) return;
    AssetsHolder* ah = Assets();
    // Opened over the pause menu, or over the last level's menu: that one comes back on closing.
    screenReturn_ = nullptr;
    if (ah && Shown(ah->mainMenuObj.Get())) {
        screenReturn_ = ah->mainMenuObj;
        Show(ah->mainMenuObj.Get(), false);
    }
    const AchievementBook book = AchievementBook::Load();
    if (achievements) {
        const auto& defs = AchievementBook::Definitions();
        // The scene decides how many rows there are: Row0, Row1 and so on until a number is
        // missing. Definitions beyond the last row are not shown, and surplus rows are hidden.
        for (size_t i = 0;; ++i) {
            ash::GameObject* row = Child(screen, "Rows/Row" + std::to_string(i));
            if (!row) break;
            if (i >= defs.size()) {
                Show(row, false);
                continue;
            }
            const auto& d = defs[i];
            // Null for an achievement without a record yet, which then counts as zero steps and
            // locked.
            const AchievementBook::Earned* e = book.Find(d.id);
            const int steps = e ? e->steps : 0;
            // The unlock time decides, not the step count. It also implies that e is not null,
            // which the state text below relies on.
            const bool unlocked = e && !e->unlockedAt.empty();
            Show(row, true);
            if (auto* icon = Part<ash::Image>(Child(row, "Icon"))) {
                icon->sprite = ash::SpriteLibrary::Emoji("achievement:" + d.constant, d.icon);
                icon->color = unlocked ? ash::Color(1, 1, 1, 1) : ash::Color(1, 1, 1, 0.3f);
            }
            SetText(Child(row, "Name"), Txt(d.nameKey));
            SetText(Child(row, "Description"), Txt(d.descriptionKey));
            if (auto* bar = Part<ash::Image>(Child(row, "Bar/Fill"))) {
                // Both sides are cast because an integer division would leave the bar empty until
                // the end: 3 of 10 steps gives 0.3, not 0.
                bar->fillAmount = static_cast<float>(steps) / static_cast<float>(d.steps);
                bar->color = unlocked ? kFieldFocused : kLocked;
            }
            std::string state = unlocked ? Txt("UI/AchievementUnlocked") + " " + e->unlockedAt
                                         : std::to_string(steps) + " / " + std::to_string(d.steps);
            SetText(Child(row, "State"), state);
        }
    } else {
        const auto scores = book.BestNewestFirst();
        for (size_t i = 0;; ++i) {
            ash::GameObject* row = Child(screen, "Rows/Row" + std::to_string(i));
            if (!row) break;
            Show(row, i < scores.size());
            if (i >= scores.size()) continue;
            SetText(Child(row, "Score"), std::to_string(scores[i].score));
            // Keeps at most the first 16 characters; a shorter text is taken whole.
            SetText(Child(row, "Date"), scores[i].at.substr(0, 16));
        }
        Show(Child(screen, "Empty"), scores.empty());
    }
    screen->SetActive(true);
    screen->transform()->SetAsLastSibling();
}

void GameMenuHandler::GameServicesScreenCloseButton() {
    // Both screens are hidden because the handler does not record which one is open.
    Show(CanvasMenu(*this, kAchievementsMenu), false);
    Show(CanvasMenu(*this, kLeaderboardMenu), false);
    // Empty when the screen was not opened over the pause menu; nothing needs to be brought back
    // then.
    if (screenReturn_) Show(screenReturn_.Get(), true);
    screenReturn_ = nullptr;
}

}  // namespace game
