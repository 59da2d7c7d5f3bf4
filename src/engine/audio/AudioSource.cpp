/*
 * Plays a source's clip as one "own" voice, plus any number of overlapping one-shots. Each voice
 * remembers where it started on the world's clock, and that clock, not the mixer, decides its
 * position and whether it is still in play. The AudioSystem only makes the sound, so everything
 * here also works when there is none. Prune drops voices that have ended and runs before most
 * changes, so that these act only on live ones.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

// Copies the settings and shares the clip, but no voices and no pending start offset: a copy
// begins silent. A new setting has to be added here too.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      playOnAwake(other.playOnAwake),
      clip_(other.clip_),
      loop_(other.loop_),
      mute_(other.mute_),
      volume_(other.volume_) {}

// Every start and pause position is reckoned on this one clock, so they can be subtracted from
// each other.
double AudioSource::Clock() const {
    return time().unscaledTime();
}

AudioSystem* AudioSource::System() const {
    return world().GetSystem<AudioSystem>();
}

// Guards only the calls that start a sound. Stopping, pausing and changing settings work on a
// disabled source as well.
bool AudioSource::Ready(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Log::Warning(std::string("audio: ") + what + " on '" + gameObject->name() +
                 "' does nothing: the source is inactive or disabled");
    return false;
}

// Muting leaves the volume and the scale as they are, so unmuting brings back the old gain: volume
// 0.5 with scale 0.8 gives 0.4 again.
float AudioSource::Gain(const Voice& v) const {
    return mute_ ? 0.0f : volume_ * v.scale;
}

bool AudioSource::InPlay(const Voice& v, bool looping, double now) {
    double length = v.clip->length();
    // An empty clip is never in play, not even looping. This also keeps a zero length away from
    // the fmod calls that follow a Prune or an InPlay test.
    if (length <= 0.0) return false;
    return looping || Position(v, now) < length;
}

AudioSource::Voice AudioSource::NewVoice(std::shared_ptr<AudioClip> clip, double from, bool looping,
                                         float scale, double now) {
    Voice v;
    v.clip = std::move(clip);
    v.scale = scale;
    // Back-dated by the offset: starting 3 s into the clip at time 10 sets the start to 7. The
    // scale must be set before Gain reads it below.
    v.start = now - from;
    if (AudioSystem* system = System()) v.mixer = system->Play(*v.clip, from, looping, Gain(v));
    return v;
}

void AudioSource::Halt(Voice& v) {
    if (!v.mixer) return;
    if (AudioSystem* system = System()) system->Halt(v.mixer);
    // Forgetting the handle makes a second Halt do nothing.
    v.mixer = {};
}

// Leaves the one-shots playing.
void AudioSource::StopOwn() {
    if (own_) Halt(*own_);
    own_.reset();
}

void AudioSource::Prune(double now) {
    // On the virtual clock the world runs ahead of the device, so a play that has ended on
    // the clock is cut on the device too; on the real clock its last few milliseconds (still
    // in the device's buffer) ring out.
    const bool cut = time().mode() == ClockMode::Virtual;
    auto ended = [&](Voice& v, bool looping) {
        if (InPlay(v, looping, now)) return false;
        if (cut) Halt(v);
        return true;
    };
    if (own_ && ended(*own_, loop_)) own_.reset();
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [&](Voice& v) { return ended(v, false); }),
                    oneShots_.end());
}

// --- settings ---

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again does not interrupt it. A different one stops the own voice but
    // does not start by itself.
    if (clip == clip_) return;
    StopOwn();
    startOffset_ = 0.0;
    clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
    if (loop == loop_) return;
    double now = Clock();
    // Must run under the old mode: once `loop_` is true, a play that had already ended would count
    // as in play again.
    Prune(now);
    loop_ = loop;
    if (!own_) return;
    Voice& v = *own_;
    double position = Position(v, now);
    if (!loop) {
        // The round in progress is the last one.
        position = std::fmod(position, v.clip->length());
        if (v.paused)
            v.pausedAt = position;
        else
            v.start = now - position;
    }
    // The mixer cannot change a playing channel's loop count: play on from here in the new
    // mode.
    Halt(v);
    if (v.paused) {
        // Its channel is gone, so UnPause has to start a new one instead of resuming.
        v.detached = true;
    } else if (AudioSystem* system = System()) {
        v.mixer = system->Play(*v.clip, std::fmod(position, v.clip->length()), loop_, Gain(v));
    }
}

void AudioSource::SetMute(bool mute) {
    // The voices keep running on the clock while muted, so unmuting picks them up where they would
    // have been.
    mute_ = mute;
    if (AudioSystem* system = System()) {
        if (own_) system->SetGain(own_->mixer, Gain(*own_));
        for (const Voice& v : oneShots_)
            system->SetGain(v.mixer, Gain(v));
    }
}

void AudioSource::SetVolume(float volume) {
    volume_ = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN fails the test: 0
    if (AudioSystem* system = System()) {
        if (own_) system->SetGain(own_->mixer, Gain(*own_));
        for (const Voice& v : oneShots_)
            system->SetGain(v.mixer, Gain(v));
    }
}

// --- playing ---

void AudioSource::Play() {
    if (!Ready("Play()")) return;
    if (!clip_) {
        Log::Warning("audio: Play() on '" + gameObject->name() + "' has no clip to play");
        return;
    }
    double now = Clock();
    // Play starts the own voice over if it is still going; one-shots that have not ended carry on.
    Prune(now);
    StopOwn();
    // An offset past the end is cut to the clip's length. It serves for one Play only and is
    // cleared next.
    double from = std::min(startOffset_, clip_->length());
    startOffset_ = 0.0;
    own_ = NewVoice(clip_, from, loop_, 1.0f, now);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!Ready("PlayOneShot()")) return;
    if (!clip) {
        Log::Warning("audio: PlayOneShot() on '" + gameObject->name() + "' has no clip to play");
        return;
    }
    double now = Clock();
    Prune(now);
    // Negative and NaN scales become 0, which gives a silent voice that still takes its time.
    // Values above 1 are kept.
    float scale = volumeScale > 0.0f ? volumeScale : 0.0f;
    oneShots_.push_back(NewVoice(std::move(clip), 0.0, false, scale, now));
}

// Also forgets a pending start offset, so the next Play begins at 0.
void AudioSource::Stop() {
    StopOwn();
    for (Voice& v : oneShots_)
        Halt(v);
    oneShots_.clear();
    startOffset_ = 0.0;
}

void AudioSource::Pause() {
    double now = Clock();
    // A voice that has already ended must not be frozen as paused.
    Prune(now);
    AudioSystem* system = System();
    auto pause = [&](Voice& v) {
        // A second Pause keeps the position noted by the first.
        if (v.paused) return;
        v.pausedAt = Position(v, now);
        v.paused = true;
        if (system) system->Pause(v.mixer);
    };
    if (own_) pause(*own_);
    for (Voice& v : oneShots_)
        pause(v);
}

void AudioSource::UnPause() {
    double now = Clock();
    AudioSystem* system = System();
    auto resume = [&](Voice& v, bool looping) {
        if (!v.paused) return;
        v.paused = false;
        // Moves the start so that the pause does not count: paused at 1.5 s and resumed at time
        // 20, the start becomes 18.5.
        v.start = now - v.pausedAt;
        if (!system) return;
        // The channel was halted during the pause by SetLoop or SetPlaybackTime, so a new one
        // starts at the noted position, wrapped into the clip when looping.
        if (v.detached) {
            v.detached = false;
            double length = v.clip->length();
            double at = looping && length > 0.0 ? std::fmod(v.pausedAt, length) : v.pausedAt;
            v.mixer = system->Play(*v.clip, at, looping, Gain(v));
        } else {
            system->Resume(v.mixer);
        }
    };
    if (own_) resume(*own_, loop_);
    for (Voice& v : oneShots_)
        resume(v, false);
}

void AudioSource::SetPlaybackTime(double seconds) {
    if (!(seconds > 0.0)) seconds = 0.0;  // also NaN
    double now = Clock();
    Prune(now);
    if (!own_) {
        // Nothing is playing, so the time is kept for the next Play.
        startOffset_ = seconds;
        return;
    }
    Voice& v = *own_;
    double length = v.clip->length();
    double at = std::min(seconds, length);
    // The end of a loop is its beginning. In a 2 s clip, asking for 5 s gives 0 when looping, and
    // otherwise 2, where the play is over.
    if (loop_ && at >= length) at = 0.0;
    Halt(v);
    if (v.paused) {
        v.pausedAt = at;
        // The old channel stands at the old position, so UnPause must start a new one.
        v.detached = true;
        return;
    }
    v.start = now - at;
    if (AudioSystem* system = System()) v.mixer = system->Play(*v.clip, at, loop_, Gain(v));
}

// --- state ---

bool AudioSource::isPlaying() const {
    // Nothing is pruned in this const query, so ended voices may still be held and InPlay has to
    // sort them out.
    double now = Clock();
    if (own_ && !own_->paused && InPlay(*own_, loop_, now)) return true;
    for (const Voice& v : oneShots_)
        if (!v.paused && InPlay(v, false, now)) return true;
    return false;
}

// Tells of the own voice only; paused one-shots do not count.
bool AudioSource::isPaused() const {
    return own_ && own_->paused && InPlay(*own_, loop_, Clock());
}

double AudioSource::playbackTime() const {
    double now = Clock();
    // With nothing in play, this is where the next Play would begin.
    if (!own_ || !InPlay(*own_, loop_, now)) return startOffset_;
    double position = Position(*own_, now);
    // The start does not move with each round, so a loop's position keeps growing and is wrapped
    // here: 5 s in a 2 s clip reads as 1.
    return loop_ ? std::fmod(position, own_->clip->length()) : position;
}

int AudioSource::playingOneShotCount() const {
    double now = Clock();
    int n = 0;
    for (const Voice& v : oneShots_)
        if (!v.paused && InPlay(v, false, now)) ++n;
    return n;
}

// --- life cycle ---

void AudioSource::OnEnable() {
    // OnDisable stops everything, so enabling again starts the clip from its beginning instead of
    // continuing.
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

void AudioSource::Update() {
    // Releases ended voices even when nobody calls the source; the queries above do not depend on
    // it.
    Prune(Clock());
}

}  // namespace engine
