/*
 * Drives the automatic player through a running game, loads the table that says how each level is
 * proven winnable, and plays one level headless from start to report. Each frame the driver
 * releases earlier taps, looks at the scene, asks the player for input changes and feeds them in,
 * and only then may the engine advance. A full run builds a fresh engine, starts the level,
 * repeats that cycle until the player is done or the frames run out, and tears the engine down
 * again.
 */
#include "autoplay/Driver.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "autoplay/Sight.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameSetup.h"

namespace autoplay {

void Driver::BeforeFrame(double clock) {
    feed_.Apply(clock);  // lets go of what the last frame tapped
    if (!begun_) {
        std::string file = levelFile_;
        if (file.empty()) {
            int index = ash::SceneManager::GetActiveScene().buildIndex;
            // Returns with begun_ still false, so the next frame asks again until a level scene is
            // running.
            if (index < 1 || ash::SceneManager::loadPending()) return;
            file = game::LevelPath(index);
        }
        // Set before the attempt, so a map that fails to load is tried once; the error it leaves
        // makes done() true.
        begun_ = true;
        if (!player_.Begin(file, error_) && error_.empty()) error_ = file + " cannot be read";
    }
    if (done()) return;
    for (const ash::InputTimeline::Event& e : player_.Step(Look(), clock, ash::Time::time)) feed_.Feed(e);
}

// Stops at the first malformed entry. On false, proofs may hold its old contents or just the
// entries read before the fault, so use it only on true.
bool ReadProofs(const std::string& path, std::vector<Proof>& proofs, std::string& error) {
    std::ifstream in(path);
    if (!in) return (error = path + " cannot be read", false);
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // turns into an error.
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("levels") || !j["levels"].is_object())
        return (error = path + ": expected an object with \"levels\"", false);
    proofs.clear();
    for (auto& [name, e] : j["levels"].items()) {
        Proof p;
        p.level = name;
        if (!e.is_object() || !e.contains("proof") || !e["proof"].is_string())
            return (error = path + ": " + name + ": expected {\"proof\": \"autoplay\" | \"timeline\", ...}", false);
        p.kind = e["proof"].get<std::string>();
        if (p.kind == "timeline") {
            if (!e.contains("input") || !e["input"].is_string() || !e.contains("reason") || !e["reason"].is_string())
                return (error = path + ": " + name + ": a timeline proof names its \"input\" file and the \"reason\"", false);
            p.input = e["input"].get<std::string>();
            p.reason = e["reason"].get<std::string>();
            if (e.contains("seed")) {
                if (!e["seed"].is_number_unsigned()) return (error = path + ": " + name + ": \"seed\" is a whole number", false);
                p.seed = e["seed"].get<unsigned>();
            }
        } else if (p.kind == "autoplay") {
            if (e.contains("pending")) {
                if (!e["pending"].is_string() || e["pending"].get<std::string>().empty())
                    return (error = path + ": " + name + ": \"pending\" names the fault in a text", false);
                p.pending = e["pending"].get<std::string>();
            }
        } else if (p.kind != "ending") {
            return (error = path + ": " + name + ": proof \"" + p.kind + "\" is neither autoplay, timeline nor ending", false);
        }
        proofs.push_back(p);
    }
    return true;
}

Report PlayOnce(const std::string& levelFile, unsigned seed, const std::string& dataDir) {
    constexpr float kStep = 1.0f / 60.0f;
    ash::Engine::Reset();
    Report failed;
    failed.verdict = "stuck";
    if (!ash::Application::InitPaths(dataDir)) return (failed.why = "cannot make " + dataDir, failed);
    ash::Random::InitState(seed);
    ash::PlayerPrefs::DeleteAll();  // a first start: no store, nothing remembered
    ash::InstallRendering(true);
    ash::InstallAudio(true);
    game::RegisterGame();
    // Presses reach a button or toggle as a click on it does.
    ash::InputTimeline::SetPressHandler([](const std::string& path) { return ash::EventSystem::PressPath(path); });
    if (!game::StartRun(-1, levelFile)) {
        ash::Engine::Reset();
        return (failed.why = levelFile + " does not load", failed);
    }
    Driver driver(levelFile);
    double stopped = 0;
    // Just under 14,700 frames: 245 seconds at 60 a second. Frames spent paused count too, so a
    // menu that never closes cannot hang the loop.
    const int frames = static_cast<int>((AutoPlayer::kPatience + 5.0) / kStep);
    for (int i = 0; i < frames && !driver.done(); ++i) {
        // Game time stands still at time scale 0, so the paused real time is added up to keep the
        // input clock moving and let taps on panels be released.
        if (ash::Time::timeScale == 0.0f) stopped += ash::Time::unscaledDeltaTime;
        driver.BeforeFrame(ash::Time::time + stopped);
        if (driver.done()) break;
        ash::Engine::Get().Frame(kStep);
    }
    driver.GiveUp("time ran out");
    Report r = driver.report();
    // An unreadable map outranks the time-out reason that GiveUp may just have written.
    if (!driver.error().empty()) r.verdict = "stuck", r.why = driver.error();
    ash::InputTimeline::SetPressHandler({});
    ash::PlayerPrefs::DeleteAll();
    ash::Engine::Reset();
    return r;
}

}  // namespace autoplay
