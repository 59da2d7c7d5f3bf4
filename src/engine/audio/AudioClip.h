#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A sound held as decoded PCM: 32-bit float samples in [-1, 1], interleaved when stereo
// (left, right), at the clip's own sample rate. Clips are immutable once made and shared
// (std::shared_ptr): every source that plays one keeps it alive while it sounds.
//
// Loading decodes the whole file up front, so a clip's length is known exactly and does not
// depend on whether an audio device exists. The mixer makes its own copy in the device's
// format the first time a clip plays (or when preloaded), and keeps it with the clip.
class AudioClip {
    struct Token {};  // only the factories below make clips

  public:
    // Loads a WAV (any format SDL reads) or an Ogg Vorbis file through SDL_RWops, so it also
    // reads assets packed inside a phone's app bundle. Files with more than two channels are
    // mixed down to stereo. On failure: one error line naming the file and the reason, and
    // null.
    static std::shared_ptr<AudioClip> Load(const std::string& path);

    // A mono clip from synthesised samples. Non-finite samples become silence. Null (with an
    // error line) for a sample rate outside 1..384000.
    static std::shared_ptr<AudioClip> FromSamples(std::vector<float> mono, int sampleRate,
                                                  std::string name);
    // The same for interleaved samples of one or two channels; a trailing partial frame is
    // dropped.
    static std::shared_ptr<AudioClip> FromInterleaved(std::vector<float> samples, int channels,
                                                      int sampleRate, std::string name);

    // A clip made the first time anything asks about its sound (length, samples, format, a
    // play), by `make`, which runs once. Built-in sounds are made this way, so a run pays only
    // for the sounds it plays. When `make` gives null the clip is silent and empty (length 0),
    // which every player already treats as nothing to play.
    static std::shared_ptr<AudioClip> Deferred(std::string name,
                                               std::function<std::shared_ptr<AudioClip>()> make);
    // The same for a clip whose shape is known beforehand: its length, channels and rate are
    // answered without making it, so a clip that is only timed (a play nobody can hear) is
    // never made. `make` must give that shape; a clip that does not is cut or padded with
    // silence to it, with an error line, so that what was timed stays true.
    struct Shape {
        size_t frames = 0;
        int channels = 1;
        int sampleRate = 44100;
    };
    static std::shared_ptr<AudioClip> Deferred(std::string name, Shape shape,
                                               std::function<std::shared_ptr<AudioClip>()> make);

    AudioClip(Token, std::vector<float> samples, int channels, int sampleRate, std::string name);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& name() const { return name_; }
    // Seconds: frames / sample rate.
    double length() const {
        RealizeShape();
        return static_cast<double>(frames_) / sampleRate_;
    }
    int sampleRate() const {
        RealizeShape();
        return sampleRate_;
    }
    int channels() const {
        RealizeShape();
        return channels_;
    }
    size_t frameCount() const {
        RealizeShape();
        return frames_;
    }
    const std::vector<float>& samples() const {
        Realize();
        return samples_;
    }
    // False while a deferred clip has not been made yet.
    bool ready() const { return !make_; }

    static constexpr int kMaxSampleRate = 384000;

  private:
    friend class MixerDevice;
    // The mixer's copy of the samples in the device's format; valid while `generation`
    // matches the device's current opening. Main thread only.
    struct DeviceCopy {
        uint64_t generation = 0;
        bool made = false;
        // Silence of the clip's length, for a device nobody hears: the clip itself is not
        // made for it.
        bool silent = false;
        std::shared_ptr<const uint8_t> pcm;  // owns its bytes; null when there are none
        size_t bytes = 0;
    };

    void Realize() const {
        if (make_) MakeNow();
    }
    void RealizeShape() const {
        if (make_ && !shapeKnown_) MakeNow();
    }
    void MakeNow() const;

    // Mutable so that a deferred clip is made on its first const read; once made it never
    // changes again.
    mutable std::vector<float> samples_;
    mutable int channels_;
    mutable int sampleRate_;
    mutable size_t frames_;
    std::string name_;
    mutable std::function<std::shared_ptr<AudioClip>()> make_;
    bool shapeKnown_ = false;  // a deferred clip's shape was given: asking it makes nothing
    mutable DeviceCopy deviceCopy_;
};

}  // namespace engine
