#include "game/base/GameLayers.h"

#include "engine/core/Layers.h"

namespace game::layers {

int Default() {
    static const int layer = ash::Layers::Named("Default");
    return layer;
}

int ZombieBody() {
    static const int layer = ash::Layers::Named("Zombie");
    return layer;
}

int HumanBody() {
    static const int layer = ash::Layers::Named("HumanBody");
    return layer;
}

int ZombieTorso() {
    static const int layer = ash::Layers::Named("ZombieTorso");
    return layer;
}

int HiddenRoof() {
    static const int layer = ash::Layers::Named("HiddenRoof");
    return layer;
}

}  // namespace game::layers
