#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ash {

class Component;
class GameObject;

struct Scene {
    int handle = 0;       // changes with every load, even of the same index
    int buildIndex = -1;  // 0 the loader, 1–110 the levels
    std::string name;

    bool IsValid() const { return handle != 0; }
    std::vector<GameObject*> GetRootGameObjects() const;
};

// Builds the objects of scene `buildIndex` into the active scene; returns false (having logged why)
// when the scene cannot be built.
using SceneBuilder = std::function<bool(int buildIndex)>;

// The build list of scenes and their loading. A load asked for during a frame happens at its end:
// the old scene's objects (all but those marked to survive) are destroyed, the new scene is built,
// its components' creation steps run, then the scene-loaded notification.
class SceneManager {
public:
    static void SetBuilder(SceneBuilder builder, int sceneCount);
    static int sceneCountInBuildSettings();

    static void LoadScene(int buildIndex);
    // Loads at once (start-up and tests); false when the scene could not be built.
    static bool LoadSceneNow(int buildIndex);
    static Scene GetActiveScene();
    static bool loadPending();

    // The notification runs `fn` after every load, as long as `owner` lives (null: always).
    static int AddSceneLoaded(Component* owner, std::function<void(const Scene&)> fn);
    static void RemoveSceneLoaded(int id);
};

}  // namespace ash
