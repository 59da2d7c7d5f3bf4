#pragma once
#include <cstddef>
#include <cstdint>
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

    AudioClip(Token, std::vector<float> samples, int channels, int sampleRate, std::string name);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& name() const { return name_; }
    // Seconds: frames / sample rate.
    double length() const { return static_cast<double>(frames_) / sampleRate_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    size_t frameCount() const { return frames_; }
    const std::vector<float>& samples() const { return samples_; }

    static constexpr int kMaxSampleRate = 384000;

  private:
    friend class MixerDevice;
    // The mixer's copy of the samples in the device's format; valid while `generation`
    // matches the device's current opening. Main thread only.
    struct DeviceCopy {
        uint64_t generation = 0;
        std::shared_ptr<const std::vector<uint8_t>> pcm;
    };

    std::vector<float> samples_;
    int channels_;
    int sampleRate_;
    size_t frames_;
    std::string name_;
    mutable DeviceCopy deviceCopy_;
};

}  // namespace engine
