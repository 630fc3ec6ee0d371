#pragma once

namespace game::SaveSystem {

// How FileSave stores a value. The game writes its save file as Xml only.
enum class FileFormat {
    Binary = 0,
    Xml = 1,
    Json = 2,
};

}  // namespace game::SaveSystem
