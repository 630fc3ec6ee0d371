// Feeds the procedural poses from the characters' animators.

#include "engine/render/HumanoidPoser.h"

#if ASH_RENDER_WITH_ANIM
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#endif

namespace ash {

void UseAnimatorPoses() {
#if ASH_RENDER_WITH_ANIM
    HumanoidPoser::SetStateSource([](const GameObject& character, PoseInput& out) {
        const Animator* a = character.GetComponent<Animator>();
        if (!a || !a->isActiveAndEnabled()) return false;
        AnimatorStateInfo s = a->GetCurrentAnimatorStateInfo(0);
        // Past the middle of a cross-fade the next state's pose shows.
        AnimatorTransitionInfo tr = a->GetAnimatorTransitionInfo(0);
        if (!tr.name.empty() && tr.normalizedTime >= 0.5f) {
            AnimatorStateInfo next = a->GetNextAnimatorStateInfo(0);
            if (!next.name.empty()) s = next;
        }
        if (s.name.empty()) return false;
        out.state = s.name;
        out.clip = s.clip;
        out.pose = s.pose;
        // Looping clips keep their whole passes so that the cycle runs on; others hold at the end.
        out.normalizedTime = s.loop ? s.normalizedTime : s.poseTime();
        return true;
    });
#endif
}

}  // namespace ash
