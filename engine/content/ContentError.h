#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ash {

// One problem found in a content file: the file, where in it (a line, an object path or a map
// cell) and what is wrong. Logged as one line: "<file>: <where>: <problem>".
struct ContentError {
    std::string file;
    std::string where;
    std::string problem;

    std::string Line() const;
    explicit operator bool() const { return !problem.empty(); }
};

// Reads and parses a JSON file. A file that is missing or not valid JSON gives an error naming the
// line and column of the fault.
bool ReadJsonFile(const std::string& path, nlohmann::json& out, ContentError& err);
bool ParseJsonText(std::string_view text, const std::string& file, nlohmann::json& out, ContentError& err);

}  // namespace ash
