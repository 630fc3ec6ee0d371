/*
 * Builds canvases from small widget helpers, takes the interface's quads from the EventSystem,
 * rasterises them over optional background quads and writes PNG files to the picture folder. One
 * test draws a set of game controls at two window sizes and then measures the buttons; the other
 * draws a row per language at the same sizes and asks the font library for a face for each
 * character. The pictures are not compared with anything: the tests fail on saving, button size or
 * font lookup. After building or resizing, a frame runs before the picture is saved.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/UiTestSupport.h"

using namespace ash;

namespace {

// Pictures for looking at: the heads-up controls over a stand-in level, and sample texts in the
// game's eight languages. The tests also check that no character fell back to a box.
class Pictures : public uitest::UiTest {
protected:
    // The rect is made without a size and then stretched over its parent with small margins, so
    // the parent decides how much room the text has. A text that needs its own place gets a rect
    // made for it first, as the counters on the buttons do.
    Text* Label(GameObject* parent, const std::string& s, int size, TextAnchor a = TextAnchor::MiddleCenter) {
        GameObject* g = MakeRect("Text", parent, {0.5f, 0.5f}, {}, {});
        g->GetComponent<RectTransform>()->Stretch(8, 4, 8, 4);
        auto* t = g->AddComponent<Text>();
        t->text = s;
        t->fontSize = size;
        t->alignment = a;
        // The text takes no pointer hits, so a press on it reaches the button or panel behind it.
        t->raycastTarget = false;
        return t;
    }
    // The Button goes on the round background, not on the icon, so the background's size is both
    // the touch target and what the size check measures. The icon is 62 percent of it: a 260
    // button gets an icon of about 161.
    Button* RoundButton(GameObject* canvas, const std::string& name, Vector2 anchor, Vector2 pos, float size, const std::string& sprite,
                        Color back) {
        Image* img = MakeImage(name, canvas, anchor, pos, {size, size}, back);
        img->sprite = SpriteLibrary::Find("Knob");
        Image* icon = MakeImage("Icon", img->gameObject(), {0.5f, 0.5f}, {}, {size * 0.62f, size * 0.62f});
        icon->sprite = SpriteLibrary::Find(sprite);
        icon->preserveAspect = true;
        icon->raycastTarget = false;
        return img->gameObject()->AddComponent<Button>();
    }
    Image* Panel(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size, Color c) {
        Image* img = MakeImage(name, parent, anchor, pos, size, c);
        // Slicing keeps the sprite's corners unstretched, so one small picture serves panels as
        // different as 600 by 50 and 760 by 220.
        img->sprite = SpriteLibrary::Find("UISprite");
        img->imageType = Image::Type::Sliced;
        return img;
    }
    // A stand-in for the 3D view: floor tiles and walls.
    std::vector<OverlayQuad> Level(int w, int h) {
        // Nine tiles always span the width, so the pattern scales with the window: 1080 by 1920
        // gives tiles of 120 in 16 rows, and 540 by 960 gives tiles of 60, again in 16 rows. A row
        // is added while its starting edge is inside the height, so with other proportions the
        // last one may stick out.
        std::vector<OverlayQuad> q;
        float tile = w / 9.0f;
        for (int y = 0; y * tile < h; ++y)
            for (int x = 0; x < 9; ++x) {
                OverlayQuad t;
                float x0 = x * tile, y0 = y * tile;
                t.corners[0] = {x0, y0}, t.corners[1] = {x0 + tile, y0}, t.corners[2] = {x0 + tile, y0 + tile}, t.corners[3] = {x0, y0 + tile};
                float v = ((x + y) % 2) ? 0.36f : 0.42f;
                t.color = Color(v, v * 1.02f, v * 0.95f);
                q.push_back(t);
            }
        // Walls are added after the floor so that they cover it. At 1080 by 1920 each is 756 long
        // and 48 thick, and they start at y 576 and 1190.4.
        for (float wy : {0.3f, 0.62f}) {
            OverlayQuad wall;
            wall.corners[0] = {0, h * wy}, wall.corners[1] = {w * 0.7f, h * wy}, wall.corners[2] = {w * 0.7f, h * wy + tile * 0.4f},
            wall.corners[3] = {0, h * wy + tile * 0.4f};
            wall.color = Color(0.2f, 0.22f, 0.26f);
            q.push_back(wall);
        }
        return q;
    }
    // Quads are drawn in list order, so the background goes in first and the interface covers it.
    // The size given here only reaches the rasteriser and the background, so it has to match the
    // window the interface is built for. A failed assertion leaves this function only; the calling
    // test carries on.
    void Save(const std::vector<OverlayQuad>& under, const std::string& file, int w, int h) {
        std::vector<OverlayQuad> all = under;
        const auto& ui = EventSystem::current()->BuildFrame();
        all.insert(all.end(), ui.begin(), ui.end());
        OverlayImage img = uitest::Rasterize(all, w, h, Color(0.1f, 0.1f, 0.12f));
        std::string path = uitest::PictureDir() + "/" + file;
        ASSERT_TRUE(uitest::SavePng(img, path));
        std::printf("picture: %s\n", path.c_str());
    }
    // Positions and sizes are in the canvas's reference units, not window pixels, which lets the
    // same objects be drawn again after the window changes.
    void BuildHud() {
        GameObject* canvas = MakeCanvas();
        // Stick, bottom left, with its handle.
        Image* stick = MakeImage("FixedJoystick", canvas, {0, 0}, {270, 300}, {400, 400});
        // With the pivot in the middle, the position names the stick's centre: it covers 70 to 470
        // across and 100 to 500 up.
        stick->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        stick->sprite = SpriteLibrary::JoystickBackgroundSprites()[1];
        Image* knob = MakeImage("Handle", stick->gameObject(), {0.5f, 0.5f}, {60, 40}, {170, 170});
        knob->sprite = SpriteLibrary::Find("StickKnob");
        stick->gameObject()->AddComponent<FixedJoystick>()->handle = knob->GetComponent<RectTransform>();
        // Action buttons, bottom right.
        RoundButton(canvas, "AttackButton", {1, 0}, {-120, 120}, 260, "Fist", Color(0.85f, 0.2f, 0.2f, 0.9f));
        Button* weapon = RoundButton(canvas, "WeaponButton", {1, 0}, {-420, 90}, 190, "RevolverButton", Color(0.2f, 0.3f, 0.5f, 0.9f));
        Text* bullets = Label(MakeRect("BulletsValue", weapon->gameObject(), {0.5f, 0}, {0, -10}, {180, 60}), "6", 44);
        bullets->fontStyle = FontStyle::Bold;
        // A name with this prefix carries the character to draw, so the picture needs no entry in
        // a sprite table.
        Button* cola = RoundButton(canvas, "ThrowColaButton", {1, 0}, {-140, 440}, 170, "emoji:\U0001F964", Color(0.2f, 0.5f, 0.3f, 0.9f));
        Label(MakeRect("ColaValue", cola->gameObject(), {1, 1}, {0, 0}, {70, 60}), "2", 40)->fontStyle = FontStyle::Bold;
        RoundButton(canvas, "AlcoholButton", {1, 0}, {-140, 660}, 150, "Alcohol", Color(0.5f, 0.3f, 0.6f, 0.9f));
        RoundButton(canvas, "LightSourceToggle", {0, 0}, {120, 640}, 150, "Flashlight", Color(0.9f, 0.8f, 0.2f, 0.9f));
        Button* noRun = RoundButton(canvas, "NoRunToggle", {0, 0}, {300, 640}, 150, "emoji:\U0001F6B6", Color(1, 0.61f, 0, 0.9f));
        noRun->interactable = false;  // shows the disabled look
        // Top bar: menu, level, noise, restart, shop, equipment.
        RoundButton(canvas, "MainMenuButton", {0, 1}, {30, -30}, 130, "emoji:\u2699\uFE0F", Color(0.15f, 0.15f, 0.2f, 0.85f));
        RoundButton(canvas, "RestartMenuButton", {0, 1}, {180, -30}, 130, "emoji:\U0001F504", Color(0.15f, 0.15f, 0.2f, 0.85f));
        Image* level = Panel(canvas, "LevelText", {0.5f, 1}, {0, -40}, {300, 110}, Color(0, 0, 0, 0.5f));
        Label(level->gameObject(), "Level 12", 56)->fontStyle = FontStyle::Bold;
        Image* shop = Panel(canvas, "ShopMenuButton", {1, 1}, {-30, -30}, {260, 130}, Color(0.95f, 0.75f, 0.1f, 0.95f));
        // The shop is a wide panel, which RoundButton can't make, so it gets its Button here and
        // is measured with the others.
        shop->gameObject()->AddComponent<Button>();
        Label(shop->gameObject(), "\U0001FA99 1250", 52, TextAnchor::MiddleCenter)->color = Color(0.2f, 0.12f, 0, 1);
        RoundButton(canvas, "EquipmentMenuButton", {1, 1}, {-30, -180}, 130, "emoji:\U0001F392", Color(0.15f, 0.15f, 0.2f, 0.85f));
        Image* noise = Panel(canvas, "NoiseBar", {0.5f, 1}, {0, -175}, {600, 50}, Color(0, 0, 0, 0.55f));
        Image* fill = MakeImage("GreenFill", noise->gameObject(), {0.5f, 0.5f}, {}, {});
        // The inset of 6 leaves a rect of 588 by 38 inside the bar. The fill amount does not
        // change that rect, only how much of the picture is shown.
        fill->GetComponent<RectTransform>()->Stretch(6, 6, 6, 6);
        fill->imageType = Image::Type::Filled;
        fill->fillAmount = 0.45f;
        fill->color = Color(0.3f, 0.9f, 0.3f);
        Image* plus = MakeImage("PlusImage", noise->gameObject(), {1, 0.5f}, {40, 0}, {50, 50}, Color(1, 0.3f, 0.3f));
        plus->sprite = SpriteLibrary::Find("Plus");
        // Centred 40 beyond the bar's right end and 50 wide, the plus starts 15 past the bar and
        // does not overlap it.
        plus->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        Image* arrow = MakeImage("AttackArrow", canvas, {0.5f, 0.5f}, {120, 80}, {90, 90}, Color(1, 0.2f, 0.2f, 0.8f));
        arrow->sprite = SpriteLibrary::Find("Arrow");
        arrow->transform()->SetLocalEulerAngles({0, 0, -35});
        // An emoji over a survivor's head and an info panel.
        Image* mood = MakeImage("Emoji", canvas, {0.5f, 0.5f}, {-160, 220}, {90, 90});
        mood->sprite = SpriteLibrary::EmojiSprites()[1];
        Image* info = Panel(canvas, "InfoMenuZombie", {0.5f, 0.5f}, {0, 560}, {760, 220}, Color(0.05f, 0.05f, 0.08f, 0.85f));
        Image* portrait = MakeImage("ObjImage", info->gameObject(), {0, 0.5f}, {30, 0}, {160, 160});
        // Index 3 is EmojiBitten, an order SpriteTest checks.
        portrait->sprite = SpriteLibrary::EmojiSprites()[3];
        Text* title = Label(MakeRect("TitleText", info->gameObject(), {0, 1}, {210, -20}, {520, 70}), "Nurse zombie", 48, TextAnchor::UpperLeft);
        title->fontStyle = FontStyle::Bold;
        // The bars sit at -110 and -165; being 36 high, they leave a gap of 19.
        for (int i = 0; i < 2; ++i) {
            Image* bar = Panel(info->gameObject(), i ? "Attack" : "Hunger", {0, 1}, {210, -110.0f - i * 55}, {500, 36}, Color(0.3f, 0.3f, 0.3f));
            Image* red = MakeImage("RedFill", bar->gameObject(), {0, 0}, {}, {}, Color(0.9f, 0.15f, 0.15f));
            red->GetComponent<RectTransform>()->Stretch(4, 4, 4, 4);
            red->imageType = Image::Type::Filled;
            red->fillAmount = i ? 0.8f : 0.35f;
        }
        Frames(1);
    }
};

TEST_F(Pictures, HeadsUpControlsOverALevel) {
    BuildHud();
    Save(Level(1080, 1920), "hud-1080x1920.png", 1080, 1920);
    // Only the window changes. The controls are kept, and the frame lets them follow the new size
    // before they are drawn.
    Screen(540, 960);
    Frames(1);
    Save(Level(540, 960), "hud-540x960.png", 540, 960);
    // Touch targets: every button is at least 120 reference pixels across.
    for (Button* b : GameObject::Find("Canvas")->GetComponentsInChildren<Button>()) {
        // The rect is in reference units, so the limit holds at half scale too. The smallest
        // buttons are 130, and the disabled one counts as well.
        Vector2 size = b->GetComponent<RectTransform>()->rect().size();
        EXPECT_GE(std::min(size.x, size.y), 120) << b->name();
    }
}

struct Sample {
    const char* language;
    const char* text;
};

// Between them the texts need accented Latin, Cyrillic, Hangul, kana and kanji, so a missing font
// for one script shows up under its language.
const Sample kSamples[] = {
    {"English", "Zombies hear footsteps. Walk slowly!"},
    {"Russian", "Зомби слышат шаги. Идите медленно!"},
    {"Spanish", "Los zombis oyen los pasos. ¡Camina despacio!"},
    {"Korean", "좀비는 발소리를 듣습니다. 천천히 걸으세요!"},
    {"Portuguese", "Os zumbis ouvem passos. Ande devagar, irmão!"},
    {"French", "Les zombies entendent les pas. Marchez lentement, s’il vous plaît !"},
    {"Japanese", "ゾンビは足音を聞きます。ゆっくり歩いてください！"},
    {"German", "Zombies hören Schritte. Gehen Sie langsam, groß und klein!"},
};

TEST_F(Pictures, SampleTextsInAllLanguages) {
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}}) {
        // Clears the previous size's canvas. The frame lets the destruction take effect before a
        // new canvas is made; otherwise both could end up in the second picture.
        for (GameObject* g : Engine::Get().RootsOf(Engine::Get().activeSceneHandle())) Destroy(g);
        Frames(1);
        Screen(w, h);
        GameObject* canvas = MakeCanvas();
        // Rows hang from the top edge, 225 apart and 200 high, so 25 stays free between them. The
        // eighth is at -1635, still inside the reference height of 1920.
        float y = -60;
        for (const Sample& s : kSamples) {
            Image* row = Panel(canvas, s.language, {0.5f, 1}, {0, y}, {1000, 200}, Color(0, 0, 0, 0.6f));
            Text* name = Label(MakeRect("Language", row->gameObject(), {0, 1}, {24, -10}, {500, 50}), s.language, 34, TextAnchor::UpperLeft);
            name->color = Color(1, 0.8f, 0.3f);
            Text* t = Label(MakeRect("Text", row->gameObject(), {0.5f, 0}, {0, 10}, {960, 140}), s.text, 48, TextAnchor::MiddleLeft);
            (void)t;
            y -= 225;
        }
        Frames(1);
        // No character of any sample fell back to a box.
        for (const Sample& s : kSamples) {
            FontLibrary& f = FontLibrary::Get();
            // FaceFor gives -1 when no font has the character. Decoding first means a character of
            // several bytes is looked up once, as a whole.
            for (uint32_t cp : DecodeUtf8(s.text)) EXPECT_GE(f.FaceFor(cp), 0) << s.language << " U+" << std::hex << cp;
        }
        Save({}, "languages-" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h);
    }
}

}  // namespace
