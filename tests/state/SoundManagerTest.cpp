// The sound manager: the per-sound cap and volume division, music states, the two switches.
#include <gtest/gtest.h>

#include <vector>

#include "../GameTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "state/SoundManager.h"

using namespace beadline;

namespace {

struct Listener : engine::Component {
    std::vector<float> volumes;  // 0 for a dropped play
    std::vector<bool> music, sound;
    void OnSound(const Sound&, bool played, float v) { volumes.push_back(played ? v : 0.0f); }
    void OnMusic(bool on) { music.push_back(on); }
    void OnSoundSwitch(bool on) { sound.push_back(on); }
    void OnEnable() override {
        SoundManager::SoundRequested.Subscribe(this, &Listener::OnSound);
        SoundManager::MusicStatusChanged.Subscribe(this, &Listener::OnMusic);
        SoundManager::SoundStatusChanged.Subscribe(this, &Listener::OnSoundSwitch);
    }
    void OnDisable() override {
        SoundManager::SoundRequested.Unsubscribe(this, &Listener::OnSound);
        SoundManager::MusicStatusChanged.Unsubscribe(this, &Listener::OnMusic);
        SoundManager::SoundStatusChanged.Unsubscribe(this, &Listener::OnSoundSwitch);
    }
};

struct SoundManagerTest : ::testing::Test {
    test::GameWorld w{30};
    SoundManager* sm = nullptr;
    Listener* listener = nullptr;
    void Build() {
        auto* go = w->CreateGameObject("sound");
        go->SetActive(false);
        sm = go->AddComponent<SoundManager>();
        sm->bgmSource = go->AddComponent<engine::AudioSource>();
        sm->sfxSource = go->AddComponent<engine::AudioSource>();
        // One second of silence is enough to time the plays.
        sm->tick.clip =
            engine::AudioClip::FromSamples(std::vector<float>(44100, 0.0f), 44100, "tick");
        sm->coin.clip =
            engine::AudioClip::FromSamples(std::vector<float>(44100, 0.0f), 44100, "coin");
        sm->background.clip =
            engine::AudioClip::FromSamples(std::vector<float>(88200, 0.0f), 44100, "music");
        go->SetActive(true);
        listener = w->CreateGameObject("listener")->AddComponent<Listener>();
        w->Step();
    }
};

TEST_F(SoundManagerTest, CapOfSevenWithDividedVolumesFreesAfterSeventyPercent) {
    Build();
    for (int i = 0; i < 8; ++i)
        sm->PlaySound(sm->tick);
    sm->PlaySound(sm->coin);  // separate count
    ASSERT_EQ(listener->volumes.size(), 9u);
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(listener->volumes[static_cast<size_t>(i)], 1.0f / (i + 1));
    EXPECT_EQ(listener->volumes[7], 0.0f);  // the eighth is dropped
    EXPECT_FLOAT_EQ(listener->volumes[8], 1.0f);
    EXPECT_EQ(sm->tick.simultaneousPlayCount, 7);
    w.RunSeconds(0.6);
    EXPECT_EQ(sm->tick.simultaneousPlayCount, 7);
    w.RunSeconds(0.15);  // past 0.7 x 1 s
    EXPECT_EQ(sm->tick.simultaneousPlayCount, 0);
    sm->PlaySound(sm->tick);
    EXPECT_FLOAT_EQ(listener->volumes.back(), 1.0f);
}

TEST_F(SoundManagerTest, SwitchesPersistAndRaiseOnlyOnChange) {
    w->prefs().SetInt(SoundManager::MUSIC_PREF_KEY, 5);  // any value but 0 counts as on
    Build();
    EXPECT_FALSE(sm->IsMusicOff());
    EXPECT_EQ(w->prefs().GetInt(SoundManager::SOUND_PREF_KEY, -1), 1);  // absent: stored as on
    EXPECT_TRUE(listener->sound.empty());
    // Start applied the switch: 5 differs from the 1 it stored, so that was a change.
    EXPECT_EQ(listener->music, std::vector<bool>{true});
    sm->SetMusicOn(true);  // 1 to 1: no event
    EXPECT_EQ(listener->music.size(), 1u);
    sm->ToggleMusic();  // stopped music: only the switch flips
    EXPECT_EQ(listener->music, (std::vector<bool>{true, false}));
    EXPECT_TRUE(sm->bgmSource->mute());
    EXPECT_EQ(sm->musicState, PlayingState::Stopped);
    sm->ToggleSound();
    EXPECT_TRUE(sm->sfxSource->mute());
    EXPECT_EQ(listener->sound, std::vector<bool>{false});
}

TEST_F(SoundManagerTest, MusicStates) {
    Build();
    sm->PlayMusic(sm->background, true);
    EXPECT_EQ(sm->musicState, PlayingState::Playing);
    EXPECT_TRUE(sm->bgmSource->isPlaying());
    sm->ToggleMusic();  // off: mutes and pauses
    EXPECT_EQ(sm->musicState, PlayingState::Paused);
    sm->ResumeMusic();
    EXPECT_EQ(sm->musicState, PlayingState::Playing);
    sm->StopMusic();
    sm->PauseMusic();  // nothing to pause
    EXPECT_EQ(sm->musicState, PlayingState::Stopped);
}

}  // namespace
