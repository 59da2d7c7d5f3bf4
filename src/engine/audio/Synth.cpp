/*
 * Computes one-channel sounds sample by sample, shapes them in place, and mixes or joins them at
 * the receiving sound's rate before handing them to a clip. Generators start a sound, and each
 * shaping step works on what has been built up to then, so the order of calls matters. size_
 * carries the length and samples_ the data. A synth created under MeasureOnly keeps samples_
 * empty, so the same recipe yields its length without the cost of the samples.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// One sample of a periodic wave at phase 0..1. Each wave is 0 at phase 0 and rises from
// there (the square starts at its top).
float Oscillate(Waveform wave, double phase) {
    switch (wave) {
        case Waveform::Sine:
            return static_cast<float>(std::sin(kTwoPi * phase));
        case Waveform::Triangle:
            // Phase 0 gives 4 x 0.25 - 1 = 0, phase 0.25 gives 4 x 0.5 - 1 = 1, and phase 0.75
            // gives -1.
            return static_cast<float>(4.0 * std::fabs(phase - std::floor(phase + 0.75) + 0.25) -
                                      1.0);
        case Waveform::Square:
            return phase < 0.5 ? 1.0f : -1.0f;
        case Waveform::Saw: {
            // The half-period shift puts the jump from 1 to -1 at phase 0.5, so the wave starts at
            // 0.
            double p = phase + 0.5;
            return static_cast<float>(2.0 * (p - std::floor(p)) - 1.0);
        }
        // Noise has no phase; Wave generates it before it would get here.
        case Waveform::Noise:
            break;
    }
    return 0.0f;
}

// xorshift32: small, fast and the same everywhere; noise needs no more.
struct NoiseSource {
    uint32_t state;
    // A zero state would stay zero through the shifts and xors, so seed 0 is replaced.
    explicit NoiseSource(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Scales the 32-bit state to -1..1; a state of 2147483648 gives 0.
        return static_cast<float>(state * (2.0 / 4294967296.0) - 1.0);
    }
};

// The result is at least 1, which the divisions by the sample rate rely on.
int CheckedRate(int sampleRate) {
    if (sampleRate >= 1 && sampleRate <= AudioClip::kMaxSampleRate) return sampleRate;
    Log::Error("audio: synth sample rate " + std::to_string(sampleRate) + " Hz is invalid; using " +
               std::to_string(Synth::kDefaultSampleRate) + " Hz");
    return Synth::kDefaultSampleRate;
}

// Per thread, so measuring on one thread does not empty sounds being built on another.
thread_local bool tMeasuring = false;

}  // namespace

// Remembers the previous value so that scopes can nest: the end of an inner one leaves measuring
// on for the outer.
Synth::MeasureOnly::MeasureOnly() : outer_(tMeasuring) {
    tMeasuring = true;
}
Synth::MeasureOnly::~MeasureOnly() {
    tMeasuring = outer_;
}

// The flag is read once here, so a synth stays measured even after the scope that made it so has
// ended.
Synth::Synth(int sampleRate) : sampleRate_(CheckedRate(sampleRate)), measured_(tMeasuring) {}

// New samples are zero, which lets Mix add onto them directly.
void Synth::Resize(size_t n) {
    size_ = n;
    if (!measured_) samples_.resize(n, 0.0f);
}

size_t Synth::SampleCount(double seconds, int sampleRate) {
    if (!(seconds > 0.0)) return 0;  // also NaN
    // Capping before the multiplication bounds the count, even for infinite input. Rounding is to
    // the nearest sample: 0.5 s at 44100 Hz is 22050.
    seconds = std::min(seconds, kMaxSeconds);
    return static_cast<size_t>(std::llround(seconds * sampleRate));
}

float Synth::NoteHz(int midiNote) {
    // Twelve notes double the frequency: 69 gives 440 Hz, 81 gives 880 and 57 gives 220.
    return static_cast<float>(440.0 * std::pow(2.0, (midiNote - 69) / 12.0));
}

// --- generators ---

Synth Synth::Wave(Waveform wave, double fromHz, double toHz, double seconds, float amplitude,
                  int sampleRate, uint32_t seed) {
    Synth out(sampleRate);
    // Read back from the synth, because the constructor may have replaced an invalid rate.
    const int rate = out.sampleRate_;
    const size_t n = SampleCount(seconds, rate);
    out.Resize(n);
    if (out.measured_) return out;
    if (wave == Waveform::Noise) {
        NoiseSource noise(seed);
        for (float& s : out.samples_)
            s = amplitude * noise.Next();
        return out;
    }
    // A glide between two positive frequencies covers equal ratios in equal times: 220 to 880 Hz
    // passes 440 halfway, where a straight line would pass 550. A zero or negative end has no
    // usable ratio and gets the straight line.
    const bool exponential = fromHz > 0.0 && toHz > 0.0 && fromHz != toHz;
    const double ratio = exponential ? toHz / fromHz : 1.0;
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        out.samples_[i] = amplitude * Oscillate(wave, phase);
        // Dividing by n - 1 makes the last sample reach toHz; a single sample would otherwise
        // divide zero by zero.
        double t = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        double hz = exponential ? fromHz * std::pow(ratio, t) : fromHz + (toHz - fromHz) * t;
        // Advancing the phase, rather than computing it from the time, keeps a glide free of
        // jumps.
        phase += hz / rate;
        // Keeps the phase in the 0..1 range that Oscillate expects; the square compares it with
        // 0.5 directly.
        phase -= std::floor(phase);
    }
    return out;
}

Synth Synth::Silence(double seconds, int sampleRate) {
    Synth s(sampleRate);
    s.Resize(SampleCount(seconds, s.sampleRate_));
    return s;
}

Synth Synth::Tone(Waveform wave, float hz, double seconds, float amplitude, int sampleRate) {
    // The seed matters only if wave is Noise, which then repeats the same noise at each call.
    return Wave(wave, hz, hz, seconds, amplitude, sampleRate, 1);
}

Synth Synth::Sweep(Waveform wave, float fromHz, float toHz, double seconds, float amplitude,
                   int sampleRate) {
    return Wave(wave, fromHz, toHz, seconds, amplitude, sampleRate, 1);
}

Synth Synth::Noise(double seconds, uint32_t seed, float amplitude, int sampleRate) {
    return Wave(Waveform::Noise, 0.0, 0.0, seconds, amplitude, sampleRate, seed);
}

// --- shaping ---

Synth& Synth::Envelope(const Adsr& adsr) {
    const double attack = std::max(0.0, adsr.attack);
    const double decay = std::max(0.0, adsr.decay);
    const double release = std::max(0.0, adsr.release);
    const double sustain = std::clamp(static_cast<double>(adsr.sustain), 0.0, 1.0);
    const double step = 1.0 / sampleRate_;
    const double total = static_cast<double>(samples_.size()) * step;
    // The release is taken from the end of the sound: 1 s with a release of 0.25 s starts fading
    // at 0.75 s.
    const double gateEnd = std::max(0.0, total - release);
    // An attack or decay of zero length fails its comparison, so neither division meets a zero.
    auto gate = [&](double t) {
        if (t < attack) return t / attack;
        if (t < attack + decay) return 1.0 - (1.0 - sustain) * (t - attack) / decay;
        return sustain;
    };
    // The fade starts from the level actually reached, which avoids a jump when the attack or
    // decay is cut short: an attack of 0.2 s with the gate ending at 0.1 s fades from 0.5.
    const double releaseFrom = gate(gateEnd);
    for (size_t i = 0; i < samples_.size(); ++i) {
        double t = static_cast<double>(i) * step;
        double level;
        if (t < gateEnd) {
            level = gate(t);
        } else {
            // Counted in samples still to come, so the last sample is exactly silent.
            double left = static_cast<double>(samples_.size() - 1 - i) * step;
            level = release > 0.0 ? releaseFrom * std::max(0.0, left / release) : 0.0;
        }
        samples_[i] = static_cast<float>(samples_[i] * level);
    }
    return *this;
}

Synth& Synth::LowPass(float cutoffHz) {
    // Share of the distance to the input covered per sample: 1000 Hz at 44100 Hz gives about 0.13.
    // A cutoff of 0 or less gives 0, so y never leaves 0 and the sound becomes silent.
    const double a = cutoffHz > 0.0f ? 1.0 - std::exp(-kTwoPi * cutoffHz / sampleRate_) : 0.0;
    double y = 0.0;
    for (float& s : samples_) {
        y += a * (s - y);
        s = static_cast<float>(y);
    }
    return *this;
}

Synth& Synth::Gain(float gain) {
    for (float& s : samples_)
        s *= gain;
    return *this;
}

Synth& Synth::Normalize(float peak) {
    float current = Peak();
    // A silent or measured sound has peak 0 and is left as it is, since the division would fail.
    if (current > 0.0f) Gain(peak / current);
    return *this;
}

// Length of other at this sound's rate, worked out without its samples so that measured and real
// runs agree: 1000 samples at 22050 Hz become 2000 at 44100.
size_t Synth::ResampledSize(const Synth& other) const {
    if (other.sampleRate_ == sampleRate_) return other.size_;
    if (other.size_ == 0) return 0;
    const double ratio = static_cast<double>(other.sampleRate_) / sampleRate_;
    return static_cast<size_t>(std::llround(static_cast<double>(other.size_) / ratio));
}

std::vector<float> Synth::Resampled(const Synth& other) const {
    if (measured_ || other.measured_) return {};
    if (other.sampleRate_ == sampleRate_) return other.samples_;
    const size_t n = other.samples_.size();
    if (n == 0) return {};
    const double ratio = static_cast<double>(other.sampleRate_) / sampleRate_;
    const size_t outN = ResampledSize(other);
    std::vector<float> out(outN);
    for (size_t j = 0; j < outN; ++j) {
        double at = static_cast<double>(j) * ratio;
        // Linear interpolation between neighbours: at half the rate, output 3 reads position 1.5,
        // midway between samples 1 and 2. Past the last sample both indexes stay on it, so its
        // value is held.
        size_t i = std::min(static_cast<size_t>(at), n - 1);
        size_t next = std::min(i + 1, n - 1);
        double frac = at - static_cast<double>(i);
        out[j] = static_cast<float>(other.samples_[i] +
                                    (other.samples_[next] - other.samples_[i]) * frac);
    }
    return out;
}

Synth& Synth::Mix(const Synth& other, double atSeconds, float gain) {
    // A negative or NaN start counts as 0.
    const size_t offset = SampleCount(atSeconds, sampleRate_);
    const size_t added = ResampledSize(other);
    // Read before growing: `other` may be this sound.
    std::vector<float> add = measured_ ? std::vector<float>{} : Resampled(other);
    // Grows only when the addition reaches past the end: 0.5 s mixed in at 0.8 s makes a 1 s sound
    // 1.3 s long. Sums are not limited to 1 here.
    if (offset + added > size_) Resize(offset + added);
    if (measured_) return *this;
    if (add.size() != added) add.assign(added, 0.0f);  // a measured sound adds only length
    for (size_t i = 0; i < add.size(); ++i)
        samples_[offset + i] += gain * add[i];
    return *this;
}

Synth& Synth::Append(const Synth& other) {
    // Length and samples are taken before Resize because other may be this sound; 100 samples
    // appended to themselves give 200.
    const size_t at = size_;
    const size_t added = ResampledSize(other);
    std::vector<float> add = measured_ ? std::vector<float>{} : Resampled(other);
    Resize(at + added);
    if (measured_) return *this;
    if (add.size() != added) add.assign(added, 0.0f);  // a measured sound adds only length
    std::copy(add.begin(), add.end(), samples_.begin() + static_cast<std::ptrdiff_t>(at));
    return *this;
}

// --- results ---

float Synth::Peak() const {
    float peak = 0.0f;
    for (float v : samples_)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

std::shared_ptr<AudioClip> Synth::ToClip(std::string name) const {
    return AudioClip::FromSamples(samples_, sampleRate_, std::move(name));
}

}  // namespace engine
