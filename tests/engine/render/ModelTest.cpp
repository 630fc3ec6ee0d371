/*
 * Builds characters, doors and props from the model library and checks their bone paths, variants
 * and poses through the transform tree rather than by drawing. Characters are either built whole
 * or dressed from a model component when construction ends, which needs the component's fields to
 * be set by then. The poser turns a state name, or a pose kind if one is given, into a pose family
 * and rotates the bones. The pose tests then read world positions, such as the height of the head,
 * to tell standing from lying. The state source and the styles belong to the poser class and not
 * to one character, so a source set by a test is cleared again.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/render/HumanoidPoser.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelBuilder.h"
#include "engine/render/ModelComponents.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"

using namespace ash;

namespace {

class ModelTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallRendering(true);
    }
    // Lists the names of direct children that are switched on themselves, whatever their parents'
    // state. With bodiesOnly it keeps those with a bone mesh, which leaves out the skeleton root
    // that sits beside the bodies under the character.
    static std::vector<std::string> ActiveChildren(Transform* t, bool bodiesOnly) {
        std::vector<std::string> out;
        for (Transform* c : t->children())
            if (c->gameObject()->activeSelf() && (!bodiesOnly || c->gameObject()->GetComponent<BoneMeshRenderer>()))
                out.push_back(c->gameObject()->name);
        return out;
    }
};

TEST_F(ModelTest, CharactersCarryTheBonePathsAndOneHeadAndBodyEach) {
    // The kinds come from the library itself, so a newly added kind is held to the same bone
    // paths.
    for (const std::string& kind : ModelLibrary::CharacterKinds()) {
        GameObject* c = BuildHumanoid(kind, kind);
        for (const char* path :
             {"Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head/HEAD_CONTAINER",
              "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head/ViewVisualization",
              "Bip001/Bip001 Pelvis/Bip001 Spine/Backpack_container", "Bip001/Bip001 Pelvis/Bip001 L Thigh",
              "Bip001/Bip001 Pelvis/Bip001 R Thigh", HumanoidBones::kRightHand, HumanoidBones::kLeftHand})
            EXPECT_NE(c->transform()->Find(path), nullptr) << kind << ": " << path;
        Transform* heads = c->transform()->Find(HumanoidBones::kHeadContainer);
        // The unused heads and bodies may stay in the tree switched off; exactly one of each must
        // be showing.
        EXPECT_EQ(ActiveChildren(heads, false).size(), 1u) << kind;
        EXPECT_EQ(ActiveChildren(c->transform(), true).size(), 1u) << kind;
        EXPECT_NE(c->GetComponent<HumanoidPoser>(), nullptr);
    }
}

TEST_F(ModelTest, EveryEquipmentModelIsAVariantAndSwitchesAlone) {
    // Each of these names must exist as a variant on the male character, spelled just like this,
    // since content picks equipment models by name.
    const std::vector<std::string> male = {"head_16_longhair_A", "head_28_cap_A", "head_36_hat_A", "head_48_police_C",
                                           "head_46_police_A", "head_52_worker_A", "head_49_police_D"};
    const std::vector<std::string> maleBodies = {"Body_23_swimsuit", "Body_47_doctor", "Body_48_nurse",
                                                 "Body_41_police_B", "Body_24_leatherjacket", "Body_44_police_E"};
    GameObject* jason = BuildHumanoid("PlayerJason", "Male");
    Transform* heads = jason->transform()->Find(HumanoidBones::kHeadContainer);
    for (const auto& h : male) {
        ASSERT_TRUE(ShowHeadVariant(*jason, h)) << h;
        // Comparing the whole list proves both halves of a switch: the new head is on and the one
        // before it is off.
        EXPECT_EQ(ActiveChildren(heads, false), std::vector<std::string>{h});
    }
    for (const auto& b : maleBodies) {
        ASSERT_TRUE(ShowBodyVariant(*jason, b)) << b;
        EXPECT_EQ(ActiveChildren(jason->transform(), true), std::vector<std::string>{b});
    }
    // A refused name must leave the character as it was: the last head stays on, so the count
    // below is still one and not zero.
    EXPECT_FALSE(ShowHeadVariant(*jason, "f_head_45_cap"));  // a woman's head is not on a man
    EXPECT_EQ(ActiveChildren(heads, false).size(), 1u);

    GameObject* emily = BuildHumanoid("PlayerEmily", "Female");
    // The female names are tested for being found; that a switch turns the others off is covered
    // by the male lists above.
    for (const char* h : {"f_head_65_nurse", "f_head_45_cap", "f_head_48_hat", "f_head_56_police", "f_head_67_worker",
                          "f_head_68_SWAT"})
        EXPECT_TRUE(ShowHeadVariant(*emily, h)) << h;
    for (const char* b : {"f_body_21_underwear_white", "f_body_36_doctor", "f_body_35_nurse_white", "f_body_27_police",
                          "f_body_16_leather_jacket", "f_body_26_police"})
        EXPECT_TRUE(ShowBodyVariant(*emily, b)) << b;
}

TEST_F(ModelTest, HandModelsAndCarriedLightsArePresentAndOff) {
    GameObject* c = BuildHumanoid("PlayerBill", "Male");
    Transform* right = c->transform()->Find(HumanoidBones::kRightHand);
    Transform* left = c->transform()->Find(HumanoidBones::kLeftHand);
    for (const char* w : {"Wrench", "Crowbar", "BaseballBat", "Revolver", "Shotgun", "Lucy"}) {
        // Hand models are found by name below the hand bone even while switched off, so a weapon
        // can be shown by switching its object on.
        Transform* t = right->Find(w);
        ASSERT_NE(t, nullptr) << w;
        EXPECT_FALSE(t->gameObject()->activeSelf());
    }
    // The muzzle is a child of the weapon, so it moves with the hand.
    EXPECT_NE(right->Find("Revolver/Muzzle"), nullptr);
    EXPECT_NE(right->Find("Shotgun/Muzzle"), nullptr);
    for (const char* l : {"Lighter", "Flashlight", "Lantern"}) {
        Transform* light = left->Find(std::string(l) + "/Light");
        ASSERT_NE(light, nullptr) << l;
        EXPECT_NE(light->gameObject()->GetComponent<Light>(), nullptr);
    }
}

TEST_F(ModelTest, FurnitureKindsExitDoorAndUnknownNames) {
    for (const char* kind : {"Chair", "Table", "Cabinet", "CabinetSmall", "Kitchen", "HospitalBed", "Stove",
                             "VendingMachine", "MedicDevice", "MorgueBed", "Trashcan"}) {
        ASSERT_TRUE(ModelLibrary::HasProp(kind)) << kind;
        MeshPtr m = ModelLibrary::PropMesh(kind);
        EXPECT_GT(m->boundsMax().y, 0.3f) << kind;  // stands on the floor, not flat
        // The mesh's lowest point may not be below its origin, so a prop placed at floor height
        // does not sink in. The tolerance covers rounding.
        EXPECT_GE(m->boundsMin().y, -1e-4f) << kind;
    }
    GameObject* exit = BuildDoor("ExitDoor", 1.2f, 2.2f, Color::white(), true);
    for (const char* child : {"Handle", "model", "CubeWhite", "CubeBlack"})
        EXPECT_NE(exit->transform()->Find(child), nullptr) << child;
    // The two cubes exist so that they can be found by name, but their renderers start off and
    // they are not seen.
    EXPECT_FALSE(exit->transform()->Find("CubeWhite")->gameObject()->GetComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(exit->transform()->Find("CubeBlack")->gameObject()->GetComponent<MeshRenderer>()->enabled());

    GameObject* odd = ModelLibrary::BuildProp("Piano");
    // An unknown name still gives an object with a mesh, plus a log line, so a caller need not
    // handle a missing model.
    EXPECT_NE(odd->GetComponent<MeshRenderer>()->mesh, nullptr);
    EXPECT_TRUE(log.Contains("Model library: no model named Piano"));
}

struct ClassifyCase {
    const char* state;
    const char* clip;
    const char* family;
    // Empty unless a row gives it, which means the family has to be found from the state and clip
    // names.
    const char* pose = "";
};

class PoseClassify : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(PoseClassify, StateNamesPickThePose) {
    // The arguments go in as state, clip and pose kind; the result is the family's name in lower
    // case.
    EXPECT_EQ(HumanoidPoser::Classify(GetParam().state, GetParam().clip, GetParam().pose), GetParam().family);
}

// Several names contain more than one known word, and the more telling one has to win: "RunPanic"
// is panic and not run, "Pistol Attack" is pistol, while "Zombie Attack" falls to the plain
// attack. An empty state gives idle. A pose kind beats the names, as with "Death C" and fallKnees
// giving death d, but an unknown kind such as someNewKind falls back to them.
INSTANTIATE_TEST_SUITE_P(
    States, PoseClassify,
    ::testing::Values(ClassifyCase{"Idle", "", "idle"}, ClassifyCase{"Movement", "m_walkNew", "walk"},
                      ClassifyCase{"Run", "f_runNew", "run"}, ClassifyCase{"RunPanic", "", "panic"},
                      ClassifyCase{"Fight A", "", "fight"}, ClassifyCase{"Melee B", "", "melee"},
                      ClassifyCase{"Pistol Attack", "", "pistol"}, ClassifyCase{"Primary Attack", "", "primary"},
                      ClassifyCase{"Throw", "", "throw"}, ClassifyCase{"Drinking", "", "drink"},
                      ClassifyCase{"Talking", "", "talk"}, ClassifyCase{"Interacting", "", "interact"},
                      ClassifyCase{"Death A", "", "death a"}, ClassifyCase{"Death B", "", "death b"},
                      ClassifyCase{"Death C", "", "death c"}, ClassifyCase{"Death D", "", "death d"},
                      ClassifyCase{"WakeUp", "", "wake"}, ClassifyCase{"Hold", "", "hold"},
                      ClassifyCase{"Bite", "", "bite"}, ClassifyCase{"Eating", "", "eat"},
                      ClassifyCase{"LookAround", "", "look"}, ClassifyCase{"Zombie Attack", "", "attack"},
                      ClassifyCase{"", "", "idle"},
                      // The animator's pose kind wins over the names.
                      ClassifyCase{"Fight A", "m_punch", "punch left", "punchLeft"},
                      ClassifyCase{"Death C", "", "death d", "fallKnees"},
                      ClassifyCase{"Movement", "", "walk", "shamble"},
                      ClassifyCase{"Pistol", "", "aim pistol", "aimPistol"},
                      ClassifyCase{"Idle", "", "idle", "someNewKind"}));

TEST_F(ModelTest, ContentPrefabsAreDressedWithoutDuplicatingWhatTheyHave) {
    // A prefab with a few bones of its own and a model component, as content writes it.
    GameObject* z = GameObject::Create("Zombie");
    GameObject* hips = GameObject::Create("Bip001", z->transform());
    // The height of 0.95 serves as a mark: it shows later whether the pelvis was kept or replaced.
    GameObject::Create("Bip001 Pelvis", hips->transform())->transform()->SetLocalPosition({0, 0.95f, 0});
    hips->transform()->SetLocalPosition({0, 0, 0});
    // Content sets the fields while the object is being built; the creation step comes after.
    Engine::Get().BeginConstruction();
    z->AddComponent<HumanoidModel>()->kind = "Zombie";
    GameObject* chair = GameObject::Create("Chair");
    chair->AddComponent<PropModel>()->model = "Chair";
    GameObject* odd = GameObject::Create("Odd");
    odd->AddComponent<PropModel>()->model = "Piano";
    Engine::Get().EndConstruction();

    // The prefab had no eye bone, so finding one shows that the missing part of the skeleton was
    // added below the bones it brought along.
    EXPECT_NE(z->transform()->Find(HumanoidBones::kEye), nullptr);
    // Compared exactly, because a bone that is already there must not be moved at all.
    EXPECT_EQ(z->transform()->Find("Bip001/Bip001 Pelvis")->localPosition().y, 0.95f);
    EXPECT_EQ(z->transform()->childCount(), 2);  // Bip001 and the one zombie body
    // Dressing a second time must add nothing: still one head in the container and two children
    // under the root.
    DressHumanoid(*z, "Zombie");
    EXPECT_EQ(z->transform()->Find(HumanoidBones::kHeadContainer)->children().size(), 1u);
    EXPECT_EQ(z->transform()->childCount(), 2);

    ASSERT_NE(chair->GetComponent<MeshRenderer>(), nullptr);
    // Pointers are compared, so the component has to use the library's shared mesh for that name
    // and not a copy.
    EXPECT_EQ(chair->GetComponent<MeshRenderer>()->mesh, ModelLibrary::PropMesh("Chair"));
    // Unlike BuildProp, the component names the object in its message, so the faulty content can
    // be found.
    EXPECT_TRUE(log.Contains("PropModel on Odd: no model named Piano"));
}

class PoseTest : public ModelTest {
protected:
    // World positions, so turns of the parent bones count too. The bone is given by its full path
    // from the character's root.
    float Y(GameObject* c, const char* bone) { return c->transform()->Find(bone)->position().y; }
    float Z(GameObject* c, const char* bone) { return c->transform()->Find(bone)->position().z; }
};

TEST_F(PoseTest, WalkingSwingsLegsInTurnAndDeathsLayTheBodyDown) {
    GameObject* c = BuildHumanoid("Walker", "Male");
    auto* poser = c->GetComponent<HumanoidPoser>();
    // Pose sets the bones at once, without a frame. The third value is the time within the cycle,
    // from 0 to 1; 0.25 and 0.75 lie half a cycle apart, so the feet must have changed places. The
    // character is not turned, so z is its forward direction.
    poser->Pose({"Walk", "", 0.25f, ""});
    float lz = Z(c, HumanoidBones::kLeftFoot), rz = Z(c, HumanoidBones::kRightFoot);
    EXPECT_GT(lz - rz, 0.3f);  // left foot forward, right back
    poser->Pose({"Walk", "", 0.75f, ""});
    EXPECT_GT(Z(c, HumanoidBones::kRightFoot) - Z(c, HumanoidBones::kLeftFoot), 0.3f);

    poser->Pose({"Idle", "", 0, ""});
    EXPECT_GT(Y(c, HumanoidBones::kHead), 1.5f);
    for (const char* death : {"Death A", "Death B", "Death C", "Death D"}) {
        // Time 1 is the end of the fall, where the body has come to rest.
        poser->Pose({death, "", 1.0f, ""});
        EXPECT_LT(Y(c, HumanoidBones::kHead), 0.45f) << death;
        EXPECT_GT(Y(c, HumanoidBones::kHead), -0.05f) << death;  // on the floor, not under it
    }
    // Posed straight after a death, this also shows that nothing of the lying pose is carried
    // over.
    poser->Pose({"WakeUp", "", 1.0f, ""});
    EXPECT_GT(Y(c, HumanoidBones::kHead), 1.5f);
}

TEST_F(PoseTest, TheEyeStaysLevelAndAStateSourceDrivesThePose) {
    GameObject* z = BuildHumanoid("Zombie", "Zombie");
    // Turned away from the world axes, so that the eye has to follow the character's own facing
    // and cannot pass by simply pointing along +z.
    z->transform()->SetEulerAngles({0, 40, 0});
    auto* poser = z->GetComponent<HumanoidPoser>();
    poser->Pose({"Bite", "", 0.5f, ""});
    Vector3 f = z->transform()->Find(HumanoidBones::kEye)->forward();
    // The biting pose bends the spine and head, and the eye below them has to cancel that out: no
    // slope, and the same heading as the root.
    EXPECT_NEAR(f.y, 0, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(f, z->transform()->forward()), 0, 0.1f);

    // Without a source the character shows its own state; a source overrides it.
    poser->state = "Idle";
    Frames(1);
    // The idle height is the measure for the fall below, taken from the same character in the same
    // place.
    float standing = Y(z, HumanoidBones::kHead);
    // The source is asked with the character's object and fills in the pose input. Returning false
    // leaves the character to its own state, which here is still "Idle".
    HumanoidPoser::SetStateSource([](const GameObject& g, PoseInput& in) {
        if (g.name != "Zombie") return false;
        in.state = "Death B";
        in.normalizedTime = 1;
        return true;
    });
    Frames(1);
    // Cleared before the checks, so that no later test is driven by it.
    HumanoidPoser::SetStateSource(nullptr);
    EXPECT_LT(Y(z, HumanoidBones::kHead), standing - 1.0f);
}

// The stride and posture come from the content's styles: the shipped zombies stoop with their arms
// held forward; a style nobody defined stands as the default; a style defined later takes effect.
TEST_F(PoseTest, ContentStylesShapeTheStanceAndAnUnknownStyleStandsAsTheDefault) {
    GameObject* z = BuildHumanoid("Zombie", "Zombie");
    auto* poser = z->GetComponent<HumanoidPoser>();
    // Makes sure the zombie's style was really loaded; otherwise the measurements below would be
    // those of the default stance.
    ASSERT_FALSE(HumanoidPoser::StyleOf(poser->style).postureFamilies.empty()) << poser->style;
    // Poses idle and measures how far the spine and the left upper arm are turned from their
    // unrotated state. The angle is the size of the whole turn in degrees, whichever axis it is
    // about.
    auto stance = [&] {
        poser->Pose({"Idle", "", 0.0f, ""});
        const float lean = Quaternion::Angle(Quaternion::identity(),
                                             z->transform()->Find(HumanoidBones::kSpine)->localRotation());
        const float arm = Quaternion::Angle(Quaternion::identity(),
                                            z->transform()->Find(HumanoidBones::kLeftUpperArm)->localRotation());
        return std::pair{lean, arm};
    };
    const auto [stoop, reach] = stance();
    EXPECT_GT(stoop, 20.0f);
    EXPECT_GT(reach, 60.0f);
    // The same character is posed again, so the stoop and the raised arms must go away and not
    // merely stop growing.
    poser->style = "no such style";
    const auto [upright, hanging] = stance();
    EXPECT_LT(upright, 5.0f);
    EXPECT_LT(hanging, 20.0f);
    PoseStyle bow;
    // The posture applies to the families listed here. Idle has to be among them, since that is
    // the pose being measured.
    bow.postureFamilies = {"idle"};
    bow.spineLean = 40;
    HumanoidPoser::DefineStyle("bowing", bow);
    poser->style = "bowing";
    // The lean is set in degrees and should arrive at the spine unchanged: 40 in, 40 out, within
    // half a degree.
    EXPECT_NEAR(stance().first, 40.0f, 0.5f);
}

}  // namespace

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"

namespace {

// A zombie dressed by the model library and driven by the zombie controller falls when its
// animator plays a death, and stands again when it plays waking up.
TEST_F(PoseTest, AnimatorStatesPoseTheCharacter) {
    // The animator needs the animation system to advance its states, so this comes before the
    // character is built.
    InstallAnimation();
    Engine::Get().BeginConstruction();
    GameObject* z = GameObject::Create("Zombie");
    z->AddComponent<HumanoidModel>()->kind = "Zombie";
    // Set inside the construction block like the kind, so both components are created with their
    // values in place.
    z->AddComponent<Animator>()->controller = "Z_AnimController";
    Engine::Get().EndConstruction();
    Frames(5);
    // The limit is lower than the 1.5 used for the walker above, because the zombie's style
    // stoops.
    EXPECT_GT(Y(z, HumanoidBones::kHead), 1.3f);
    // With 1.0 as the start time the state begins at its end, so two frames are enough to see the
    // body lying down and there is no need to wait out the fall.
    z->GetComponent<Animator>()->Play("Death B", 0, 1.0f);
    Frames(2);
    EXPECT_LT(Y(z, HumanoidBones::kHead), 0.45f);
    // The controller's state is written with a space, while the direct pose test uses "WakeUp";
    // both have to end in the standing pose.
    z->GetComponent<Animator>()->Play("Wake Up", 0, 1.0f);
    Frames(2);
    EXPECT_GT(Y(z, HumanoidBones::kHead), 1.3f);
}

}  // namespace
