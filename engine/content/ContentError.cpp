#include "engine/content/ContentError.h"
#include "engine/content/ContentJson.h"

#include "engine/core/FileRead.h"
#include "engine/core/JsonLib.h"

namespace ash {

namespace {

// How deep lists and objects nest in `text`, counted up to `limit` + 1 (strings and comments,
// which the reader allows, are skipped). Where the text is not JSON the parser stops at the fault,
// and its depth up to there is the depth counted here.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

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

bool ReadJsonFile(const std::string& path, Json& out, ContentError& err, std::size_t maxBytes) {
    return ReadJsonFile(path, Lib(out), err, maxBytes);
}

bool ParseJsonText(std::string_view text, const std::string& file, Json& out, ContentError& err) {
    return ParseJsonText(text, file, Lib(out), err);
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
    // depth is bounded here, before the tree is made. (The parser's own callback could count it,
    // but with a callback each object's end scans its whole parent list: a quadratic read.)
    if (NestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) {
        err = ContentError{file, "", "lists and objects nest deeper than " + std::to_string(kMaxJsonDepth)};
        return false;
    }
    try {
        out = nlohmann::json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
        return true;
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
