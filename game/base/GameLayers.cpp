/*
 * Translates layer names into the engine's layer numbers through one shared table, which the first
 * accessor called builds whole and later calls only read.
 */
#include "game/base/GameLayers.h"

#include "engine/core/Layers.h"

namespace game::layers {

namespace {

// Every layer the code names, looked up together on first use.
struct Table {
    int defaultLayer = ash::Layers::Named("Default");
    int zombieBody = ash::Layers::Named("Zombie");
    int humanBody = ash::Layers::Named("HumanBody");
    int zombieTorso = ash::Layers::Named("ZombieTorso");
    int hiddenRoof = ash::Layers::Named("HiddenRoof");
};

const Table& Looked() {
    // A function-local static is built on the first call, so no name is looked up during program
    // start.
    static const Table table;
    return table;
}

}  // namespace

int Default() { return Looked().defaultLayer; }
int ZombieBody() { return Looked().zombieBody; }
int HumanBody() { return Looked().humanBody; }
int ZombieTorso() { return Looked().zombieTorso; }
int HiddenRoof() { return Looked().hiddenRoof; }

}  // namespace game::layers
