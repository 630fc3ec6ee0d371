/*
 * Turns the argument list into an Options record and writes the two texts that describe the
 * options, the help and the manual page. Both texts are built from the table in Flags(), but
 * ParseCommandLine recognises options by its own chain of comparisons, so a new option needs a
 * table entry and a branch there. Parsing ends at the first bad argument, and options that exclude
 * or need one another are checked only once the whole list has been read. Faults come back as text
 * in ParseResult; nothing is printed here.
 */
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

// from_chars accepts neither leading spaces nor a plus sign and ignores the locale. The end check
// makes the whole string count: "12x" fails although 12 has already been written to out, so use
// out only after true. An empty string fails as well.
bool ParseInt(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// stof throws both for text that is no number and for one out of a float's range; the catch turns
// either into false. Exponents pass, so "1e3" is 1000.
bool ParseFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        // stof also reads "nan" and "inf". NaN has to be refused here because it compares false
        // with everything and would slip through the callers' range checks.
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

}  // namespace

const std::vector<FlagHelp>& Flags() {
    // Built on the first call and kept for the rest of the run, so callers may hold on to the
    // reference.
    static const std::vector<FlagHelp> flags = {
        {"[--level N | --level-file PATH]", "--level N",
         "start at level N (1-110); 0 or none starts from the loader, which opens the saved level"},
        {nullptr, "--level-file PATH", "play a level file from anywhere, in place of the level it names"},
        {"[--data-dir DIR]", "--data-dir DIR", "keep the save, the preferences and the log in DIR (portable runs, tests)"},
        {"[--seed N]", "--seed N", "seed the game's random generator: a seeded headless run repeats exactly"},
        {"[--headless]", "--headless", "no window, no sound; fixed frames of 1/60 s; prints a summary line at the end"},
        {"[--seconds S]", "--seconds S", "headless: run S seconds of frames (default 60)"},
        {"[--input FILE]", "--input FILE", "replay a JSON input timeline (stick, taps, presses, keys) in a window or headless"},
        {"[--screenshot FILE [--at S]]", "--screenshot FILE", "write the frame shown at S seconds as a PNG and quit"},
        {nullptr, "--at S", "the game second of --screenshot (default 0)"},
        {"[--fullscreen]", "--fullscreen", "start in fullscreen (F11 or Alt+Enter switches while playing)"},
        {"[--size WxH]", "--size WxH", "window size in pixels (default 540x960, or the size the window had last time)"},
        {"[--language NAME]", "--language NAME",
         "interface language: English, Russian, Spanish, Korean, Portuguese, French, Japanese or German"},
        {"[--autoplay]", "--autoplay",
         "the automatic player plays the level (headless or in a window) through the player's own input"},
        {"[--record FILE]", "--record FILE", "write the run's input as an --input timeline"},
        {"[--verbose]", "--verbose", "copy the log to stderr"},
        {"[--offline]", "--offline", "send nothing over the network: every online feature answers as without a connection"},
        {"[--version]", "--version", "print the version and quit"},
        {"[--help]", "--help", "print this help and quit"},
    };
    return flags;
}

std::string Usage() {
    // The usage line wraps at 100 columns under its first option.
    const std::string lead = "usage: ashfallow ";
    // out gathers the whole text, while line mirrors only the current row so that its width can be
    // measured.
    std::string out = lead, line = lead;
    for (const FlagHelp& f : Flags()) {
        if (!f.synopsis) continue;
        std::string piece = f.synopsis;
        // For example, the first row is 90 columns long after [--headless]; [--seconds S] adds 13,
        // and 103 is over the limit, so it opens the second row. The second condition keeps a
        // piece too wide for any row from leaving an empty row before it.
        if (line.size() + piece.size() > 100 && line.size() > lead.size()) {
            // Each piece ends in a space, so the row's last character can be overwritten with the
            // line break.
            out.back() = '\n';
            line = std::string(lead.size(), ' ');
            out += line;
        }
        out += piece + " ";
        line += piece + " ";
    }
    out.back() = '\n';
    out += "\noptions:\n";
    for (const FlagHelp& f : Flags()) {
        std::string name = f.flag;
        // Meanings line up after a 20-column name field: "--level-file PATH" has 17 characters and
        // gets 3 spaces. The size test comes first because 20 - name.size() is unsigned and would
        // wrap to a huge count for a longer name.
        out += "  " + name + std::string(name.size() < 20 ? 20 - name.size() : 1, ' ') + f.meaning + "\n";
    }
    return out;
}

namespace {

// Roff treats a leading dot or quote as a request and a backslash as an escape; hyphens in
// options are written \- so that they can be searched and copied.
std::string Roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // The prefix \& prints nothing but stops the first character from being read as a request.
    // Only the start is checked, so the text must be a single line.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

}  // namespace

// Table text passes through Roff(), while the fixed paragraphs are already roff and carry their
// own escapes. Requests count only at the start of a line, so each piece must end with a line
// break.
std::string ManPage() {
    std::string m;
    // ASHFALLOW_VERSION is joined to its neighbours at compile time and so must be a string
    // literal.
    m += ".TH ASHFALLOW 6 \"\" \"ashfallow " ASHFALLOW_VERSION "\" \"Games\"\n";
    m += ".SH NAME\nashfallow \\- stealth and survival through a zombie\\-filled hospital\n";
    m += ".SH SYNOPSIS\n.B ashfallow\n";
    for (const FlagHelp& f : Flags())
        if (f.synopsis) m += Roff(f.synopsis) + "\n";
    m += ".SH DESCRIPTION\n"
         "Lead survivors through 110 floors of a hospital overrun by zombies that see in cones, hear footsteps, "
         "shots and thrown cans, chase, break doors and raise the bitten. "
         "The survivor is steered with the on\\-screen stick, the keyboard (W A S D or the arrow keys) or a gamepad's "
         "left stick; the pause menu's Keys panel lists and changes the keys.\n";
    m += ".SH OPTIONS\n";
    // .TP takes the next line as the tag and the text after it as the indented body, so a flag
    // must stay on one line.
    for (const FlagHelp& f : Flags()) m += ".TP\n.B " + Roff(f.flag) + "\n" + Roff(f.meaning) + "\n";
    m += ".SH FILES\n"
         ".TP\n.I $XDG_DATA_HOME/ashfallow\nthe save file save.xml (with save.xml.bak) and the cloud folder\n"
         ".TP\n.I $XDG_CONFIG_HOME/ashfallow\nthe preference store prefs.db (settings, keys, window size)\n"
         ".TP\n.I $XDG_STATE_HOME/ashfallow\nthe log ashfallow.log\n"
         ".PP\nWith \\-\\-data\\-dir DIR all three are DIR. F12 writes a screenshot into the pictures folder "
         "(XDG_PICTURES_DIR of user\\-dirs.dirs, else ~/Pictures).\n";
    m += ".SH EXIT STATUS\n0 when the game ends normally, 1 when the level cannot be loaded or no window opens, "
         "2 for an unknown option or a bad value.\n";
    m += ".SH ENVIRONMENT\n.TP\n.B ASHFALLOW_CONTENT\nread the game's content from this folder in place of the "
         "installed one\n";
    return m;
}

// Reading starts at index 0, so the caller leaves out the program name. A repeated option
// overwrites its earlier value. After an error the options are only partly filled: look at error
// first.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    bool sawAt = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances the loop's own index, so the loop then steps past the value. The next argument
        // is taken as it stands, even with a leading dash: "--level -1" gets as far as the range
        // check and is refused there.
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
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--level") {
            if (!value(v)) return r;
            long n;
            // n is uninitialised until ParseInt succeeds, so the parse must stay first in the
            // condition. The comma expression stores the message and then yields r as the result.
            if (!ParseInt(v, n) || n < 0 || n > 110) return (r.error = "--level wants a level number 0-110, not '" + v + "'", r);
            o.level = static_cast<int>(n);
        } else if (a == "--level-file") {
            if (!value(o.levelFile)) return r;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
            // An empty dataDir is also what Options holds when the option is absent, so the two
            // could not be told apart later.
            if (o.dataDir.empty()) return (r.error = "--data-dir wants a folder", r);
        } else if (a == "--seed") {
            if (!value(v)) return r;
            long n;
            if (!ParseInt(v, n) || n < 0 || n > 0xFFFFFFFFl) return (r.error = "--seed wants a whole number, not '" + v + "'", r);
            // The seed is optional, so --seed 0 is a real seed and differs from giving none, for
            // which RunGame draws a random one.
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--seconds") {
            if (!value(v)) return r;
            // Negative values are refused because they mark "not given" in Options. Zero is
            // allowed and makes a headless run of no frames; 2.5 gives 150.
            if (!ParseFloat(v, o.seconds) || o.seconds < 0 || o.seconds > kMaxRunSeconds)
                return (r.error = "--seconds wants seconds from 0 to 86400, not '" + v + "'", r);
        } else if (a == "--input") {
            if (!value(o.inputFile)) return r;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return r;
            // RunGame records only when the name is not empty, so an empty one would silently drop
            // the recording.
            if (o.recordFile.empty()) return (r.error = "--record wants a file", r);
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return r;
        } else if (a == "--at") {
            if (!value(v)) return r;
            if (!ParseFloat(v, o.screenshotAt) || o.screenshotAt < 0 || o.screenshotAt > kMaxRunSeconds)
                return (r.error = "--at wants seconds from 0 to 86400, not '" + v + "'", r);
            // screenshotAt is 0 by default, so its value alone cannot show that --at 0 was given.
            sawAt = true;
        } else if (a == "--size") {
            if (!value(v)) return r;
            size_t x = v.find('x');
            long w = 0, h = 0;
            // The text is split at the first x: "540x960x2" leaves "960x2" as the height, which
            // ParseInt refuses. The npos test must come first, since npos + 1 wraps to 0.
            // RunWindowed holds a remembered size to the same limits, 100 to 8192.
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 100 ||
                h < 100 || w > 8192 || h > 8192)
                return (r.error = "--size wants WIDTHxHEIGHT such as 540x960, not '" + v + "'", r);
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
            o.sizeGiven = true;
        } else if (a == "--language") {
            if (!value(o.language)) return r;
            const auto& known = game::Localization::Languages();
            // The name must match exactly, capitals included. The message lists the names from
            // Languages(), whereas the help text in Flags() spells them out by hand and has to be
            // kept in step.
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
    // Checked after the loop so that the order of the arguments does not matter; only the first
    // conflict is reported. A level of -1 means none was given, so --level 0 also clashes with
    // --level-file.
    if (o.level >= 0 && !o.levelFile.empty()) r.error = "--level and --level-file cannot be used together";
    else if (sawAt && o.screenshot.empty()) r.error = "--at goes with --screenshot";
    else if (o.headless && !o.screenshot.empty()) r.error = "--screenshot needs a window: it cannot go with --headless";
    else if (o.autoplay && !o.inputFile.empty()) r.error = "--autoplay and --input cannot be used together";
    return r;
}

}  // namespace app
