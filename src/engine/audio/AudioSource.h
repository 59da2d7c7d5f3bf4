#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerDevice.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSystem;

// Plays clips on a scene object: one clip of its own (Play, Pause, looping: music) and any
// number of one-shot plays that overlap whatever it already plays (effects).
//
// What a source is doing is judged on the world's clock (unscaled time, which stops while the
// app is in the background), never by asking the device: isPlaying is true for exactly a
// clip's length after Play, with or without an audio device, in tests and in play alike. The
// device (through the world's AudioSystem) only makes it audible.
//
// Mute and volume apply at once to everything the source is playing, one-shots included.
// Deactivating the object, disabling the source or destroying it stops its sound.
class AudioSource : public Component {
  public:
    AudioSource() = default;
    // A copy (from a template) takes the settings, never the plays.
    AudioSource(const AudioSource& other);

    // Play the clip when the source comes to life or is enabled again, if it has a clip.
    bool playOnAwake = true;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A new clip stops the source's own play of the old one; one-shots go on.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool loop() const { return loop_; }
    // Takes effect on the current play too: turning the loop off lets the current round end.
    void SetLoop(bool loop);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    float volume() const { return volume_; }
    // Clamped to 0..1 (NaN counts as 0).
    void SetVolume(float volume);

    // Plays the clip from the start (or from where SetPlaybackTime put it while stopped),
    // replacing the source's own current play.
    void Play();
    // Stops everything the source plays, one-shots included; the position returns to 0.
    void Stop();
    // Holds everything the source plays, one-shots included, where it is.
    void Pause();
    void UnPause();
    // Plays a clip once at volume x volumeScale, overlapping whatever plays.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    // Something of this source is sounding: its clip (not paused) or a one-shot.
    bool isPlaying() const;
    // The source's own play is paused and can be resumed.
    bool isPaused() const;
    // Seconds into the source's own clip (within the current round when looping); 0 when
    // stopped.
    double playbackTime() const;
    // Moves the source's own play; while stopped, sets where the next Play starts.
    void SetPlaybackTime(double seconds);
    int playingOneShotCount() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

  private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double start = 0.0;     // clock reading at which the clip's first frame played
        double pausedAt = 0.0;  // position while paused
        float scale = 1.0f;     // one-shot volume scale
        bool paused = false;
        bool detached = false;  // moved while paused: the device restarts it on UnPause
        MixerVoice mixer;
    };

    double Clock() const;
    AudioSystem* System() const;
    bool Ready(const char* what) const;
    float Gain(const Voice& v) const;
    static double Position(const Voice& v, double now) {
        return v.paused ? v.pausedAt : now - v.start;
    }
    // Still in play (sounding or paused) at `now`.
    static bool InPlay(const Voice& v, bool looping, double now);
    Voice NewVoice(std::shared_ptr<AudioClip> clip, double from, bool looping, float scale,
                   double now);
    void Halt(Voice& v);
    void StopOwn();
    // Forgets plays that have ended.
    void Prune(double now);

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    bool mute_ = false;
    float volume_ = 1.0f;
    double startOffset_ = 0.0;
    std::optional<Voice> own_;
    std::vector<Voice> oneShots_;
};

}  // namespace engine
