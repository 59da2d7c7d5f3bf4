// Level files: reading, the level check, the built level tree, the shipped levels, pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "game/data/GameData.h"
#include "game/data/LevelData.h"
#include "game/look/LevelPreview.h"
#include "play/EditorPathScript.h"
#include "play/Points.h"
#include "state/Level.h"

namespace beadline {
namespace {

using engine::GameObject;
using engine::Vector3;
using nlohmann::json;

// A small square track inside the field's four walls, ending behind the play field.
json SquareLevel() {
    // The tests start from this valid level and change what they need. The walls' inner faces are
    // at x = -9 and 9 and y = -16 and 16, which gives a field of 18 x 32. Point indices matter to
    // the edits below: 0 is Spawn, 1 to 4 are the corners and the middle of the top run, and 5 is
    // Sink, whose z of 4 puts it behind the plane at z = 2.
    return json::parse(R"({
      "name": "SQUARE", "price": 0, "free": true,
      "shooter": [0, -10],
      "plane": {"position": [0, 0, 2]},
      "walls": [
        {"name": "WallLeft", "center": [-9.5, 0, 0], "size": [1, 34, 4]},
        {"name": "WallRight", "center": [9.5, 0, 0], "size": [1, 34, 4]},
        {"name": "WallTop", "center": [0, 16.5, 0], "size": [20, 1, 4]},
        {"name": "WallBottom", "center": [0, -16.5, 0], "size": [20, 1, 4]}
      ],
      "recycleZones": [{"name": "Deep", "center": [0, 0, 8], "size": [20, 34, 2]}],
      "path": {
        "colorLineRender": "#FF0000",
        "points": [
          {"name": "Spawn", "position": [-6, 10]}, {"position": [0, 10]},
          {"position": [6, 10]}, {"position": [6, 0]}, {"position": [-6, 0]},
          {"name": "Sink", "position": [-6, -3, 4]}
        ]
      }
    })");
}

LevelLimits PlayedLimits() {
    // Fixed values instead of the shipped tuning, so a change to the game's data cannot alter the
    // results or the figures in the expected messages.
    LevelLimits limits;
    limits.moveBackSpeed = 20.0f;
    limits.targetFrameRate = 30;
    limits.shootBallSpeed = 0.12f;
    return limits;
}

// Joins the errors so that a case can find its message wherever it stands in the list, and a
// failure prints them all. No errors give an empty string.
std::string AllOf(const std::vector<std::string>& errors) {
    std::string all;
    for (const std::string& e : errors)
        all += e + "\n";
    return all;
}

TEST(LevelData, ASoundLevelReadsChecksAndReports) {
    LevelDef def;
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelData::Parse("square.json", SquareLevel(), def, errors)) << AllOf(errors);
    EXPECT_EQ(def.name, "SQUARE");
    EXPECT_EQ(def.points.size(), 6u);
    // A point without a name gets one from its index, counted from 0 with Spawn included.
    EXPECT_EQ(def.points[1].name, "Point1");
    LevelReport report;
    ASSERT_TRUE(LevelData::Check(def, PlayedLimits(), errors, &report)) << AllOf(errors);
    EXPECT_EQ(report.waypoints, 6);
    EXPECT_EQ(report.lineVertices, 5);
    // The legs are 12 along the top, 10 down, 12 back, and the last from (-6, 0, 0) to (-6, -3,
    // 4), which is the square root of 9 + 16, so 5. The depth counts towards the length; measured
    // flat, the last leg would be 3.
    EXPECT_NEAR(report.pathLength, 12 + 10 + 12 + 5, 1e-3f);
}

TEST(LevelData, FileFaultsNameTheFileAndTheField) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything; all they
        // work on is the document passed in.
        void (*edit)(json&);
        const char* message;
    };
    // Each message is expected with the file name and the full path to the field, with array
    // indices counted from 0.
    const std::vector<Case> cases = {
        {"unknown key", [](json& j) { j["colour"] = 1; }, "square.json: colour: unknown key"},
        {"unknown point key", [](json& j) { j["path"]["points"][1]["curve"] = true; },
         "square.json: path.points[1].curve: unknown key"},
        {"lower-case name", [](json& j) { j["name"] = "Square"; },
         "square.json: name: expected upper case"},
        {"price as text", [](json& j) { j["price"] = "ten"; },
         "square.json: price: expected a whole number"},
        {"no walls", [](json& j) { j.erase("walls"); }, "square.json: walls: missing"},
        {"flat wall",
         [](json& j) {
             j["walls"][0]["size"] = {1, 0, 4};
         },
         "square.json: walls[0].size: expected every side above 0"},
        {"too few samples", [](json& j) { j["path"]["SEGMENT_COUNT"] = 2; },
         "square.json: path.SEGMENT_COUNT: expected 6 to 1000"},
        {"one point",
         [](json& j) {
             // The array is asked for by name because the JSON library reads a brace list of
             // string-keyed pairs as an object.
             j["path"]["points"] = json::array({{{"position", {0, 0}}}});
         },
         "square.json: path.points: expected at least two"},
        {"bad position", [](json& j) { j["path"]["points"][2]["position"] = "here"; },
         "square.json: path.points[2].position: expected [x, y] or [x, y, z]"},
        // Outside the play area: each of these hung the check or aborted the game.
        {"far control point",
         [](json& j) {
             j["path"]["points"][2]["position"] = {6, 1e5};
         },
         "square.json: path.points[2].position: expected a point within the play area"},
        {"farther still",
         [](json& j) {
             // Still a finite float, but its square is not: 1e76 is far above the float maximum of
             // about 3.4e38, so any distance worked out in floats would become infinite.
             j["path"]["points"][2]["position"] = {6, 1e38};
         },
         "square.json: path.points[2].position: expected a point within the play area"},
        {"far handle",
         [](json& j) {
             // A handle is an offset from its point and not a position, so it has a limit of its
             // own instead of the play-area test.
             j["path"]["points"][2]["ahead"] = {1e6, 0};
         },
         "square.json: path.points[2].ahead: expected an offset of at most 400"},
        {"huge plane", [](json& j) { j["plane"]["height"] = 1e6; },
         "square.json: plane.height: expected a size above 0 and at most 400"},
        {"thin plane", [](json& j) { j["plane"]["height"] = 300; },
         "square.json: plane.height: expected at most 8 times the width"},
        {"huge wall",
         [](json& j) {
             // Only one side is too long; the limit holds for each side separately.
             j["walls"][0]["size"] = {1, 1e9, 4};
         },
         "square.json: walls[0].size: expected every side at most 400"},
        {"far shooter",
         [](json& j) {
             j["shooter"] = {0, -1e4};
         },
         "square.json: shooter: expected a point within the play area"},
        // A level's own run values keep to the game manager's ranges.
        {"too many colours", [](json& j) { j["colorCount"] = 6; },
         "square.json: colorCount: expected a whole number from 3 to 5, got 6"},
        {"too few colours", [](json& j) { j["colorCount"] = 2; },
         "square.json: colorCount: expected a whole number from 3 to 5, got 2"},
        {"standing chain", [](json& j) { j["moveBallSpeed"] = 0; },
         "square.json: moveBallSpeed: expected a number from 0.01 to 100, got 0"},
        {"speed as text", [](json& j) { j["moveBallSpeed"] = "fast"; },
         "square.json: moveBallSpeed: "},
        {"negative goal", [](json& j) { j["goal"] = -5; },
         "square.json: goal: expected a whole number from 0 to 100000, got -5"},
        {"fractional goal", [](json& j) { j["goal"] = 2.5; }, "square.json: goal: "},
        {"too many samples",
         [](json& j) {
             // 1000 is the highest count the field itself allows, so only the total can fail. With
             // 60 points added there are 66, which makes 65 stretches, and 65 x 1000 = 65,000 is
             // over the cap of 50,000.
             j["path"]["SEGMENT_COUNT"] = 1000;
             auto& pts = j["path"]["points"];
             for (int i = 0; i < 60; ++i)
                 pts.insert(pts.begin() + 1, json{{"position", {0, 10}}});
         },
         "square.json: path.SEGMENT_COUNT: expected at most 50000 track samples"},
    };
    for (const Case& c : cases) {
        // Every case edits a fresh document, so faults do not add up from case to case.
        json doc = SquareLevel();
        c.edit(doc);
        LevelDef def;
        std::vector<std::string> errors;
        EXPECT_FALSE(LevelData::Parse("square.json", doc, def, errors)) << c.what;
        // Looks for the expected message among the errors; a case may cause others as well.
        EXPECT_NE(AllOf(errors).find(c.message), std::string::npos) << c.what << ":\n"
                                                                    << AllOf(errors);
    }
}

TEST(LevelData, ALevelsOwnRunValuesReachItsRecordAndUnsetOnesStayUnset) {
    engine::World world(engine::ClockMode::Virtual, 1);
    std::vector<std::string> errors;
    // One level leaves the three run values out and the other sets them, so the two records show
    // both outcomes side by side.
    LevelDef plain, own;
    ASSERT_TRUE(LevelData::Parse("square.json", SquareLevel(), plain, errors)) << AllOf(errors);
    json doc = SquareLevel();
    doc["moveBallSpeed"] = 1.75;
    doc["colorCount"] = 5;
    doc["goal"] = 0;  // endless, said out loud
    ASSERT_TRUE(LevelData::Parse("square.json", doc, own, errors)) << AllOf(errors);
    const Level* p = LevelData::Build(world, plain, 0, true)->GetComponent<Level>();
    const Level* o = LevelData::Build(world, own, 1, true)->GetComponent<Level>();
    // Unset is 0 for the speed and the colour count, since the parser refuses 0 for both. A goal
    // of 0 is a real setting, so an unset goal needs a different mark, -1.
    EXPECT_EQ(p->moveBallSpeed, 0.0f);
    EXPECT_EQ(p->colorCount, 0);
    EXPECT_EQ(p->goal, -1);
    EXPECT_EQ(o->moveBallSpeed, 1.75f);
    EXPECT_EQ(o->colorCount, 5);
    EXPECT_EQ(o->goal, 0);
}

TEST(LevelData, ASyntaxErrorNamesTheLineAndColumn) {
    test::TempDir dir;
    const std::string file = dir.File("broken.json");
    // The third line has a comma where the value of price should be, so the parser stops there.
    std::ofstream(file) << "{\n  \"name\": \"BROKEN\",\n  \"price\": ,\n}\n";
    LevelDef def;
    std::vector<std::string> errors;
    EXPECT_FALSE(LevelData::LoadFile(file, def, errors));
    ASSERT_EQ(errors.size(), 1u);
    // rfind with a start of 0 can match only at the beginning, so this is a starts-with test. It
    // fixes the line as 3 and leaves the column open.
    EXPECT_EQ(errors[0].rfind(file + ":3:", 0), 0u) << errors[0];
}

TEST(LevelData, TheCheckRefusesWhatPlayWouldBreakOn) {
    struct Case {
        const char* what;
        // The limits are passed along too, because whether a wall is thick enough depends on the
        // speed of a shot as well as on the level.
        void (*edit)(json&, LevelLimits&);
        const char* message;
    };
    // These levels must get through Parse and fail only in Check, so the edits keep every field
    // well formed. The first one removes index 2, WallTop, so shots going up have nothing to hit.
    const std::vector<Case> cases = {
        {"open top", [](json& j, LevelLimits&) { j["walls"].erase(2); },
         "shot directions from the shooter meet no wall"},
        {"thin wall",
         [](json& j, LevelLimits& l) {
             // 48 at 0.4 a step means 120 physics steps a second. At the usual 0.12 a step would
             // be only 0.001, so both the speed and the wall have to change for this case.
             l.shootBallSpeed = 48;  // 0.4 a step
             j["walls"][0]["size"] = {0.6, 34, 4};
         },
         "walls \"WallLeft\": one physics step of a shot moves 0.4"},
        {"end in front",
         [](json& j, LevelLimits&) {
             // Without a third number z is 0, which is in front of the plane at z = 2.
             j["path"]["points"][5]["position"] = {-6, -3};
         },
         "is not behind the play-field plane"},
        {"curve at point 1",
         [](json& j, LevelLimits&) {
             // Both ends of the stretch from point 1 to point 2 are marked. The key has to be
             // spelt exactly like this: Parse refuses unknown keys, and this case must get past
             // Parse.
             j["path"]["points"][1]["isCurvedWitAheadPoint"] = true;
             j["path"]["points"][2]["isCurvedWithBehindPoint"] = true;
         },
         "square.json: path.points: control point 1 (\"Point1\") opens a curve"},
        {"zone on the path",
         [](json& j, LevelLimits&) {
             // The track runs down x = 6 from y = 10 to y = 0, so a unit cube at (6, 5) sits right
             // on it.
             j["recycleZones"].push_back(
                 {{"name", "Bad"}, {"center", {6, 5}}, {"size", {1, 1, 1}}});
         },
         "recycleZones \"Bad\": touches the path"},
        {"shooter on the path",
         [](json& j, LevelLimits&) {
             // The top run lies at y = 10 and spans x = 0, so the shooter is 10.5 - 10 = 0.5 away
             // from it.
             j["shooter"] = {0, 10.5};
         },
         "shooter: (0, 10.5, 0) is 0.5 from the path"},
        {"hairpin",
         [](json& j, LevelLimits&) {
             auto& pts = j["path"]["points"];
             pts[4]["position"] = {-6, 0};
             // The new run goes back at y = 0.8, just above the one at y = 0. Both points go in
             // before Sink, so the track still ends behind the plane and that rule does not fail
             // as well.
             pts.insert(pts.begin() + 5, json{{"position", {-6, 0.8}}});
             pts.insert(pts.begin() + 6, json{{"position", {4, 0.8}}});
         },
         "path: the track passes within 0.943 of itself"},
        {"a field too tall to fit",
         [](json& j, LevelLimits&) {
             // All four walls change together so that the field stays closed. The inner faces end
             // up at y = -26 and 26, a height of 52, and the width stays 18; the message reports
             // each with 0.5 added, 18.5 x 52.5.
             j["walls"][0]["size"] = {1, 54, 4};
             j["walls"][1]["size"] = {1, 54, 4};
             j["walls"][2]["center"] = {0, 26.5, 0};
             j["walls"][3]["center"] = {0, -26.5, 0};
         },
         "play field: the walls, the track and the shooter span 18.5 x 52.5 world units, too "
         "large to fit between the HUD and the banner"},
        {"doubling back",
         [](json& j, LevelLimits&) {
             // The track runs 1 -> 2 -> 1 -> 2: the waypoints drop the repeat, the drawn
             // track shows it.
             auto& pts = j["path"]["points"];
             // Copied before the inserts, because inserting shifts the elements and may move the
             // whole array. The order becomes 0, 1, 2, 1, 2, 3 and so on.
             json p1 = pts[1], p2 = pts[2];
             pts.insert(pts.begin() + 3, p1);
             pts.insert(pts.begin() + 4, p2);
         },
         "path: the track passes within"},
        {"through a wall",
         [](json& j, LevelLimits&) {
             // The right wall reaches from x = 9 to x = 10, so 9.2 is inside the wall itself. It
             // is still within the play area, so Parse lets it through.
             j["path"]["points"][2]["position"] = {9.2, 10};
         },
         "is not inside the walls"},
    };
    for (const Case& c : cases) {
        json doc = SquareLevel();
        // Fresh limits for each case, or the fast shot of the thin-wall case would stay for those
        // after it.
        LevelLimits limits = PlayedLimits();
        c.edit(doc, limits);
        LevelDef def;
        std::vector<std::string> errors;
        // A case that does not parse ends the whole test, because Check would then be judging a
        // level that was not read properly.
        ASSERT_TRUE(LevelData::Parse("square.json", doc, def, errors)) << c.what << AllOf(errors);
        EXPECT_FALSE(LevelData::Check(def, limits, errors)) << c.what;
        EXPECT_NE(AllOf(errors).find(c.message), std::string::npos) << c.what << ":\n"
                                                                    << AllOf(errors);
    }
}

TEST(LevelData, TheBuiltTreeIsWhatTheShooterAndTheBallsLookUp) {
    LevelDef def;
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelData::Parse("square.json", SquareLevel(), def, errors));
    test::GameWorld w;
    // The 3 is the level's sequence number, kept in its record.
    GameObject* level = LevelData::Build(*w, def, 3, true);
    ASSERT_TRUE(level->isTemplate());
    const Level* record = level->GetComponent<Level>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->levelSequenceNumber, 3);
    EXPECT_EQ(record->levelName, "SQUARE");
    EXPECT_TRUE(record->isFree);

    const engine::Transform* t = level->transform;
    // One shooter, one path, four walls, one zone and one plane make eight. The order counts as
    // well: the lines below reach the children by index, with the shooter at 0, the path at 1,
    // walls from 2 to 5, the zone at 6 and the plane at 7.
    ASSERT_EQ(t->childCount(), 1 + 1 + 4 + 1 + 1);
    EXPECT_EQ(t->GetChild(0)->gameObject->name(), "ShootPosition");
    EXPECT_EQ(t->GetChild(0)->localPosition(), (Vector3{0, -10, 0}));
    const engine::Transform* path = t->GetChild(1);
    EXPECT_TRUE(path->gameObject->CompareTag("Path"));
    ASSERT_EQ(path->childCount(), 6);
    EXPECT_TRUE(path->GetChild(0)->gameObject->CompareTag("SpawnPosition"));
    for (const engine::Transform* cp : path->children()) {
        EXPECT_NE(cp->gameObject->GetComponent<Points>(), nullptr);
        EXPECT_EQ(cp->childCount(), 2);
    }
    for (int i = 2; i < 6; ++i) {
        GameObject* wall = t->GetChild(i)->gameObject;
        EXPECT_TRUE(wall->CompareTag("Plane")) << wall->name();
        auto* box = wall->GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        // Walls are solid and recycle zones are triggers; the tag and the trigger flag together
        // tell them apart.
        EXPECT_FALSE(box->isTrigger);
    }
    GameObject* zone = t->GetChild(6)->gameObject;
    EXPECT_TRUE(zone->CompareTag("Disable"));
    EXPECT_TRUE(zone->GetComponent<engine::BoxCollider>()->isTrigger);
    GameObject* plane = t->GetChild(t->childCount() - 1)->gameObject;
    EXPECT_EQ(plane->name(), "Plane");
    EXPECT_NE(plane->GetComponent<engine::SpriteRenderer>(), nullptr);

    // A copy placed elsewhere builds its own path when it starts, in world space, and draws it
    // with its own line.
    GameObject* copy = w->Instantiate(level, {0, 100, 0}, engine::Quaternion::identity());
    // The copy builds its path when it starts, so pathPoints can be read only after a step.
    w->Step();
    auto* script = copy->transform->GetChild(1)->gameObject->GetComponent<EditorPathScript>();
    ASSERT_EQ(script->pathPoints.size(), 6u);
    // Spawn is at (-6, 10) in the level, and the copy stands 100 higher, so its first waypoint is
    // at y = 110 in world space.
    EXPECT_EQ(script->pathPoints[0], (Vector3{-6, 110, 0}));
    ASSERT_TRUE(script->lineRenderer);
    EXPECT_EQ(script->lineRenderer->gameObject, script->gameObject);
    EXPECT_EQ(script->lineRenderer->positionCount(), 5);
    // The copy's script must point at the copy's own plane. A reference still aimed at the
    // template would be wrong for a level placed elsewhere.
    EXPECT_EQ(script->plane.get(), copy->transform->GetChild(7)->gameObject);
    // The template itself stays unbuilt.
    EXPECT_TRUE(path->gameObject->GetComponent<EditorPathScript>()->pathPoints.empty());
}

TEST(LevelData, TheShippedLevelsFillTheFieldAndPassTheCheck) {
    GameData data;
    std::vector<std::string> errors;
    ASSERT_TRUE(GameData::Load(BEADLINE_SOURCE_DIR "/assets", data, errors)) << AllOf(errors);
    std::vector<LevelDef> levels;
    // The limits come from the loaded tuning, so the levels are checked against the values the
    // game plays with.
    ASSERT_TRUE(LevelData::LoadFolder(BEADLINE_SOURCE_DIR "/assets/levels",
                                      LevelLimits::FromTuning(data.tuning), levels, errors))
        << AllOf(errors);
    ASSERT_GE(levels.size(), 6u);
    EXPECT_TRUE(levels[0].isFree);
    for (const LevelDef& def : levels) {
        SCOPED_TRACE(def.file);
        LevelReport report;
        ASSERT_TRUE(LevelData::Check(def, LevelLimits::FromTuning(data.tuning), errors, &report));
        // Long enough for a run of minutes at the played speed.
        EXPECT_GE(report.pathLength, 120.0f);
        // The track spreads over most of the 18 x 32 field.
        Vector3 lo{1e9f, 1e9f, 0}, hi{-1e9f, -1e9f, 0};
        // The corners start at opposite extremes, so the first point sets both. Only control
        // points are measured, not the curves between them. The least spread asked for is 12 of
        // the 18 units across and 20 of the 32 up.
        for (const ControlPointDef& p : def.points) {
            lo = Vector3::Min(lo, p.position);
            hi = Vector3::Max(hi, p.position);
        }
        EXPECT_GE(hi.x - lo.x, 12.0f);
        EXPECT_GE(hi.y - lo.y, 20.0f);
    }
}

TEST(LevelData, AFolderNeedsAFreeFirstLevelAndDistinctNames) {
    test::TempDir dir;
    // Both levels keep the name SQUARE, so the second clashes with the first. Only the first is
    // made not free, and the number in the file name decides which one counts as first.
    json a = SquareLevel(), b = SquareLevel();
    a["free"] = false;
    std::ofstream(dir.File("01-a.json")) << a.dump();
    std::ofstream(dir.File("02-b.json")) << b.dump();
    std::vector<LevelDef> levels;
    std::vector<std::string> errors;
    // One load has to report both faults, so the folder is read to the end and not just up to the
    // first bad file.
    EXPECT_FALSE(LevelData::LoadFolder(dir.str(), PlayedLimits(), levels, errors));
    const std::string all = AllOf(errors);
    EXPECT_NE(all.find("01-a.json: free: the first level must be free"), std::string::npos) << all;
    EXPECT_NE(all.find("02-b.json: name: \"SQUARE\" is already used"), std::string::npos) << all;
    // Nothing is handed over from a refused folder, not even a level that would pass alone.
    EXPECT_TRUE(levels.empty());
}

TEST(LevelPreview, DrawsTheTrackOverThePlayField) {
    LevelDef def;
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelData::Parse("square.json", SquareLevel(), def, errors));
    test::TempDir dir;
    LevelPictureOptions options;
    // 180 x 320 has the same shape as the 18 x 32 field; the margin makes the width the tighter
    // fit.
    options.width = 180;
    options.height = 320;
    std::string error;
    ASSERT_TRUE(WriteLevelPreview(def, dir.File("square.png"), options, error)) << error;
    auto picture = engine::Texture::LoadPNG(dir.File("square.png"));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 180);
    // The whole field box (18 x 32 and its margin) fitted to the picture, its centre in the
    // picture's centre: the top run of the track (y = 10) crosses row 160 - 10 x the scale,
    // the empty middle of the square is background.
    const float ppu = std::min(180.0f / 18.5f, 320.0f / 32.5f);
    // The scale is the smaller of 9.73 and 9.85, so the run at y = 10 is 97.3 pixels above the
    // middle: 160 - 97.3 = 62.7, rounded to row 63. Rows are counted from the top.
    const int row = static_cast<int>(std::lround(160.0f - 10 * ppu));
    float reddest = 0.0f;
    // Allows two rows either way for rounding and soft edges. Column 90 is x = 0, halfway along
    // the top run.
    for (int y = row - 2; y <= row + 2; ++y) {
        engine::Color c = picture->GetPixel(90, y);
        // A white or pale pixel is full of red too, so only pixels with little green count as the
        // red track.
        if (c.g < 0.3f) reddest = std::max(reddest, c.r);
    }
    EXPECT_GT(reddest, 0.8f) << "row " << row;
    // Row 110 is 50 pixels above the middle, about y = 5.1, which lies between the runs at y = 10
    // and y = 0 and so clear of the track.
    engine::Color inside = picture->GetPixel(90, 110);
    EXPECT_LT(inside.r, 0.5f);
}

}  // namespace
}  // namespace beadline
