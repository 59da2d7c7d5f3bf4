/*
 * Turns level JSON into checked LevelDef values and builds the scene objects of a level from them.
 * LoadFolder and LoadTemplate both go through LoadFile, which reads, parses and range-checks one
 * document, and then through Check, which builds the level in a scratch world and measures the
 * finished path. Build serves both that trial copy and the template handed to the caller. Faults
 * are appended to one shared error list, and a step succeeds when the list has not grown since it
 * began, so a caller must not clear the list between steps. Results are moved to the output last,
 * so a failed load leaves it as it was.
 */
#include "game/data/LevelData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "engine/physics/BoxCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "game/data/GameData.h"
#include "game/data/Tuning.h"
#include "play/EditorPathScript.h"
#include "play/GameManager.h"
#include "play/PlayFieldFit.h"
#include "play/Points.h"
#include "state/Level.h"

namespace beadline {

using engine::GameObject;
using engine::Vector3;
using nlohmann::json;

// Applies the tuning to a throwaway GameManager and reads the fields back, so the limits are the
// values a manager holds once the tuning is applied. The origins are kept beside them because
// CheckTuning starts its messages with where a value came from. The ball sizes and the physics
// step are not touched here and keep what LevelLimits gives them.
LevelLimits LevelLimits::FromTuning(const Tuning& tuning) {
    GameManager gm;
    tuning.ApplyTo(&gm);
    LevelLimits limits;
    limits.moveBackSpeed = gm.moveBackSpeed;
    limits.targetFrameRate = gm.targetFrameRate;
    limits.shootBallSpeed = gm.shootBallSpeed;
    limits.moveBackSpeedFrom = tuning.Origin("GameManager", "moveBackSpeed");
    limits.targetFrameRateFrom = tuning.Origin("GameManager", "targetFrameRate");
    limits.shootBallSpeedFrom = tuning.Origin("GameManager", "shootBallSpeed");
    return limits;
}

namespace LevelData {

namespace {

// Three significant digits, for messages only: 12.3456 gives "12.3" and 1234 gives "1.23e+03".
// Because of the rounding, a value just past a limit can print the same as the limit itself.
std::string Fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", static_cast<double>(v));
    return buf;
}
std::string Fmt(Vector3 v) {
    return "(" + Fmt(v.x) + ", " + Fmt(v.y) + ", " + Fmt(v.z) + ")";
}

// Reads one object's fields against a list of known keys; every fault is one message.
class Reader {
  public:
    // The file name, the JSON value and the error list are held by reference, so they must outlive
    // the reader; a temporary file name would dangle. The position text is taken by value, which
    // lets callers pass a string built on the spot, such as "walls[2]".
    Reader(const std::string& file, std::string where, const json& j,
           std::vector<std::string>& errors)
        : file_(file), where_(std::move(where)), j_(j), errors_(errors) {}

    // False only when the value is not an object, since then no field can be read. An unknown key
    // is reported but still gives true, so the caller goes on reading and one run lists the other
    // faults of the same object too.
    bool IsObject(std::initializer_list<const char*> known) {
        if (!j_.is_object()) {
            Fail("", "expected an object");
            return false;
        }
        std::set<std::string> k(known.begin(), known.end());
        std::string list;
        for (const char* name : known)
            list += (list.empty() ? "" : ", ") + std::string(name);
        for (const auto& item : j_.items())
            if (!k.count(item.key())) Fail(item.key(), "unknown key (known: " + list + ")");
        return true;
    }
    // A key that is present with a null value counts as present; whether null is acceptable is
    // then up to the conversion.
    bool Has(const char* key) const { return j_.is_object() && j_.contains(key); }

    // Adds just the missing-key message and leaves the rest to Optional. A missing field leaves
    // `out` at its default, so the range checks that follow in the callers look at that default.
    template <class T>
    void Required(const char* key, T& out, const char* expected) {
        if (!Has(key)) {
            Fail(key, std::string("missing; expected ") + expected);
            return;
        }
        Optional(key, out, expected);
    }
    // Converts into a temporary first, so a value of the wrong kind leaves `out` at its default
    // instead of half read. An absent key is no fault here.
    template <class T>
    void Optional(const char* key, T& out, const char* expected) {
        if (!Has(key)) return;
        std::string why;
        T value{};
        // The Has test above must stay in front of this: indexing a const JSON object with a key
        // it lacks is undefined in the library.
        if (!TuningTable::Convert(j_[key], value, why)) {
            Fail(key, std::string("expected ") + expected + " (" + why + ")");
            return;
        }
        out = value;
    }
    // Joins file, position and key, leaving out empty parts. For file "a.json", position "plane"
    // and key "width" the message starts "a.json: plane.width: "; with both position and key empty
    // it is just "a.json: " and the text.
    void Fail(const std::string& key, const std::string& what) {
        std::string field = where_;
        if (!key.empty()) field += (field.empty() ? "" : ".") + key;
        errors_.push_back(file_ + ": " + (field.empty() ? "" : field + ": ") + what);
    }
    const json& operator[](const char* key) const { return j_[key]; }
    std::string Field(const std::string& key) const {
        return where_.empty() ? key : where_ + "." + key;
    }

  private:
    const std::string& file_;
    std::string where_;
    const json& j_;
    std::vector<std::string>& errors_;
};

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The limits are inclusive and symmetric about the origin, so a point exactly on the edge is
// accepted.
bool InArea(Vector3 v) {
    return Finite(v) && std::fabs(v.x) <= PlayArea::kMaxXY && std::fabs(v.y) <= PlayArea::kMaxXY &&
           std::fabs(v.z) <= PlayArea::kMaxZ;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::string& AreaText() {
    static const std::string text = "within the play area (x and y from -" + Fmt(PlayArea::kMaxXY) +
                                    " to " + Fmt(PlayArea::kMaxXY) + ", z from -" +
                                    Fmt(PlayArea::kMaxZ) + " to " + Fmt(PlayArea::kMaxZ) + ")";
    return text;
}

// A handle is an offset from its point: it may reach across the whole area, no further.
bool HandleInArea(Vector3 v) {
    return Finite(v) && std::fabs(v.x) <= 2 * PlayArea::kMaxXY &&
           std::fabs(v.y) <= 2 * PlayArea::kMaxXY && std::fabs(v.z) <= 2 * PlayArea::kMaxZ;
}

// A list that is absent, of the wrong kind or too long is refused as a whole. Otherwise each entry
// is read, and an entry with faults is still appended: the error count, not the list, tells the
// caller to throw the level away.
void ReadBoxes(const std::string& file, const json& doc, const char* key, bool required,
               std::vector<BoxDef>& out, std::vector<std::string>& errors) {
    if (!doc.contains(key)) {
        if (required) errors.push_back(file + ": " + key + ": missing; expected a list of boxes");
        return;
    }
    const json& list = doc[key];
    if (!list.is_array()) {
        errors.push_back(file + ": " + key + ": expected a list of {\"center\", \"size\"} boxes");
        return;
    }
    if (list.size() > static_cast<size_t>(PlayArea::kMaxBoxes)) {
        errors.push_back(file + ": " + key + ": expected at most " +
                         std::to_string(PlayArea::kMaxBoxes) + " boxes, got " +
                         std::to_string(list.size()));
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        Reader r(file, std::string(key) + "[" + std::to_string(i) + "]", list[i], errors);
        if (!r.IsObject({"name", "center", "size"})) continue;
        BoxDef box;
        // Set before the optional name is read, so an unnamed third wall is called "walls2". The
        // later checks quote this name in their messages and Build gives it to the scene object.
        box.name = std::string(key) + std::to_string(i);
        r.Optional("name", box.name, "a text");
        r.Required("center", box.center, "[x, y] or [x, y, z]");
        r.Required("size", box.size, "[x, y, z], each above 0");
        // Written as a negated "all above 0" so that a NaN side, which compares false with
        // everything, is refused as well. The upper limit is tested only when this passes, which
        // keeps it to one range message per box.
        if (!(box.size.x > 0 && box.size.y > 0 && box.size.z > 0))
            r.Fail("size", "expected every side above 0, got " + Fmt(box.size));
        else if (!(box.size.x <= PlayArea::kMaxSize && box.size.y <= PlayArea::kMaxSize &&
                   box.size.z <= PlayArea::kMaxSize))
            r.Fail("size", "expected every side at most " + Fmt(PlayArea::kMaxSize) + ", got " +
                               Fmt(box.size));
        if (!InArea(box.center))
            r.Fail("center", "expected a point " + AreaText() + ", got " + Fmt(box.center));
        out.push_back(box);
    }
}

}  // namespace

bool ParseChecked(const std::string& file, const json& doc, LevelDef& out,
                  std::vector<std::string>& errors);

// Catches the JSON library's exceptions only; others pass through. ParseChecked writes `out` as
// its last step, so after a throw `out` is unchanged, while messages added before the throw stay
// in the list.
bool Parse(const std::string& file, const json& doc, LevelDef& out,
           std::vector<std::string>& errors) {
    // The net under a type check missed: a file never ends the game with the library's
    // exception.
    try {
        return ParseChecked(file, doc, out, errors);
    } catch (const json::exception& e) {
        errors.push_back(file + ": a value of an unexpected kind: " + e.what());
        return false;
    }
}

bool ParseChecked(const std::string& file, const json& doc, LevelDef& out,
                  std::vector<std::string>& errors) {
    // The caller may pass a list that already holds faults of other files. Comparing with this
    // count at the end makes the result speak for this document alone.
    const size_t before = errors.size();
    LevelDef def;
    def.file = file;
    Reader top(file, "", doc, errors);
    if (!top.IsObject({"name", "price", "free", "shooter", "plane", "walls", "recycleZones", "path",
                       "moveBallSpeed", "colorCount", "goal"}))
        return false;
    // The run values take the game manager's own ranges, so a level can ask for nothing the
    // game data could not.
    const TuningTable* run = TuningRegistry::Get().Find("GameManager");
    // Reads one optional run value. An absent key leaves the optional empty, which Build takes as
    // "keep what the Level component starts with". Set is called with no object, so it serves
    // purely as the range test, and the value is stored only when both the range test and the
    // conversion pass.
    auto runValue = [&](const char* key, auto& into) {
        if (!top.Has(key) || !run) return;
        std::string err;
        typename std::decay_t<decltype(into)>::value_type value{};
        // Checked against the range first (no object needed), then read.
        if (!run->Set(nullptr, key, doc[key], err) || !TuningTable::Convert(doc[key], value, err)) {
            // The table names its own field; the level's message names the level's.
            const std::string own = std::string("GameManager.") + key + ": ";
            // A search that may match only at position 0 is a prefix test. An error starting
            // "GameManager.goal: " loses that part, and Fail then puts the level's own "goal: " in
            // front, so the field is not named twice.
            if (err.rfind(own, 0) == 0) err.erase(0, own.size());
            top.Fail(key, err);
            return;
        }
        into = value;
    };
    runValue("moveBallSpeed", def.moveBallSpeed);
    runValue("colorCount", def.colorCount);
    runValue("goal", def.goal);
    top.Required("name", def.name, "a text");
    std::string why;
    // The text rules are applied only to a name that really is a string. For a missing or wrongly
    // typed one, Required has already spoken, and testing the default would add a second,
    // misleading message.
    if (top.Has("name") && doc["name"].is_string() && !GameData::CheckItemName(def.name, why))
        top.Fail("name", why);
    top.Required("price", def.price, "a whole number of coins");
    if (def.price < 0)
        top.Fail("price", "expected 0 or more coins, got " + std::to_string(def.price));
    top.Required("free", def.isFree, "true or false");
    top.Required("shooter", def.shooter, "[x, y] or [x, y, z]");

    if (!top.Has("plane")) {
        top.Fail("plane", "missing; expected {\"position\", \"width\", \"height\"}");
    } else {
        Reader plane(file, "plane", doc["plane"], errors);
        if (plane.IsObject({"position", "width", "height"})) {
            plane.Required("position", def.planePosition, "[x, y] or [x, y, z]");
            plane.Optional("width", def.planeWidth, "a number of world units");
            plane.Optional("height", def.planeHeight, "a number of world units");
            const std::string sizes =
                "expected a size above 0 and at most " + Fmt(PlayArea::kMaxSize);
            // Both results are kept because the proportion test below runs only when both sizes
            // are good; a zero width then gives one message and not two. That test multiplies
            // instead of dividing and is made in both directions, so with a limit of 4 a 2 x 9
            // plane fails (9 > 8) and so does a 9 x 2 one.
            const bool widthOk = def.planeWidth > 0 && def.planeWidth <= PlayArea::kMaxSize;
            const bool heightOk = def.planeHeight > 0 && def.planeHeight <= PlayArea::kMaxSize;
            if (!widthOk) plane.Fail("width", sizes + ", got " + Fmt(def.planeWidth));
            if (!heightOk) plane.Fail("height", sizes + ", got " + Fmt(def.planeHeight));
            // The play field's picture is drawn at the plane's proportions.
            if (widthOk && heightOk &&
                (def.planeHeight > PlayArea::kMaxAspect * def.planeWidth ||
                 def.planeWidth > PlayArea::kMaxAspect * def.planeHeight))
                plane.Fail("height", "expected at most " + Fmt(PlayArea::kMaxAspect) +
                                         " times the width and at least 1/" +
                                         Fmt(PlayArea::kMaxAspect) + " of it, got " +
                                         Fmt(def.planeHeight) + " for a width of " +
                                         Fmt(def.planeWidth));
            // Tested only when the key is there, since a missing position has already been
            // reported by Required.
            if (plane.Has("position") && !InArea(def.planePosition))
                plane.Fail("position",
                           "expected a point " + AreaText() + ", got " + Fmt(def.planePosition));
        }
    }
    // Walls must be listed while recycle zones may be left out. An empty walls list passes here;
    // CheckEnclosure catches it later, when every shot direction turns out to be open.
    ReadBoxes(file, doc, "walls", true, def.walls, errors);
    ReadBoxes(file, doc, "recycleZones", false, def.recycleZones, errors);

    if (!top.Has("path")) {
        top.Fail("path", "missing; expected {\"points\": [...]}");
    } else {
        Reader path(file, "path", doc["path"], errors);
        if (path.IsObject(
                {"colorLineRender", "widthLineRender", "SEGMENT_COUNT", "layerOrder", "points"})) {
            path.Optional("colorLineRender", def.colorLineRender, "a colour \"#RRGGBB\"");
            path.Optional("widthLineRender", def.widthLineRender, "a width in world units");
            // The negated form also refuses NaN. A width that could not be read is tested at its
            // default.
            if (!(def.widthLineRender > 0 && def.widthLineRender <= 10))
                path.Fail("widthLineRender", "expected a width above 0 and at most 10");
            path.Optional("SEGMENT_COUNT", def.SEGMENT_COUNT, "a whole number");
            // Every sixth sample becomes a waypoint, so a curve needs a few samples to be more
            // than its ends; far more only costs memory.
            if (def.SEGMENT_COUNT < 6 || def.SEGMENT_COUNT > 1000)
                path.Fail("SEGMENT_COUNT", "expected 6 to 1000 samples per curve, got " +
                                               std::to_string(def.SEGMENT_COUNT));
            path.Optional("layerOrder", def.layerOrder, "a whole number");
            if (def.layerOrder < -32768 || def.layerOrder > 32767)
                path.Fail("layerOrder",
                          "expected -32768 to 32767, got " + std::to_string(def.layerOrder));
            // Stays null when there is no usable list, which switches off the tests and the loop
            // below. A list that is too long sets it back to null so its entries are not read one
            // by one. A list with fewer than two points keeps it, so faults inside a lone point
            // are reported as well.
            const json* points = nullptr;
            if (!path.Has("points") || !doc["path"]["points"].is_array())
                path.Fail("points", "expected a list of control points");
            else
                points = &doc["path"]["points"];
            if (points && points->size() < 2)
                path.Fail("points", "expected at least two control points, got " +
                                        std::to_string(points->size()));
            if (points && points->size() > static_cast<size_t>(PlayArea::kMaxControlPoints)) {
                path.Fail("points", "expected at most " +
                                        std::to_string(PlayArea::kMaxControlPoints) +
                                        " control points, got " + std::to_string(points->size()));
                points = nullptr;
            }
            // The product limits the total even when both factors are within their own limits: 50
            // points at 100 samples count as 5000. The count is raised to at least 1 before the
            // cast, because a negative one would become a huge unsigned number and add a nonsense
            // fault to the range message already given.
            if (points && points->size() * static_cast<size_t>(std::max(def.SEGMENT_COUNT, 1)) >
                              static_cast<size_t>(PlayArea::kMaxTrackSamples))
                path.Fail("SEGMENT_COUNT",
                          "expected at most " + std::to_string(PlayArea::kMaxTrackSamples) +
                              " track samples (control points x SEGMENT_COUNT), got " +
                              std::to_string(points->size()) + " x " +
                              std::to_string(def.SEGMENT_COUNT));
            for (size_t i = 0; points && i < points->size(); ++i) {
                Reader p(file, "path.points[" + std::to_string(i) + "]", (*points)[i], errors);
                if (!p.IsObject({"name", "position", "behind", "ahead", "isCurvedWitAheadPoint",
                                 "isCurvedWithBehindPoint", "isAutoGenerate", "isFixPosition",
                                 "protrusionWhenAutoGenerate"}))
                    continue;
                ControlPointDef cp;
                // The default is set first, so an unnamed first point is "Point0". The index in
                // the name and in messages such as "path.points[0]" is the same.
                cp.name = "Point" + std::to_string(i);
                p.Optional("name", cp.name, "a text");
                p.Required("position", cp.position, "[x, y] or [x, y, z]");
                p.Optional("behind", cp.behind, "an offset [x, y] or [x, y, z]");
                p.Optional("ahead", cp.ahead, "an offset [x, y] or [x, y, z]");
                p.Optional("isCurvedWitAheadPoint", cp.isCurvedWitAheadPoint, "true or false");
                p.Optional("isCurvedWithBehindPoint", cp.isCurvedWithBehindPoint, "true or false");
                p.Optional("isAutoGenerate", cp.isAutoGenerate, "true or false");
                p.Optional("isFixPosition", cp.isFixPosition, "true or false");
                p.Optional("protrusionWhenAutoGenerate", cp.protrusionWhenAutoGenerate,
                           "a handle length in world units");
                if (p.Has("position") && !InArea(cp.position))
                    p.Fail("position",
                           "expected a point " + AreaText() + ", got " + Fmt(cp.position));
                for (auto [key, handle] : {std::pair{"behind", cp.behind}, {"ahead", cp.ahead}})
                    if (!HandleInArea(handle))
                        p.Fail(key, "expected an offset of at most " + Fmt(2 * PlayArea::kMaxXY) +
                                        " (x, y) and " + Fmt(2 * PlayArea::kMaxZ) + " (z), got " +
                                        Fmt(handle));
                // A negative length is allowed, so the size is compared without its sign; the
                // negated form refuses NaN too.
                if (!(std::fabs(cp.protrusionWhenAutoGenerate) <= PlayArea::kMaxXY))
                    p.Fail("protrusionWhenAutoGenerate", "expected a length from -" +
                                                             Fmt(PlayArea::kMaxXY) + " to " +
                                                             Fmt(PlayArea::kMaxXY));
                def.points.push_back(cp);
            }
        }
    }
    if (top.Has("shooter") && !InArea(def.shooter))
        top.Fail("shooter", "expected a point " + AreaText() + ", got " + Fmt(def.shooter));

    // Any fault above, even in a single box or point, drops the whole level. This is what makes it
    // fine for the readers to append faulty entries to `def` and carry on.
    if (errors.size() != before) return false;
    out = std::move(def);
    return true;
}

// Reading and parsing each stop the load with a single message, since nothing later can be judged
// without their result. Parse, by contrast, may add many.
bool LoadFile(const std::string& file, LevelDef& out, std::vector<std::string>& errors) {
    std::string text, err;
    if (!GameData::ReadFile(file, text, err)) {
        errors.push_back(err);
        return false;
    }
    json doc;
    if (!GameData::ParseJson(file, text, doc, err)) {
        errors.push_back(err);
        return false;
    }
    return Parse(file, doc, out, errors);
}

// Creates the level's objects without checking anything, so the definition must have passed Parse.
// A template ignores `parent`. Positions are set relative to the root, and the handles relative to
// their point. The control points are created here but the waypoints are not: they exist only
// after EditorPathScript::Start has run, as BuildPathNow does.
GameObject* Build(engine::World& world, const LevelDef& level, int sequenceNumber, bool asTemplate,
                  engine::Transform* parent) {
    GameObject* root =
        asTemplate ? world.CreateTemplate(level.name) : world.CreateGameObject(level.name, parent);
    Level* record = root->AddComponent<Level>();
    record->levelSequenceNumber = sequenceNumber;
    record->levelName = level.name;
    record->price = level.price;
    record->isFree = level.isFree;
    // The three run values are copied only if the file gave them; otherwise the component's own
    // starting values stand.
    if (level.moveBallSpeed) record->moveBallSpeed = *level.moveBallSpeed;
    if (level.colorCount) record->colorCount = *level.colorCount;
    if (level.goal) record->goal = *level.goal;

    GameObject* shooter = world.CreateGameObject(kShootPositionName, root->transform);
    shooter->transform->SetLocalPosition(level.shooter);

    GameObject* pathObject = world.CreateGameObject(kPathName, root->transform);
    // BuildPathNow and Check find the path by this tag among the root's direct children. Without
    // the tag, or with the object moved deeper, Check would report that no path was built.
    pathObject->SetTag("Path");
    auto* line = pathObject->AddComponent<engine::LineRenderer>();
    // The line's positions are then in the path object's own space, which is why Check passes them
    // through TransformPoint before measuring the drawn track.
    line->useWorldSpace = false;
    auto* path = pathObject->AddComponent<EditorPathScript>();
    path->colorLineRender = level.colorLineRender;
    path->widthLineRender = level.widthLineRender;
    path->SEGMENT_COUNT = level.SEGMENT_COUNT;
    path->layerOrder = level.layerOrder;
    path->lineRenderer = line;
    path->parent = root;
    for (size_t i = 0; i < level.points.size(); ++i) {
        const ControlPointDef& def = level.points[i];
        GameObject* point = world.CreateGameObject(def.name, pathObject->transform);
        // Only the first point carries this tag, so the order of the points in the file decides
        // which end of the path is its start.
        if (i == 0) point->SetTag("SpawnPosition");
        point->transform->SetLocalPosition(def.position);
        Points* flags = point->AddComponent<Points>();
        flags->isCurvedWitAheadPoint = def.isCurvedWitAheadPoint;
        flags->isCurvedWithBehindPoint = def.isCurvedWithBehindPoint;
        flags->isAutoGenerate = def.isAutoGenerate;
        flags->isFixPosition = def.isFixPosition;
        flags->protrusionWhenAutoGenerate = def.protrusionWhenAutoGenerate;
        GameObject* behind = world.CreateGameObject("Behind", point->transform);
        behind->transform->SetLocalPosition(def.behind);
        GameObject* ahead = world.CreateGameObject("Ahead", point->transform);
        ahead->transform->SetLocalPosition(def.ahead);
    }

    for (const BoxDef& box : level.walls) {
        GameObject* wall = world.CreateGameObject(box.name, root->transform);
        // The walls, not the play-field plane, carry the tag "Plane"; the plane object made at the
        // end of this function gets no tag. Code that looks objects up by this tag therefore gets
        // walls.
        wall->SetTag("Plane");
        wall->transform->SetLocalPosition(box.center);
        auto* collider = wall->AddComponent<engine::BoxCollider>();
        collider->size = box.size;
    }
    for (const BoxDef& box : level.recycleZones) {
        GameObject* zone = world.CreateGameObject(box.name, root->transform);
        zone->SetTag("Disable");
        zone->transform->SetLocalPosition(box.center);
        auto* collider = zone->AddComponent<engine::BoxCollider>();
        collider->size = box.size;
        collider->isTrigger = true;
    }

    // Made last, so the path can be given its plane only here. The definition's width and height
    // are not put on this object; in this code they serve the proportion test and PlayFieldBox.
    GameObject* plane = world.CreateGameObject(kPlaneName, root->transform);
    plane->transform->SetLocalPosition(level.planePosition);
    plane->AddComponent<engine::SpriteRenderer>();
    path->plane = plane;
    return root;
}

// Runs the path component's Start directly, so the waypoints are ready on return without the world
// having to run a frame. Gives null for a null level, for one without a "Path" child, or when that
// child has no path component.
EditorPathScript* BuildPathNow(GameObject* level) {
    if (!level) return nullptr;
    for (engine::Transform* child : level->transform->children()) {
        if (!child->gameObject->CompareTag("Path")) continue;
        EditorPathScript* path = child->gameObject->GetComponent<EditorPathScript>();
        if (!path) return nullptr;
        // The line and the collected control points are emptied before Start, so that nothing from
        // an earlier run is left among the new ones when a level is built again.
        if (path->lineRenderer) path->lineRenderer->SetPositionCount(0);
        path->controlPoints.clear();
        path->Start();
        return path;
    }
    return nullptr;
}

namespace {

// RayBox knows a single box and leaves the index at -1; FirstWall fills it in.
struct Hit {
    float distance = std::numeric_limits<float>::infinity();
    Vector3 normal;
    int box = -1;
};

// Ray against an axis-aligned box (slab test). A ray that starts inside reports distance 0.
std::optional<Hit> RayBox(Vector3 origin, Vector3 dir, const BoxDef& box) {
    // The work is done relative to the box centre, so each slab runs from -half to +half.
    // Distances come out in lengths of `dir`, so they are world units only when `dir` has length
    // 1.
    const Vector3 half = box.size * 0.5f;
    const float o[3] = {origin.x - box.center.x, origin.y - box.center.y, origin.z - box.center.z};
    const float d[3] = {dir.x, dir.y, dir.z};
    const float h[3] = {half.x, half.y, half.z};
    float tmin = -std::numeric_limits<float>::infinity();
    float tmax = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0;
    for (int a = 0; a < 3; ++a) {
        // A ray almost parallel to a slab would divide by nearly zero. It either lies outside the
        // slab for its whole length and misses, or lies inside it and this axis sets no limit.
        if (std::fabs(d[a]) < 1e-9f) {
            if (o[a] < -h[a] || o[a] > h[a]) return std::nullopt;
            continue;
        }
        // With the box at x 5 and size 2, a ray from 0 along +x has o = -5 and h = 1, so it enters
        // at 4 and leaves at 6 with normal -x. Coming from 10 along -x, the two values come out as
        // 6 and 4; they are swapped and the normal turns to +x.
        float t1 = (-h[a] - o[a]) / d[a], t2 = (h[a] - o[a]) / d[a];
        float s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        // The latest entry over the axes is where the ray really enters the box, and its axis
        // gives the normal. On a tie, such as a hit exactly on an edge, the earlier axis keeps it.
        if (t1 > tmin) {
            tmin = t1;
            axis = a;
            sign = s;
        }
        tmax = std::min(tmax, t2);
    }
    // Either the ray leaves one slab before it has entered another, and so passes beside the box,
    // or the whole box lies behind the start.
    if (tmax < tmin || tmax < 0) return std::nullopt;
    Hit hit;
    hit.distance = std::max(tmin, 0.0f);
    float n[3] = {0, 0, 0};
    if (axis >= 0) n[axis] = sign;
    hit.normal = {n[0], n[1], n[2]};
    return hit;
}

// Nearest hit over the walls, or nothing when none is met or the list is empty. Of two walls at
// the same distance the one listed first wins, because the comparison is strict.
std::optional<Hit> FirstWall(const std::vector<BoxDef>& walls, Vector3 origin, Vector3 dir) {
    std::optional<Hit> best;
    for (size_t i = 0; i < walls.size(); ++i) {
        if (auto h = RayBox(origin, dir, walls[i]); h && (!best || h->distance < best->distance)) {
            best = h;
            best->box = static_cast<int>(i);
        }
    }
    return best;
}

// The box is grown by `margin` on every side, so with a ball's radius as margin it tells whether a
// ball centred at `p` touches it. The corners stay square, which makes the test slightly strict
// there. A point exactly on the grown face is outside: half 1 and margin 0.25 gives a limit of
// 1.25.
bool InsideBox(Vector3 p, const BoxDef& box, float margin) {
    const Vector3 half = box.size * 0.5f;
    return std::fabs(p.x - box.center.x) < half.x + margin &&
           std::fabs(p.y - box.center.y) < half.y + margin &&
           std::fabs(p.z - box.center.z) < half.z + margin;
}

// Drops z and finds the nearest point on the segment. For p (0, 0) and a segment from (-1, 2) to
// (3, 2), t is 4 / 16 = 0.25, the nearest point is (0, 2) and the distance 2. Clamping t keeps the
// point between the ends, and a segment of no length gives the distance to `a`.
float DistanceToSegment2D(Vector3 p, Vector3 a, Vector3 b) {
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float len2 = abx * abx + aby * aby;
    float t = len2 > 0 ? ((p.x - a.x) * abx + (p.y - a.y) * aby) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = a.x + abx * t - p.x, dy = a.y + aby * t - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

namespace {

// A point along the path and its distance from the path's start.
struct Sample {
    Vector3 p;
    float s;
};

// What the checks of one level share. Before the path is built, `wp` and `samples` are empty.
struct LevelCheck {
    // Everything is a reference, so this is only good while the caller's vectors live. Check makes
    // a fresh one for each check from its own locals.
    const LevelDef& level;
    const LevelLimits& limits;
    const std::vector<Vector3>& wp;      // the built path's waypoints
    const std::vector<Sample>& samples;  // points along them
    const std::vector<Sample>& track;    // points along the drawn track
    std::vector<std::string>& errors;
    void Fail(const std::string& what) const { errors.push_back(level.file + ": " + what); }
};

using LevelCheckFn = void (*)(const LevelCheck&);
struct NamedCheck {
    const char* name;
    LevelCheckFn run;
};

// Points every quarter unit along a polyline, with their distance along it.
std::vector<Sample> SamplePath(const std::vector<Vector3>& wp) {
    std::vector<Sample> samples;
    if (wp.empty()) return samples;
    float s = 0;
    // Added on its own because each segment below starts at its first step, not at its start
    // point; otherwise every joint would appear twice.
    samples.push_back({wp[0], 0});
    for (size_t i = 1; i < wp.size(); ++i) {
        // Points lie in the play area, so a step count always fits an int.
        float len = Vector3::Distance(wp[i - 1], wp[i]);
        // Rounded up, so samples are at most a quarter unit apart: a length of 0.6 gives 3 steps
        // of 0.2. The last step lands on the waypoint itself, so corners are kept. Two equal
        // points still give one step, a repeated sample at the same distance.
        int steps = std::max(1, static_cast<int>(std::ceil(std::min(len, 1e6f) / 0.25f)));
        for (int k = 1; k <= steps; ++k)
            samples.push_back({Vector3::Lerp(wp[i - 1], wp[i], static_cast<float>(k) / steps),
                               s + len * static_cast<float>(k) / steps});
        s += len;
    }
    return samples;
}

// A shot that moves more than half a wall's thickness in one physics step can pass through
// it. (The tuning's own limits are checked once for the run: CheckTuning.)
void CheckWallsStopAShot(const LevelCheck& c) {
    const float perStep = c.limits.shootBallSpeed * c.limits.fixedStep;
    for (const BoxDef& wall : c.level.walls) {
        // Shots are followed in x and y, so the depth of the wall does not count: a 20 x 1 x 5
        // wall is 1 thick. With a speed of 30 and a step of 0.02 a shot moves 0.6, which is over
        // half of that, so the wall would be refused.
        float thickness = std::min(wall.size.x, wall.size.y);
        if (!(perStep < 0.5f * thickness))
            c.Fail("walls \"" + wall.name + "\": one physics step of a shot moves " + Fmt(perStep) +
                   ", expected under half the wall's thickness (" + Fmt(0.5f * thickness) + ")");
    }
}

// Enclosure: from the shooter every direction meets a wall, and so does its bounce.
void CheckEnclosure(const LevelCheck& c) {
    const LevelDef& level = c.level;
    const Vector3 shooter = c.level.shooter;
    auto fail = [&c](const std::string& what) { c.Fail(what); };
    std::set<std::string> sides;
    int open = 0, openBounce = 0;
    Vector3 firstOpen, firstOpenBounce;
    // One ray per whole degree, in the shooter's own plane. Neighbouring rays are about 0.17 apart
    // at a distance of 10.
    for (int deg = 0; deg < 360; ++deg) {
        float a = static_cast<float>(deg) * engine::Mathf::Deg2Rad;
        Vector3 dir{std::cos(a), std::sin(a), 0};
        auto hit = FirstWall(level.walls, shooter, dir);
        // A distance of 0 means the shooter stands inside a wall. That counts as an open
        // direction, and neither a side nor a bounce is taken from it.
        if (!hit || hit->distance <= 0) {
            if (open++ == 0) firstOpen = dir;
            continue;
        }
        // The normal points back at the shooter, so it names the opposite side: a wall on the
        // right is hit on its left face and has normal -x. The components are -1, 0 or 1, so a
        // threshold of one half tells them apart.
        const Vector3 n = hit->normal;
        if (n.x < -0.5f) sides.insert("right");
        if (n.x > 0.5f) sides.insert("left");
        if (n.y < -0.5f) sides.insert("top");
        if (n.y > 0.5f) sides.insert("bottom");
        Vector3 at = shooter + dir * hit->distance;
        Vector3 bounce = Vector3::Reflect(dir, n);
        // The bounce starts slightly off the wall. Started on the face itself, the ray would meet
        // the same wall at distance 0, and a bounce into open space would pass as enclosed.
        auto second = FirstWall(level.walls, at + n * 1e-3f, bounce);
        if (!second)
            if (openBounce++ == 0) firstOpenBounce = dir;
    }
    // Only the first open direction is printed, as a unit vector: (0, 1, 0) is straight up. The
    // sides are judged only when no direction is open, since an open one already explains a
    // missing side.
    if (open > 0)
        fail("walls: " + std::to_string(open) +
             " of 360 shot directions from the shooter meet no wall (the first: " + Fmt(firstOpen) +
             "); expected walls on all four sides");
    else if (sides.size() < 4)
        fail("walls: shots from the shooter meet walls on " + std::to_string(sides.size()) +
             " side(s); expected a wall on each of the four sides");
    if (openBounce > 0)
        fail("walls: " + std::to_string(openBounce) +
             " shot directions bounce off a wall into open space (the first: " +
             Fmt(firstOpenBounce) + ")");
}

// Inside the walls, with room for a ball: measured in the shooting plane.
void CheckRoomInsideWalls(const LevelCheck& c) {
    const LevelDef& level = c.level;
    const float r = c.limits.ballColliderRadius;
    const std::vector<Vector3>& wp = c.wp;
    const Vector3 shooter = c.level.shooter;
    auto fail = [&c](const std::string& what) { c.Fail(what); };
    // Distance to the nearest wall along the four axis directions. It is 0 inside a wall and -1
    // when some direction meets no wall, so both cases fall below any ball radius and fail the
    // comparison below.
    auto roomAt = [&](Vector3 p) {
        float room = std::numeric_limits<float>::infinity();
        // The point is moved to the shooter's depth. A waypoint that has sunk behind the plane is
        // thus still measured against the walls, where at its own z the rays could pass behind
        // them.
        const Vector3 q{p.x, p.y, shooter.z};
        for (const BoxDef& wall : level.walls)
            if (InsideBox(q, wall, 0)) return 0.0f;
        for (Vector3 dir :
             {Vector3{1, 0, 0}, Vector3{-1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, -1, 0}}) {
            auto hit = FirstWall(level.walls, q, dir);
            room = std::min(room, hit ? hit->distance : -1.0f);
        }
        return room;
    };
    if (float room = roomAt(shooter); room < r)
        fail("shooter: " + Fmt(shooter) + " is not inside the walls with room for a ball");
    // Stops at the first bad waypoint, as a stretch of path outside the walls would otherwise give
    // a message for each of its waypoints.
    for (size_t i = 0; i < wp.size(); ++i) {
        if (float room = roomAt(wp[i]); room < r) {
            fail("path: waypoint " + std::to_string(i) + " at " + Fmt(wp[i]) +
                 " is not inside the walls with room for a ball (" + Fmt(room) + " to a wall)");
            break;
        }
    }
}

// The shot ball waits at the shooter; a chain ball passing within two radii would touch it.
void CheckShooterClearOfPath(const LevelCheck& c) {
    const LevelDef& level = c.level;
    const LevelLimits& limits = c.limits;
    const std::vector<Vector3>& wp = c.wp;
    const Vector3 shooter = c.level.shooter;
    auto fail = [&c](const std::string& what) { c.Fail(what); };
    // One ball diameter plus a quarter unit to spare: a diameter of 0.5 asks for 0.75.
    const float clearance = limits.ballDiameter + 0.25f;
    for (size_t i = 1; i < wp.size(); ++i) {
        // The distance below ignores z, so without this a hidden stretch running under the shooter
        // would count as a touch. A segment with just one end behind the plane is still measured
        // over its full length.
        if (wp[i - 1].z > level.planePosition.z && wp[i].z > level.planePosition.z) continue;
        float d = DistanceToSegment2D(shooter, wp[i - 1], wp[i]);
        if (d < clearance) {
            fail("shooter: " + Fmt(shooter) + " is " + Fmt(d) + " from the path near waypoint " +
                 std::to_string(i) + "; expected at least " + Fmt(clearance));
            break;
        }
    }
}

// A chain ball touching a recycle zone leaves play; on the path that would swallow the
// chain before it could reach the end.
void CheckRecycleZones(const LevelCheck& c) {
    const LevelDef& level = c.level;
    const float r = c.limits.ballColliderRadius;
    const Vector3 shooter = c.level.shooter;
    const std::vector<Sample>& samples = c.samples;
    auto fail = [&c](const std::string& what) { c.Fail(what); };
    for (const BoxDef& zone : level.recycleZones) {
        // Goes over the samples, not the waypoints, because a small zone could lie between two
        // waypoints. Each zone gives at most one fault for the path and one for the shooter.
        for (const Sample& smp : samples) {
            if (InsideBox(smp.p, zone, r)) {
                fail("recycleZones \"" + zone.name + "\": touches the path at " + Fmt(smp.p) +
                     "; a chain ball there would leave play");
                break;
            }
        }
        if (InsideBox(shooter, zone, r))
            fail("recycleZones \"" + zone.name + "\": touches the shooter position");
    }
}

// Balls that are not neighbours must not touch: the contact rules would join them. Measured
// on the drawn track: where the waypoints drop a stretch the track goes over twice (a path that
// doubles back), the line still shows it. The samples go into a grid of cells one gap wide, so
// each is compared with the few in its own and the neighbouring cells: near-linear in the
// track's length, where comparing every pair made a long track hang the check.
void CheckTrackClearOfItself(const LevelCheck& c) {
    const float r = c.limits.ballColliderRadius;
    const std::vector<Sample>& track = c.track;
    // The smallest gap allowed, and also the cell width: a radius of 0.25 gives 0.6. Two points
    // nearer than this differ by at most one cell in x and in y, which is why looking at the
    // neighbouring cells is enough. Changing one without the other would let close pairs slip by.
    const float minGap = 2.0f * r + 0.1f;
    // Points this close along the track are near each other simply because they follow one
    // another, so they are left out. A diameter of 0.5 gives 1.25 units of track.
    const float apart = 2.5f * c.limits.ballDiameter;
    // Rounds down and not toward zero. With cells 0.6 wide, x = 0.1 falls in cell 0 and x = -0.1
    // in cell -1; a plain cast would put both in cell 0 and make that cell twice as wide.
    auto cellOf = [&](Vector3 p) {
        return std::pair<int64_t, int64_t>{static_cast<int64_t>(std::floor(p.x / minGap)),
                                           static_cast<int64_t>(std::floor(p.y / minGap))};
    };
    std::map<std::pair<int64_t, int64_t>, std::vector<size_t>> grid;
    for (size_t i = 0; i < track.size(); ++i)
        grid[cellOf(track[i].p)].push_back(i);
    for (size_t i = 0; i < track.size(); ++i) {
        const auto [cx, cy] = cellOf(track[i].p);
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                auto cell = grid.find({cx + dx, cy + dy});
                if (cell == grid.end()) continue;
                for (size_t j : cell->second) {
                    // Distance along the track never falls as the index grows, so taking only
                    // later samples looks at each pair once and keeps the difference from being
                    // negative.
                    if (j <= i || track[j].s - track[i].s <= apart) continue;
                    // Measured with z, although the grid uses x and y only. The full distance is
                    // never shorter than the flat one, so the grid misses no close pair, and two
                    // stretches that cross at clearly different depths are allowed.
                    const float d = Vector3::Distance(track[i].p, track[j].p);
                    if (d < minGap) {
                        c.Fail("path: the track passes within " + Fmt(d) + " of itself at " +
                               Fmt(track[i].p) + " and " + Fmt(track[j].p) +
                               "; expected at least " + Fmt(minGap) +
                               " (two ball colliders) between parts of the track");
                        // One crossing usually yields many close pairs, so the first one ends the
                        // check.
                        return;
                    }
                }
            }
        }
    }
}

// The end of the path sinks behind the play-field plane.
void CheckPathEndsBehindPlane(const LevelCheck& c) {
    const LevelDef& level = c.level;
    const std::vector<Vector3>& wp = c.wp;
    auto fail = [&c](const std::string& what) { c.Fail(what); };
    // Relies on at least one waypoint being there, which Check makes sure of before it runs this.
    // Ending exactly at the plane's depth is not enough.
    if (!(wp.back().z > level.planePosition.z))
        fail("path: the last waypoint " + Fmt(wp.back()) +
             " is not behind the play-field plane (z " + Fmt(level.planePosition.z) +
             "); expected the path to end sinking behind it (larger z)");
}

// The field fits the screen between the HUD and the banner.
void CheckFitsTheScreen(const LevelCheck& c) {
    CheckPlayFieldFit(c.level, c.wp, c.errors);
}

// Checked before the path is built.
const NamedCheck kTuningChecks[] = {
    {"walls stop a shot", CheckWallsStopAShot},
};

// Checked on the built path, in the order their faults are reported.
const NamedCheck kBuiltLevelChecks[] = {
    {"walls enclose the shooter", CheckEnclosure},
    {"room inside the walls", CheckRoomInsideWalls},
    {"shooter clear of the path", CheckShooterClearOfPath},
    {"recycle zones clear of the path", CheckRecycleZones},
    {"track clear of itself", CheckTrackClearOfItself},
    {"path ends behind the plane", CheckPathEndsBehindPlane},
    {"play field fits the screen", CheckFitsTheScreen},
};

}  // namespace

// Judges the tuning alone, without a level, so its messages start with the origin of the value and
// not with a level file. Both the pull-back and the shot are tested even if the first fails.
bool CheckTuning(const LevelLimits& limits, std::vector<std::string>& errors) {
    // A pull-back that moves more than this in one frame can pass its target without touching
    // it; a shot that moves more than this in one step can pass through a ball.
    const size_t before = errors.size();
    const float r = limits.ballColliderRadius;
    // Also guards the division below. Without a usable rate the pull-back per frame has no
    // meaning, so that test is skipped.
    if (limits.targetFrameRate <= 0) {
        errors.push_back(limits.targetFrameRateFrom +
                         ": GameManager.targetFrameRate: expected a rate above 0, got " +
                         std::to_string(limits.targetFrameRate));
    } else {
        // A speed of 20 at 60 frames a second moves 0.333 a frame; with a radius of 0.25 the limit
        // is 0.475, so it passes.
        float perFrame = limits.moveBackSpeed / static_cast<float>(limits.targetFrameRate);
        if (!(perFrame < 1.9f * r))
            errors.push_back(limits.moveBackSpeedFrom +
                             ": GameManager.moveBackSpeed: one frame of pull-back moves " +
                             Fmt(perFrame) + " at " + std::to_string(limits.targetFrameRate) +
                             " frames a second, expected under 1.9 x the ball collider radius (" +
                             Fmt(1.9f * r) + ")");
    }
    // The limit here is one radius, tighter than for the pull-back. A speed of 10 with a step of
    // 0.02 moves 0.2, which is under a radius of 0.25.
    const float perStep = limits.shootBallSpeed * limits.fixedStep;
    if (!(perStep < r))
        errors.push_back(limits.shootBallSpeedFrom +
                         ": GameManager.shootBallSpeed: one physics step of a shot moves " +
                         Fmt(perStep) + ", expected under the ball collider radius (" + Fmt(r) +
                         ")");
    return errors.size() == before;
}

// True when this level added no fault. A path that cannot be built ends the check early, since the
// later checks need its waypoints. `report` may be null; it is filled once the path is built, even
// if the checks after that find faults.
bool Check(const LevelDef& level, const LevelLimits& limits, std::vector<std::string>& errors,
           LevelReport* report) {
    const size_t before = errors.size();
    const std::string& file = level.file;
    auto fail = [&](const std::string& what) { errors.push_back(file + ": " + what); };
    const std::vector<Vector3> none;
    const std::vector<Sample> noSamples;
    // Run before anything is built, so their faults are listed even when the path turns out to be
    // unusable and the function returns early.
    for (const NamedCheck& check : kTuningChecks)
        check.run(LevelCheck{level, limits, none, noSamples, noSamples, errors});

    // The building pass, on a live copy in a world of its own.
    engine::World scratch(engine::ClockMode::Virtual, 1);
    GameObject* root = Build(scratch, level, 0, false);
    EditorPathScript* path = nullptr;
    for (engine::Transform* child : root->transform->children())
        if (child->gameObject->CompareTag("Path"))
            path = child->gameObject->GetComponent<EditorPathScript>();
    if (!path) {
        fail("path: no path object was built");
        return false;
    }
    // Must come before BuildPathNow: points that fail here are never turned into a path.
    if (std::string fault = path->ValidateControlPoints(); !fault.empty()) {
        fail("path.points: " + fault);
        return false;
    }
    BuildPathNow(root);
    // A reference into the path component's own list, which belongs to the scratch world. It stays
    // good until this function returns, as long as the path is not built again.
    const std::vector<Vector3>& wp = path->pathPoints;
    const int lineVertices = path->lineRenderer ? path->lineRenderer->positionCount() : 0;
    if (wp.size() < 2) {
        fail("path: the path gives " + std::to_string(wp.size()) +
             " waypoint(s) after thinning; expected at least 2 (control points closer than 1 "
             "world unit merge)");
        return false;
    }
    if (report) {
        report->waypoints = static_cast<int>(wp.size());
        report->lineVertices = lineVertices;
        report->pathLength = path->PathLength();
    }

    const std::vector<Sample> samples = SamplePath(wp);
    std::vector<Vector3> drawn;
    if (path->lineRenderer) {
        for (const Vector3& local : path->lineRenderer->positions())
            drawn.push_back(path->transform->TransformPoint(local));
    }
    // Falls back to the waypoints when there is no line or it has fewer than two vertices, so the
    // check for the track meeting itself still has something to measure.
    const std::vector<Sample> track = drawn.size() >= 2 ? SamplePath(drawn) : samples;
    // The checks do not stop one another, so a single run lists the faults of all of them.
    for (const NamedCheck& check : kBuiltLevelChecks)
        check.run(LevelCheck{level, limits, wp, samples, track, errors});
    return errors.size() == before;
}

// Gathers what has to be visible and leaves the joining to FieldBox. Rectangles are given by their
// low corner: a wall centred at x 5 with size 2 starts at 4.
engine::Rect PlayFieldBox(const LevelDef& level, const std::vector<Vector3>& waypoints) {
    std::vector<engine::Rect> walls;
    for (const BoxDef& w : level.walls)
        walls.push_back(
            {w.center.x - w.size.x * 0.5f, w.center.y - w.size.y * 0.5f, w.size.x, w.size.y});
    // What sinks behind the plane is out of sight; the rest of the track must be seen.
    std::vector<engine::Vector2> points;
    // Points exactly at the plane's depth still count as visible; those with larger z are left
    // out.
    for (const Vector3& p : waypoints)
        if (p.z <= level.planePosition.z) points.push_back(p.xy());
    const engine::Rect background{level.planePosition.x - level.planeWidth * 0.5f,
                                  level.planePosition.y - level.planeHeight * 0.5f,
                                  level.planeWidth, level.planeHeight};
    return PlayFieldFit::FieldBox(level.shooter.xy(), walls, points, background);
}

// Also called outside the table of checks' own context through plain arguments, so it writes its
// message with the level's file name itself.
bool CheckPlayFieldFit(const LevelDef& level, const std::vector<Vector3>& waypoints,
                       std::vector<std::string>& errors) {
    // The margin is added before the scale is worked out, so a field that would fit only by
    // touching the edges is refused.
    const engine::Rect box = PlayFieldFit::WithMargin(PlayFieldBox(level, waypoints));
    const float scale = PlayFieldFit::ReferenceScale(box.width, box.height);
    if (scale >= PlayFieldFit::kMinUnitsPerWorldUnit) return true;
    // The reference height less the two strips that are always covered. The widest and highest
    // allowed fields in the message are worked back from the smallest scale.
    const float freeHeight =
        PlayFieldFit::kReferenceHeight - PlayFieldFit::kHudHeight - PlayFieldFit::kBannerHeight;
    const float k = PlayFieldFit::kMinUnitsPerWorldUnit;
    errors.push_back(level.file + ": play field: the walls, the track and the shooter span " +
                     Fmt(box.width) + " x " + Fmt(box.height) +
                     " world units, too large to fit between the HUD and the banner with "
                     "balls big enough to tell apart; expected at most " +
                     Fmt(PlayFieldFit::kReferenceWidth / k - 2 * PlayFieldFit::kMargin) +
                     " across and " + Fmt(freeHeight / k - 2 * PlayFieldFit::kMargin) + " high");
    return false;
}

bool LoadFolder(const std::string& folder, const LevelLimits& limits, std::vector<LevelDef>& out,
                std::vector<std::string>& errors) {
    const size_t before = errors.size();
    std::vector<std::string> files;
    std::error_code ec;
    // Given an error code, opening a missing folder does not throw: the loop runs zero times and
    // the code is tested afterwards. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path().string());
    if (ec) {
        errors.push_back(folder + ": cannot list the level files: " + ec.message());
        return false;
    }
    // The order in which a folder is listed is not defined, and the order here decides which level
    // is first. Names compare as text, so "level10.json" comes before "level2.json"; numbers need
    // leading zeros to sort by value.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        errors.push_back(folder + ": no level files (*.json); expected at least one level");
        return false;
    }
    std::vector<LevelDef> levels;
    std::set<std::string> names;
    bool firstRead = false;
    for (const std::string& file : files) {
        LevelDef def;
        // A file that cannot be read or parsed is passed over, so the faults of the files after it
        // still come out in the same run.
        if (!LoadFile(file, def, errors)) continue;
        if (&file == &files.front()) firstRead = true;
        // The result is not needed: the comparison of error counts at the end covers it. A level
        // that fails still goes into the lists, so its name still takes part in the test for
        // duplicates.
        Check(def, limits, errors);
        if (!names.insert(def.name).second)
            errors.push_back(file + ": name: \"" + def.name +
                             "\" is already used by another level");
        levels.push_back(std::move(def));
    }
    // Only the first file can break this rule: when it does not read, the next one is not the
    // first level and must not be blamed.
    if (firstRead && !levels[0].isFree)
        errors.push_back(levels[0].file + ": free: the first level must be free");
    // One bad level refuses the whole folder, and `out` keeps what it had.
    if (errors.size() != before) return false;
    out = std::move(levels);
    return true;
}

// Null when loading or checking fails, and then nothing has been created in `world`, because Check
// builds its trial copy in a world of its own. The rules that compare levels with one another,
// unique names and a free first level, belong to LoadFolder and are not applied here.
GameObject* LoadTemplate(engine::World& world, const std::string& file, const LevelLimits& limits,
                         int sequenceNumber, std::vector<std::string>& errors) {
    LevelDef def;
    if (!LoadFile(file, def, errors)) return nullptr;
    if (!Check(def, limits, errors)) return nullptr;
    return Build(world, def, sequenceNumber, true);
}

}  // namespace LevelData

}  // namespace beadline
