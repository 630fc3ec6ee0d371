// The game's sources see the libraries only through the engine: every header a game source reads,
// directly or through engine and game headers, is a standard library header or one of ours.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The C++ standard library's headers (C++20), the C ones in their <cname> form.
const std::set<std::string>& BoundaryStandardHeaders() {
    // Names are matched exactly, so <cstdio> passes while <stdio.h> is reported as an outside
    // header.
    static const std::set<std::string> kHeaders = {
        "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "cassert", "cctype", "cerrno",
        "cfenv", "cfloat", "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "compare",
        "complex", "concepts", "condition_variable", "coroutine", "csetjmp", "csignal", "cstdarg", "cstddef",
        "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "cuchar", "cwchar", "cwctype", "deque",
        "exception", "execution", "filesystem", "format", "forward_list", "fstream", "functional", "future",
        "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream", "iterator", "latch", "limits",
        "list", "locale", "map", "memory", "memory_resource", "mutex", "new", "numbers", "numeric",
        "optional", "ostream", "queue", "random", "ranges", "ratio", "regex", "scoped_allocator",
        "semaphore", "set", "shared_mutex", "source_location", "span", "sstream", "stack", "stdexcept",
        "stop_token", "streambuf", "string", "string_view", "syncstream", "system_error", "thread", "tuple",
        "type_traits", "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility", "valarray",
        "variant", "vector", "version"};
    return kHeaders;
}

// The name is kept as spelled between its delimiters; angled separates <x> from "x", because the
// two forms are judged differently.
struct BoundaryInclude {
    bool angled;
    std::string name;
};

// Reads the text line by line without preprocessing, so an include inside an inactive #if still
// counts. A file that cannot be opened yields an empty list.
std::vector<BoundaryInclude> BoundaryIncludesOf(const fs::path& file) {
    // Group 1 is the opening delimiter and group 2 the name: "  #  include <openssl/evp.h>" gives
    // "<" and "openssl/evp.h". The anchor at the line start skips includes behind a // comment.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<BoundaryInclude> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, kInclude)) out.push_back({m[1] == "<", m[2]});
    }
    return out;
}

// One line per outside header a game source reaches: "game/x.cpp includes <lib.h>", with
// " (through engine/y.h)" when an engine or game header brings it in.
std::vector<std::string> BoundaryFaults(const fs::path& root) {
    std::vector<std::string> faults;
    std::map<std::string, std::vector<BoundaryInclude>> cache;
    // Each file is parsed once, however many sources reach it. The returned reference stays valid
    // as the cache grows, because std::map does not move its elements on insertion.
    auto includesOf = [&](const std::string& rel) -> const std::vector<BoundaryInclude>& {
        auto it = cache.find(rel);
        if (it == cache.end()) it = cache.emplace(rel, BoundaryIncludesOf(root / rel)).first;
        return it->second;
    };
    std::vector<std::string> sources;
    for (const auto& e : fs::recursive_directory_iterator(root / "game")) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
            sources.push_back(fs::relative(e.path(), root).generic_string());
    }
    // Directory iteration order is unspecified; sorting keeps the order of the faults the same on
    // each run.
    std::sort(sources.begin(), sources.end());
    for (const std::string& source : sources) {
        // Starting with the source itself, this set ends include cycles. It is fresh for each
        // source, so a header shared by two sources is walked for both and its faults are reported
        // under each.
        std::set<std::string> seen{source};
        std::vector<std::string> todo{source};
        std::set<std::string> reported;
        while (!todo.empty()) {
            // A copy, since pop_back destroys the element and the name is still needed for the
            // message below.
            const std::string file = todo.back();
            todo.pop_back();
            for (const BoundaryInclude& inc : includesOf(file)) {
                // Only the quoted form counts as ours: <engine/x.h> falls through to the checks
                // below and is reported.
                const bool ours = !inc.angled && (inc.name.rfind("engine/", 0) == 0 || inc.name.rfind("game/", 0) == 0);
                if (ours) {
                    // A name with no file under root is neither followed nor reported.
                    if (fs::exists(root / inc.name) && seen.insert(inc.name).second) todo.push_back(inc.name);
                    continue;
                }
                // A standard name passes only in angle brackets; "vector" in quotes is reported.
                if (inc.angled && BoundaryStandardHeaders().count(inc.name)) continue;
                std::string line = source + " includes " + (inc.angled ? "<" + inc.name + ">" : "\"" + inc.name + "\"");
                // Names only the file holding the include, not the whole chain: Through.cpp
                // reaches pugixml by way of Through.h and Wrapped.h, and only Wrapped.h is named.
                if (file != source) line += " (through " + file + ")";
                // A file that includes the same outside header twice builds the same line twice;
                // it is kept once.
                if (reported.insert(line).second) faults.push_back(line);
            }
        }
    }
    return faults;
}

std::string BoundaryJoined(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const auto& l : lines) out << l << "\n";
    return out.str();
}

TEST(LibraryBoundary, GameSourcesIncludeOnlyTheStandardLibraryTheEngineAndTheGame) {
    const std::vector<std::string> faults = BoundaryFaults(ASHFALLOW_SOURCE_DIR);
    EXPECT_TRUE(faults.empty()) << "game/ must reach libraries through engine/ types only:\n" << BoundaryJoined(faults);
}

// The scan itself, over a small tree: a library header named directly, one reached through an
// engine header, and a relative include are each reported with the game file they reach.
TEST(LibraryBoundary, AnOutsideHeaderIsReportedWithTheGameFileItReaches) {
    const fs::path root = fs::temp_directory_path() / ("ash-boundary-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The directory name can repeat between runs, so leftovers are cleared before the tree is
    // built.
    fs::remove_all(root);
    fs::create_directories(root / "game/persistence");
    fs::create_directories(root / "engine/core");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // scan. It creates no directories; those must exist already.
    auto write = [&](const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; };
    write("engine/core/Wrapped.h", "#pragma once\n#include <vector>\n#include <pugixml.hpp>\n");
    write("engine/core/Clean.h", "#pragma once\n#include <string>\n");
    write("game/persistence/Direct.cpp", "#include \"engine/core/Clean.h\"\n  #  include <openssl/evp.h>\n");
    write("game/persistence/Through.cpp", "#include \"game/persistence/Through.h\"\n");
    write("game/persistence/Through.h", "#pragma once\n#include \"engine/core/Wrapped.h\"\n");
    // Local.h is never written: the include is reported for lacking an engine/ or game/ prefix,
    // without looking for the file.
    write("game/persistence/Relative.cpp", "#include \"Local.h\"\n#include <cstdio>\n");
    write("game/persistence/Fine.cpp", "#include <map>\n#include \"engine/core/Clean.h\"\n");

    const std::vector<std::string> faults = BoundaryFaults(root);
    // The faults are plain strings, so the tree can go before the comparison, and a mismatch
    // leaves nothing behind.
    fs::remove_all(root);
    // The order matters: sources come sorted, with Through.cpp before Through.h, and Fine.cpp must
    // add no line.
    const std::vector<std::string> expected = {
        "game/persistence/Direct.cpp includes <openssl/evp.h>",
        "game/persistence/Relative.cpp includes \"Local.h\"",
        "game/persistence/Through.cpp includes <pugixml.hpp> (through engine/core/Wrapped.h)",
        "game/persistence/Through.h includes <pugixml.hpp> (through engine/core/Wrapped.h)",
    };
    EXPECT_EQ(faults, expected) << BoundaryJoined(faults);
}

}  // namespace
