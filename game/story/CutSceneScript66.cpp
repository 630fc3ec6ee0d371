#include "game/story/CutSceneScript66.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/story/StorySteps.h"
#include "game/world/ElevatorInsideScript.h"
#include "game/world/ElevatorScript.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript66)

void CutSceneScript66::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript66>(t)
        .Field("corpse", &CutSceneScript66::corpse)
        .Field("elevator", &CutSceneScript66::elevator)
        .Field("elevatorRoof", &CutSceneScript66::elevatorRoof)
        .Field("exitMat", &CutSceneScript66::exitMat);
}

void CutSceneScript66::Awake() {
    // The survivor stands in the cabin from the start: until the ride is over nothing he touches
    // may move the doors, and the cabin is an arrival, not a way out.
    if (auto* e = elevator ? elevator->GetComponent<ElevatorScript>() : nullptr) {
        e->isBusy = true;
        e->haveExit = false;  // no exit sign over a cabin that goes nowhere
    }
    if (elevator)
        if (auto* inside = elevator->GetComponentInChildren<ElevatorInsideScript>(true)) inside->toNextLevelButton = false;
}

void CutSceneScript66::Start() {
    // The level draws him at the landing; the ride brings him down in the cabin.
    ash::GameObject* p = story::Player(story::FindManagers());
    ash::Transform* inside = elevator ? elevator->transform()->Find("Inside") : nullptr;
    if (p && inside) {
        const ash::Vector3 at = inside->position();
        p->transform()->SetPosition({at.x, p->transform()->position().y, at.z});
        p->transform()->SetRotation(ash::Quaternion::Euler(0, 180, 0));
    }
    if (ash::Transform* sign = elevator ? elevator->transform()->Find("ExitSign") : nullptr)
        for (ash::SpriteRenderer* r : sign->gameObject()->GetComponentsInChildren<ash::SpriteRenderer>(true)) r->SetEnabled(false);
    story::PoseDead(corpse.Get());
    StartCoroutine(story::ExitMatBlinkRoutine(exitMat));
    StartCoroutine(RideRoutine());
}

ash::Routine CutSceneScript66::RideRoutine() {
    auto roof = [this] { return elevatorRoof ? elevatorRoof->GetComponent<ash::MeshRenderer>() : nullptr; };
    co_await ash::WaitForSeconds{kLidDelay};
    if (auto* r = roof()) r->SetEnabled(true);
    co_await ash::WaitForSeconds{kRideSeconds};
    if (auto* r = roof()) r->SetEnabled(false);
    auto* e = elevator ? elevator->GetComponent<ElevatorScript>() : nullptr;
    if (!e) {
        ash::Debug::Log("CutSceneScript66: no elevator; the cabin stays shut");
        co_return;
    }
    e->isBusy = true;
    e->StartCoroutine(e->DoorsOpen(0.0f));
}

}  // namespace game
