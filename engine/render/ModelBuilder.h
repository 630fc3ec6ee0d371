#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace ash {

class GameObject;
class Transform;

// Bone paths of the characters BuildHumanoid makes, from the character object.
namespace HumanoidBones {
inline constexpr const char* kHips = "Bip001";
inline constexpr const char* kPelvis = "Bip001/Bip001 Pelvis";
inline constexpr const char* kSpine = "Bip001/Bip001 Pelvis/Bip001 Spine";
inline constexpr const char* kNeck = "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck";
inline constexpr const char* kHead = "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head";
inline constexpr const char* kHeadContainer = "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head/HEAD_CONTAINER";
inline constexpr const char* kEye = "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 Head/ViewVisualization";
inline constexpr const char* kBackpack = "Bip001/Bip001 Pelvis/Bip001 Spine/Backpack_container";
inline constexpr const char* kLeftUpperArm = "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 L Clavicle/Bip001 L UpperArm";
inline constexpr const char* kLeftForearm =
    "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 L Clavicle/Bip001 L UpperArm/Bip001 L Forearm";
inline constexpr const char* kLeftHand =
    "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 L Clavicle/Bip001 L UpperArm/Bip001 L Forearm/Bip001 L Hand";
inline constexpr const char* kRightUpperArm = "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 R Clavicle/Bip001 R UpperArm";
inline constexpr const char* kRightForearm =
    "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 R Clavicle/Bip001 R UpperArm/Bip001 R Forearm";
inline constexpr const char* kRightHand =
    "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Neck/Bip001 R Clavicle/Bip001 R UpperArm/Bip001 R Forearm/Bip001 R Hand";
inline constexpr const char* kLeftThigh = "Bip001/Bip001 Pelvis/Bip001 L Thigh";
inline constexpr const char* kLeftCalf = "Bip001/Bip001 Pelvis/Bip001 L Thigh/Bip001 L Calf";
inline constexpr const char* kLeftFoot = "Bip001/Bip001 Pelvis/Bip001 L Thigh/Bip001 L Calf/Bip001 L Foot";
inline constexpr const char* kRightThigh = "Bip001/Bip001 Pelvis/Bip001 R Thigh";
inline constexpr const char* kRightCalf = "Bip001/Bip001 Pelvis/Bip001 R Thigh/Bip001 R Calf";
inline constexpr const char* kRightFoot = "Bip001/Bip001 Pelvis/Bip001 R Thigh/Bip001 R Calf/Bip001 R Foot";
}  // namespace HumanoidBones

// Collects flat-shaded primitives into one mesh with per-vertex colours.
class MeshBuilder {
public:
    void Box(const Vector3& centre, const Vector3& size, const Color& color);
    // An upright prism of `sides` faces (a low-poly cylinder) standing on centre − height / 2.
    void Prism(const Vector3& centre, float radius, float height, int sides, const Color& color);
    // A low-poly ellipsoid.
    void Ball(const Vector3& centre, const Vector3& radii, const Color& color);
    // A quad a-b-c-d (in order round its edge) facing `outward`.
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& outward,
              const Color& color);
    // A flat quad facing up (+y).
    void FloorQuad(const Vector3& centre, float width, float depth, const Color& color);
    void Append(const MeshBuilder& other);
    bool empty() const { return vertices_.empty(); }
    MeshPtr Build(const std::string& name) const;

private:
    void Face(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& outward,
              const Color& color);
    void Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& color);
    std::vector<Vector3> vertices_, normals_;
    std::vector<Color> colors_;
    std::vector<int> triangles_;
};

MeshPtr BuildBoxMesh(const Vector3& size, const Color& color = Color::white());

// Scene pieces. Each returns a new object (under `parent` when given) with its renderers.
// Floors, walls and roofs are boxes of `size` metres standing on their position.
GameObject* BuildFloor(const std::string& name, const Vector3& size, const Color& a, const Color& b,
                       float tile = 1.0f, Transform* parent = nullptr);
GameObject* BuildWall(const std::string& name, const Vector3& size, const Color& color, Transform* parent = nullptr);
GameObject* BuildRoof(const std::string& name, const Vector3& size, const Color& color, Transform* parent = nullptr);
// A door leaf of width × height metres, hinged at its object's position, opening about y. The exit
// door also has the children "Handle", "model" (the leaf), "CubeWhite" and "CubeBlack" (the open
// doorway, renderers off until shown).
GameObject* BuildDoor(const std::string& name, float width, float height, const Color& color, bool exitDoor,
                      Transform* parent = nullptr);

// The model library of content/models: furniture and props described as parts, the head and body
// variants of the characters, and the character kinds. Loaded once on first use.
class ModelLibrary {
public:
    // A prop or piece of furniture ("Chair", "Table", "Lantern", ...): a mesh renderer, and for
    // light sources a child "Light" with its light. Unknown names give a grey box and a log line.
    static GameObject* BuildProp(const std::string& name, Transform* parent = nullptr);
    static MeshPtr PropMesh(const std::string& name);
    static bool HasProp(const std::string& name);
    static std::vector<std::string> PropNames(const std::string& group);  // "furniture", "hand"

    static std::vector<std::string> HeadVariants();
    static std::vector<std::string> BodyVariants();
    static MeshPtr HeadMesh(const std::string& name);
    static std::vector<std::string> CharacterKinds();

    // Reads the library again (tests, after content changes).
    static void Reload();
};

// A character of kind `kind` ("Male", "Female", ... as models/humanoids.json lists them) with its skeleton, every head and
// body variant of that kind as switchable children (heads under HEAD_CONTAINER, bodies as direct
// children; exactly the chosen ones switched on), the hand props of the kind (switched off) and a
// HumanoidPoser. Empty `head` or `body` choose the kind's defaults.
GameObject* BuildHumanoid(const std::string& name, const std::string& kind, const std::string& head = {},
                          const std::string& body = {}, Transform* parent = nullptr);

// Gives an existing object the character of `kind`: bones it lacks, the variants, hand props and
// the poser. Bones and variants it already has are kept, so dressing twice changes nothing.
void DressHumanoid(GameObject& character, const std::string& kind, const std::string& head = {},
                   const std::string& body = {});

// Switches the head (under HEAD_CONTAINER) or body (direct child) variant `variant` on and the
// others of the same set off; false when the character has no such variant.
bool ShowHeadVariant(GameObject& character, const std::string& variant);
bool ShowBodyVariant(GameObject& character, const std::string& variant);

}  // namespace ash
