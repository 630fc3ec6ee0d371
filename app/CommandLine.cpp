#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game/ui/Localization.h"

namespace app {

namespace {

// The longest run --seconds and --at may ask for: a day of frames (5.2 million at 1/60 s) keeps
// the frame count well inside an int.
constexpr float kMaxRunSeconds = 86400.0f;

bool ParseInt(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string Usage() {
    return "usage: ashfallow [--level N | --level-file PATH] [--data-dir DIR] [--seed N] [--headless]\n"
           "                 [--seconds S] [--input FILE] [--screenshot FILE [--at S]] [--fullscreen]\n"
           "                 [--size WxH] [--language NAME] [--autoplay] [--record FILE] [--verbose]\n"
           "                 [--version] [--help]\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    bool sawAt = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--level") {
            if (!value(v)) return r;
            long n;
            if (!ParseInt(v, n) || n < 0 || n > 110) return (r.error = "--level wants a level number 0-110, not '" + v + "'", r);
            o.level = static_cast<int>(n);
        } else if (a == "--level-file") {
            if (!value(o.levelFile)) return r;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
            if (o.dataDir.empty()) return (r.error = "--data-dir wants a folder", r);
        } else if (a == "--seed") {
            if (!value(v)) return r;
            long n;
            if (!ParseInt(v, n) || n < 0 || n > 0xFFFFFFFFl) return (r.error = "--seed wants a whole number, not '" + v + "'", r);
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--seconds") {
            if (!value(v)) return r;
            if (!ParseFloat(v, o.seconds) || o.seconds < 0 || o.seconds > kMaxRunSeconds)
                return (r.error = "--seconds wants seconds from 0 to 86400, not '" + v + "'", r);
        } else if (a == "--input") {
            if (!value(o.inputFile)) return r;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return r;
            if (o.recordFile.empty()) return (r.error = "--record wants a file", r);
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return r;
        } else if (a == "--at") {
            if (!value(v)) return r;
            if (!ParseFloat(v, o.screenshotAt) || o.screenshotAt < 0 || o.screenshotAt > kMaxRunSeconds)
                return (r.error = "--at wants seconds from 0 to 86400, not '" + v + "'", r);
            sawAt = true;
        } else if (a == "--size") {
            if (!value(v)) return r;
            size_t x = v.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 100 ||
                h < 100 || w > 8192 || h > 8192)
                return (r.error = "--size wants WIDTHxHEIGHT such as 540x960, not '" + v + "'", r);
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--language") {
            if (!value(o.language)) return r;
            const auto& known = game::Localization::Languages();
            if (std::find(known.begin(), known.end(), o.language) == known.end()) {
                std::string names;
                for (const std::string& l : known) names += (names.empty() ? "" : ", ") + l;
                return (r.error = "--language wants one of " + names + ", not '" + o.language + "'", r);
            }
        } else {
            r.error = "unknown option '" + a + "'";
            return r;
        }
    }
    if (o.level >= 0 && !o.levelFile.empty()) r.error = "--level and --level-file cannot be used together";
    else if (sawAt && o.screenshot.empty()) r.error = "--at goes with --screenshot";
    else if (o.headless && !o.screenshot.empty()) r.error = "--screenshot needs a window: it cannot go with --headless";
    else if (o.autoplay && !o.inputFile.empty()) r.error = "--autoplay and --input cannot be used together";
    return r;
}

}  // namespace app
