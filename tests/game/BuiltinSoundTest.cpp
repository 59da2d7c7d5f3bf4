// Built-in sounds: one clip per slot, short effects, a long seamless loop.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "game/look/BuiltinSound.h"
#include "state/SoundManager.h"

using namespace beadline;

namespace {

TEST(BuiltinSoundTest, EverySlotHasAClip) {
    for (const char* slot : SoundManager::kSlotNames) {
        auto clip = BuiltinSound::Make(slot);
        ASSERT_NE(clip, nullptr) << slot;
        const auto& s = clip->samples();
        ASSERT_FALSE(s.empty()) << slot;
        float peak = 0;
        for (float v : s)
            peak = std::fmax(peak, std::fabs(v));
        EXPECT_GT(peak, 0.1f) << slot;
        EXPECT_LE(peak, 1.0f) << slot;
        // Effects are short; the tune loops for a while; each starts and ends near silence.
        if (std::string(slot) == "background") {
            EXPECT_GT(clip->length(), 15.0) << slot;
        } else {
            EXPECT_LT(clip->length(), 1.6) << slot;
        }
        EXPECT_LT(std::fabs(s.back()), 0.02f) << slot;

        // Plays are timed on the measured shape before the sound is made: it must be the
        // made one exactly.
        engine::AudioClip::Shape shape;
        ASSERT_TRUE(BuiltinSound::Measure(slot, shape)) << slot;
        EXPECT_EQ(shape.frames, clip->frameCount()) << slot;
        EXPECT_EQ(shape.channels, clip->channels()) << slot;
        EXPECT_EQ(shape.sampleRate, clip->sampleRate()) << slot;
    }
    EXPECT_EQ(BuiltinSound::Make("nope"), nullptr);
    engine::AudioClip::Shape shape;
    EXPECT_FALSE(BuiltinSound::Measure("nope", shape));
}

}  // namespace
