// The mixer side: what reaches SDL_mixer's channels (on SDL's dummy driver), how channels are
// found and freed, and the run without any device.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/log/Log.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Long enough never to end by itself on the dummy device (which plays in real time) while a
// test runs.
std::shared_ptr<AudioClip> LongClip() {
    return Synth::Silence(30.0).ToClip("long");
}

std::unique_ptr<World> MakeWorld(const char* driver, AudioSystem** system) {
    auto world = std::make_unique<World>();
    world->time().SetTargetFrameRate(64);
    *system = world->AddSystem<AudioSystem>(AudioSystem::Settings{driver});
    world->Step();
    return world;
}

// The mixer channels playing right now, with their volumes.
std::vector<int> PlayingVolumes(int channels) {
    std::vector<int> out;
    for (int c = 0; c < channels; ++c)
        if (Mix_Playing(c)) out.push_back(Mix_Volume(c, -1));
    return out;
}

class AudioSystemTest : public ::testing::Test {
  protected:
    void SetUp() override { world = MakeWorld(AudioSystem::kDummyDriver, &system); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world->Step();
    }
    AudioSource* Source(const char* name = "speaker") {
        auto* s = world->CreateGameObject(name)->AddComponent<AudioSource>();
        s->playOnAwake = false;
        return s;
    }
    std::vector<int> Volumes() { return PlayingVolumes(system->mixerChannelCount()); }

    LogCapture log;
    AudioSystem* system = nullptr;
    std::unique_ptr<World> world;
};

TEST_F(AudioSystemTest, OpensTheMixerOnFirstUse) {
    EXPECT_FALSE(system->hasDevice());  // nothing has played yet
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    Source()->PlayOneShot(LongClip());
    ASSERT_TRUE(system->hasDevice());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 44100);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(MixerDevice::Instance().driverName(), "dummy");
    EXPECT_EQ(system->busyChannelCount(), 1);
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(AudioSystemTest, ChannelsGrowWithOverlappingPlaysAndAreFreedByStop) {
    AudioSource* s = Source();
    auto clip = LongClip();
    for (int i = 0; i < 40; ++i)
        s->PlayOneShot(clip);
    EXPECT_EQ(system->busyChannelCount(), 40);
    EXPECT_GE(system->mixerChannelCount(), 40);
    EXPECT_EQ(static_cast<int>(Volumes().size()), 40);
    s->Stop();
    EXPECT_EQ(system->busyChannelCount(), 0);
    EXPECT_TRUE(Volumes().empty());
    // Freed channels serve again before the mixer grows further.
    int allocated = system->mixerChannelCount();
    for (int i = 0; i < 40; ++i)
        s->PlayOneShot(clip);
    EXPECT_EQ(system->mixerChannelCount(), allocated);
}

TEST_F(AudioSystemTest, MuteAndVolumeReachWhatIsPlayingAtOnce) {
    AudioSource* s = Source();
    s->SetClip(LongClip());
    s->SetVolume(0.5f);
    s->Play();
    s->PlayOneShot(LongClip(), 0.5f);
    EXPECT_EQ(Volumes(), (std::vector<int>{64, 32}));
    s->SetMute(true);
    EXPECT_EQ(Volumes(), (std::vector<int>{0, 0}));
    s->PlayOneShot(LongClip());  // a one-shot on a muted source starts silent
    EXPECT_EQ(Volumes(), (std::vector<int>{0, 0, 0}));
    s->SetMute(false);
    EXPECT_EQ(Volumes(), (std::vector<int>{64, 32, 64}));
    s->SetVolume(1.0f);
    EXPECT_EQ(Volumes(), (std::vector<int>{128, 64, 128}));
    s->PlayOneShot(LongClip(), 3.0f);  // the mixer's ceiling is full volume
    EXPECT_EQ(Volumes().back(), 128);
}

TEST_F(AudioSystemTest, PauseSeekAndLoopChangesReachTheChannel) {
    AudioSource* s = Source();
    s->SetClip(LongClip());
    s->Play();
    s->PlayOneShot(LongClip());
    s->Pause();
    EXPECT_EQ(Mix_Paused(-1), 2);
    s->UnPause();
    EXPECT_EQ(Mix_Paused(-1), 0);

    // Moved while paused: the channel is let go and a new one starts on UnPause.
    s->Pause();
    s->SetPlaybackTime(10.0);
    EXPECT_EQ(system->busyChannelCount(), 1);  // the one-shot, still held
    s->UnPause();
    EXPECT_EQ(system->busyChannelCount(), 2);
    EXPECT_EQ(Mix_Paused(-1), 0);

    s->SetLoop(true);  // replays from here, looping
    EXPECT_EQ(system->busyChannelCount(), 2);
    s->SetLoop(false);
    EXPECT_EQ(system->busyChannelCount(), 2);
}

TEST_F(AudioSystemTest, DestroyingOrDeactivatingAPlayingSourceFreesItsChannelsAndClips) {
    auto clip = LongClip();
    std::weak_ptr<AudioClip> watch = clip;
    AudioSource* s = Source();
    s->SetClip(clip);
    s->Play();
    s->PlayOneShot(clip);
    clip.reset();
    EXPECT_FALSE(watch.expired());  // the plays keep the clip alive
    world->Destroy(s->gameObject);
    EXPECT_EQ(system->busyChannelCount(), 2);  // deferred to the end of the frame
    Frames(1);
    EXPECT_EQ(system->busyChannelCount(), 0);
    EXPECT_TRUE(Volumes().empty());
    EXPECT_TRUE(watch.expired());

    AudioSource* t = Source();
    t->PlayOneShot(LongClip());
    world->DestroyImmediate(t->gameObject);
    EXPECT_EQ(system->busyChannelCount(), 0);

    AudioSource* u = Source();
    u->PlayOneShot(LongClip());
    u->gameObject->SetActive(false);
    EXPECT_EQ(system->busyChannelCount(), 0);

    // A world torn down while its sources play halts them before the device goes.
    Source()->PlayOneShot(LongClip());
    world.reset();
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
}

TEST_F(AudioSystemTest, PlaysThatEndOnTheVirtualClockLeaveTheDevice) {
    // Headless runs go far faster than real time; the device must not pile up their sounds.
    AudioSource* s = Source();
    s->PlayOneShot(Synth::Silence(0.1).ToClip("tick"));
    EXPECT_EQ(system->busyChannelCount(), 1);
    Frames(6);
    EXPECT_EQ(system->busyChannelCount(), 1);
    Frames(1);  // 7/64 s: past the end
    EXPECT_EQ(system->busyChannelCount(), 0);
}

// Nobody hears the dummy device: a clip of known length not made yet plays there as silence
// of its length (its channel taken and timed as ever), and is never made for it; a looping
// play entered part-way too. A clip already made plays its own samples.
TEST_F(AudioSystemTest, TheDummyDevicePlaysAClipNotMadeYetWithoutMakingIt) {
    int made = 0;
    auto later = AudioClip::Deferred("later", {30 * 44100, 1, 44100}, [&made] {
        ++made;
        return LongClip();
    });
    AudioSource* s = Source();
    s->PlayOneShot(later);
    s->SetClip(later);
    s->SetLoop(true);
    s->SetPlaybackTime(12.5);
    s->Play();
    EXPECT_EQ(system->busyChannelCount(), 2);
    EXPECT_EQ(s->playingOneShotCount(), 1);
    EXPECT_NEAR(s->playbackTime(), 12.5, 1e-9);
    Frames(3);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(later->ready());
    s->Stop();
    EXPECT_EQ(system->busyChannelCount(), 0);
    EXPECT_EQ(later->samples().size(), 30u * 44100u);  // made when its samples are read
    EXPECT_EQ(made, 1);
    s->PlayOneShot(later);
    EXPECT_EQ(system->busyChannelCount(), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(AudioSystemTest, WhenEveryChannelIsBusyFurtherPlaysAreSilentButStillCounted) {
    AudioSource* s = Source();
    auto clip = LongClip();
    const int plays = MixerDevice::kMaxChannels + 44;
    for (int i = 0; i < plays; ++i)
        s->PlayOneShot(clip);
    EXPECT_EQ(system->busyChannelCount(), MixerDevice::kMaxChannels);
    EXPECT_EQ(s->playingOneShotCount(), plays);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("mixer channels are busy"));
    s->Stop();
    s->PlayOneShot(clip);
    EXPECT_EQ(system->busyChannelCount(), 1);
}

TEST_F(AudioSystemTest, AStoppedClockHoldsTheWorldsSounds) {
    AudioSource* music = Source("music");
    music->SetClip(LongClip());
    music->Play();
    AudioSource* held = Source("held");
    held->PlayOneShot(LongClip());
    held->Pause();
    world->time().SetPaused(true);
    Frames(1);
    EXPECT_EQ(Mix_Paused(-1), 2);
    EXPECT_TRUE(music->isPlaying());
    world->time().SetPaused(false);
    Frames(1);
    EXPECT_EQ(Mix_Paused(-1), 1);  // the one its source paused stays paused
    held->UnPause();
    EXPECT_EQ(Mix_Paused(-1), 0);
}

TEST_F(AudioSystemTest, WorldsShareTheDeviceAndTheLastOneClosesIt) {
    AudioSource* a = Source();
    a->PlayOneShot(LongClip());
    AudioSystem* otherSystem = nullptr;
    auto other = MakeWorld("", &otherSystem);  // joins the open device whatever it asks
    auto* b = other->CreateGameObject("b")->AddComponent<AudioSource>();
    b->PlayOneShot(LongClip());
    b->PlayOneShot(LongClip());
    EXPECT_EQ(system->busyChannelCount(), 1);
    EXPECT_EQ(otherSystem->busyChannelCount(), 2);
    other.reset();
    EXPECT_EQ(static_cast<int>(Volumes().size()), 1);
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1);
    world.reset();
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
}

TEST(AudioNoDeviceTest, OneWarningThenSilenceWhileSourcesKeepTheirTime) {
    LogCapture log;
    AudioSystem* system = nullptr;
    auto world = MakeWorld("beadline-no-such-driver", &system);
    auto* s = world->CreateGameObject("speaker")->AddComponent<AudioSource>();
    s->SetClip(Synth::Silence(0.25).ToClip("beep"));
    s->Play();
    for (int i = 0; i < 5; ++i)
        s->PlayOneShot(s->clip());
    EXPECT_FALSE(system->hasDevice());
    EXPECT_EQ(system->busyChannelCount(), 0);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("no audio device"));
    EXPECT_TRUE(log.Contains("beadline-no-such-driver"));  // SDL's reason
    for (int i = 0; i < 15; ++i) {
        world->Step();
        EXPECT_TRUE(s->isPlaying()) << i;
    }
    world->Step();  // 16/64 s
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);

    // The failure belongs to that world: the next one still gets a device.
    world.reset();
    auto next = MakeWorld(AudioSystem::kDummyDriver, &system);
    EXPECT_TRUE(system->Open());
}

}  // namespace
