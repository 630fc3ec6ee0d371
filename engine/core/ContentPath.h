#pragma once

#include <string>
#include <string_view>

namespace ash {

// The folder the game's content is read from: $ASHFALLOW_CONTENT when set; else the installed
// content beside the running program (<prefix>/share/ashfallow for <prefix>/bin/ashfallow), so an
// installed game finds its data wherever the prefix is; else the content/ folder of the source
// tree the game was built from (a build tree).
const std::string& ContentRoot();
// A file or folder inside the content root, e.g. ContentPath("animators/Male.json").
std::string ContentPath(std::string_view relative);

}  // namespace ash
