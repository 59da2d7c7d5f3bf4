#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

enum class Waveform { Sine, Triangle, Square, Saw, Noise };

// A note's loudness over time. Attack, decay and release are seconds; sustain is the level
// (0..1) held between the decay and the release.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    float sustain = 0.6f;
    double release = 0.1;
};

// A mono sound built in code. Generators make one; shaping operations change it in place and
// return it, so that a sound reads as one expression:
//
//   auto chime = Synth::Tone(Waveform::Sine, Synth::NoteHz(81), 0.6)
//                    .Mix(Synth::Tone(Waveform::Sine, Synth::NoteHz(88), 0.6), 0.0, 0.5)
//                    .Envelope({0.002, 0.15, 0.25, 0.4})
//                    .Normalize(0.8f)
//                    .ToClip("chime");
//
// Every generator starts at phase 0 and keeps its phase continuous, and envelopes end at
// silence, so sounds start and end without clicks and a tune built with Append loops
// seamlessly. Noise is seeded: the same call makes the same sound on every machine.
class Synth {
  public:
    static constexpr int kDefaultSampleRate = 44100;
    // Durations are clamped to 0..kMaxSeconds (NaN counts as 0).
    static constexpr double kMaxSeconds = 600.0;

    explicit Synth(int sampleRate = kDefaultSampleRate);

    // While one of these lives, sounds made on this thread are only measured: every
    // generator and operation gives the length it always gives, and no sample is computed or
    // kept (samples() stays empty). A sound's length is so known long before, or without,
    // making it. Scopes nest.
    class MeasureOnly {
      public:
        MeasureOnly();
        ~MeasureOnly();
        MeasureOnly(const MeasureOnly&) = delete;
        MeasureOnly& operator=(const MeasureOnly&) = delete;

      private:
        bool outer_;
    };

    // --- generators ---
    static Synth Silence(double seconds, int sampleRate = kDefaultSampleRate);
    static Synth Tone(Waveform wave, float hz, double seconds, float amplitude = 1.0f,
                      int sampleRate = kDefaultSampleRate);
    // The pitch glides from `fromHz` to `toHz` over the sound: evenly in musical steps
    // (exponentially) when both are above 0, in a straight line otherwise.
    static Synth Sweep(Waveform wave, float fromHz, float toHz, double seconds,
                       float amplitude = 1.0f, int sampleRate = kDefaultSampleRate);
    // White noise, the same for the same seed.
    static Synth Noise(double seconds, uint32_t seed = 1, float amplitude = 1.0f,
                       int sampleRate = kDefaultSampleRate);
    // Frequency of a MIDI note number: 69 is A4 (440 Hz), 60 is middle C.
    static float NoteHz(int midiNote);

    // --- shaping (in place) ---
    // Shapes the whole sound as one note: attack, decay to the sustain level, and the release
    // over its last `release` seconds (from wherever the level is then) down to silence.
    Synth& Envelope(const Adsr& adsr);
    // One-pole low-pass: softens clicks and noise into thumps and rumbles.
    Synth& LowPass(float cutoffHz);
    Synth& Gain(float gain);
    // Scales so that the loudest sample reaches `peak`; silence stays silence.
    Synth& Normalize(float peak = 1.0f);
    // Adds `other` (times `gain`) starting `atSeconds` in, lengthening this sound if needed.
    // A sound of another sample rate is resampled.
    Synth& Mix(const Synth& other, double atSeconds = 0.0, float gain = 1.0f);
    // Plays `other` after this sound.
    Synth& Append(const Synth& other);

    // --- results ---
    int sampleRate() const { return sampleRate_; }
    size_t size() const { return size_; }
    double length() const { return static_cast<double>(size_) / sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }
    float Peak() const;
    std::shared_ptr<AudioClip> ToClip(std::string name) const;

  private:
    static size_t SampleCount(double seconds, int sampleRate);
    static Synth Wave(Waveform wave, double fromHz, double toHz, double seconds, float amplitude,
                      int sampleRate, uint32_t seed);
    // `other`'s samples at this sound's rate, and how many there are.
    std::vector<float> Resampled(const Synth& other) const;
    size_t ResampledSize(const Synth& other) const;
    // Sets the length, and the samples too unless only measuring (new ones are silent).
    void Resize(size_t n);

    int sampleRate_;
    size_t size_ = 0;  // samples_.size(), except while measuring: then samples_ stays empty
    bool measured_;    // made under MeasureOnly: no samples
    std::vector<float> samples_;
};

}  // namespace engine
