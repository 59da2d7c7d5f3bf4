/*
 * Routes one world's sound calls to the shared mixer device, or drops them when there is none.
 * Open, Preload and Play may trigger the single attempt to open the device; the other calls only
 * look at state_, so asking for a count or halting a voice does not open it. Once per frame start
 * and end the world's clock is compared with held_, and a change is passed on to the device.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"

namespace engine {

// Only a successful Acquire counted this system as a user, so only then is a use given back;
// otherwise another world's count would drop.
AudioSystem::~AudioSystem() {
    if (state_ == State::Open) MixerDevice::Instance().Release(this);
}

bool AudioSystem::Open() {
    if (state_ == State::Untried) {
        std::string error;
        if (MixerDevice::Instance().Acquire(settings_.driver, error)) {
            state_ = State::Open;
        } else {
            // Leaving Untried for good means a failed opening is not tried again at each Play.
            state_ = State::NoDevice;
            Log::Warning("audio: no audio device (" + error + "); the game runs silent");
        }
    }
    return state_ == State::Open;
}

int AudioSystem::mixerChannelCount() const {
    return state_ == State::Open ? MixerDevice::Instance().allocatedChannels() : 0;
}

int AudioSystem::busyChannelCount() const {
    return state_ == State::Open ? MixerDevice::Instance().BusyChannels(this) : 0;
}

void AudioSystem::Preload(const AudioClip& clip) {
    if (Open()) MixerDevice::Instance().Prepare(clip);
}

MixerVoice AudioSystem::Play(const AudioClip& clip, double fromSeconds, bool loop, float gain) {
    if (!Open()) return {};
    bool full = false;
    MixerVoice voice = MixerDevice::Instance().Play(this, clip, fromSeconds, loop, gain, &full);
    // An empty voice alone does not mean a shortage: full stays false when the clip had nothing
    // left to play.
    if (full && !warnedFull_) {
        warnedFull_ = true;
        Log::Warning("audio: all " + std::to_string(MixerDevice::kMaxChannels) +
                     " mixer channels are busy; sounds beyond them stay silent");
    }
    return voice;
}

void AudioSystem::Halt(MixerVoice& voice) {
    if (state_ == State::Open) MixerDevice::Instance().Halt(voice);
    voice = {};
}

void AudioSystem::Pause(const MixerVoice& voice) {
    if (state_ == State::Open) MixerDevice::Instance().Pause(voice);
}

void AudioSystem::Resume(const MixerVoice& voice) {
    if (state_ == State::Open) MixerDevice::Instance().Resume(voice);
}

void AudioSystem::SetGain(const MixerVoice& voice, float gain) {
    if (state_ == State::Open) MixerDevice::Instance().SetGain(voice, gain);
}

bool AudioSystem::Sounding(const MixerVoice& voice) {
    return state_ == State::Open && MixerDevice::Instance().Sounding(voice);
}

void AudioSystem::FollowClock(World& world) {
    // held_ is left alone until the device opens, so a clock already standing still is noticed at
    // the first check afterwards.
    if (state_ != State::Open) return;
    // A game clock that stands still (the app in the background, or the game paused with a
    // time scale of 0) holds the sounds with it: they go on where they stopped.
    bool hold = world.time().paused() || world.time().timeScale() == 0.0f;
    // Only changes are sent. Plays started during a hold need no second call, since the device
    // pauses them itself.
    if (hold != held_) {
        held_ = hold;
        MixerDevice::Instance().HoldOwner(this, hold);
    }
    MixerDevice::Instance().Reclaim();
}

void AudioSystem::BeginFrame(World& world) {
    FollowClock(world);
}
void AudioSystem::EndFrame(World& world) {
    FollowClock(world);
}

}  // namespace engine
