// Game data: the shipped data loads; bad data is refused with the file and the place.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../GameTestSupport.h"
#include "game/data/GameData.h"

using namespace beadline;

namespace {

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// call reads it. An existing file is replaced, not appended to.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Matches part of a message, so a case needs to give only the telling words. An empty list gives
// false.
bool Contains(const std::vector<std::string>& v, const std::string& s) {
    for (const auto& e : v)
        if (e.find(s) != std::string::npos) return true;
    return false;
}

TEST(GameDataTest, ShippedDataLoads) {
    GameData data;
    std::vector<std::string> errors;
    // The message after the assertion is built only on failure, so errors[0] relies on a failed
    // load leaving at least one error.
    ASSERT_TRUE(GameData::Load(BEADLINE_SOURCE_DIR "/assets", data, errors)) << errors[0];
    EXPECT_GE(data.backgrounds.size(), 4u);
    EXPECT_GE(data.characters.size(), 3u);
    EXPECT_TRUE(data.backgrounds[0].isFree);
    EXPECT_TRUE(data.characters[0].isFree);
    EXPECT_TRUE(data.tuning.values.count("GameManager"));
}

TEST(GameDataTest, FaultsNameFileAndPlaceAndNothingIsKept) {
    test::TempDir dir;
    // Valid collections for the cases whose fault is in game.json, so that the only fault in the
    // folder is the planted one.
    const std::string good = R"({"backgrounds": [{"name": "A", "price": 0, "free": true,
        "look": {"style": "dots", "top": "#000000", "bottom": "#FFFFFF"}}],
        "characters": [{"name": "B", "price": 0, "free": true, "look": "glossy"}]})";
    struct Case {
        const char* game;
        // Null stands for the valid collections above; the cases that fault collections.json pair
        // it with an empty game.json object instead.
        const char* collections;
        const char* expected;
    };
    const Case cases[] = {
        {"{\n  \"GameManager\": {\n    \"moveBallSpeed\": ,\n  }\n}", nullptr, "game.json:3:22"},
        {R"({"GameManager": {"moveBalSpeed": 2}})", nullptr,
         "GameManager.moveBalSpeed: unknown field"},
        {R"({"GameManger": {}})", nullptr, "GameManger: unknown component"},
        {R"({"GameManager": {"targetFrameRate": 2.5}})", nullptr, "expected a whole number"},
        {R"({"GameManager": {"monetizationOptions": "Sometimes"}})", nullptr, "OnceCombo"},
        {"{}", R"({"backgrounds": [{"name": "Lower", "price": 0, "free": true,
            "look": {"style": "dots", "top": "#000000", "bottom": "#FFFFFF"}}],
            "characters": [{"name": "B", "price": 0, "free": true, "look": "glossy"}]})",
         "backgrounds[0].name: expected upper case"},
        {"{}", R"({"backgrounds": [{"name": "HIGHSCORE", "price": 0, "free": true,
            "look": {"style": "dots", "top": "#000000", "bottom": "#FFFFFF"}}],
            "characters": [{"name": "B", "price": 0, "free": true, "look": "glossy"}]})",
         "reserved"},
        {"{}", R"({"backgrounds": [{"name": "A", "price": 0, "free": true,
            "look": {"style": "dots", "top": "#000000", "bottom": "#FFFFFF"}}],
            "characters": [{"name": "B", "price": 10, "free": false, "look": "glossy"}]})",
         "first character must be free"},
        {"{}", R"({"backgrounds": [{"name": "A", "price": 0, "free": true,
            "look": {"style": "dots", "top": "#000000", "bottom": "#FFFFFF"}}],
            "characters": [{"name": "A", "price": 0, "free": true, "look": "glossy"}]})",
         "\"A\" is already an item's name"},
    };
    for (const Case& c : cases) {
        // All cases share one folder, so both files are rewritten each time; otherwise the fault
        // of an earlier case would stay and could answer for this one.
        Write(dir.File("game.json"), c.game);
        Write(dir.File("collections.json"), c.collections ? c.collections : good);
        GameData data;
        // A marker that a successful load would have no reason to keep. Finding it afterwards
        // shows that a refused load did not write to the caller's data.
        data.folder = "untouched";
        std::vector<std::string> errors;
        EXPECT_FALSE(GameData::Load(dir.str(), data, errors)) << c.expected;
        EXPECT_TRUE(Contains(errors, c.expected))
            << c.expected << " not in: " << (errors.empty() ? "" : errors[0]);
        EXPECT_EQ(data.folder, "untouched");
    }
}

TEST(GameDataTest, SetOverridesAreChecked) {
    Tuning t;
    std::string err;
    EXPECT_TRUE(t.Override("GameManager.timeSpeedUp=0.5", err)) << err;
    // 0.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(t.values["GameManager"]["timeSpeedUp"], 0.5);
    EXPECT_TRUE(t.Override("AppInfo.APP_NAME=My Game", err)) << err;
    EXPECT_FALSE(t.Override("GameManager.timeSpeedUp=fast", err));
    // Reads the text left by the call just above, so it has to come before the next Override,
    // which is given the same string.
    EXPECT_NE(err.find("expected a number"), std::string::npos);
    // A component without a field is refused even though the value is a number.
    EXPECT_FALSE(t.Override("GameManager=1", err));
}

TEST(GameDataTest, TheOpeningRushMustMakeRoomForEachNewBall) {
    struct Case {
        const char* set;
        bool ok;
    } cases[] = {
        {"GameManager.speedUp=30", true},  // one ball's width a frame at 30 frames a second
        {"GameManager.speedUp=9", false},  // a ball every frame, 0.3 units apart: a pile
        {"GameManager.speedUp=40", true},
        // A slower rush spawns less often but moves as much less: 0.05 units between spawns.
        {"GameManager.speedUp=0.5", false},
    };
    for (const Case& c : cases) {
        // A new Tuning for each case, so the speed set by one case cannot reach the next and
        // everything else stays at its defaults.
        Tuning t;
        std::string error;
        ASSERT_TRUE(t.Override(c.set, error)) << error;
        std::vector<std::string> errors;
        // At 30 frames a second the movement per frame is the speed over 30: 30 gives 1 unit and
        // 40 gives 1.33, which pass, while 9 gives 0.3. At 0.5 a frame moves 0.017, so 0.05 units
        // is about three frames of movement.
        EXPECT_EQ(GameData::CheckSpawnSpacing(t, errors), c.ok) << c.set;
        if (!c.ok) {
            // The message names the field and who set it.
            EXPECT_TRUE(Contains(errors, "GameManager.speedUp")) << c.set;
            EXPECT_TRUE(Contains(errors, std::string("--set ") + c.set)) << errors[0];
        }
    }
}

TEST(GameDataTest, TheShippedLevelsLoadAndALevelCannotShareAnItemsName) {
    GameData data;
    std::vector<std::string> errors;
    ASSERT_TRUE(GameData::Load(BEADLINE_SOURCE_DIR "/assets", data, errors)) << errors[0];
    // Follows Load because level names are checked against the backgrounds already held in data.
    ASSERT_TRUE(data.LoadLevels("", errors)) << errors[0];
    EXPECT_GE(data.levels.size(), 6u);

    // The first background's name given to a level: buying one would unlock the other.
    test::TempDir dir;
    std::ifstream in(BEADLINE_SOURCE_DIR "/assets/levels/03-zigzag.json");
    std::stringstream text;
    text << in.rdbuf();
    auto doc = nlohmann::json::parse(text.str());
    // Starts from a shipped level and changes only its name, so the clash is the one fault
    // planted.
    doc["name"] = data.backgrounds[0].name;
    Write(dir.File("clash.json"), doc.dump());
    // A list of its own, so the match below can come only from this call.
    std::vector<std::string> faults;
    EXPECT_FALSE(data.LoadLevels(dir.File("clash.json"), faults));
    EXPECT_TRUE(Contains(faults, "is also a background's name"))
        << (faults.empty() ? "" : faults[0]);
    EXPECT_GE(data.levels.size(), 6u) << "nothing is half-loaded";
}

}  // namespace
