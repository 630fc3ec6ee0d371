// FightRecord answered by the level's game manager, assets holder and menu handler (and by the
// content prefabs and the stand-in's own state without them). The interface is the fighters';
// answering it is the game manager's side, so humans/ and zombies/ never include core/.
#include "game/humans/FightRecord.h"

#include <set>

#include "engine/anim/AnimationLibrary.h"
#include "engine/content/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/persistence/PrefKeys.h"
#include "game/ui/GameMenuHandler.h"

namespace game {

namespace {

// Gives back null when the content has no such prefab, so callers store an empty reference and
// play goes on without that effect.
ash::Ref<ash::GameObject> TemplateOf(const char* prefab) {
    ash::ContentError err;
    ash::GameObject* t = ash::Content::Get().Template(prefab, err);
    static std::set<std::string> told;  // one line per missing prefab and run
    if (!t && told.insert(prefab).second) ash::Debug::Log(std::string("fight effect: no template ") + prefab);
    return t;
}

}  // namespace

// Fills `assets_` from one of two sources and hands out that same object each time. A level's
// assets holder comes first; without one, templates are made from the content prefabs. The
// returned reference stays valid, but its contents change when the source changes, so look fields
// up again instead of keeping copies across levels.
const FightAssets& FightRecord::Assets() {
    if (GameManagerScript* gm = GameManagerScript::instance())
        if (AssetsHolder* ah = gm->AH.Get()) {
            // Copying happens once per holder. A new level brings a different holder, and that
            // difference is what triggers the next copy.
            if (assetsFrom_.Get() != ah) {
                assetsFrom_ = ah;
                // Once the holder is gone, this makes the next call load the prefabs instead of
                // returning copies taken from it.
                contentLoaded_ = false;
                FightAssets& a = assets_;
                a.healthBarTemplate = ah->healthBarTemplate;
                a.gunshotParticles = ah->gunshotParticles;
                a.bloodSplatterParticle = ah->bloodSplatterParticle;
                a.bloodPuddleTemplate = ah->bloodPuddleTemplate;
                a.headShotParticle = ah->headShotParticle;
                a.zombieTemplate = ah->zombieTemplate;
                a.reanimationTemplate = ah->reanimationTemplate;
                a.Z_AnimController = ah->Z_AnimController;
                // Short lists count as not filled in: 3 sprites give way to the library's set,
                // while 4 are kept. The materials below work the same way with 10.
                a.emojiSprites = ah->emojiSprites.size() < 4 ? ash::SpriteLibrary::EmojiSprites() : ah->emojiSprites;
                a.deadCitizensMat = ah->deadCitizensMat.size() < 10 ? DefaultDeadCitizensMat() : ah->deadCitizensMat;
            }
            return assets_;
        }
    // Templates made from the prefabs go with the engine; they are made again when that happened.
    const bool stale = contentLoaded_ && contentFound_ && !assets_.headShotParticle;
    // Reloads on the first call, after the templates went with the engine, or when the last fill
    // came from a holder.
    if (!contentLoaded_ || stale || assetsFrom_) {
        assetsFrom_ = nullptr;
        contentLoaded_ = true;
        FightAssets& a = assets_;
        // Starting from an empty record matters because the gunshot list is appended to; a reload
        // would otherwise leave eight entries instead of four.
        a = FightAssets{};
        a.healthBarTemplate = TemplateOf("HealthBar");
        // A missing prefab still takes its place as a null entry, so the positions of the others
        // do not shift.
        for (const char* p : {"MuzzleFlashRevolver", "MuzzleFlashShotgun", "RicochetSparks", "MuzzleLight"})
            a.gunshotParticles.push_back(TemplateOf(p));
        a.bloodSplatterParticle = TemplateOf("BloodSplatter");
        a.bloodPuddleTemplate = TemplateOf("BloodPuddle");
        a.headShotParticle = TemplateOf("HeadShotParticle");
        a.zombieTemplate = TemplateOf("Zombie");
        a.reanimationTemplate = TemplateOf("Reanimation");
        a.Z_AnimController = ash::AnimationLibrary::Controller("Z_AnimController");
        a.emojiSprites = ash::SpriteLibrary::EmojiSprites();
        a.deadCitizensMat = DefaultDeadCitizensMat();
        // Remembers whether this template existed at all. Without it, content lacking the prefab
        // would look stale on every call and be loaded again each time.
        contentFound_ = static_cast<bool>(a.headShotParticle);
    }
    return assets_;
}

bool FightRecord::LowPerformance() const {
    if (GameManagerScript* gm = GameManagerScript::instance())
        if (AssetsHolder* ah = gm->AH.Get())
            if (ash::Toggle* t = ah->lowPerformanceToggle.Get()) return t->isOn();
    return lowPerformance;
}

void FightRecord::CheckRebake() {
    ++rebakes;
    if (GameManagerScript* gm = GameManagerScript::instance()) gm->CheckRebake();
}

// Goes from manager to menu handler to the shown portrait, and leaves quietly if a link is missing
// or no panel is open.
void FightRecord::ResetInfoMenu(const std::string& personName) {
    // Only a panel showing this person closes: its portrait copy is named after the person.
    GameManagerScript* gm = GameManagerScript::instance();
    GameMenuHandler* gmh = gm ? gm->GMH.Get() : nullptr;
    if (!gmh || !gmh->infoMenuActive) return;
    ash::GameObject* clone = gmh->clone.Get();
    // An empty name is refused first, since `find` reports it at position 0 of every string and
    // would close anybody's panel.
    if (!clone || personName.empty() || clone->name.find(personName) == std::string::npos) return;
    ++infoMenuResets;
    gmh->ResetInfoMenu();
}

// The position in the common list is the key of the stored amount: a character at index 2 carries
// what `GetRnd(2)` returns. The list must therefore keep the order it had when the amounts were
// drawn. Someone not listed carries 0.
int FightRecord::CoinsCarried(const ash::GameObject* zombie) const {
    GameManagerScript* gm = GameManagerScript::instance();
    const auto& list = gm ? gm->commonList : commonList;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == zombie) return PrefKeys::GetRnd(static_cast<int>(i));
    return 0;
}

// With an assets holder its arrow is the answer even when that is null; the canvas is searched
// just when there is no holder.
ash::GameObject* FightRecord::AttackArrow() {
    if (GameManagerScript* gm = GameManagerScript::instance())
        if (AssetsHolder* ah = gm->AH.Get()) return ah->attackArrowObj.Get();
    // Hidden between fights, so looked up under the canvas rather than among the active objects.
    ash::GameObject* canvas = ash::GameObject::Find("Canvas");
    ash::Transform* t = canvas ? canvas->transform()->Find("AttackArrow") : nullptr;
    return t ? t->gameObject() : nullptr;
}

void FightRecord::SetPlayerAttacked(bool on) {
    playerAttacked = on;
    if (GameManagerScript* gm = GameManagerScript::instance()) gm->playerAttacked = on;
}

int FightRecord::KillsToAdd() const {
    if (GameManagerScript* gm = GameManagerScript::instance())
        if (GameMenuHandler* gmh = gm->GMH.Get()) return gmh->zombiesKilledToAdd;
    return zombiesKilledToAdd;
}

void FightRecord::ShowBullets(int bullets) {
    if (GameManagerScript* gm = GameManagerScript::instance())
        if (AssetsHolder* ah = gm->AH.Get(); ah && !ah->bulletsValue.empty())
            if (ash::Text* t = ah->bulletsValue[0].Get()) t->text = std::to_string(bullets);
}

}  // namespace game
