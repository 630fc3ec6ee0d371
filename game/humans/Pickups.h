#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace ash {
class Button;
class Image;
class Rigidbody;
class Text;
}  // namespace ash

namespace game {

// The screen button that throws a cola can; its image fills up over the 1.2 s refill.
class ThrowColaButtonScript : public ash::Component {
    ASH_COMPONENT(ThrowColaButtonScript)

public:
    ash::Ref<ash::Button> button;
    ash::Ref<ash::Image> image;
    float cooldownTimer = 0;  // seconds since the last throw

    void Start() override;
    void ThrowButton();
    ash::Routine ThrowButtonRoutine();
};

// A thrown can: a lure that clatters where it lands and tells the zombies.
class ColaScript : public ash::Component {
    ASH_COMPONENT(ColaScript)

public:
    bool doOnce = false;  // one impact per 0.1 s
    ash::Ref<ash::Rigidbody> rb;

    void Start() override;
    void OnCollisionEnter(const ash::Collision& collision) override;
    void PlaySound(int i);
    ash::Routine ReleaseDoOnce();
    ash::Routine DisableRoutine();
};

// An alcohol bottle lying in the level; the steered survivor takes it by bumping into it.
class AlcoholScript : public ash::Component {
    ASH_COMPONENT(AlcoholScript)

public:
    void OnCollisionEnter(const ash::Collision& collision) override;
};

// A pickup of wear, a weapon or a light source, spinning in place. Child 0 is the shown model.
class EquipmentScript : public ash::Component {
    ASH_COMPONENT(EquipmentScript)

public:
    std::string equipmentName;  // the item's member name, or the light source's name
    int bullets = 0;            // bullets in a dropped firearm; coins on a coin pile

    void Update() override;
};

// A coin flying from where it was picked up to the coin counter.
class CollectedCoinScript : public ash::Component {
    ASH_COMPONENT(CollectedCoinScript)

public:
    void Start() override;
    ash::Routine CoinMoveRoutine();
};

// A floating text over someone: grows in, holds 1.5 s, fades out and removes itself.
class TextPopupScript : public ash::Component {
    ASH_COMPONENT(TextPopupScript)

public:
    ash::Ref<ash::Image> image;  // optional
    ash::Ref<ash::Text> text_;

    void Update() override;
    void StartTextPopup(const std::string& text, const ash::Color& color);
    ash::Routine FadeOut(std::string text, ash::Color color);
};

// A blood puddle growing to its size on the floor.
class BloodPaddleScript : public ash::Component {
    ASH_COMPONENT(BloodPaddleScript)

public:
    bool isHuman = true;
    ash::Vector3 finalSize;

    void Start() override;
    void Update() override;
};

}  // namespace game
