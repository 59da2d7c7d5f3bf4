// The synthesis toolkit: waveforms, glides, noise, envelopes, filtering and mixing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "engine/log/Log.h"

using namespace engine;

namespace {

// A constant level: a square wave at 0 Hz never leaves phase 0, where it is at its top.
Synth Constant(double seconds, int rate) {
    return Synth::Tone(Waveform::Square, 0.0f, seconds, 1.0f, rate);
}

// Rising zero crossings in [from, to) seconds: about the frequency times the span.
int RisingCrossings(const Synth& s, double from, double to) {
    const auto& x = s.samples();
    size_t a = static_cast<size_t>(from * s.sampleRate());
    size_t b = std::min(x.size(), static_cast<size_t>(to * s.sampleRate()));
    int n = 0;
    for (size_t i = a + 1; i < b; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) ++n;
    return n;
}

TEST(SynthTest, WaveformsFollowTheirShapeFromPhaseZero) {
    // One cycle per second at 8 samples per second: sample i is at phase i/8.
    struct Case {
        Waveform wave;
        std::vector<float> cycle;
    };
    const float h = std::sqrt(0.5f);
    for (const Case& c : {
             Case{Waveform::Sine, {0, h, 1, h, 0, -h, -1, -h}},
             Case{Waveform::Triangle, {0, 0.5f, 1, 0.5f, 0, -0.5f, -1, -0.5f}},
             Case{Waveform::Square, {1, 1, 1, 1, -1, -1, -1, -1}},
             Case{Waveform::Saw, {0, 0.25f, 0.5f, 0.75f, -1, -0.75f, -0.5f, -0.25f}},
         }) {
        Synth s = Synth::Tone(c.wave, 1.0f, 2.0, 0.5f, 8);
        ASSERT_EQ(s.size(), 16u);
        EXPECT_DOUBLE_EQ(s.length(), 2.0);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(s.samples()[i], 0.5f * c.cycle[i % 8], 1e-5)
                << static_cast<int>(c.wave) << " at " << i;
    }
}

TEST(SynthTest, ToneAndSweepHaveThePitchesAsked) {
    Synth a = Synth::Tone(Waveform::Sine, 440.0f, 1.0);
    EXPECT_EQ(a.sampleRate(), Synth::kDefaultSampleRate);
    EXPECT_EQ(a.size(), 44100u);
    EXPECT_NEAR(RisingCrossings(a, 0.0, 1.0), 440, 1);

    Synth up = Synth::Sweep(Waveform::Sine, 200.0f, 800.0f, 1.0);
    EXPECT_NEAR(RisingCrossings(up, 0.0, 0.1), 200 * 0.1 * 1.07, 2);  // 200 Hz, rising
    EXPECT_NEAR(RisingCrossings(up, 0.9, 1.0), 800 * 0.1 * 0.93, 2);
    // Exponential: the geometric middle (400 Hz) is reached half-way through.
    EXPECT_NEAR(RisingCrossings(up, 0.45, 0.55), 40, 2);
    // The glide never jumps: neighbouring samples stay within one step of the top pitch.
    float biggest = 0.0f;
    for (size_t i = 1; i < up.size(); ++i)
        biggest = std::max(biggest, std::fabs(up.samples()[i] - up.samples()[i - 1]));
    EXPECT_LT(biggest, 2.0f * 3.1416f * 800.0f / 44100.0f + 1e-3f);

    Synth down = Synth::Sweep(Waveform::Triangle, 1000.0f, 0.0f, 1.0);  // linear to 0
    EXPECT_GT(RisingCrossings(down, 0.0, 0.1), RisingCrossings(down, 0.8, 0.9));
}

TEST(SynthTest, NoiseIsSeededAndBounded) {
    Synth a = Synth::Noise(0.5, 7);
    Synth b = Synth::Noise(0.5, 7);
    Synth c = Synth::Noise(0.5, 8);
    EXPECT_EQ(a.samples(), b.samples());
    EXPECT_NE(a.samples(), c.samples());
    double mean = 0.0;
    for (float v : a.samples()) {
        ASSERT_LE(std::fabs(v), 1.0f);
        mean += v;
    }
    EXPECT_NEAR(mean / static_cast<double>(a.size()), 0.0, 0.02);
    EXPECT_GT(a.Peak(), 0.95f);
}

TEST(SynthTest, EnvelopeShapesAttackDecaySustainAndRelease) {
    const int rate = 1000;
    Synth s = Constant(1.0, rate).Envelope({0.1, 0.2, 0.5f, 0.3});
    const auto& x = s.samples();
    ASSERT_EQ(x.size(), 1000u);
    EXPECT_FLOAT_EQ(x[0], 0.0f);
    EXPECT_NEAR(x[50], 0.5f, 1e-6);    // half-way up
    EXPECT_NEAR(x[100], 1.0f, 1e-6);   // top at the end of the attack
    EXPECT_NEAR(x[200], 0.75f, 1e-6);  // half-way down to the sustain level
    EXPECT_NEAR(x[300], 0.5f, 1e-6);
    EXPECT_NEAR(x[650], 0.5f, 1e-6);   // held
    EXPECT_NEAR(x[850], 0.25f, 0.01);  // half-way through the release
    EXPECT_EQ(x.back(), 0.0f);         // ends exactly silent

    // A sound shorter than its envelope releases from wherever the attack had got to.
    Synth shortNote = Constant(0.1, rate).Envelope({0.1, 0.2, 0.5f, 0.05});
    const auto& y = shortNote.samples();
    EXPECT_NEAR(y[50], 0.5f, 0.01);
    EXPECT_LT(y[75], y[50]);
    EXPECT_EQ(y.back(), 0.0f);

    // Zero-length stages are steps, not divisions by zero.
    Synth flat = Constant(0.1, rate).Envelope({0.0, 0.0, 0.8f, 0.0});
    for (float v : flat.samples())
        EXPECT_FLOAT_EQ(v, 0.8f);
}

TEST(SynthTest, LowPassKeepsLowsAndCutsHighs) {
    Synth dc = Constant(0.5, 44100).LowPass(200.0f);
    EXPECT_NEAR(dc.samples().back(), 1.0f, 1e-3);
    EXPECT_LT(dc.samples()[0], 0.05f);  // it rises: a click becomes a thump

    Synth high = Synth::Tone(Waveform::Square, 22050.0f, 0.5, 1.0f, 44100).LowPass(200.0f);
    float tail = 0.0f;
    for (size_t i = high.size() / 2; i < high.size(); ++i)
        tail = std::max(tail, std::fabs(high.samples()[i]));
    EXPECT_LT(tail, 0.05f);
}

TEST(SynthTest, MixAppendGainAndNormalize) {
    Synth a = Constant(0.01, 1000);            // 10 samples of 1
    a.Mix(Constant(0.01, 1000), 0.005, 0.5f);  // overlaps the last 5, adds 5 more
    ASSERT_EQ(a.size(), 15u);
    EXPECT_FLOAT_EQ(a.samples()[4], 1.0f);
    EXPECT_FLOAT_EQ(a.samples()[5], 1.5f);
    EXPECT_FLOAT_EQ(a.samples()[14], 0.5f);

    a.Append(Synth::Silence(0.005, 1000)).Gain(2.0f);
    ASSERT_EQ(a.size(), 20u);
    EXPECT_FLOAT_EQ(a.samples()[5], 3.0f);
    EXPECT_FLOAT_EQ(a.samples()[19], 0.0f);
    a.Normalize(0.9f);
    EXPECT_FLOAT_EQ(a.Peak(), 0.9f);
    EXPECT_FLOAT_EQ(a.samples()[0], 0.6f);

    Synth silent = Synth::Silence(0.1);
    silent.Normalize();
    EXPECT_EQ(silent.Peak(), 0.0f);

    // A sound of another rate is resampled: twice as many samples at twice the rate.
    Synth fine(2000);
    fine.Mix(Synth::Tone(Waveform::Triangle, 250.0f, 0.01, 1.0f, 1000));
    ASSERT_EQ(fine.size(), 20u);
    EXPECT_NEAR(fine.samples()[1], 0.5f, 1e-5);  // between samples 0 (0) and 1 (1)
    EXPECT_NEAR(fine.samples()[2], 1.0f, 1e-5);

    // Mixing or appending a sound into itself reads a copy.
    Synth self = Constant(0.004, 1000);
    self.Append(self).Mix(self, 0.0, 1.0f);
    EXPECT_EQ(self.samples(), std::vector<float>(8, 2.0f));
}

// Measuring gives every sound the length making it gives, with no samples; a sound made
// outside the scope is made as ever.
TEST(SynthTest, MeasuringGivesTheLengthOfMakingWithoutSamples) {
    auto build = [] {
        Synth s = Synth::Silence(0.05, 1000);
        s.Mix(Synth::Tone(Waveform::Sine, 30.0f, 0.04, 1.0f, 1000), 0.03)
            .Mix(Synth::Noise(0.013, 3, 1.0f, 3000), 0.071)  // resampled, past the end
            .Append(Synth::Sweep(Waveform::Saw, 10.0f, 40.0f, 0.017, 1.0f, 500))
            .Envelope({0.01, 0.01, 0.5f, 0.01})
            .LowPass(100.0f)
            .Normalize(0.5f);
        s.Append(s).Mix(s, 0.002);
        return s;
    };
    const Synth made = build();
    ASSERT_GT(made.size(), 100u);
    {
        Synth::MeasureOnly outer;
        { Synth::MeasureOnly inner; }
        const Synth measured = build();  // still measuring: the inner scope kept the outer
        EXPECT_EQ(measured.size(), made.size());
        EXPECT_EQ(measured.sampleRate(), made.sampleRate());
        EXPECT_TRUE(measured.samples().empty());
    }
    EXPECT_EQ(build().samples(), made.samples());
}

TEST(SynthTest, OddDurationsAndRates) {
    EXPECT_EQ(Synth::Tone(Waveform::Sine, 440.0f, -1.0).size(), 0u);
    EXPECT_EQ(Synth::Tone(Waveform::Sine, 440.0f, NAN).size(), 0u);
    EXPECT_EQ(Synth::Silence(1e12, 100).size(), static_cast<size_t>(Synth::kMaxSeconds * 100));
    LogCapture log;
    Synth s(0);
    EXPECT_EQ(s.sampleRate(), Synth::kDefaultSampleRate);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_FLOAT_EQ(Synth::NoteHz(69), 440.0f);
    EXPECT_NEAR(Synth::NoteHz(60), 261.6256f, 1e-3);
    EXPECT_NEAR(Synth::NoteHz(81), 880.0f, 1e-3);
}

TEST(SynthTest, BecomesAClipWithTheSameSamples) {
    Synth s = Synth::Sweep(Waveform::Sine, 600.0f, 300.0f, 0.25)
                  .Mix(Synth::Noise(0.1, 3).LowPass(800.0f), 0.0, 0.3f)
                  .Envelope({0.002, 0.05, 0.4f, 0.1})
                  .Normalize(0.8f);
    auto clip = s.ToClip("zap");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "zap");
    EXPECT_EQ(clip->sampleRate(), 44100);
    EXPECT_DOUBLE_EQ(clip->length(), 0.25);
    EXPECT_EQ(clip->samples(), s.samples());
}

}  // namespace
