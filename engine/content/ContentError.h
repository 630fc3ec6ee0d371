#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ash {

class Json;

// One problem found in a content file: the file, where in it (a line, an object path or a map
// cell) and what is wrong. Logged as one line: "<file>: <where>: <problem>".
struct ContentError {
    std::string file;
    std::string where;
    std::string problem;

    std::string Line() const;
    explicit operator bool() const { return !problem.empty(); }
};

// Limits no file of ours comes near (the largest prefab is a quarter of a megabyte and nests 16
// deep); past them a file is refused at once rather than read into memory or recursed through.
constexpr std::size_t kMaxContentFileBytes = 16u << 20;
constexpr int kMaxJsonDepth = 64;

// Reads and parses a JSON file. A file that is missing, not a regular file, larger than
// `maxBytes`, not valid JSON, nested deeper than kMaxJsonDepth or holding a number no double can
// hold gives an error (naming the line and column of a fault in the text); nothing is thrown.
bool ReadJsonFile(const std::string& path, Json& out, ContentError& err,
                  std::size_t maxBytes = kMaxContentFileBytes);
bool ParseJsonText(std::string_view text, const std::string& file, Json& out, ContentError& err);

}  // namespace ash
