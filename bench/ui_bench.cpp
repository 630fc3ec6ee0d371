// Per-frame costs of the interface: laying out and drawing a level-sized canvas, hit testing, and
// laying out text that changes every frame (counters).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/UI.h"

namespace {

using namespace ash;

// About the size of the level canvas: 12 menus of 14 objects, a third of them texts, plus the
// heads-up controls.
GameObject* BuildCanvas() {
    // Starts from an empty engine, so objects of an earlier benchmark do not add to the canvas.
    Engine::Reset();
    Input::SetScreenSize(1080, 1920);
    InstallUI();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    auto rect = [](GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size) {
        GameObject* g = GameObject::Create(name, parent->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->SetAnchor(anchor);
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return g;
    };
    for (int menu = 0; menu < 12; ++menu) {
        // Each menu sits only 10 units from the one before (menu 11 at 110) while a panel is 900 ×
        // 1400, so all 12 lie over one another and none is switched off.
        GameObject* panel = rect(canvas, "Menu" + std::to_string(menu), {0.5f, 0.5f}, {0, menu * 10.0f}, {900, 1400});
        auto* img = panel->AddComponent<Image>();
        img->sprite = SpriteLibrary::Find("UISprite");
        img->imageType = Image::Type::Sliced;
        for (int i = 0; i < 14; ++i) {
            // Items are 90 high and 100 apart: the 14 of them span offsets 0 to -1300.
            GameObject* item = rect(panel, "Item" + std::to_string(i), {0.5f, 1}, {0, -100.0f * i}, {800, 90});
            // True for i = 0, 3, 6, 9 and 12: five texts and nine buttons a menu, 60 and 108 on
            // the canvas.
            if (i % 3 == 0) {
                auto* t = item->AddComponent<Text>();
                t->text = "Item number " + std::to_string(i) + " of menu " + std::to_string(menu);
                t->fontSize = 44;
            } else {
                item->AddComponent<Image>()->sprite = SpriteLibrary::Find("Knob");
                item->AddComponent<Button>();
            }
        }
    }
    return canvas;
}

void BM_DrawLevelCanvas(benchmark::State& state) {
    BuildCanvas();
    EventSystem* es = EventSystem::current();
    es->BuildFrame();  // glyphs into the atlas
    size_t quads = 0;
    // Keeps the quad count of the last frame for the counter below.
    for (auto _ : state) quads = es->BuildFrame().size();
    state.counters["quads"] = static_cast<double>(quads);
    Engine::Reset();
}
BENCHMARK(BM_DrawLevelCanvas)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
    BuildCanvas();
    EventSystem* es = EventSystem::current();
    // Built once outside the loop, so the cost of the first frame stays out of the hit test's
    // time.
    es->BuildFrame();
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(es->RaycastTop({x, 900}));
        // Sweeps along y = 900 in steps of 7: 0, 7, ... 1078, 1085, then back to 0. That makes 156
        // points, the last just past the 1080 wide screen.
        x = x > 1080 ? 0 : x + 7;
    }
    Engine::Reset();
}
BENCHMARK(BM_HitTest);

void BM_CounterTextChangingEveryFrame(benchmark::State& state) {
    TextSettings s;
    s.rect = {0, 0, 400, 100};
    s.fontSize = 52;
    int n = 0;
    // The number differs from the one before on every pass, so no two calls in a row lay out the
    // same text. The remainder keeps it to five digits at most: after 99999 comes 0.
    for (auto _ : state) benchmark::DoNotOptimize(FontLibrary::Get().Layout("Coins: " + std::to_string(n++ % 100000), s));
}
BENCHMARK(BM_CounterTextChangingEveryFrame);

void BM_ParagraphMixedScripts(benchmark::State& state) {
    TextSettings s;
    s.rect = {0, 0, 960, 600};
    s.fontSize = 44;
    // Cyrillic, Japanese, Korean and Latin in one paragraph, with an emoji that takes four bytes
    // in UTF-8. It is built before the loop, so only the layout is timed.
    const std::string text = "Зомби слышат шаги. ゾンビは足音を聞きます。좀비는 발소리를 듣습니다. Walk slowly! \U0001F9DF";
    for (auto _ : state) benchmark::DoNotOptimize(FontLibrary::Get().Layout(text, s));
}
BENCHMARK(BM_ParagraphMixedScripts);

}  // namespace

BENCHMARK_MAIN();
