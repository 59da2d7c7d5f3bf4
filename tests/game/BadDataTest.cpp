// Bad data of every kind ends in a message that names the file (or --set, or the recording)
// and the field: never in an abort, a hang or a run that cannot settle. The fuzz cases mutate
// the shipped files with a fixed seed, so a failure replays exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "game/data/GameData.h"
#include "game/data/LevelData.h"
#include "game/data/Tuning.h"
#include "game/tools/Recording.h"

namespace beadline {
namespace {

using nlohmann::json;

// Joins the messages one per line, so a test can search them all at once and print them on
// failure. An empty list gives an empty string, in which no fragment is found, so a check that
// some text is absent also passes when nothing was reported.
std::string AllOf(const std::vector<std::string>& errors) {
    std::string all;
    for (const std::string& e : errors)
        all += e + "\n";
    return all;
}

// Binary mode hands over the bytes as they are on disk. A file that cannot be opened gives an
// empty string rather than an error, so a wrong path shows up later, for example as a parse
// exception in the callers that pass the text to json::parse.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// --- tuning ranges ---

TEST(BadData, TuningOutsideItsRangeIsRefusedNamingTheFieldAndWhoSetIt) {
    struct Case {
        const char* set;
        const char* expected;
    } cases[] = {
        // Each of these froze a run or made it unable to settle.
        {"GameManager.speedUp=1e15", "expected a number from 0.01 to 200"},
        {"GameManager.moveBallSpeed=1e16", "expected a number from 0.01 to 100"},
        {"GameManager.moveBackSpeed=0", "expected a number from 0.1 to 1000"},
        {"GameManager.moveBackSpeed=-3", "expected a number from 0.1 to 1000"},
        {"BallController.reachDistance=-1", "expected a number from 0 to 5"},
        {"GameManager.shootBallSpeed=0", "expected a number from 0.5 to 1000"},
        {"GameManager.timeSpeedUp=1e30", "expected a number from 0 to 60"},
        {"GameManager.targetFrameRate=0", "expected a whole number from 10 to 240"},
        {"ScreenshotSharer.gifWidth=100000", "expected a whole number from 16 to 1080"},
        {"AdDisplayer.gamesPerInterstitial=0", "expected a whole number from 1 to 1000"},
    };
    for (const Case& c : cases) {
        // A new Tuning for each case keeps one setting from influencing the next.
        Tuning t;
        std::string error;
        EXPECT_FALSE(t.Override(c.set, error)) << c.set;
        // rfind with position 0 can match only at the very start, so this is a "starts with" test:
        // the message must open with who set the value and what was typed.
        EXPECT_EQ(error.rfind(std::string("--set ") + c.set + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // The same value from a recording names the recording.
        EXPECT_FALSE(t.Override(c.set, error, "the recording run.rec"));
        // The same string still holds the "--set" message from the first call, so this prefix also
        // proves that a failing Override replaces the old text instead of adding to it.
        EXPECT_EQ(error.rfind(std::string("the recording run.rec: ") + c.set, 0), 0u) << error;
    }
    // From a file: the file, then the field.
    Tuning t;
    std::vector<std::string> errors;
    // Validate gets the document already parsed. The path is passed along as the name to put in
    // messages, so nothing has to exist there.
    EXPECT_FALSE(Tuning::Validate(json::parse(R"({"GameManager": {"speedUp": 1e15}})"),
                                  "data/game.json", t, errors));
    // An assertion that stops the test, since errors[0] below is undefined on an empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("data/game.json: GameManager.speedUp: expected a number", 0), 0u)
        << errors[0];
}

// Walks the registry rather than a list kept here, so a newly registered field is checked without
// touching this test: it fails until the field has a range and the page has its row.
TEST(BadData, EveryTuningFieldHasARangeAndTheDataPageStatesIt) {
    // The page is the reference for anyone writing game data: every field with what it takes.
    const std::string page = ReadText(BEADLINE_SOURCE_DIR "/docs/levels.md");
    const TuningRegistry& reg = TuningRegistry::Get();
    std::string missing;
    for (const std::string& component : reg.components()) {
        const TuningTable* table = reg.Find(component);
        for (const std::string& field : table->fields()) {
            const std::string& range = table->Range(field);
            EXPECT_FALSE(range.empty()) << component << "." << field;
            // The row is searched for as exact text, backticks, spaces and bars included.
            // Rewording a range in the code or realigning the table on the page breaks the match.
            const std::string row = "| `" + component + "." + field + "` | " + range + " |";
            // Missing rows are collected instead of failing one by one, so a single run prints the
            // lines to paste into the page.
            if (page.find(row) == std::string::npos) missing += row + "\n";
        }
    }
    EXPECT_TRUE(missing.empty()) << "docs/levels.md lacks these rows:\n" << missing;
}

TEST(BadData, ThePhysicsLimitsOfTheTuningAreReportedOnceNamingWhoSetThem) {
    // Both values lie inside their own field's range (0.1 to 1000 and 0.5 to 1000 in the cases
    // above), so Override accepts them. The refusal has to come later, from LoadLevels.
    for (const char* set : {"GameManager.moveBackSpeed=60", "GameManager.shootBallSpeed=120"}) {
        GameData data;
        std::vector<std::string> errors;
        // Data is loaded afresh for each setting, since an override stays in data.tuning. The same
        // errors list goes on to LoadLevels, so the count of one below also relies on this load
        // adding no message.
        ASSERT_TRUE(GameData::Load(BEADLINE_SOURCE_DIR "/assets", data, errors)) << AllOf(errors);
        std::string error;
        ASSERT_TRUE(data.tuning.Override(set, error)) << error;
        EXPECT_FALSE(data.LoadLevels("", errors));
        // Once, not once for each level.
        ASSERT_EQ(errors.size(), 1u) << AllOf(errors);
        EXPECT_EQ(errors[0].rfind(std::string("--set ") + set + ": GameManager.", 0), 0u)
            << errors[0];
    }
}

// --- JSON itself ---

TEST(BadData, JsonThatTheLibraryWouldTakeSilentlyOrCrashOnIsRefused) {
    // The text is a std::string because two cases are built at run time. The 200000 open brackets
    // without a close must give the depth message, not a syntax error, so the limit has to act
    // while reading and not after the end of the text. The byte 0xff can never occur in UTF-8.
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {R"({"a": 1, "b": {"c": 2, "c": 3}})", "the key \"c\" is given twice in one object"},
        {std::string(200000, '[') + std::string(200000, ']'), "nested deeper than 64 levels"},
        {std::string(200000, '['), "nested deeper than 64 levels"},
        {"{\"a\": \"\xff\"}", "syntax error"},
    };
    for (const Case& c : cases) {
        json doc;
        std::string error;
        EXPECT_FALSE(GameData::ParseJson("f.json", c.text, doc, error));
        EXPECT_EQ(error.rfind("f.json", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// A game data folder: the shipped files with one file replaced.
struct DataFolder {
    // The tests overwrite files in this temporary copy, so the shipped assets stay as they are.
    test::TempDir dir;
    DataFolder() {
        for (const char* name : {"game.json", "collections.json"})
            std::filesystem::copy_file(std::string(BEADLINE_SOURCE_DIR "/assets/") + name,
                                       dir.File(name));
        // Without the recursive option this copies the files directly inside levels but does not
        // descend into folders below it.
        std::filesystem::copy(BEADLINE_SOURCE_DIR "/assets/levels", dir.File("levels"));
    }
    void Put(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so it is closed and its text is on disk by the end of this
        // statement. A Load right after it reads the new content.
        std::ofstream(dir.File(name), std::ios::binary | std::ios::trunc) << text;
    }
    // Returns only the messages. Levels are read only when the game data loaded, so a fault in
    // game.json or collections.json keeps level faults out of the list.
    std::vector<std::string> Load() const {
        GameData data;
        std::vector<std::string> errors;
        if (GameData::Load(dir.str(), data, errors)) data.LoadLevels("", errors);
        return errors;
    }
};

TEST(BadData, CollectionsOfTheWrongKindNameTheField) {
    DataFolder folder;
    json good = json::parse(ReadText(folder.dir.File("collections.json")));
    // The null look is written with parentheses because json{nullptr} in braces can become an
    // array holding null, which would test another kind of value.
    struct Case {
        json look;
        const char* expected;
    } cases[] = {
        {json{{"style", 5}, {"top", "#000000"}, {"bottom", "#000000"}},
         "backgrounds[0].look.style: expected"},
        {json(nullptr), "backgrounds[0].look: expected"},
        {json{{"style", "dots"}, {"top", {1, 2, 3, 4, 5}}, {"bottom", "#000000"}},
         "backgrounds[0].look.top: expected"},
    };
    for (const Case& c : cases) {
        // Each case starts from the good document again, so its look is the only thing wrong and
        // the message can be tied to it.
        json doc = good;
        doc["backgrounds"][0]["look"] = c.look;
        folder.Put("collections.json", doc.dump());
        const std::string all = AllOf(folder.Load());
        EXPECT_NE(all.find(folder.dir.File("collections.json") + ": " + c.expected),
                  std::string::npos)
            << all;
    }
}

// The folder carries a name that looks like a level file, so only a check of what the path really
// is can tell them apart. The whole message is compared, not just a part.
TEST(BadData, ALevelFileThatIsAFolderIsCalledOne) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.File("level.json"));
    LevelDef def;
    std::vector<std::string> errors;
    EXPECT_FALSE(LevelData::LoadFile(dir.File("level.json"), def, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], dir.File("level.json") + ": is a folder; expected a file");
}

TEST(BadData, ABrokenFirstLevelDoesNotMakeTheSecondOneTheFirst) {
    DataFolder folder;
    folder.Put("levels/01-spiral.json", "{ broken");
    const std::string all = AllOf(folder.Load());
    EXPECT_NE(all.find("01-spiral.json:1:3: syntax error"), std::string::npos) << all;
    EXPECT_EQ(all.find("must be free"), std::string::npos) << all;
}

// --- recordings ---

TEST(BadData, ARecordingKeepsFileNamesAsBytesAndBoundsItsLength) {
    test::TempDir dir;
    Recording rec;
    // A hex escape takes in every hex digit that follows it. Here "v" and "." end the escapes; a
    // letter from a to f in that place would be swallowed into the number.
    rec.levelFile = "/tmp/l\xe9vel-\xff.json";  // a legal Linux name, not UTF-8
    rec.sets = {"AppInfo.APP_NAME=caf\xe9", "GameManager.speedUp=30"};
    rec.events.push_back({3, engine::PointerAction::Press, 1, 2});
    rec.frames = 40;
    std::string error;
    ASSERT_TRUE(rec.Save(dir.File("run.rec"), error)) << error;
    Recording back;
    ASSERT_TRUE(Recording::Load(dir.File("run.rec"), back, error)) << error;
    EXPECT_EQ(back.levelFile, rec.levelFile);
    EXPECT_EQ(back.sets, rec.sets);
    EXPECT_EQ(back.frames, 40u);

    // The frame count is the largest 64-bit unsigned value, where adding one wraps to 0. Its
    // expected range follows the last event: with an event at frame 5, the low end is 5 and the
    // high end is 5 + 864000 = 864005. 1e300 is a valid JSON number but far beyond what a float
    // holds, and the fourth text has its frames going backwards, from 5 to 2.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"seed":1,"frames":18446744073709551615,"events":[[5,"press",0,0]]})",
         "frames: expected 5 to 864005"},
        {R"({"seed":1,"events":[[5,"press",1e300,0]]})", "events[0]: expected a pointer"},
        {R"({"seed":1,"events":[[5,"press",0,0],[2,"move",0,0]]})", "events[1]: frame"},
        {R"({"seed":1,"levelFile":{"bytes":"zz"},"events":[]})", "levelFile"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.File("bad.rec"), std::ios::trunc) << c.text;
        Recording r;
        EXPECT_FALSE(Recording::Load(dir.File("bad.rec"), r, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// --- fuzzed files ---

// A few hundred cases by default; BEADLINE_FUZZ_CASES asks for more (a longer trial by hand).
int FuzzCases(int fallback) {
    // atoi gives 0 for text that is no number, so an unset variable, "abc", "0" and "-5" all end
    // in the fallback.
    const char* n = std::getenv("BEADLINE_FUZZ_CASES");
    return n && std::atoi(n) > 0 ? std::atoi(n) : fallback;
}

// One random change to a JSON document: a number made extreme, a value of another kind, a key
// dropped, an element repeated.
void Mutate(json& doc, std::mt19937& rng) {
    // Lists every value of the document, the root included, with a stack of its own in place of
    // recursion. The list is therefore never empty, and each value has the same chance of being
    // picked, however deep it lies.
    std::vector<json*> nodes;
    std::vector<json*> stack{&doc};
    while (!stack.empty()) {
        json* n = stack.back();
        stack.pop_back();
        nodes.push_back(n);
        if (n->is_structured())
            for (auto& child : *n)
                stack.push_back(&child);
    }
    // The pointers hold only while the document is unchanged. One change is made per call and the
    // list is built anew by the next call, so none is used after it may have gone stale.
    json& pick = *nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(rng)];
    // 1e38 still fits a float while 3.5e38 is just past its maximum of about 3.4e38. 4e9 exceeds a
    // signed 32-bit integer.
    static const json kValues[] = {1e5,
                                   -1e5,
                                   1e30,
                                   -1e30,
                                   1e-30,
                                   0,
                                   -1,
                                   1e16,
                                   1e38,
                                   3.5e38,
                                   4e9,
                                   "x",
                                   nullptr,
                                   true,
                                   json::array(),
                                   json::object(),
                                   json::array({1, 2})};
    // Five equal outcomes: replacing the value takes two of them, the others one each. A pick of
    // the wrong kind for its case, such as a string in the last one, leaves the document as it
    // was.
    switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
        case 0:
        case 1:
            pick = kValues[std::uniform_int_distribution<size_t>(0, std::size(kValues) - 1)(rng)];
            break;
        case 2:
            // The emptiness check matters: size() - 1 on an empty object would wrap round to a
            // huge number. The array case below needs it for the same reason.
            if (pick.is_object() && !pick.empty()) {
                auto it = pick.begin();
                std::advance(it, std::uniform_int_distribution<size_t>(0, pick.size() - 1)(rng));
                pick.erase(it.key());
            }
            break;
        case 3:
            if (pick.is_array() && !pick.empty()) {
                size_t at = std::uniform_int_distribution<size_t>(0, pick.size() - 1)(rng);
                json copy = pick[at];
                // The copy goes in just before its original: [a, b] with at = 1 becomes [a, b, b].
                pick.insert(pick.begin() + static_cast<long>(at), copy);
            }
            break;
        default:
            // The result is a double even for a whole number, so 30 turns into 300000.0 and is
            // written that way.
            if (pick.is_number()) pick = pick.get<double>() * 1e4;
            break;
    }
}

// Text damage: a cut, a stray byte.
std::string Damage(std::string text, std::mt19937& rng) {
    // Guards the size() - 1 below, which would wrap round for an empty text.
    if (text.empty()) return text;
    size_t at = std::uniform_int_distribution<size_t>(0, text.size() - 1)(rng);
    // The cut keeps the first `at` characters, from none up to all but the last. The stray byte
    // may happen to equal the old one, so damaged text is not certain to differ.
    if (std::uniform_int_distribution<int>(0, 1)(rng))
        text.resize(at);
    else
        text[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    return text;
}

TEST(BadData, MutatedLevelFilesEndInAVerdictNeverACrashOrAHang) {
    std::vector<std::string> levels;
    for (const auto& e : std::filesystem::directory_iterator(BEADLINE_SOURCE_DIR "/assets/levels"))
        levels.push_back(e.path().string());
    // The order of a directory listing is unspecified. Unsorted, the same seed and case number
    // could meet a different level on another machine.
    std::sort(levels.begin(), levels.end());
    std::mt19937 rng(18);
    test::TempDir dir;
    const std::string file = dir.File("mutant.json");
    int refused = 0;
    const int kCases = FuzzCases(300);
    for (int i = 0; i < kCases; ++i) {
        const std::string& source = levels[static_cast<size_t>(i) % levels.size()];
        std::string text = ReadText(source);
        // One case in ten damages the raw text, 30 of the default 300. The rest stay well-formed
        // JSON, so they get past the parser and reach the checks on fields.
        if (i % 10 == 9) {
            text = Damage(text, rng);
        } else {
            json doc = json::parse(text);
            for (int k = std::uniform_int_distribution<int>(1, 3)(rng); k > 0; --k)
                Mutate(doc, rng);
            text = doc.dump(1);
        }
        std::ofstream(file, std::ios::trunc) << text;
        LevelDef def;
        std::vector<std::string> errors;
        SCOPED_TRACE("case " + std::to_string(i) + " from " + source);
        // Check runs only on a level that loaded. Both append to the same list, so the first
        // message is there to inspect whichever of them refused.
        const bool ok =
            LevelData::LoadFile(file, def, errors) && LevelData::Check(def, LevelLimits{}, errors);
        // A refusal always says why, naming the file.
        if (!ok) {
            ++refused;
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors[0].rfind(file, 0), 0u) << errors[0];
        }
    }
    // Most mutations break a level; if almost none did, the mutations stopped reaching it.
    EXPECT_GT(refused, kCases / 3);
}

TEST(BadData, MutatedGameFilesEndInAVerdictNeverACrash) {
    DataFolder folder;
    const std::string game = ReadText(folder.dir.File("game.json"));
    const std::string collections = ReadText(folder.dir.File("collections.json"));
    std::mt19937 rng(1818);
    int refused = 0;
    const int kCases = FuzzCases(200);
    for (int i = 0; i < kCases; ++i) {
        const bool gameFile = i % 2 == 0;
        const std::string& source = gameFile ? game : collections;
        std::string text;
        if (i % 10 == 9) {
            text = Damage(source, rng);
        } else {
            json doc = json::parse(source);
            for (int k = std::uniform_int_distribution<int>(1, 3)(rng); k > 0; --k)
                Mutate(doc, rng);
            text = doc.dump(1);
        }
        // Both files are written every time, because the one changed in the previous case must be
        // restored. Otherwise faults would pile up and a failure could not be tied to its own
        // case.
        folder.Put("game.json", gameFile ? text : game);
        folder.Put("collections.json", gameFile ? collections : text);
        SCOPED_TRACE("case " + std::to_string(i));
        GameData data;
        std::vector<std::string> errors;
        if (!GameData::Load(folder.dir.str(), data, errors) || !data.LoadLevels("", errors)) {
            ++refused;
            ASSERT_FALSE(errors.empty());
        }
    }
    // With the default 200 cases the integer division gives 66, so at least 67 must be refused.
    EXPECT_GT(refused, kCases / 3);
}

}  // namespace
}  // namespace beadline
