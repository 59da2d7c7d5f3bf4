#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class World;
}

namespace beadline {

struct Tuning;
class EditorPathScript;

// One control point of a level's path, in the level's own space. Handles are offsets from the
// point (so moving a point moves its handles); the flags are those of the Points record.
struct ControlPointDef {
    std::string name;
    engine::Vector3 position;
    engine::Vector3 behind;  // H0, toward the previous point
    engine::Vector3 ahead;   // H1, toward the next point
    bool isCurvedWitAheadPoint = false;
    bool isCurvedWithBehindPoint = false;
    bool isAutoGenerate = false;
    bool isFixPosition = false;
    float protrusionWhenAutoGenerate = 0.0f;
};

// An axis-aligned box in the level's space: a wall ("Plane") or a recycle zone ("Disable").
struct BoxDef {
    std::string name;
    engine::Vector3 center;
    engine::Vector3 size{1, 1, 1};
};

// A level as its file gives it, after the file's own checks (types, ranges, unknown keys).
struct LevelDef {
    std::string file;  // where it came from, for messages
    std::string name;  // the item name: a stored key, upper-case ASCII
    int price = 0;
    bool isFree = false;
    engine::Vector3 shooter;
    engine::Vector3 planePosition;
    float planeWidth = 18.0f;   // world units covered by the background picture
    float planeHeight = 32.0f;  //
    std::vector<BoxDef> walls;
    std::vector<BoxDef> recycleZones;
    // Track look and sampling (fields of the path component).
    engine::Color colorLineRender = engine::Color::white();
    float widthLineRender = 0.2f;
    int SEGMENT_COUNT = 50;
    int layerOrder = 0;
    std::vector<ControlPointDef> points;
    // The level's own run values (unset: the game's). Their ranges are the game manager's.
    std::optional<float> moveBallSpeed;
    std::optional<int> colorCount;
    std::optional<int> goal;  // balls to clear; 0 is endless
};

// The tuning the level check holds a level against, and the physics it relies on.
struct LevelLimits {
    float moveBackSpeed = 30.0f;
    int targetFrameRate = 30;
    float shootBallSpeed = 0.1f;
    float fixedStep = 1.0f / 120.0f;  // the physics step of a run
    // Chain and shot balls are one world unit across; their colliders are a little smaller
    // than half the spacing so that neighbours do not touch.
    float ballColliderRadius = 0.48f;
    float ballDiameter = 1.0f;
    // Who set the tuning values above ("game.json", "--set ..."), for messages about them.
    std::string moveBackSpeedFrom = "the defaults";
    std::string targetFrameRateFrom = "the defaults";
    std::string shootBallSpeedFrom = "the defaults";

    // The game manager's values after the game data's tuning is applied to its defaults.
    static LevelLimits FromTuning(const Tuning& tuning);
};

// The play area: every position, handle and size of a level lies within it, so that no level
// can ask for a picture, a path or a test beyond what a phone's screen can show (and the
// check stays fast whatever the file says).
struct PlayArea {
    static constexpr float kMaxXY = 200.0f;        // |x| and |y| of any point
    static constexpr float kMaxZ = 50.0f;          // |z| of any point
    static constexpr float kMaxSize = 400.0f;      // a box's side, the plane's width or height
    static constexpr float kMaxAspect = 8.0f;      // the plane's height over its width, and back
    static constexpr int kMaxControlPoints = 256;  // points of one path
    static constexpr int kMaxBoxes = 64;           // walls, and recycle zones
    // Control points x SEGMENT_COUNT: the samples of the drawn track, at most.
    static constexpr int kMaxTrackSamples = 50000;
};

// What the level check measured on the built path.
struct LevelReport {
    int waypoints = 0;
    int lineVertices = 0;
    float pathLength = 0.0f;
};

// Level files: reading (JSON -> LevelDef), checking (LevelDef + tuning -> faults) and building
// (LevelDef -> the level object tree the shooter copies). Messages name the file and the field
// or the control point, and say what was expected. Nothing throws.
namespace LevelData {

// Child names and tags of a built level.
inline constexpr const char* kShootPositionName = "ShootPosition";
inline constexpr const char* kPathName = "Path";
inline constexpr const char* kPlaneName = "Plane";

// The file's own checks; false with one message per fault.
bool Parse(const std::string& file, const nlohmann::json& doc, LevelDef& out,
           std::vector<std::string>& errors);
// Reads and parses a file (through SDL_RWops); a syntax error names the line and column.
bool LoadFile(const std::string& file, LevelDef& out, std::vector<std::string>& errors);

// The tuning against the physics every level relies on: one frame of pull-back and one
// physics step of a shot stay under the sizes the contacts rely on. Checked once for the
// run; the message names who set the value.
bool CheckTuning(const LevelLimits& limits, std::vector<std::string>& errors);

// Builds the path in a scratch world and checks the level against the limits: the building
// pass can handle the control points; walls enclose the shooter on all four sides so every
// shot, and its one bounce, ends on a wall; the path and the shooter lie inside the walls, clear
// of each other and of the recycle zones; the track keeps clear of itself; the path ends
// behind the play-field plane; one physics step of a shot stays under half of each wall's
// thickness; the play field fits the screen. Each is a named check of its own (the tables in
// LevelData.cpp). Fills `report` when given and the path was built.
bool Check(const LevelDef& level, const LevelLimits& limits, std::vector<std::string>& errors,
           LevelReport* report = nullptr);

// Every *.json under `folder` in file-name order, each read and checked; the first level must
// be free and names must differ. All or nothing: on a fault `out` is left untouched.
bool LoadFolder(const std::string& folder, const LevelLimits& limits, std::vector<LevelDef>& out,
                std::vector<std::string>& errors);

// The play field's box of a level (walls, the track in front of the plane, the shooter), as
// the camera fits it between the HUD and the banner.
engine::Rect PlayFieldBox(const LevelDef& level, const std::vector<engine::Vector3>& waypoints);
// The fit check, apart from the geometry limits above: a level whose box would show its balls
// too small on the reference screen (PlayFieldFit) is refused, with the largest box that fits.
bool CheckPlayFieldFit(const LevelDef& level, const std::vector<engine::Vector3>& waypoints,
                       std::vector<std::string>& errors);

// The level object tree, in this child order: "ShootPosition" (child 0), the path (tag
// "Path"; its control points, the first tagged "SpawnPosition", each with a Points record and
// the behind and ahead handles), the walls (tag "Plane", solid boxes), the recycle zones (tag
// "Disable", trigger boxes), and last the play field named "Plane" (a sprite renderer that
// gets the background picture). The root carries the Level record. As a template the tree is
// dormant (the level collection holds it); otherwise it is live under `parent`, and its path
// builds itself when it starts.
engine::GameObject* Build(engine::World& world, const LevelDef& level, int sequenceNumber,
                          bool asTemplate, engine::Transform* parent = nullptr);

// Reads, checks and builds one level file as a template: the step behind replaying a level
// file as it is edited. Null with the messages on any fault (nothing is built then).
engine::GameObject* LoadTemplate(engine::World& world, const std::string& file,
                                 const LevelLimits& limits, int sequenceNumber,
                                 std::vector<std::string>& errors);

// Runs the path's building pass on a live (non-template) level now, as its start would.
EditorPathScript* BuildPathNow(engine::GameObject* level);

}  // namespace LevelData

}  // namespace beadline
