#include "autoplay/Sight.h"

#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace autoplay {

namespace {

using ash::GameObject;
using ash::Vector3;

bool Shown(const char* path) {
    GameObject* g = GameObject::Find(path);
    return g && g->activeInHierarchy();
}

bool Pressable(const char* path) {
    GameObject* g = GameObject::Find(path);
    if (!g || !g->activeInHierarchy()) return false;
    if (auto* b = g->GetComponent<ash::Button>()) return b->enabled() && b->IsInteractable();
    if (auto* t = g->GetComponent<ash::Toggle>()) return t->enabled() && t->IsInteractable();
    return false;
}

int NumberOn(const char* path) {
    GameObject* g = GameObject::Find(path);
    auto* t = g && g->activeInHierarchy() ? g->GetComponent<ash::Text>() : nullptr;
    return t ? std::atoi(t->text.c_str()) : 0;
}

Vector3 Flat(Vector3 v) {
    v.y = 0;
    float m = v.magnitude();
    return m > 1e-5f ? v / m : Vector3{0, 0, 1};
}

// The cone as the renderer draws it: the mesh of the figure's "ViewMesh" child, when shown.
std::vector<ash::Vector2> DrawnCone(GameObject* figure) {
    std::vector<ash::Vector2> out;
    ash::Transform* holder = figure->transform()->Find("ViewMesh");
    if (!holder || !holder->gameObject()->activeInHierarchy()) return out;
    auto* mr = holder->gameObject()->GetComponent<ash::MeshRenderer>();
    if (!mr || !mr->enabled() || !mr->mesh) return out;
    for (const Vector3& v : mr->mesh->vertices()) {
        Vector3 w = holder->TransformPoint(v);
        out.push_back({w.x, w.z});
    }
    return out;
}

// A door's leaf as drawn: its hinge is the leaf's origin, its panel runs along the leaf's x.
bool DoorLeaf(GameObject* door, SeenDoor& out) {
    ash::Transform* leaf = door->transform()->Find("Leaf");
    if (!leaf || !leaf->gameObject()->activeInHierarchy()) return false;
    ash::Transform* panel = leaf->Find("Panel");
    if (!panel) return false;
    const float length = panel->localPosition().x + panel->localScale().x * 0.5f;  // hinge to the panel's far edge
    auto flat = [](Vector3 v) { return ash::Vector2{v.x, v.z}; };
    out.hinge = flat(leaf->position());
    out.tip = flat(leaf->TransformPoint({length, 0, 0}));
    // Shut, the leaf lies along the door's own x from its hinge.
    out.closedA = out.hinge;
    out.closedB = flat(door->transform()->TransformPoint(leaf->localPosition() + Vector3{length, 0, 0}));
    if (ash::Transform* lock = leaf->Find("Padlock"))
        if (auto* sprite = lock->gameObject()->GetComponent<ash::SpriteRenderer>())
            out.locked = lock->gameObject()->activeInHierarchy() && sprite->enabled();
    return true;
}

// An elevator: its mat, its cabin floor and its two leaves as they are drawn now.
bool Elevator(ash::Transform* root, SeenElevator& out) {
    ash::Transform* lift = root->Find("Lift");
    if (!lift) return false;
    ash::Transform* mat = lift->Find("CallMat");
    ash::Transform* floor = lift->Find("Floor");
    ash::Transform* left = lift->Find("ElevatorDoorL");
    ash::Transform* right = lift->Find("ElevatorDoorR");
    if (!mat || !floor || !left || !right) return false;
    out.callMat = mat->position();
    out.forward = Flat(lift->forward());
    // Half way from the floor's middle to its back wall: inside the ride's area, clear of the leaves.
    out.cabinBack = floor->position() + out.forward * (floor->localScale().z * 0.25f);
    // Shut, the leaves stand 0.82 m apart centre to centre; open, 2.38 m.
    Vector3 gap = right->position() - left->position();
    gap.y = 0;
    out.doorsOpen = gap.magnitude() > 2.25f;
    return true;
}

// What closes a panel that covers the play field: its close, skip or OK button.
void PanelButtons(GameObject* canvas, std::vector<std::string>& out) {
    static const char* const kPanels[] = {"DialogMenu", "HelpMenu", "InfoMenuHuman", "InfoMenuZombie", "InfoMenuObject"};
    static const char* const kButtons[] = {"SkipButton", "CloseButton", "OkButton", "NextButton", "ContinueButton"};
    for (ash::Transform* child : canvas->transform()->children()) {
        GameObject* panel = child->gameObject();
        if (!panel->activeInHierarchy()) continue;
        // A story's skip button stands on the canvas by itself.
        if (panel->name == "SkipButton") {
            out.push_back("Canvas/SkipButton");
            continue;
        }
        bool known = false;
        for (const char* p : kPanels)
            if (panel->name.rfind(p, 0) == 0) known = true;
        if (!known) continue;
        // The button on the panel itself, or on the card the panel dims the screen around.
        bool found = false;
        for (const char* card : {"", "Card/"})
            for (const char* b : kButtons)
                if (ash::Transform* t = child->Find(std::string(card) + b); !found && t && t->gameObject()->activeInHierarchy()) {
                    out.push_back("Canvas/" + panel->name + "/" + card + b);
                    found = true;
                }
    }
}

}  // namespace

const SeenFigure* Sight::Survivor(const std::string& name) const {
    for (const SeenFigure& s : survivors)
        if (s.name == name) return &s;
    return nullptr;
}

Sight Look() {
    Sight s;
    // On screen: inside the camera's view, where a tap on it lands (1080 x 1920 reference pixels).
    ash::Camera* camera = ash::Camera::main();
    auto onScreen = [&](Vector3 p, ash::Vector2& tap) {
        if (!camera) return true;
        // A figure is drawn standing on the floor: the floor spot under its chest is what shows.
        Vector3 v = camera->WorldToViewportPoint({p.x, 1.0f, p.z});
        tap = {v.x * 1080.0f, v.y * 1920.0f};
        return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
    };
    std::vector<Vector3> signs;
    for (GameObject* root : ash::SceneManager::GetActiveScene().GetRootGameObjects()) {
        if (!root->activeInHierarchy()) continue;
        if (root->name.rfind("HearSign", 0) == 0) signs.push_back(root->transform()->position());
        if (root->name.rfind("SwitchRing", 0) == 0) {
            s.ringShown = true;
            s.ringPosition = root->transform()->position();
        }
    }

    if (GameObject* characters = GameObject::Find("Characters"))
        for (ash::Transform* t : characters->transform()->children()) {
            GameObject* g = t->gameObject();
            if (!g->activeInHierarchy()) continue;
            SeenFigure f;
            f.name = g->name;
            f.position = t->position();
            f.forward = Flat(t->forward());
            if (g->CompareTag("zombie") || g->CompareTag("zombieBody")) {
                f.standing = g->CompareTag("zombie");
                f.cone = DrawnCone(g);
                for (const Vector3& p : signs)
                    if (std::abs(p.x - f.position.x) < 0.6f && std::abs(p.z - 0.4f - f.position.z) < 0.6f) f.hearSign = true;
                s.zombies.push_back(std::move(f));
            } else if (g->name.find("Player") != std::string::npos) {
                f.standing = g->CompareTag("human");
                if (!onScreen(f.position, f.tapAt)) continue;  // gone out of the exit
                s.survivors.push_back(std::move(f));
            } else if (g->CompareTag("human")) {
                f.standing = true;
                if (onScreen(f.position, f.tapAt)) s.people.push_back(std::move(f));
            }
        }

    if (GameObject* env = GameObject::Find("Enviroment"))
        for (ash::Transform* t : env->transform()->children()) {
            GameObject* g = t->gameObject();
            if (!g->activeInHierarchy()) continue;
            if (g->name.rfind("ExitDoor", 0) == 0) {
                s.exitShown = true;
                s.exitPosition = t->position();
                s.exitForward = Flat(t->forward());
                ash::Transform* leaf = t->Find("model");
                s.exitOpen = leaf && !leaf->gameObject()->activeInHierarchy();
                continue;
            }
            if (g->name.rfind("Elevator", 0) == 0) {
                SeenElevator e;
                if (Elevator(t, e)) s.elevators.push_back(e);
                continue;
            }
            static const char* const kPickups[] = {"Key", "Coin", "Cola", "Trashcan", "Wrench", "Crowbar", "BaseballBat",
                                                   "Lucy", "Revolver", "Shotgun", "SafetyHelmet", "SWATHelmet",
                                                   "Lighter", "Flashlight", "Lantern"};
            for (const char* p : kPickups)
                if (g->name.rfind(p, 0) == 0) {
                    s.pickups.push_back({p, t->position()});
                    break;
                }
        }

    if (GameObject* doors = GameObject::Find("Enviroment/Doors"))
        for (ash::Transform* t : doors->transform()->children()) {
            SeenDoor d;
            if (t->gameObject()->activeInHierarchy() && DoorLeaf(t->gameObject(), d)) s.doors.push_back(d);
        }

    // The last floor has no win menu of its own: it leads to the closing scene, whose game-over
    // menu says the game is won.
    s.winMenu = Shown("Canvas/WinMenu") || Shown("Canvas/GameOverMenu");
    s.lostMenu = Shown("Canvas/LostMenu");
    s.grabbed = Shown("Canvas/AttackArrow");
    s.attackReady = Pressable("Canvas/AttackButton");
    s.throwReady = Pressable("Canvas/ThrowColaButton");
    s.lightToggleReady = Pressable("Canvas/LightSourceToggle");
    if (GameObject* g = GameObject::Find("Canvas/LightSourceToggle"))
        if (auto* t = g->GetComponent<ash::Toggle>()) s.lightOn = g->activeInHierarchy() && t->isOn();
    s.colaShown = NumberOn("Canvas/ThrowColaButton/ColaValue");
    s.coinsShown = NumberOn("Canvas/ShopMenuButton/Text");
    if (GameObject* canvas = GameObject::Find("Canvas")) {
        PanelButtons(canvas, s.panelButtons);
        // A canvas without the stick (the closing scene's) shows no controls.
        ash::Transform* stick = canvas->transform()->Find("FixedJoystick");
        s.controlsShown = stick && stick->gameObject()->activeInHierarchy();
    }
    return s;
}

}  // namespace autoplay
