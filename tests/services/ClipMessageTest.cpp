#include <gtest/gtest.h>

#include "services/ClipMessage.h"

namespace beadline::services {
namespace {

ClipFrames TwoFrames() {
    ClipFrames clip;
    clip.width = 3;
    clip.height = 2;
    clip.fps = 15;
    for (int f = 0; f < 2; ++f) {
        std::vector<uint8_t> px(3 * 2 * 4);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<uint8_t>(i * 7 + f);
        clip.frames.push_back(px);
    }
    return clip;
}

TEST(ClipMessageTest, AClipCrossesToTheWorkerWhole) {
    ClipFrames clip = TwoFrames();
    std::vector<uint8_t> message = ClipMessage::Encode(clip, 2, 80);
    ClipMessage::Header header;
    ClipFrames back;
    std::string error;
    ASSERT_TRUE(ClipMessage::Decode(message.data(), message.size(), header, back, error)) << error;
    EXPECT_EQ(header.loop, 2);
    EXPECT_EQ(header.quality, 80);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.fps, 15);
    EXPECT_EQ(back.frames, clip.frames);
}

// The worker reads a message from another context: one that does not add up is refused
// before anything is read past its end.
TEST(ClipMessageTest, MessagesThatDoNotAddUpAreRefused) {
    std::vector<uint8_t> good = ClipMessage::Encode(TwoFrames(), 0, 100);
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> m = good;
        for (int i = 0; i < 4; ++i)
            m[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return m;
    };
    std::vector<uint8_t> shortOne(good.begin(), good.end() - 1);
    std::vector<uint8_t> longOne = good;
    longOne.push_back(0);
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 10),
        patched(0, 0x12345678),   // not the magic
        patched(4, 0),            // no width
        patched(24, 0),           // no frames
        patched(24, 0x7fffffff),  // more frames than any message holds
        patched(4, 65535),        // a size the bytes do not cover
        shortOne,
        longOne,
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        ClipMessage::Header header;
        ClipFrames clip;
        std::string error;
        EXPECT_FALSE(ClipMessage::Decode(bad[i].data(), bad[i].size(), header, clip, error))
            << "case " << i;
        EXPECT_FALSE(error.empty()) << "case " << i;
    }
}

}  // namespace
}  // namespace beadline::services
