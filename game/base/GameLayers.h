#pragma once

namespace game::layers {

// The object layers the code moves things onto, by their names in content/layers.json, all
// looked up together once (an unknown name logs a line and gives the default layer).
int Default();      // "Default": walls, doors, furniture, shown roofs, a risen body's old torso
int ZombieBody();   // "Zombie": a zombie's main collider
int HumanBody();    // "HumanBody": a person's torso box, the part zombies see and eat a body by
int ZombieTorso();  // "ZombieTorso": a zombie's torso box, which it lies on when down
int HiddenRoof();   // "HiddenRoof": a roof taken away while the survivor is under it

}  // namespace game::layers
