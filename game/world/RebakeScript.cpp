#include "game/world/RebakeScript.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/core/GameManagerScript.h"

namespace game {

ASH_DEFINE_COMPONENT(RebakeScript)

void RebakeScript::Reflect(ash::TypeInfo&) {}

namespace {
ash::Ref<RebakeScript>& Current() {
    static ash::Ref<RebakeScript> r;
    return r;
}
}  // namespace

RebakeScript* RebakeScript::current() { return Current().Get(); }

void RebakeScript::Awake() {
    Current() = this;
    if (ash::GameObject* g = ash::GameObject::Find("GameManager")) GMS = g->GetComponent<GameManagerScript>();
}

void RebakeScript::OnDestroy() {
    if (Current().Get() == this) Current() = nullptr;
}

void RebakeScript::CheckRebake() {
    if (isBusy) {
        again = true;
        return;
    }
    isBusy = true;
    StartCoroutine(RebakeNavMeshRoutine());
}

ash::Routine RebakeScript::RebakeNavMeshRoutine() {
    ash::Debug::Log("Rebake NavMesh");
    if (auto* surface = GetComponent<ash::NavMeshSurface>()) surface->UpdateNavMesh();
    co_await ash::WaitForSeconds{kBusySeconds};
    // The follow-up keeps the service busy until it too has had its window: requests made during
    // it are merged into the next follow-up instead of starting runs side by side.
    if (again) {
        again = false;
        StartCoroutine(RebakeNavMeshRoutine());
    } else {
        isBusy = false;
    }
}

}  // namespace game
