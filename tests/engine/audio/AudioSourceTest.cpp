// What a source reports on the world's clock: the same with no audio system, with no audio
// device, and with SDL's dummy device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/log/Log.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

enum class Output { NoSystem, NoDevice, DummyDevice };

std::string Name(const ::testing::TestParamInfo<Output>& info) {
    switch (info.param) {
        case Output::NoSystem:
            return "NoSystem";
        case Output::NoDevice:
            return "NoDevice";
        case Output::DummyDevice:
            return "DummyDevice";
    }
    return "";
}

std::shared_ptr<AudioClip> Clip(double seconds, const char* name = "clip") {
    return Synth::Silence(seconds).ToClip(name);
}

class AudioSourceTest : public ::testing::TestWithParam<Output> {
  protected:
    void SetUp() override {
        // 1/64 s frames are exact in binary, so the clock lands exactly on clip ends.
        world.time().SetTargetFrameRate(64);
        if (GetParam() == Output::NoDevice) {
            // An SDL driver that does not exist: the real "no device" path.
            world.AddSystem<AudioSystem>(AudioSystem::Settings{"beadline-no-such-driver"});
        } else if (GetParam() == Output::DummyDevice) {
            world.AddSystem<AudioSystem>(AudioSystem::Settings{AudioSystem::kDummyDriver});
        }
        world.Step();  // frame 0, at time 0
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step();
    }
    AudioSource* Source(std::shared_ptr<AudioClip> clip = nullptr) {
        auto* s = world.CreateGameObject("speaker")->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        return s;
    }

    LogCapture log;  // the no-device warning is checked elsewhere
    World world;
};

TEST_P(AudioSourceTest, PlayLastsExactlyTheClipLength) {
    AudioSource* s = Source(Clip(0.5));
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->playbackTime(), 0.0);
    Frames(31);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_DOUBLE_EQ(s->playbackTime(), 31.0 / 64.0);
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->playbackTime(), 0.0);

    // Play again restarts from the start, also over a play in progress.
    s->Play();
    Frames(16);
    s->Play();
    EXPECT_EQ(s->playbackTime(), 0.0);
    Frames(31);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
    AudioSource* s = Source(Clip(1.0));
    s->Pause();  // nothing to pause
    EXPECT_FALSE(s->isPaused());
    s->Play();
    Frames(16);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    EXPECT_DOUBLE_EQ(s->playbackTime(), 0.25);
    Frames(100);
    EXPECT_DOUBLE_EQ(s->playbackTime(), 0.25);
    s->Pause();  // twice changes nothing
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(s->isPaused());
    s->UnPause();
    Frames(47);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_DOUBLE_EQ(s->playbackTime(), 0.25 + 47.0 / 64.0);
    Frames(1);
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    Frames(8);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->playbackTime(), 0.0);
    s->UnPause();  // a stopped source stays stopped
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioSourceTest, LoopingGoesRoundUntilTheLoopIsTurnedOff) {
    AudioSource* s = Source(Clip(0.5));
    s->SetLoop(true);
    s->Play();
    Frames(40);  // 0.625 s: in the second round
    EXPECT_TRUE(s->isPlaying());
    EXPECT_DOUBLE_EQ(s->playbackTime(), 0.125);
    s->SetLoop(false);  // the round in progress is the last
    EXPECT_DOUBLE_EQ(s->playbackTime(), 0.125);
    Frames(23);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());

    // Turned on during a single play, the play goes round.
    s->Play();
    Frames(16);
    s->SetLoop(true);
    Frames(32);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_DOUBLE_EQ(s->playbackTime(), 0.25);
}

TEST_P(AudioSourceTest, OneShotsOverlapEachOtherAndTheSourcesOwnPlay) {
    auto effect = Clip(0.5, "effect");
    AudioSource* s = Source(Clip(2.0, "music"));
    s->Play();
    s->PlayOneShot(effect);
    Frames(16);
    s->PlayOneShot(effect, 0.5f);
    EXPECT_EQ(s->playingOneShotCount(), 2);
    Frames(16);  // the first has ended
    EXPECT_EQ(s->playingOneShotCount(), 1);
    EXPECT_DOUBLE_EQ(s->playbackTime(), 0.5);  // the own play is untouched
    Frames(16);
    EXPECT_EQ(s->playingOneShotCount(), 0);
    EXPECT_TRUE(s->isPlaying());

    // isPlaying covers one-shots alone; Pause and Stop cover them too.
    s->Stop();
    s->PlayOneShot(effect);
    EXPECT_TRUE(s->isPlaying());
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    Frames(64);
    s->UnPause();
    EXPECT_EQ(s->playingOneShotCount(), 1);
    s->Stop();
    EXPECT_EQ(s->playingOneShotCount(), 0);
    EXPECT_FALSE(s->isPlaying());

    // A one-shot needs no clip of the source's own.
    AudioSource* bare = Source();
    bare->PlayOneShot(effect);
    EXPECT_TRUE(bare->isPlaying());
}

TEST_P(AudioSourceTest, PlaybackTimeMovesThePlayOrTheNextStart) {
    AudioSource* s = Source(Clip(1.0));
    s->SetPlaybackTime(0.75);  // stopped: where the next Play starts
    EXPECT_DOUBLE_EQ(s->playbackTime(), 0.75);
    s->Play();
    Frames(15);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());

    s->Play();  // from the start again
    EXPECT_EQ(s->playbackTime(), 0.0);
    Frames(8);
    s->SetPlaybackTime(0.5);
    EXPECT_DOUBLE_EQ(s->playbackTime(), 0.5);
    Frames(31);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    s->Pause();
    s->SetPlaybackTime(0.875);
    EXPECT_TRUE(s->isPaused());
    EXPECT_DOUBLE_EQ(s->playbackTime(), 0.875);
    s->UnPause();
    Frames(7);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    s->SetPlaybackTime(NAN);
    EXPECT_EQ(s->playbackTime(), 0.0);
    s->SetPlaybackTime(5.0);  // past the end: the play is over
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioSourceTest, MuteAndVolumeLeaveThePlayGoing) {
    AudioSource* s = Source(Clip(0.5));
    s->Play();
    s->SetMute(true);
    EXPECT_TRUE(s->mute());
    EXPECT_TRUE(s->isPlaying());  // muted is still playing: the sound manager counts on it
    s->PlayOneShot(Clip(0.25));
    EXPECT_EQ(s->playingOneShotCount(), 1);
    s->SetMute(false);
    EXPECT_TRUE(s->isPlaying());

    struct Case {
        float in, out;
    };
    for (Case c : {Case{0.5f, 0.5f}, Case{-1.0f, 0.0f}, Case{2.0f, 1.0f}, Case{NAN, 0.0f},
                   Case{0.0f, 0.0f}, Case{1.0f, 1.0f}}) {
        s->SetVolume(c.in);
        EXPECT_EQ(s->volume(), c.out) << c.in;
        EXPECT_TRUE(s->isPlaying());
    }
}

TEST_P(AudioSourceTest, DeactivatingDisablingOrDestroyingStopsTheSound) {
    AudioSource* s = Source(Clip(1.0));
    GameObject* go = s->gameObject;
    s->playOnAwake = false;
    s->Play();
    s->PlayOneShot(Clip(1.0));
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->playingOneShotCount(), 0);
    go->SetActive(true);
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    {
        LogCapture warnings;
        s->Play();
        s->PlayOneShot(Clip(1.0));
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(warnings.Count(LogLevel::Warning), 2);
        EXPECT_TRUE(warnings.Contains("'speaker'"));
    }
    s->SetEnabled(true);

    s->Play();
    Ref<AudioSource> ref(s);
    world.Destroy(go);
    Frames(1);
    EXPECT_FALSE(ref);

    AudioSource* t = Source(Clip(1.0));
    t->Play();
    world.DestroyImmediate(t->gameObject);
    Frames(1);
}

TEST_P(AudioSourceTest, PlayOnAwakePlaysWhenTheSourceComesToLifeOrBack) {
    GameObject* go = world.CreateGameObject("jingle");
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(Clip(0.5));
    EXPECT_TRUE(s->playOnAwake);
    EXPECT_FALSE(s->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    Frames(16);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(s->playbackTime(), 0.0);  // from the start again
    EXPECT_TRUE(s->isPlaying());

    // A source without a clip ignores playOnAwake quietly.
    LogCapture warnings;
    Source();
    EXPECT_EQ(warnings.lines().size(), 0u);
}

TEST_P(AudioSourceTest, CopiesTakeTheSettingsNotThePlays) {
    GameObject* tpl = world.CreateTemplate("speaker template");
    auto* original = tpl->AddComponent<AudioSource>();
    auto clip = Clip(0.5);
    original->SetClip(clip);
    original->SetLoop(true);
    original->SetMute(true);
    original->SetVolume(0.25f);
    {
        LogCapture warnings;
        original->Play();  // a template never plays
        EXPECT_EQ(warnings.Count(LogLevel::Warning), 1);
    }
    GameObject* copy = world.Instantiate(tpl);
    auto* s = copy->GetComponent<AudioSource>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->clip(), clip);
    EXPECT_TRUE(s->loop());
    EXPECT_TRUE(s->mute());
    EXPECT_EQ(s->volume(), 0.25f);
    EXPECT_TRUE(s->isPlaying());  // playOnAwake
    EXPECT_FALSE(original->isPlaying());

    // A copy of a playing source starts its own play, not a second handle on the first.
    Frames(16);
    GameObject* second = world.Instantiate(copy);
    EXPECT_EQ(second->GetComponent<AudioSource>()->playbackTime(), 0.0);
    EXPECT_DOUBLE_EQ(s->playbackTime(), 0.25);
}

TEST_P(AudioSourceTest, RunsOnUnscaledTimeAndStopsWithThePausedClock) {
    AudioSource* s = Source(Clip(0.5));
    world.time().SetTimeScale(0.0f);  // the game's pause freezes the game, not its sound
    s->Play();
    Frames(32);
    EXPECT_FALSE(s->isPlaying());
    world.time().SetTimeScale(1.0f);

    s->Play();
    Frames(16);
    world.time().SetPaused(true);  // the app in the background
    Frames(50);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_DOUBLE_EQ(s->playbackTime(), 0.25);
    world.time().SetPaused(false);
    Frames(16);
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioSourceTest, PlayingNothingIsAWarningNotACrash) {
    AudioSource* s = Source();
    LogCapture warnings;
    s->Play();
    s->PlayOneShot(nullptr);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(warnings.Count(LogLevel::Warning), 2);

    // An empty clip plays for no time at all.
    s->SetClip(AudioClip::FromSamples({}, 44100, "empty"));
    s->SetLoop(true);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->playbackTime(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Outputs, AudioSourceTest,
                         ::testing::Values(Output::NoSystem, Output::NoDevice, Output::DummyDevice),
                         Name);

}  // namespace
