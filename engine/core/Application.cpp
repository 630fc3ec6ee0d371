/*
 * Keeps the process-wide state in one static object that the static methods read and change.
 * InitPaths works out the folders and creates all but the cache; until it runs the stored paths
 * are empty. Opening addresses and switching fullscreen go through functions the platform layer
 * hands in, and both still report success when none is set.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/Debug.h"

#ifndef ASHFALLOW_VERSION
#define ASHFALLOW_VERSION "0.1.0"
#endif

namespace ash {

namespace {

struct Paths {
    std::string data, config, state, cache;
    bool quit = false;
    std::function<bool(const std::string&)> opener;
    std::function<bool(bool)> fullscreenSetter;
    bool fullscreen = false;
};

// Built on first use, so it is ready even for a call made while other statics are being set up.
Paths& P() {
    static Paths p;
    return p;
}

// A variable that is unset, empty or relative is passed over. XDG_CACHE_HOME=/tmp/c gives
// /tmp/c/ashfallow; with "c" and HOME=/home/u the result is /home/u/.cache/ashfallow.
std::string XdgDir(const char* var, const char* fallbackUnderHome) {
    const char* v = std::getenv(var);
    if (v && *v && v[0] == '/') return std::string(v) + "/ashfallow";
    const char* home = std::getenv("HOME");
    std::string base = home && *home ? home : ".";
    return base + "/" + fallbackUnderHome + "/ashfallow";
}

bool MakeDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories also returns false for a folder that already exists, so only the error
    // code tells a failure.
    if (ec) {
        Debug::Log("cannot create folder " + dir + ": " + ec.message());
        return false;
    }
    return true;
}

std::string Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : ".";
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs: a quoted value that is either absolute or
// starts with $HOME/ (the only forms the file may hold); anything else is ignored.
std::string UserDirsPictures() {
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    const std::string file = (cfg && cfg[0] == '/' ? std::string(cfg) : Home() + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) continue;
        // The search starts past the key, which itself ends in a quote. The first line with the
        // key decides, even when its value is unusable.
        const size_t end = line.find('"', key.size());
        if (end == std::string::npos) return {};
        std::string v = line.substr(key.size(), end - key.size());
        // Dropping the five characters of $HOME keeps the slash: "$HOME/Pictures" becomes the home
        // folder plus "/Pictures".
        if (v.rfind("$HOME/", 0) == 0) return Home() + v.substr(5);
        return !v.empty() && v[0] == '/' ? v : std::string();
    }
    return {};
}

}  // namespace

std::string Application::picturesPath() {
    const char* v = std::getenv("XDG_PICTURES_DIR");
    if (v && v[0] == '/') return v;
    if (std::string d = UserDirsPictures(); !d.empty()) return d;
    return Home() + "/Pictures";
}

bool Application::InitPaths(const std::string& dataDir) {
    Paths& p = P();
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::path abs = std::filesystem::absolute(dataDir, ec);
        p.data = p.config = p.state = ec ? dataDir : abs.lexically_normal().string();
        while (p.data.size() > 1 && p.data.back() == '/') p.data.pop_back();
        // Copied again because the loop above trimmed only data. "run/" given in /tmp ends as
        // /tmp/run for all three, whatever the working folder is later.
        p.config = p.state = p.data;
        p.cache = p.data + "/cache";
    } else {
        p.data = XdgDir("XDG_DATA_HOME", ".local/share");
        p.config = XdgDir("XDG_CONFIG_HOME", ".config");
        p.state = XdgDir("XDG_STATE_HOME", ".local/state");
        p.cache = XdgDir("XDG_CACHE_HOME", ".cache");
    }
    // Every folder is tried, whichever fails first.
    const bool data = MakeDir(p.data), config = MakeDir(p.config), state = MakeDir(p.state);
    return data && config && state;
}

const std::string& Application::persistentDataPath() { return P().data; }
const std::string& Application::configPath() { return P().config; }
const std::string& Application::statePath() { return P().state; }
const std::string& Application::cachePath() { return P().cache; }
void Application::SetCachePath(const std::string& path) { P().cache = path; }

// Ends nothing by itself: the flag stays up until ClearQuit.
void Application::Quit() { P().quit = true; }
bool Application::quitRequested() { return P().quit; }
void Application::ClearQuit() { P().quit = false; }

bool Application::OpenURL(const std::string& url) {
    // The scheme is compared letter by letter, so one in capitals is refused, as is an address
    // with a blank, a line break, a quote or a backtick anywhere.
    bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    bool clean = url.find_first_of(" \t\r\n\"'`") == std::string::npos;
    if (!web || !clean) {
        Debug::Log("refused to open address " + url);
        return false;
    }
    if (!P().opener) {
        Debug::Log("open address " + url);
        return true;
    }
    return P().opener(url);
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) { P().opener = std::move(opener); }

// The state is stored only after the window has agreed, so after a refusal fullscreen() still
// gives the earlier value.
bool Application::SetFullscreen(bool on) {
    // Headless runs and tests have no window: the wish is kept, so the setting still reads back.
    if (P().fullscreenSetter && !P().fullscreenSetter(on)) return false;
    P().fullscreen = on;
    return true;
}

bool Application::fullscreen() { return P().fullscreen; }

// current replaces a wish remembered before the window existed; the setter is not called here to
// apply that wish.
void Application::SetFullscreenSetter(std::function<bool(bool)> setter, bool current) {
    P().fullscreenSetter = std::move(setter);
    P().fullscreen = current;
}

std::string Application::version() { return ASHFALLOW_VERSION; }

}  // namespace ash
