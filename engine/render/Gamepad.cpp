/*
 * Keeps the set of open controllers and turns SDL's controller events into key events and one
 * stick value for Input. Init opens the pads already attached, HandleEvent follows later arrivals,
 * removals, buttons and stick movement, and Shutdown closes what remains. They share one State,
 * whose user count lets several windows hold the pads at once. Events are ignored while that count
 * is zero.
 */
#include "engine/render/Gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Debug.h"
#include "engine/core/Input.h"

namespace ash {

namespace {

struct Pad {
    // Opened in Open and closed in Close; a Pad does not close it by itself.
    SDL_GameController* controller = nullptr;
    std::string name;
    Vector2 stick;                // after the dead zone, y up
    std::map<int, bool> held;     // SDL button → down
};

struct State {
    int users = 0;  // Init calls not yet matched by Shutdown
    std::map<SDL_JoystickID, Pad> pads;
    // Instance id of the pad whose left stick last sent an event; −1 matches no pad.
    SDL_JoystickID lastMoved = -1;
};

State& S() {
    static State s;
    return s;
}

std::string ButtonKey(int button) {
    const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
    return std::string("pad ") + (n ? n : "?");
}

// Raw axis pair (−32768..32767, y down) to −1..1 with y up; travel inside the dead zone is rest
// and the rest of the travel is stretched to the full range, so a slight push walks slowly.
Vector2 Shape(Sint16 rawX, Sint16 rawY) {
    // A deflection of 0.6 becomes (0.6 − 0.2) / 0.8 = 0.5 in the same direction. Corners, and
    // −32768, exceed a length of 1 and are cut back to it.
    Vector2 v{rawX / 32767.0f, -rawY / 32767.0f};
    float m = v.magnitude();
    if (m <= Gamepads::kDeadZone) return {};
    float scaled = std::min(1.0f, (m - Gamepads::kDeadZone) / (1.0f - Gamepads::kDeadZone));
    return v / m * scaled;
}

void PublishStick() {
    State& s = S();
    auto it = s.pads.find(s.lastMoved);
    Input::SetPadStick(it == s.pads.end() ? Vector2{} : it->second.stick);
}

void Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // Opening a controller that is already open raises SDL's reference count, so closing the
    // duplicate below leaves the first handle working.
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Debug::Log(std::string("Gamepad cannot be opened: ") + SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (S().pads.count(id)) {
        SDL_GameControllerClose(c);  // SDL reports pads attached at start twice
        return;
    }
    const char* n = SDL_GameControllerName(c);
    Pad& p = S().pads[id];
    p.controller = c;
    p.name = n ? n : "gamepad";
    Debug::Log("Gamepad connected: " + p.name);
}

// The id is taken by value because Shutdown passes the map's own key, which erase destroys before
// the last use here.
void Close(SDL_JoystickID id) {
    auto it = S().pads.find(id);
    if (it == S().pads.end()) return;
    // No release events will come from a pad that is gone, so its held keys are let go here or
    // they would stay down.
    for (auto& [button, down] : it->second.held)
        if (down) Input::KeyEvent(ButtonKey(button), false);
    Debug::Log("Gamepad disconnected: " + it->second.name);
    SDL_GameControllerClose(it->second.controller);
    S().pads.erase(it);
    // Done before PublishStick, which then finds no pad and publishes a centred stick. If another
    // pad moved last, its value is published again unchanged.
    if (S().lastMoved == id) S().lastMoved = -1;
    PublishStick();
}

}  // namespace

bool Gamepads::Init() {
    State& s = S();
    // Later users only raise the count. A failed first call leaves it at zero, so a later Init
    // tries again.
    if (s.users > 0) return ++s.users, true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Debug::Log(std::string("Gamepads: not available (") + SDL_GetError() + ")");
        return false;
    }
    s.users = 1;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
    return true;
}

void Gamepads::Shutdown() {
    State& s = S();
    // A call without a matching Init does nothing, and only the last user goes on to close the
    // pads, before the SDL subsystem they belong to.
    if (s.users == 0 || --s.users > 0) return;
    while (!s.pads.empty()) Close(s.pads.begin()->first);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::HandleEvent(const SDL_Event& e) {
    State& s = S();
    if (s.users == 0) return;
    switch (e.type) {
        // For an arrival SDL gives a device index; for a removal it gives the instance id, which
        // is the key of the pads map.
        case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = s.pads.find(e.cbutton.which);
            if (it == s.pads.end()) break;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            it->second.held[e.cbutton.button] = down;
            Input::KeyEvent(ButtonKey(e.cbutton.button), down);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
            auto it = s.pads.find(e.caxis.which);
            if (it == s.pads.end()) break;
            SDL_GameController* c = it->second.controller;
            // The event carries one axis, but the dead zone works on the length of the pair, so
            // both are read from SDL.
            it->second.stick = Shape(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX),
                                     SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
            s.lastMoved = e.caxis.which;
            PublishStick();
            break;
        }
        default: break;
    }
}

int Gamepads::connected() { return static_cast<int>(S().pads.size()); }

std::string Gamepads::firstName() { return S().pads.empty() ? std::string() : S().pads.begin()->second.name; }

}  // namespace ash
