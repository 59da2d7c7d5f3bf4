// The designers' level tool and the watcher behind replaying a level while it is edited.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "game/tools/LevelTool.h"

namespace beadline {
namespace {

struct Captured {
    int code = 0;
    std::string out, err;
};

// Runs the tool in the test process and collects its two streams apart, so a test can tell a
// report from an error message.
Captured RunTool(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Captured c;
    c.code = RunLevelTool(args, out, err);
    auto slurp = [](std::FILE* f) {
        std::string s;
        // The tool leaves the position at the end of what it wrote. Without going back to the
        // start the read would find nothing.
        std::rewind(f);
        char buf[512];
        size_t n;
        // Only the bytes just read are appended, so a short last block is right: 1300 bytes come
        // as 512, 512 and 276, then 0 ends the loop.
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::fclose(f);
        return s;
    };
    c.out = slurp(out);
    c.err = slurp(err);
    return c;
}

const std::string kLevels = BEADLINE_SOURCE_DIR "/assets/levels/";
const std::string kData = BEADLINE_SOURCE_DIR "/assets";

TEST(LevelTool, CheckReportsEachLevelAndFailsOnBadData) {
    Captured ok = RunTool(
        {"check", kLevels + "01-spiral.json", kLevels + "03-zigzag.json", "--game-data", kData});
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_NE(ok.out.find("01-spiral.json: SPIRAL: "), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find(" waypoints, "), std::string::npos);
    EXPECT_NE(ok.out.find(" line vertices, path length "), std::string::npos);

    test::TempDir dir;
    const std::string bad = dir.File("bad.json");
    // Well-formed JSON with a name but no price, so the failure comes from checking the level and
    // not from parsing it.
    std::ofstream(bad) << "{\"name\": \"BAD\"}";
    Captured fail = RunTool({"check", kLevels + "01-spiral.json", bad, "--game-data", kData});
    EXPECT_EQ(fail.code, 1);
    EXPECT_NE(fail.err.find(bad + ": price: missing"), std::string::npos) << fail.err;
    // One bad level doesn't silence the good one beside it.
    EXPECT_NE(fail.out.find("SPIRAL"), std::string::npos);

    // A wrong command line gives 2, apart from the 1 for bad level data: no files, a preview
    // without --png, and an unknown option.
    EXPECT_EQ(RunTool({"check"}).code, 2);
    EXPECT_EQ(RunTool({"preview", kLevels + "01-spiral.json"}).code, 2);
    EXPECT_EQ(RunTool({"check", "--frobnicate", bad}).code, 2);
}

TEST(LevelTool, PreviewWritesAPicture) {
    test::TempDir dir;
    const std::string png = dir.File("spiral.png");
    Captured c = RunTool({"preview", kLevels + "01-spiral.json", "--png", png, "--size", "90x160",
                          "--game-data", kData});
    EXPECT_EQ(c.code, 0) << c.err;
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST(LevelFileWatcher, ReportsEverySaveOnce) {
    test::TempDir dir;
    const std::string file = dir.File("level.json");
    LevelFileWatcher missing(dir.File("none.json"));
    EXPECT_FALSE(missing.Changed());
    std::ofstream(file) << "{}";
    LevelFileWatcher watcher(file);
    // A file already there when the watcher is made counts as a change on the first call. A
    // missing one, as above, doesn't.
    EXPECT_TRUE(watcher.Changed());
    EXPECT_FALSE(watcher.Changed());
    // The new text is 11 bytes against 2, so the two saves differ in size even if they come too
    // close together for their times to differ.
    std::ofstream(file) << "{\"name\": 1}";
    EXPECT_TRUE(watcher.Changed());
    EXPECT_FALSE(watcher.Changed());
}

}  // namespace
}  // namespace beadline
