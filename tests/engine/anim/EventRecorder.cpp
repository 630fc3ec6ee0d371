/*
 * Binds each event name to the recorder method that notes it, so an event raised by name on an
 * animated object lands in the recorder's list. The strings match the method names, and a further
 * handler needs both a method in the class and an entry here.
 */
#include "tests/engine/anim/EventRecorder.h"

namespace animtest {

ASH_DEFINE_COMPONENT(EventRecorder)

void EventRecorder::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<EventRecorder>(t)
        .Event("WalkSound", &EventRecorder::WalkSound)
        .Event("RunSound", &EventRecorder::RunSound)
        .Event("AttackAnimationHit", &EventRecorder::AttackAnimationHit)
        .Event("EnableTorsoCollider", &EventRecorder::EnableTorsoCollider)
        .Event("AnimationDone", &EventRecorder::AnimationDone)
        .Event("BodyFallSound", &EventRecorder::BodyFallSound)
        .Event("DeathAnimDone", &EventRecorder::DeathAnimDone)
        .Event("ThrowAnimation", &EventRecorder::ThrowAnimation)
        .Event("ThrowAnimDone", &EventRecorder::ThrowAnimDone)
        .Event("DamageAnimDone", &EventRecorder::DamageAnimDone);
}

}  // namespace animtest
