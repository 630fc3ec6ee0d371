#pragma once

#include <string>
#include <string_view>

namespace ash {

// The folder the game's content is read from: $ASHFALLOW_CONTENT when set; else the installed
// content beside the running program (<prefix>/share/ashfallow for <prefix>/bin/ashfallow), so an
// installed game finds its data wherever the prefix is; else the content/ folder of the source
// tree the game was built from (a build tree).
const std::string& ContentRoot();
// Reads the content from `root` from now on in place of the folder above; empty goes back to it.
// For a process that plays from a changed copy of the content (a test hiding a file).
void SetContentRoot(std::string root);
// A file or folder inside the content root, e.g. ContentPath("animators/Male.json").
std::string ContentPath(std::string_view relative);

}  // namespace ash
