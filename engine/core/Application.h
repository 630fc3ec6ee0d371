#pragma once

#include <functional>
#include <string>

namespace ash {

// Process-wide facts and requests: where files live, quitting, opening web addresses.
class Application {
public:
    // Sets the folders from the XDG variables (or their defaults), or all to `dataDir` when given,
    // and creates them. Returns false when a folder cannot be made.
    static bool InitPaths(const std::string& dataDir = {});

    static const std::string& persistentDataPath();  // save file, cloud folder
    static const std::string& configPath();          // preference store, overrides of settings
    static const std::string& statePath();           // log
    // Files the program can make again (the synthesised sounds): $XDG_CACHE_HOME/ashfallow, else
    // ~/.cache/ashfallow, or dataDir/cache. Made by whoever writes there; empty before InitPaths.
    static const std::string& cachePath();
    // Puts the cache somewhere else until the next InitPaths (the tests share one for the suite).
    static void SetCachePath(const std::string& path);
    // The player's pictures folder (screenshots), as xdg-user-dir PICTURES finds it:
    // $XDG_PICTURES_DIR when set, else XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else
    // ~/Pictures. Not created here.
    static std::string picturesPath();

    static void Quit();
    static bool quitRequested();
    static void ClearQuit();

    // Opens an http or https address in the browser; anything else is refused with a log line.
    static bool OpenURL(const std::string& url);
    // The platform layer supplies the opener (the window's SDL_OpenURL); without one the request is logged.
    static void SetUrlOpener(std::function<bool(const std::string&)> opener);

    // The window filling the screen (true) or windowed; false when the window refused. Without a
    // window the wish is only remembered.
    static bool SetFullscreen(bool on);
    static bool fullscreen();
    // The platform layer supplies the window's switch and its state at opening.
    static void SetFullscreenSetter(std::function<bool(bool)> setter, bool current);

    static std::string version();
};

}  // namespace ash
