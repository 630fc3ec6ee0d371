#include "game/story/CutSceneScript13.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/NPCScript.h"
#include "game/persistence/PrefKeys.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript13)

void CutSceneScript13::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript13>(t)
        .Field("helpMenu", &CutSceneScript13::helpMenu)
        .Field("turnOffHelpToggle", &CutSceneScript13::turnOffHelpToggle)
        .Field("waypoints", &CutSceneScript13::waypoints)
        .Field("objects", &CutSceneScript13::objects)
        .Event("CloseHelpButton", &CutSceneScript13::CloseHelpButton);
}

void CutSceneScript13::Start() {
    m_ = story::FindManagers();
    std::vector<Obj> places = waypoints;
    GameManagerScript::RandomPlace(places, objects);
    if (objects.size() > 2 && objects[2]) {
        // A person is moved with its agent, or the agent would pull it back to where it stood.
        if (auto* agent = objects[2]->GetComponent<ash::NavMeshAgent>()) agent->Warp(objects[2]->transform()->position());
        if (auto* npc = objects[2]->GetComponent<NPCScript>()) npc->PanicRun();
    }
    // Only this level's help marks the story as told: without help there is nothing to tell.
    needHelp = PrefKeys::isCutSceneShowed.Get() == 0 && PrefKeys::isHelpOff.Get() == 0;
    if (!needHelp) {
        if (helpMenu) ash::Destroy(helpMenu.Get());
        ash::Destroy(gameObject());
        return;
    }
    PrefKeys::isCutSceneShowed.Set(1);
    story::PrepareHelp(m_);
    StartCoroutine(story::HelpRoutine(helpMenu));
}

void CutSceneScript13::CloseHelpButton() {
    story::CloseHelp(m_, helpMenu, turnOffHelpToggle);
    ash::Destroy(gameObject());
}

}  // namespace game
