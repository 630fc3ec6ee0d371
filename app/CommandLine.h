#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    int level = -1;  // -1: start from the loader scene (scene 0)
    std::string levelFile;
    std::string dataDir;
    std::optional<unsigned> seed;
    bool headless = false;
    float seconds = -1.0f;  // headless: real seconds to run; < 0 means the default
    std::string inputFile;
    bool autoplay = false;   // the automatic player plays
    std::string recordFile;  // write the run's input as a timeline here
    std::string screenshot;
    float screenshotAt = 0.0f;
    bool fullscreen = false;
    int width = 540, height = 960;
    bool sizeGiven = false;  // --size was given: the remembered window size does not apply
    std::string language;
    bool verbose = false;
    bool offline = false;  // no request leaves the machine
    bool version = false;
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

// One option of the command line as --help and the manual page describe it.
struct FlagHelp {
    const char* synopsis;  // its group in the usage line ("[--level N | --level-file PATH]"); null: shown by another
    const char* flag;      // the option with its value ("--level N")
    const char* meaning;   // one sentence
};
// Every option, in the order of the usage line; --help and the manual page are both made from it.
const std::vector<FlagHelp>& Flags();

ParseResult ParseCommandLine(const std::vector<std::string>& args);
// The --help text: the usage line and one line per option.
std::string Usage();
// The manual page ashfallow(6) in roff, from the same table.
std::string ManPage();

}  // namespace app
