/*
 * Tests the sound manager: one instance outliving level loads, volumes taken from the preferences,
 * random pitch, music, and fades. The fixture clears the preferences, installs audio and sets a
 * scene builder that puts a new manager into every level, so a second load brings a rival copy.
 * Each test loads a level, fetches the surviving instance and looks at its two sources directly.
 * Stored volumes have to be written before the level is loaded, and fades are followed by stepping
 * game time.
 */
#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/audio/SoundManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::SoundManager;

// A clip of the given length with the same value in every sample; the tests need its duration and
// identity, not its sound. At 48000 samples a second, 2 s would make 96000 samples.
ash::AudioClipPtr Tone(float seconds) {
    auto c = std::make_shared<ash::AudioClip>();
    c->name = "test/tone";
    c->samples.assign(static_cast<size_t>(seconds * c->frequency), 0.25f);
    return c;
}

class SoundManagerTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Cleared before and after each test, so that a volume stored by one cannot reach another
        // and the test of the defaults finds an empty store.
        ash::PlayerPrefs::DeleteAll();
        ash::InstallAudio(true);
        // The builder ignores the level number, so levels 1 and 2 bring the same objects.
        ash::SceneManager::SetBuilder([](int) { MakeManager(); return true; }, 3);
    }
    void TearDown() override {
        ash::PlayerPrefs::DeleteAll();
        EngineTest::TearDown();
    }
    // What a level brings: the sound manager and its two sources inside the game manager's object.
    static ash::GameObject* MakeManager() {
        ash::GameObject* gm = ash::GameObject::Create("GameManager");
        // Made as a child on purpose: the first test relies on the manager having to leave this
        // parent to outlive it.
        ash::GameObject* g = ash::GameObject::Create("SoundManager", gm->transform());
        auto* fx = ash::GameObject::Create("SoundSource", g->transform())->AddComponent<ash::AudioSource>();
        auto* music = ash::GameObject::Create("MusicSource", g->transform())->AddComponent<ash::AudioSource>();
        auto* sm = g->AddComponent<SoundManager>();
        sm->soundSource = fx;
        sm->musicSource = music;
        return gm;
    }
};

TEST_F(SoundManagerTest, TheFirstManagerSurvivesAndLaterCopiesGo) {
    ash::PlayerPrefs::SetFloat("soundVol", 0.2f);
    ASSERT_TRUE(ash::SceneManager::LoadSceneNow(1));
    SoundManager* first = SoundManager::instance();
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->masterSoundVolume, 0.2f);
    EXPECT_FLOAT_EQ(first->masterMusicVolume, 1.0f);  // default
    // The synthesised banks fill what content left empty.
    EXPECT_GE(first->doorSounds.size(), 9u);
    EXPECT_GE(first->miscSounds.size(), 7u);
    EXPECT_TRUE(first->punchKnockdownSound);

    ASSERT_TRUE(ash::SceneManager::LoadSceneNow(2));
    // Gives the surplus copy a frame to be destroyed before the count.
    Frames(1);
    EXPECT_EQ(SoundManager::instance(), first);
    int managers = 0;
    // Goes through every loaded scene, not just the active one, since the survivor need not be in
    // the level loaded last. Inactive objects are counted too.
    for (int h : ash::Engine::Get().LoadedSceneHandles())
        for (auto* r : ash::Engine::Get().RootsOf(h))
            managers += static_cast<int>(r->GetComponentsInChildren<SoundManager>(true).size());
    EXPECT_EQ(managers, 1);

    // It stands on its own: removing every game manager object leaves it playing on.
    for (int h : ash::Engine::Get().LoadedSceneHandles())
        for (auto* r : ash::Engine::Get().RootsOf(h))
            if (r->name == "GameManager") ash::Destroy(r);
    // Destruction takes effect as the frame is stepped, so the checks come after it.
    Frames(1);
    ASSERT_EQ(SoundManager::instance(), first);
    EXPECT_TRUE(first->soundSource);
    EXPECT_FALSE(ash::GameObject::Find("GameManager"));
}

TEST_F(SoundManagerTest, AnEmptyStoreGivesHalfEffectsAndFullMusic) {
    ASSERT_TRUE(ash::SceneManager::LoadSceneNow(1));
    EXPECT_FLOAT_EQ(SoundManager::instance()->masterSoundVolume, 0.5f);
    EXPECT_FLOAT_EQ(SoundManager::instance()->masterMusicVolume, 1.0f);
}

TEST_F(SoundManagerTest, RandomPitchStaysInRangeAndASinglePlaysAtPitchOne) {
    ASSERT_TRUE(ash::SceneManager::LoadSceneNow(1));
    SoundManager* sm = SoundManager::instance();
    SoundManager::Clips clips = {Tone(0.1f), Tone(0.2f), Tone(0.3f)};
    bool changed = false;
    for (int i = 0; i < 20; ++i) {
        sm->RandomizeSfx(0.5f, clips);
        float p = sm->soundSource->pitch();
        EXPECT_GE(p, 0.95f);
        EXPECT_LE(p, 1.05f);
        // One draw may happen to give exactly 1, so only one of the twenty has to differ.
        changed |= p != 1.0f;
    }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(sm->soundSource->isPlaying());
    // The source still carries the last random pitch, which a single sound has to put back to 1.
    sm->PlaySingle(1.0f, clips[0]);
    EXPECT_EQ(sm->soundSource->pitch(), 1.0f);
}

TEST_F(SoundManagerTest, MusicReplacesTheClipAtTheMusicVolume) {
    ash::PlayerPrefs::SetFloat("musicVol", 0.5f);
    ASSERT_TRUE(ash::SceneManager::LoadSceneNow(1));
    SoundManager* sm = SoundManager::instance();
    auto clip = Tone(2.0f);
    sm->PlayMusic(0.4f, clip);
    // The requested 0.4 is scaled by the stored music volume of 0.5, which gives 0.2.
    EXPECT_FLOAT_EQ(sm->musicSource->volume(), 0.2f);
    EXPECT_EQ(sm->musicSource->clip(), clip);
    EXPECT_TRUE(sm->musicSource->isPlaying());
}

TEST_F(SoundManagerTest, AFadeOutStopsTheSourceAfterItsTimeAndRestoresItsVolume) {
    ASSERT_TRUE(ash::SceneManager::LoadSceneNow(1));
    SoundManager* sm = SoundManager::instance();
    ash::AudioSource* music = sm->musicSource.Get();
    // Longer than the 4 s fade, so that the source falling silent is the fade's doing and not the
    // clip's end.
    music->SetClip(Tone(10.0f));
    music->SetVolume(0.3f);
    music->Play();
    sm->FadeOut(music, 4.0f, 0.3f);
    EXPECT_TRUE(log.Contains("FadeOut audio"));
    Seconds(2.0f);
    // The fade is linear: after 2 of 4 seconds half of 0.3 is left.
    EXPECT_NEAR(music->volume(), 0.15f, 0.01f);
    Seconds(1.85f);
    // At 3.85 s the source must still play; the next step goes to 4.1 s, just past the end.
    EXPECT_TRUE(music->isPlaying());
    Seconds(0.25f);
    EXPECT_FALSE(music->isPlaying());
    // The volume comes back once the source has stopped, or the next sound on it would be silent.
    EXPECT_FLOAT_EQ(music->volume(), 0.3f);

    // Stopped game time holds a fade.
    music->Play();
    sm->FadeOut(music, 4.0f, 0.3f);
    ash::Time::timeScale = 0.0f;
    // 300 frames are 5 s at 60 a second, longer than the whole fade, so a fade running on real
    // time would have stopped the source.
    Frames(300);
    EXPECT_TRUE(music->isPlaying());
    ash::Time::timeScale = 1.0f;
}

TEST_F(SoundManagerTest, AFadeInStartsSilentAndEndsAtExactlyItsVolume) {
    ASSERT_TRUE(ash::SceneManager::LoadSceneNow(1));
    SoundManager* sm = SoundManager::instance();
    ash::AudioSource* music = sm->musicSource.Get();
    music->SetClip(Tone(10.0f));
    sm->FadeIn(music, 1.0f, 0.8f);
    EXPECT_TRUE(music->isPlaying());
    // Read before any frame is stepped, so FadeIn itself must both start the source and turn it
    // down.
    EXPECT_LT(music->volume(), 0.05f);
    Seconds(1.2f);
    // Compared exactly: the fade has to set its target at the end, as a sum of small steps could
    // miss 0.8 by a rounding error.
    EXPECT_EQ(music->volume(), 0.8f);
}

}  // namespace
