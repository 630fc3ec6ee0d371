#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelBuilder.h"
#include "engine/render/RenderSystem.h"
#include "game/core/GameManagerScript.h"
#include "game/humans/PlayerScript.h"
#include "game/world/DoorScript.h"
#include "tests/support/GamePictureFixture.h"

// Opening a window makes the system's D-Bus library (used by the window layer) lose one buffer of
// its own; the leak checker is told to leave that library's allocations alone.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using ash::Color;
using ash::Vector3;

// What level 1, built from its real prefabs, shows at 540 × 960: the pictures are kept in the
// temporary folder "ashfallow-world-pictures" for a person to look at.
class WorldPictures : public ashtest::GamePictureTest {
protected:
    void SetUp() override {
        GamePictureTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(game::StartRun(1, ""));
        Frames(100);  // the episode caption's real second and the level's fade-in are over
        gm = game::GameManagerScript::instance();
        ASSERT_TRUE(gm);
        // Nobody walks into the pictures.
        for (auto& z : gm->zombieList)
            if (z) ash::Destroy(z.Get());
        gm->zombieList.clear();
        Frames(1);
        cam = ash::Camera::main();
        ASSERT_TRUE(cam);
    }
    ash::OverlayImage Shot(const std::string& name) {
        ash::OverlayImage img;
        EXPECT_TRUE(ash::RenderSystem::Get()->RenderToImage(kW, kH, img));
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "ashfallow-world-pictures";
        std::filesystem::create_directories(dir);
        ash::WritePng((dir / (name + ".png")).string(), img);
        return img;
    }
    // The mean colour of a square of 2r + 1 pixels around where a world point shows.
    Color At(const ash::OverlayImage& img, const Vector3& world, int r = 2) {
        Vector3 s = cam->WorldToScreenPoint(world);
        int x = static_cast<int>(s.x), y = kH - static_cast<int>(s.y);
        return ash::MeanColor(img, x - r, y - r, x + r + 1, y + r + 1);
    }
    // Pixels of the key's and coins' gold within `r` pixels of where a world point shows.
    int GoldPixels(const ash::OverlayImage& img, const Vector3& world, int r) {
        Vector3 s = cam->WorldToScreenPoint(world);
        int cx = static_cast<int>(s.x), cy = kH - static_cast<int>(s.y), n = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
                if (p[0] > 200 && p[1] > 140 && p[2] < 110) ++n;
            }
        return n;
    }
    void WallsSeeThrough(bool on) {
        for (ash::GameObject* g : ash::GameObject::FindGameObjectsWithTag("wall"))
            if (auto* r = g->GetComponent<ash::MeshRenderer>(); r && r->material) r->material->seeThrough = on;
    }
    static float Luma(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

    game::GameManagerScript* gm = nullptr;
    ash::Camera* cam = nullptr;
};

// The survivor just beyond a wall that stands between him and the camera (the corridor by level
// 1's exit, behind the wall of row 4): his jacket shows through the wall, which stays solid
// elsewhere; drawn with solid walls the same place is wall-grey.
TEST_F(WorldPictures, ACharacterBehindANearWallShowsThroughIt) {
    game::PlayerScript* player = gm->ControlledPlayer();
    ASSERT_TRUE(player);
    // A fresh game has him in underpants; in his jacket, its dark cloth is what must show through.
    player->clothes = game::HumanScript::Clothes::LeatherJacketJeans;
    player->LoadBodyModel();
    player->transform()->SetPosition({6.25f, 0, 17.4f});  // row 3, column 12: right behind row 4's wall
    Frames(2);
    const Vector3 chest = player->transform()->position() + Vector3{0, 1.1f, 0};
    const Vector3 wallElsewhere{9.0f, 2.5f, 16.75f};  // the same wall's top, 2.5 m to the side

    WallsSeeThrough(false);
    ash::OverlayImage solid = Shot("survivor-behind-solid-wall");
    WallsSeeThrough(true);
    ash::OverlayImage faded = Shot("survivor-behind-see-through-wall");
    const Color wall = At(solid, chest), shown = At(faded, chest);
    // Solid, the wall hides him: its light grey is all there is at his chest.
    EXPECT_GT(Luma(wall), 0.5f) << wall.r << " " << wall.g << " " << wall.b;
    // See-through, his dark jacket is what shows.
    EXPECT_LT(Luma(shown), Luma(wall) - 0.2f) << shown.r << " " << shown.g << " " << shown.b;
    // Where nothing stands behind it the wall is unchanged.
    Color a = At(solid, wallElsewhere), b = At(faded, wallElsewhere);
    EXPECT_NEAR(Luma(a), Luma(b), 0.02f);
}

// A locked door carries its padlock sign; when its lock breaks the sign goes, and a door that never
// had a lock shows none.
TEST_F(WorldPictures, PadlockShowsWhileTheDoorIsLocked) {
    game::DoorScript* locked = nullptr;
    game::DoorScript* unlocked = nullptr;
    for (ash::GameObject* g : ash::GameObject::FindGameObjectsWithTag("door"))
        if (auto* d = g->GetComponent<game::DoorScript>()) (d->lockStrength > 0 ? locked : unlocked) = d;
    ASSERT_TRUE(locked && unlocked) << "level 1 has locked and unlocked doors";
    ash::Transform* lockSign = locked->transform()->Find("Padlock");
    ash::Transform* noSign = unlocked->transform()->Find("Padlock");
    ASSERT_TRUE(lockSign && noSign);

    ash::OverlayImage before = Shot("padlock-locked");
    Color sign = At(before, lockSign->position(), 3);
    // The padlock's brass: strongly red-yellow, unlike the wooden leaf or the grey walls around.
    EXPECT_GT(sign.r - sign.b, 0.45f) << sign.r << " " << sign.g << " " << sign.b;
    Color none = At(before, noSign->position(), 3);
    EXPECT_LT(none.r - none.b, 0.4f);

    locked->lockStrength = 0;  // a zombie's last blow
    locked->LockBreak();
    Frames(1);
    ash::OverlayImage after = Shot("padlock-broken");
    Color gone = At(after, lockSign->position(), 3);
    EXPECT_LT(gone.r - gone.b, 0.4f) << gone.r << " " << gone.g << " " << gone.b;
}

// The key and a coin side by side on the same floor: the key covers several times the coin's gold
// and glows on the floor around it; the coin does not.
TEST_F(WorldPictures, TheKeyLooksNothingLikeACoin) {
    ash::GameObject* key = ash::GameObject::Find("Enviroment/Key");
    ash::GameObject* coin = ash::GameObject::Find("Enviroment/Coin");
    ASSERT_TRUE(key && coin);
    key->transform()->SetPosition({4.5f, 0.5f, 6.75f});  // the lobby's row 24, open floor all round
    coin->transform()->SetPosition({7.5f, 0.5f, 6.75f});
    Frames(2);
    ash::OverlayImage img = Shot("key-and-coin");
    int keyGold = GoldPixels(img, key->transform()->position(), 24);
    int coinGold = GoldPixels(img, coin->transform()->position(), 24);
    EXPECT_GT(coinGold, 0) << "the coin shows";
    EXPECT_GT(keyGold, coinGold * 4) << "key " << keyGold << " coin " << coinGold;
    // Just beyond each (the floor seen past it): brightened by the key's glow, plain by the coin.
    Color byKey = At(img, key->transform()->position() + Vector3{0, 0, 0.45f}, 3);
    Color byCoin = At(img, coin->transform()->position() + Vector3{0, 0, 0.45f}, 3);
    EXPECT_GT(Luma(byKey), Luma(byCoin) + 0.04f) << Luma(byKey) << " " << Luma(byCoin);
}

}  // namespace
