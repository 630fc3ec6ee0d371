#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/story/StorySteps.h"

namespace game {

class HumanScript;

// Level 109, the last floor: the zombie carrying the last key is marked; once its key is taken the
// survivor holding it calls the other, both run for the way out, and the game moves on to the
// closing scene. Before it goes, it writes what a new game keeps: the coins (with the shop's price
// of everything bought still in hand), the advert setting and the final score.
class CutSceneScript109 : public ash::Component {
    ASH_COMPONENT(CutSceneScript109)

public:
    ash::Ref<ash::GameObject> Emily;
    ash::Ref<ash::GameObject> Jason;
    ash::Ref<ash::GameObject> keyZombie;
    ash::Ref<ash::GameObject> key;
    std::vector<ash::Ref<ash::GameObject>> waypointT;  // [0] where the other runs, [1] the holder
    ash::Ref<ash::GameObject> dialogObj;
    ash::Ref<ash::GameObject> skipCutSceneButton;
    // The officer holding the stairwell, who takes on the carrier: his every blow goes to the head.
    ash::Ref<ash::GameObject> guard;

    void Awake() override;
    void Start() override;
    void SkipButton();

    // The shop's price (its "Price" text) of the row `item`; 0 when the row or its text is missing.
    static int ShopPrice(const char* item);
    // What a survivor's bought equipment is worth at the shop's prices.
    static int CountEquipmentPrice(const HumanScript* h);
    // The coins a new game starts with: the coins, the alcohol when bought, both survivors' gear.
    int CarryOverCoins() const;

    ash::Routine KeyRoutine();
    ash::Routine KeySceneRoutine();
    ash::Routine SkipRoutine();
    ash::Routine RunTo(story::Obj who, story::Obj where);

private:
    story::Managers m_;
    bool skipping_ = false;
};

}  // namespace game
