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
    std::string language;
    bool verbose = false;
    bool version = false;
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();

}  // namespace app
