#pragma once
#include <string>
#include <utility>

#include "engine/audio/MixerDevice.h"
#include "engine/scene/World.h"

namespace engine {

class AudioClip;

// The world's audio service: owns this world's use of the mixer (SDL_mixer, 44.1 kHz
// stereo), opened on first use. Add one per world that should make sound:
//   world.AddSystem<AudioSystem>();                                   // play
//   world.AddSystem<AudioSystem>(AudioSystem::Settings{AudioSystem::kDummyDriver});  // headless
// Sources in a world without one behave the same on the world's clock and are silent.
//
// With no audio device at all the system writes one warning and stays silent; sources still
// play on the world's clock, so game logic that waits on a sound's length runs the same.
// Main thread only.
class AudioSystem : public WorldSystem {
  public:
    static constexpr const char* kDummyDriver = "dummy";

    struct Settings {
        // SDL audio driver: empty for SDL's choice (SDL_AUDIODRIVER still applies),
        // kDummyDriver for headless runs. When another world already has the device open,
        // this one shares it as it is.
        std::string driver;
    };

    AudioSystem() = default;
    explicit AudioSystem(Settings settings) : settings_(std::move(settings)) {}
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Opens the mixer now if this system has not tried yet (start-up can call it, so that the
    // first sound does not pay for it). True while a device plays this world's sound.
    bool Open();
    bool hasDevice() const { return state_ == State::Open; }
    // Channels the mixer has allocated (all worlds), and how many play this world's sounds.
    int mixerChannelCount() const;
    int busyChannelCount() const;
    // Builds the device copy of a clip ahead of its first play (music, long sounds).
    void Preload(const AudioClip& clip);

    // --- used by AudioSource: plays on the device (empty voices without one) ---
    MixerVoice Play(const AudioClip& clip, double fromSeconds, bool loop, float gain);
    void Halt(MixerVoice& voice);
    void Pause(const MixerVoice& voice);
    void Resume(const MixerVoice& voice);
    void SetGain(const MixerVoice& voice, float gain);
    bool Sounding(const MixerVoice& voice);

    // --- frame loop ---
    void BeginFrame(World& world) override;
    void EndFrame(World& world) override;

  private:
    enum class State { Untried, Open, NoDevice };
    // A stopped world clock (the app in the background, a time scale of 0) holds this world's
    // sounds with it.
    void FollowClock(World& world);

    Settings settings_;
    State state_ = State::Untried;
    bool held_ = false;
    bool warnedFull_ = false;
};

}  // namespace engine
