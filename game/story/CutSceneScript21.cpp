#include "game/story/CutSceneScript21.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/PlayerScript.h"
#include "game/ui/Localization.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript21)

void CutSceneScript21::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript21>(t)
        .Field("deads", &CutSceneScript21::deads)
        .Field("helpMenu", &CutSceneScript21::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript21::turnOffHelpToggle)
        .Field("episodeText", &CutSceneScript21::episodeText)
        .Event("CloseHelpButton", &CutSceneScript21::CloseHelpButton);
}

void CutSceneScript21::Awake() {
    m_ = story::FindManagers();
    story::FirstRun f = story::DecideFirstRun(true);
    isCutSceneShowed = f.isCutSceneShowed;
    skipHelp = !f.helpDue;
    needSave = f.needSave;
    for (const auto& d : deads) story::PoseDead(d.Get());
    if (skipHelp && helpMenu) ash::Destroy(helpMenu.Get());
}

void CutSceneScript21::Start() {
    // Episode 2 is Bill's: the first arrival starts his own line of saves.
    if (needSave) {
        if (!m_.GMS || !m_.GMS->SaveGame("Bill")) ash::Debug::Log("CutSceneScript21: Bill's first save was not written");
    }
    if (!skipHelp) {
        story::PrepareHelp(m_);
        StartCoroutine(story::HelpRoutine(helpMenu));
    }
    if (ash::GameObject* p = story::Player(m_))
        if (auto* ps = p->GetComponent<PlayerScript>()) ps->WeaponButtonSetup();
    // The caption is on screen from the first frame: it reads "Episode 2" from then on, and the
    // routine writes it again a frame later as every episode's first level does.
    if (episodeText) episodeText->text = Txt("UI/EpisodeNum", kEpisode);
    StartCoroutine(story::EpisodeCaptionRoutine(episodeText, kEpisode));
}

void CutSceneScript21::CloseHelpButton() {
    story::CloseHelp(m_, helpMenu, turnOffHelpToggle);
    ash::Destroy(gameObject());
}

}  // namespace game
