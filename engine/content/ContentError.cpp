#include "engine/content/ContentError.h"

#include <fstream>
#include <sstream>

namespace ash {

std::string ContentError::Line() const {
    std::string s = file.empty() ? std::string("(content)") : file;
    if (!where.empty()) s += ": " + where;
    return s + ": " + problem;
}

bool ReadJsonFile(const std::string& path, nlohmann::json& out, ContentError& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = ContentError{path, "", "file not found or not readable"};
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ParseJsonText(ss.str(), path, out, err);
}

bool ParseJsonText(std::string_view text, const std::string& file, nlohmann::json& out, ContentError& err) {
    try {
        out = nlohmann::json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // The parser reports a byte offset; authors need the line and column.
        size_t at = std::min(e.byte > 0 ? e.byte - 1 : 0, text.size());
        int line = 1, column = 1;
        for (size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." -> the reason
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        else if (auto q = what.rfind(": "); q != std::string::npos) what = what.substr(q + 2);
        err = ContentError{file, "line " + std::to_string(line) + ", column " + std::to_string(column),
                           "bad JSON: " + what};
        return false;
    }
}

}  // namespace ash
