#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Overlay.h"

namespace ash {

// Pictures painted once and kept between runs in a file of the user's cache folder: the shapes
// drawn in code and the emoji drawn from the emoji font cost some 90 ms at a level's first load,
// reading them back about 2 ms. Each picture is found by its recipe ("shape:Knob",
// "emoji:128:🔑"). The file holds what this build of the program painted with the emoji font
// installed now; a file made by another build or with another emoji font, a damaged, cut or
// foreign one, is logged and painted again, never shown.
class SpriteCache {
public:
    struct Picture {
        std::shared_ptr<const OverlayImage> image;
        std::array<float, 4> border{};  // as Sprite::border
    };

    // Reads `path`; an empty path keeps nothing between runs. No file is nothing to say.
    void Open(const std::string& path);
    const std::string& path() const { return path_; }

    // The picture of `recipe` painted earlier (this run or one before), or null.
    const Picture* Find(const std::string& recipe) const;
    // Keeps a picture just painted. `emojiFont` is the font file an emoji picture came from
    // (empty for shapes).
    void Put(const std::string& recipe, Picture picture, const std::string& emojiFont = {});

    // Writes the file when something was painted since it was read; true when written or when
    // there was nothing to write, false with `why` when the disk refused.
    bool Save(std::string& why);
    bool changed() const { return changed_; }

    // What identifies an installed font file: its path, size and modification time ("" when it
    // cannot be looked at).
    static std::string FontStamp(const std::string& file);

private:
    std::string path_;
    std::string fontStamp_;  // of the emoji font the emoji pictures were drawn with
    std::map<std::string, Picture> pictures_;
    bool changed_ = false;
};

}  // namespace ash
