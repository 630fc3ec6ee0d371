#include "engine/content/ContentError.h"

#include "engine/core/FileRead.h"

namespace ash {

namespace {

// Thrown by the parser callback when arrays and objects nest deeper than kMaxJsonDepth.
struct TooDeep {};

// "line L, column C" of byte offset `at` in `text`.
std::string LineAndColumn(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    int line = 1, column = 1;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::string ContentError::Line() const {
    std::string s = file.empty() ? std::string("(content)") : file;
    if (!where.empty()) s += ": " + where;
    return s + ": " + problem;
}

bool ReadJsonFile(const std::string& path, nlohmann::json& out, ContentError& err, std::size_t maxBytes) {
    std::string text, error;
    if (!ReadRegularFile(path, maxBytes, text, error)) {
        err = ContentError{path, "", error == "file not found" ? "file not found or not readable" : error};
        return false;
    }
    return ParseJsonText(text, path, out, err);
}

bool ParseJsonText(std::string_view text, const std::string& file, nlohmann::json& out, ContentError& err) {
    // The parser nests without recursion, but copying, comparing and walking a tree recurse: the
    // depth is bounded here, where the tree is made.
    auto limitDepth = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (depth > kMaxJsonDepth && (event == nlohmann::json::parse_event_t::object_start ||
                                      event == nlohmann::json::parse_event_t::array_start))
            throw TooDeep{};
        return true;
    };
    try {
        out = nlohmann::json::parse(text.begin(), text.end(), limitDepth, true, /*ignore_comments=*/true);
        return true;
    } catch (const TooDeep&) {
        out = nullptr;
        err = ContentError{file, "", "lists and objects nest deeper than " + std::to_string(kMaxJsonDepth)};
        return false;
    } catch (const nlohmann::json::parse_error& e) {
        // The parser reports a byte offset; authors need the line and column.
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." -> the reason
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        else if (auto q = what.rfind(": "); q != std::string::npos) what = what.substr(q + 2);
        err = ContentError{file, LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0), "bad JSON: " + what};
        return false;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("1e400") and the like: no byte offset is given.
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        err = ContentError{file, "", "bad JSON: " + what};
        return false;
    }
}

}  // namespace ash
