// Clips: synthesised PCM, WAV files of several formats, Ogg Vorbis, and files that cannot be
// read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// Appends the low 16 bits of the value, low byte first, as WAV wants its numbers; the casts drop
// anything above. Put32 builds on it by sending the low half before the high half, so 0x12345678
// comes out as 78 56 34 12 whatever the byte order of the host.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A canonical RIFF/WAVE file: one "fmt " chunk and one "data" chunk.
std::vector<uint8_t> WavBytes(uint16_t formatTag, int channels, int rate, int bits,
                              const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    // Bytes in one frame, that is one sample for each channel: 8-bit stereo gives 2 * 8 / 8 = 2.
    // The byte rate below is this times the sample rate.
    const uint32_t blockAlign = static_cast<uint32_t>(channels * bits / 8);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the "fmt " chunk with
    // its header and 8 for the "data" header make 36, then the samples.
    Put32(out, static_cast<uint32_t>(36 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, formatTag);
    Put16(out, static_cast<uint32_t>(channels));
    Put32(out, static_cast<uint32_t>(rate));
    Put32(out, static_cast<uint32_t>(rate) * blockAlign);
    Put16(out, blockAlign);
    Put16(out, static_cast<uint32_t>(bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Gives each test its own folder for the files it makes, created before the test body and removed
// with all its contents after it.
class AudioClipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path because TearDown deletes the whole folder: tests run
        // side by side in separate processes would otherwise remove each other's files.
        dir =
            fs::temp_directory_path() /
            ("beadline-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (dir / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before the path is returned. Opening it truncates an older file,
        // which lets the loops below reuse one name for every case.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    fs::path dir;
};

TEST_F(AudioClipTest, SynthesisedSamplesKeepTheirContentAndLength) {
    std::vector<float> mono = {0.0f, 0.5f, -0.5f, 1.0f, NAN, INFINITY, -0.25f, 0.0f};
    auto clip = AudioClip::FromSamples(mono, 8000, "blip");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "blip");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sampleRate(), 8000);
    EXPECT_EQ(clip->frameCount(), 8u);
    // 8 frames / 8000 Hz = 0.001 s.
    EXPECT_DOUBLE_EQ(clip->length(), 0.001);
    // Non-finite samples would reach the mixer's float-to-integer step: they become silence.
    EXPECT_EQ(clip->samples(),
              (std::vector<float>{0.0f, 0.5f, -0.5f, 1.0f, 0.0f, 0.0f, -0.25f, 0.0f}));

    auto stereo = AudioClip::FromInterleaved({0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 2, 10, "pair");
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->frameCount(), 2u);  // the half frame at the end is dropped
    EXPECT_DOUBLE_EQ(stereo->length(), 0.2);

    // No samples at a valid rate still give a clip, one of zero length; null is kept for refused
    // shapes.
    auto empty = AudioClip::FromSamples({}, 44100, "nothing");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->length(), 0.0);
}

TEST_F(AudioClipTest, ADeferredClipIsMadeOnceWhenFirstAskedAbout) {
    int made = 0;
    auto clip = AudioClip::Deferred("later", [&made] {
        ++made;
        return AudioClip::FromInterleaved({0.1f, 0.2f, 0.3f, 0.4f}, 2, 10, "inner");
    });
    EXPECT_EQ(clip->name(), "later");  // the name never needs the sound
    EXPECT_FALSE(clip->ready());
    EXPECT_EQ(made, 0);
    // The length depends on the sound, so this is the first question that runs the maker: 4
    // samples in 2 channels are 2 frames, and 2 / 10 Hz = 0.2 s. The questions after it must use
    // the same result, which the final count of 1 checks.
    EXPECT_DOUBLE_EQ(clip->length(), 0.2);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), 10);
    EXPECT_EQ(clip->samples(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(made, 1);

    // A maker that fails leaves an empty clip, which players treat as nothing to play.
    auto failed = AudioClip::Deferred("broken", [] { return std::shared_ptr<AudioClip>(); });
    EXPECT_EQ(failed->length(), 0.0);
    EXPECT_EQ(failed->frameCount(), 0u);
    // Ready says that the making is over, not that there is sound to play.
    EXPECT_TRUE(failed->ready());
}

// A clip whose shape is given is timed without being made; made, it keeps that shape even
// when its maker gives another (with an error), since plays were timed on it.
TEST_F(AudioClipTest, ADeferredClipOfKnownShapeIsTimedWithoutBeingMade) {
    struct Case {
        const char* name;
        std::vector<float> made;  // empty: the maker fails
        int channels;
        std::vector<float> samples;
        int errors;
    };
    // The declared shape is 2 frames of 2 channels, so 4 samples are expected each time. A short
    // sound is filled up with silence and a long one is cut, but one with the wrong channel count
    // is replaced by silence altogether, as is a failed one.
    for (const Case& c : {
             Case{"exact", {0.1f, 0.2f, 0.3f, 0.4f}, 2, {0.1f, 0.2f, 0.3f, 0.4f}, 0},
             Case{"short", {0.1f, 0.2f}, 2, {0.1f, 0.2f, 0.0f, 0.0f}, 1},
             Case{"long", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, 2, {0.1f, 0.2f, 0.3f, 0.4f}, 1},
             Case{"mono", {0.1f, 0.2f}, 1, {0.0f, 0.0f, 0.0f, 0.0f}, 1},
             Case{"failed", {}, 2, {0.0f, 0.0f, 0.0f, 0.0f}, 1},
         }) {
        LogCapture log;
        int made = 0;
        auto clip = AudioClip::Deferred("timed", {2, 2, 10}, [&] {
            ++made;
            return c.made.empty() ? nullptr
                                  : AudioClip::FromInterleaved(c.made, c.channels, 10, "inner");
        });
        // These answers come from the declared shape, 2 frames / 10 Hz = 0.2 s, so the maker must
        // still not have run after them; asking for the samples is what runs it.
        EXPECT_DOUBLE_EQ(clip->length(), 0.2) << c.name;
        EXPECT_EQ(clip->channels(), 2) << c.name;
        EXPECT_EQ(clip->sampleRate(), 10) << c.name;
        EXPECT_EQ(clip->frameCount(), 2u) << c.name;
        EXPECT_FALSE(clip->ready()) << c.name;
        EXPECT_EQ(made, 0) << c.name;
        EXPECT_EQ(clip->samples(), c.samples) << c.name;
        EXPECT_EQ(made, 1) << c.name;
        // Asked again after the making, because the "long" case made 3 frames and would now say
        // 0.3 s if the clip took over its maker's length.
        EXPECT_DOUBLE_EQ(clip->length(), 0.2) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error), c.errors) << c.name;
    }
}

TEST_F(AudioClipTest, InvalidSynthesisedClipsAreRefused) {
    struct Case {
        int channels;
        int rate;
    };
    // One channel fails here only by its rate: zero, negative or too high. The other two have a
    // good rate and a bad channel count; the three samples make one whole frame of three channels,
    // so that refusal is not about a partial frame.
    for (Case c : {Case{1, 0}, Case{1, -44100}, Case{1, 400000}, Case{0, 44100}, Case{3, 44100}}) {
        LogCapture log;
        EXPECT_FALSE(AudioClip::FromInterleaved({0.0f, 0.0f, 0.0f}, c.channels, c.rate, "bad"))
            << c.channels << " " << c.rate;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.channels << " " << c.rate;
        EXPECT_TRUE(log.Contains("'bad'"));
    }
}

TEST_F(AudioClipTest, LoadsWavFilesOfEveryCommonSampleFormat) {
    struct Case {
        const char* what;
        uint16_t tag;  // 1 = integer PCM, 3 = float
        int channels;
        int rate;
        int bits;
        std::vector<uint8_t> data;
        std::vector<float> expected;
    };
    std::vector<uint8_t> f32;
    for (float v : {0.25f, -1.0f, 0.75f}) {
        // Copies the bits of the float unchanged into an integer, so that Put32 can write them low
        // byte first.
        uint32_t u;
        std::memcpy(&u, &v, 4);
        Put32(f32, u);
    }
    // 16-bit samples are signed and low byte first: 00 40 is 0x4000 = 16384, and 16384 / 32768 =
    // 0.5. 8-bit samples are unsigned with silence at 128: 0xC0 is 192, and (192 - 128) / 128 =
    // 0.5, while 0x00 gives -1.
    std::vector<Case> cases = {
        {"16-bit mono",
         1,
         1,
         22050,
         16,
         {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F},
         {0.5f, -0.5f, 32767.0f / 32768.0f}},
        {"8-bit stereo", 1, 2, 11025, 8, {0x80, 0xC0, 0x40, 0x00}, {0.0f, 0.5f, -0.5f, -1.0f}},
        {"float mono", 3, 1, 48000, 32, f32, {0.25f, -1.0f, 0.75f}},
    };
    for (const Case& c : cases) {
        std::string path = Write("sound.wav", WavBytes(c.tag, c.channels, c.rate, c.bits, c.data));
        LogCapture log;
        auto clip = AudioClip::Load(path);
        ASSERT_TRUE(clip) << c.what;
        EXPECT_EQ(log.lines().size(), 0u) << c.what;
        EXPECT_EQ(clip->name(), "sound");
        EXPECT_EQ(clip->channels(), c.channels) << c.what;
        EXPECT_EQ(clip->sampleRate(), c.rate) << c.what;
        // Stops the test on a wrong size, since the loop below indexes both lists by the expected
        // one.
        ASSERT_EQ(clip->samples().size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(clip->samples()[i], c.expected[i], 1e-4) << c.what << " sample " << i;
        // The inner division is in whole numbers and counts frames: the stereo case has 4 / 2 = 2
        // frames, so it lasts 2 / 11025 s.
        EXPECT_DOUBLE_EQ(clip->length(),
                         static_cast<double>(c.expected.size() / c.channels) / c.rate);
    }
}

TEST_F(AudioClipTest, MoreThanTwoChannelsAreMixedDownToStereo) {
    std::vector<uint8_t> data;
    for (int frame = 0; frame < 64; ++frame)
        for (int ch = 0; ch < 4; ++ch)
            Put16(data, 0x2000);
    auto clip = AudioClip::Load(Write("quad.wav", WavBytes(1, 4, 8000, 16, data)));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frameCount(), 64u);
    // Every input sample is 0x2000, or 0.25. The bound is loose, so it fixes no mixing weights and
    // only shows that the sound survives the mix.
    EXPECT_GT(clip->samples()[10], 0.1f);
}

TEST_F(AudioClipTest, LoadsOggVorbis) {
    // 0.5 s at 22050 Hz: a 440 Hz sine of amplitude 0.5 on the left, silence on the right
    // (made with libvorbisenc for this test).
    LogCapture log;
    auto clip = AudioClip::Load(BEADLINE_SOURCE_DIR "/tests/engine/audio/data/tone.ogg");
    ASSERT_TRUE(clip);
    EXPECT_EQ(log.lines().size(), 0u);
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), 22050);
    EXPECT_EQ(clip->frameCount(), 11025u);
    double left = 0.0, right = 0.0;
    float peak = 0.0f;
    for (size_t i = 0; i < clip->frameCount(); ++i) {
        // Samples are interleaved, left before right, so frame i sits at 2 * i and 2 * i + 1.
        float l = clip->samples()[2 * i], r = clip->samples()[2 * i + 1];
        left += l * l;
        right += r * r;
        peak = std::max(peak, std::fabs(l));
    }
    // The root mean square of a sine is its amplitude / sqrt(2), here about 0.354. Half a second
    // holds 220 whole cycles of 440 Hz, so no partial cycle shifts it; the tolerance is for the
    // lossy coding.
    EXPECT_NEAR(std::sqrt(left / clip->frameCount()), 0.5 / std::sqrt(2.0), 0.03);
    EXPECT_LT(std::sqrt(right / clip->frameCount()), 0.01);
    EXPECT_NEAR(peak, 0.5f, 0.05f);
}

TEST_F(AudioClipTest, UnreadableFilesGiveNullAndOneClearError) {
    // A valid file of 44 header bytes and 400 data bytes, from which the broken WAV variants are
    // made by one change each.
    std::vector<uint8_t> wav = WavBytes(1, 1, 22050, 16, std::vector<uint8_t>(400, 0x11));
    // The "fmt " fields fill bytes 20 to 35, so a cut at 30 falls in the middle of them.
    std::vector<uint8_t> truncatedHeader(wav.begin(), wav.begin() + 30);
    std::vector<uint8_t> badFormat = wav;
    badFormat[20] = 0x77;  // an unknown format tag
    badFormat[21] = 0x77;
    std::vector<uint8_t> noChannels = wav;
    // Byte 22 is the low byte of the channel count and the high byte is already 0, so the count
    // goes from 1 to 0.
    noChannels[22] = 0;
    // Begins with the real Ogg page mark, so the first four bytes alone cannot give it away; what
    // follows is a repeating byte pattern.
    std::vector<uint8_t> oggGarbage = {'O', 'g', 'g', 'S'};
    for (int i = 0; i < 300; ++i)
        oggGarbage.push_back(static_cast<uint8_t>(i * 7));
    std::vector<uint8_t> ogg;
    {
        std::ifstream in(BEADLINE_SOURCE_DIR "/tests/engine/audio/data/tone.ogg", std::ios::binary);
        ogg.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<uint8_t> oggCutShort(ogg.begin(), ogg.begin() + 60);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // a fragment of the message
    };
    std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a WAV"},
        {"truncated wav header", truncatedHeader, ""},
        {"unknown wav format", badFormat, ""},
        {"wav without channels", noChannels, ""},
        {"ogg garbage", oggGarbage, ""},
        {"ogg cut short", oggCutShort, ""},
    };
    for (const Case& c : cases) {
        std::string path = Write("broken.wav", c.bytes);
        // A new capture for each case, so the count of 1 below belongs to this file alone: a
        // failure is neither silent nor reported twice.
        LogCapture log;
        EXPECT_FALSE(AudioClip::Load(path)) << c.what;
        ASSERT_EQ(log.Count(LogLevel::Error), 1) << c.what;
        EXPECT_TRUE(log.Contains("cannot load '" + path + "'")) << c.what;
        EXPECT_TRUE(log.Contains(c.reason)) << c.what;
    }

    // Kept out of the loop because Write would create the file. The folder exists here and only
    // the file is absent.
    LogCapture log;
    std::string missing = (dir / "missing.ogg").string();
    EXPECT_FALSE(AudioClip::Load(missing));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("cannot load '" + missing + "'"));
}

}  // namespace
