/*
 * Builds the route balls follow from this object's children, each a control point with a Points
 * record and two handles. Start prepares the line renderer and calls DrawLineRender, which
 * validates the children, then walks them in order, filling both the drawn line and a raw list of
 * way points. Straight points go in directly; a curve gathers its ends and handles in
 * controlPoints, may have its handles placed automatically, and is then sampled. The raw list is
 * thinned into pathPoints. A build can move handles and even control points in the scene.
 */
#include "play/EditorPathScript.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "play/GameManager.h"
#include "play/Points.h"

namespace beadline {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

// Control point i of the path, its record and its handles. The checks in
// ValidateControlPoints have run before any of these is used during a build.
GameObject* PointAt(const Transform* path, int i) {
    return path->GetChild(i)->gameObject;
}
Points* RecordAt(const Transform* path, int i) {
    return PointAt(path, i)->GetComponent<Points>();
}
Transform* Behind(const Transform* path, int i) {
    return path->GetChild(i)->GetChild(0);
}
Transform* Ahead(const Transform* path, int i) {
    return path->GetChild(i)->GetChild(1);
}
Vector3 PosAt(const Transform* path, int i) {
    return path->GetChild(i)->position();
}

}  // namespace

void EditorPathScript::Start() {
    numberPointsCurve = 5;
    engine::LineRenderer* line = gameObject->GetComponent<engine::LineRenderer>();
    if (!line) line = gameObject->AddComponent<engine::LineRenderer>();
    lineRenderer = line;
    if (!lineMaterial) lineMaterial = engine::Material::Create();
    lineMaterial->color = colorLineRender;
    line->material = lineMaterial;
    line->useWorldSpace = false;
    line->startColor = colorLineRender;
    line->endColor = colorLineRender;
    line->startWidth = widthLineRender;
    line->endWidth = widthLineRender;
    // The line and controlPoints are emptied before the build because DrawLineRender appends to
    // whatever they already hold.
    line->SetPositionCount(0);
    controlPoints.clear();
    DrawLineRender();
}

void EditorPathScript::Update() {
    // The thumbnail aid: a designer sets the flag in the data to capture the level as shown.
    if (!takeScreenShot || !canvas[0] || !canvas[1]) return;
    canvas[0]->SetActive(false);
    canvas[1]->SetActive(false);
    const std::string name = parent ? parent->name() : gameObject->name();
    if (engine::Renderer* renderer = world().GetSystem<engine::Renderer>()) {
        std::string folder = gameManager ? gameManager->ScreenShootPath() : std::string();
        std::string file = (folder.empty() ? std::string() : folder + "/") + name + ".png";
        renderer->SaveScreenshot(file);
    }
    engine::Log::Message("Take screen shot: " + name);
    takeScreenShot = false;
}

// Returns an empty string when the path can be built, otherwise the first fault found. The first
// loop must finish before the second, which dereferences the records of neighbouring points too.
std::string EditorPathScript::ValidateControlPoints() const {
    const Transform* path = transform;
    const int n = path->childCount();
    if (n < 2) return "the path needs at least two control points, it has " + std::to_string(n);
    auto label = [&](int i) {
        return "control point " + std::to_string(i) + " (\"" +
               path->GetChild(i)->gameObject->name() + "\")";
    };
    for (int i = 0; i < n; ++i) {
        const Transform* p = path->GetChild(i);
        if (!p->gameObject->GetComponent<Points>()) return label(i) + " has no Points record";
        if (p->childCount() != 2)
            return label(i) + " needs exactly two handles (behind, ahead), it has " +
                   std::to_string(p->childCount());
    }
    for (int i = 0; i < n; ++i) {
        const Points* cur = RecordAt(path, i);
        // At the ends a point is its own neighbour: with 4 points, point 0 is its own prev and
        // point 3 its own next. DrawLineRender uses the same expressions; change both together, or
        // the build can meet a case not checked here.
        const Points* prev = RecordAt(path, i == 0 ? 0 : i - 1);
        const Points* next = RecordAt(path, i < n - 2 ? i + 1 : n - 1);
        bool closes = cur->isCurvedWithBehindPoint && prev->isCurvedWitAheadPoint;
        bool opens = cur->isCurvedWitAheadPoint && next->isCurvedWithBehindPoint;
        // Opening a curve here draws a straight piece from the point before, and there is
        // nothing before the first point to draw it from.
        if (opens && i < 2)
            return label(i) +
                   " opens a curve; a curve can open at the third control point at the earliest";
        if (closes && i == 0) return label(i) + " closes a curve, but no point lies behind it";
        // Automatic tangents aim the curve at the following point.
        if (closes && cur->isAutoGenerate && i == n - 1)
            return label(i) + " closes a curve with isAutoGenerate but has no point after it";
    }
    return {};
}

void EditorPathScript::DrawLineRender() {
    engine::LineRenderer* line = lineRenderer.get();
    if (!line) {
        line = gameObject->GetComponent<engine::LineRenderer>();
        lineRenderer = line;
    }
    std::string fault = ValidateControlPoints();
    if (!fault.empty()) {
        engine::Log::Warning("path \"" + gameObject->name() + "\": " + fault +
                             "; the path is not built");
        // Otherwise the route of an earlier build would stay in use.
        pathPoints.clear();
        return;
    }
    const Transform* path = transform;
    const int N = path->childCount();
    std::vector<Vector3> raw;
    // Decides whether an opening curve needs a lead-in: 0 at the start and after a straight point,
    // non-zero once a curve has opened.
    int n = 0;

    auto addVertex = [&](Vector3 world) {
        if (!line) return;
        int count = line->positionCount();
        line->SetPositionCount(count + 1);
        line->SetPosition(count, path->InverseTransformPoint(world));
    };
    // Adds point i - 1 as the lead-in to a curve opening at i. It also reads point i - 2, hence
    // the rule that no curve opens before the third point. ThinWayPoints drops the repeat if i - 1
    // is already in raw.
    auto placeholder = [&](int i) {
        addVertex(PosAt(path, i - 1));
        raw.push_back(PosAt(path, i - 1));
        Behind(path, i - 1)->SetPosition(PosAt(path, i - 2));
        Ahead(path, i - 1)->SetPosition(PosAt(path, i));
    };
    auto straight = [&](int i) {
        if (i < N - 1) addVertex(PosAt(path, i));
        raw.push_back(PosAt(path, i));
        if (i >= 1) Behind(path, i)->SetPosition(PosAt(path, i - 1));
        if (i < N - 2) Ahead(path, i)->SetPosition(PosAt(path, i + 1));
        n = 0;
    };

    for (int i = 0; i < N; ++i) {
        const Points* prev = RecordAt(path, i == 0 ? 0 : i - 1);
        const Points* cur = RecordAt(path, i);
        const Points* next = RecordAt(path, i < N - 2 ? i + 1 : N - 1);

        // Handles whose curve flag is off are put on the neighbouring point. This precedes the
        // closing branch because AutoSetVectorTangent reads the directions of the adjoining legs
        // from these handles.
        if (i >= 2 && !cur->isCurvedWithBehindPoint)
            Behind(path, i)->SetPosition(PosAt(path, i - 1));
        if (i < N - 1 && !cur->isCurvedWitAheadPoint)
            Ahead(path, i)->SetPosition(PosAt(path, i + 1));

        const bool closes = cur->isCurvedWithBehindPoint && prev->isCurvedWitAheadPoint;
        const bool opens = cur->isCurvedWitAheadPoint && next->isCurvedWithBehindPoint;

        if (closes) {
            controlPoints.push_back(Behind(path, i)->gameObject);
            controlPoints.push_back(PointAt(path, i));
            bool sameAxis = false;
            // Must run before DrawCurve, which reads positions through the references in
            // controlPoints and so picks up the handles moved here.
            if (cur->isAutoGenerate) AutoSetVectorTangent(i, sameAxis);
            int m = n;
            if (!(cur->isAutoGenerate && sameAxis)) {
                std::vector<Vector3> samples = DrawCurve(controlPoints);
                if (line && !samples.empty()) {
                    const int B = line->positionCount();
                    line->SetPositionCount(B + static_cast<int>(samples.size()) - 1);
                    // The first sample lands on the line's last vertex: the placeholder (or the
                    // previous curve's end), so the straight lead-in stays drawn.
                    for (size_t k = 0; k < samples.size(); ++k)
                        line->SetPosition(B - 1 + static_cast<int>(k),
                                          path->InverseTransformPoint(samples[k]));
                }
                // With numberPointsCurve at 5 the step is 6, so samples 0, 6, 12 and so on become
                // way points. The lower bound of 1 keeps the loop advancing if the setting is -1
                // or less.
                const size_t step =
                    static_cast<size_t>(numberPointsCurve + 1 > 0 ? numberPointsCurve + 1 : 1);
                for (size_t k = 0; k < samples.size(); k += step)
                    raw.push_back(samples[k]);
                controlPoints.clear();
                m = n + 1;
            }
            if (opens) {
                // The end of one curve also starts the next. After a sampled curve m is at least
                // 2, so no lead-in is added: the line already ends here.
                controlPoints.push_back(PointAt(path, i));
                controlPoints.push_back(Ahead(path, i)->gameObject);
                if (m <= 1) placeholder(i);
                n = 1;
            } else if (m == 1) {
                placeholder(i);
                n = 1;
            } else if (m == 0) {
                straight(i);
            } else {
                n = m;
            }
        } else if (opens) {
            controlPoints.push_back(PointAt(path, i));
            controlPoints.push_back(Ahead(path, i)->gameObject);
            if (n == 0) {
                placeholder(i);
                n = 1;
            } else {
                ++n;
            }
        } else {
            straight(i);
        }
    }
    pathPoints = ThinWayPoints(std::move(raw));
}

// Neighbouring segments share an end point, so 4 entries give one segment and 7 give two. The
// start is added once and j begins at 1, so a shared end is not repeated.
std::vector<Vector3> EditorPathScript::DrawCurve(const std::vector<Ref<GameObject>>& objects) {
    std::vector<Vector3> out;
    if (objects.empty()) return out;
    std::vector<Vector3> c;
    c.reserve(objects.size());
    for (const Ref<GameObject>& o : objects)
        c.push_back(o ? o->transform->position() : Vector3{});
    out.push_back(c[0]);
    if (engine::LineRenderer* line = lineRenderer.get()) line->sortingLayer = layerOrder;
    curveCount = static_cast<int>(objects.size()) / 3;
    // A list of 3k entries would need one entry more for its last segment; that segment is
    // left out rather than read past the end.
    const int usable = (static_cast<int>(c.size()) - 1) / 3;
    for (int s = 0; s < curveCount && s < usable; ++s) {
        for (int j = 1; j <= SEGMENT_COUNT; ++j) {
            float t = static_cast<float>(j) / static_cast<float>(SEGMENT_COUNT);
            out.push_back(
                CalculateCubicBezierPoint(t, c[3 * s], c[3 * s + 1], c[3 * s + 2], c[3 * s + 3]));
        }
    }
    return out;
}

// The cubic Bernstein weights add up to 1: t = 0 gives p0, t = 1 gives p3, and t = 0.5 weighs the
// points 0.125, 0.375, 0.375 and 0.125.
Vector3 EditorPathScript::CalculateCubicBezierPoint(float t, Vector3 p0, Vector3 p1, Vector3 p2,
                                                    Vector3 p3) {
    const float u = 1.0f - t;
    const float uu = u * u, tt = t * t;
    return p0 * (uu * u) + p1 * (3.0f * uu * t) + p2 * (3.0f * u * tt) + p3 * (tt * t);
}

void EditorPathScript::CalculateMidPoint(Vector3 pointA, Vector3 pointB, Vector3 direction1,
                                         Vector3 direction2, float distanceFromLine,
                                         Vector3& directionOut1, Vector3& directionOut2) {
    // A distance of 0 would put both handles on the end points and flatten the curve into a
    // straight line.
    if (distanceFromLine == 0.0f) distanceFromLine = 1.0f;
    directionOut1 = pointA + direction1.normalized() * distanceFromLine;
    directionOut2 = pointB + direction2.normalized() * distanceFromLine;
}

// Places the handles of the curve from point j - 1 to point j so that it leaves along the incoming
// leg and arrives along the outgoing one. With ends (0, 0) and (2, 2), direction1 (3, 0), the next
// point at (2, 5) and a distance of 1, away is (0, -3) and the handles land at (1, 0) and (2, 1).
void EditorPathScript::AutoSetVectorTangent(int j, bool& isSameAsix) {
    isSameAsix = false;
    const Transform* path = transform;
    if (j < 1 || j + 1 >= path->childCount()) return;
    Points* here = RecordAt(path, j);
    Points* before = RecordAt(path, j - 1);
    float d = here->protrusionWhenAutoGenerate;

    const Vector3 direction1 = PosAt(path, j - 1) - Behind(path, j - 1)->position();
    const Vector3 direction2 = PosAt(path, j) - Ahead(path, j)->position();
    const Vector3 away = PosAt(path, j) - PosAt(path, j + 1);

    // Parallel here means a U-turn, as direction2 points from the ahead handle back to point j. If
    // the legs differ by more than 0.5, a point marked isFixPosition is moved to even them out.
    // With legs (0, 0) to (5, 0) and (3, 2) to (0, 2), a fixed point j moves from (3, 2) to (5,
    // 2). hasFixed stops a second move.
    if ((here->isFixPosition || before->isFixPosition) &&
        CheckParallel(direction1, direction2) == "parallel" &&
        std::fabs(direction1.magnitude() - away.magnitude()) > 0.5f) {
        if (direction1.magnitude() > direction2.magnitude() && here->isFixPosition &&
            !here->hasFixed) {
            Transform* p = path->GetChild(j);
            p->SetPosition(PosAt(path, j + 1) + Vector3::Project(direction1, away));
            Vector3 local = p->localPosition();
            p->SetLocalPosition({local.x, local.y, 0.0f});
            here->hasFixed = true;
        } else if (before->isFixPosition && !before->hasFixed) {
            Transform* p = path->GetChild(j - 1);
            p->SetPosition(Behind(path, j - 1)->position() + Vector3::Project(away, direction1));
            Vector3 local = p->localPosition();
            p->SetLocalPosition({local.x, local.y, 0.0f});
            before->hasFixed = true;
        }
    }

    Vector3 handleAhead, handleBehind;  // new places of H1 of P(j-1) and H0 of P(j)
    if (CheckSameAxis(direction1, direction2, j)) {
        handleAhead = PosAt(path, j);
        handleBehind = PosAt(path, j - 1);
        isSameAsix = true;
    } else {
        Vector3 a{direction1.x, direction1.y, 0.0f}, b{away.x, away.y, 0.0f};
        float angle = Vector3::Angle(a, b);
        // Near a right angle a distance between -1 and 1 is raised to 1: 0.5 becomes 1, while 2
        // stays.
        if (angle > 85.0f && angle < 95.0f && d > -1.0f && d < 1.0f) d = 1.0f;
        CalculateMidPoint(PosAt(path, j - 1), PosAt(path, j), direction1, away, d, handleAhead,
                          handleBehind);
    }
    if (controlPoints.size() > 3) {
        if (controlPoints[1]) controlPoints[1]->transform->SetPosition(handleAhead);
        if (controlPoints[2]) controlPoints[2]->transform->SetPosition(handleBehind);
    }
}

// Compares unit vectors by component. Against (1, 0, 0), the vector (-1, 0, 0) is inverse because
// the second test ignores signs, and (0, 1, 0) is not. That test is wide: (0.6, 0.8, 0) is inverse
// too, so CheckSameAxis also tests positions.
std::string EditorPathScript::CheckParallel(Vector3 direction1, Vector3 direction2) {
    const Vector3 a = direction1.normalized(), b = direction2.normalized();
    if (std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f && std::fabs(a.z - b.z) < 0.5f)
        return "parallel";
    if (std::fabs(std::fabs(a.x) - std::fabs(b.x)) < 1.0f &&
        std::fabs(std::fabs(a.y) - std::fabs(b.y)) < 1.0f &&
        std::fabs(std::fabs(a.z) - std::fabs(b.z)) < 1.0f)
        return "inverse";
    return "not";
}

bool EditorPathScript::CheckSameAxis(Vector3 direction1, Vector3 direction2, int j) const {
    if (CheckParallel(direction1, direction2) != "inverse") return false;
    const Transform* path = transform;
    if (j < 1 || j >= path->childCount()) return false;
    const Vector3 before = PosAt(path, j - 1), here = PosAt(path, j);
    const Vector3 beforeHandle = Behind(path, j - 1)->position();
    const Vector3 hereHandle = Ahead(path, j)->position();
    // Compares each handle with its point, then the two points. The run (0, 0), (2, 0), (4, 0),
    // (6, 0) passes on y; raising the last two by 1 fails.
    const bool sameX = std::fabs(before.x - beforeHandle.x) < 0.5f &&
                       std::fabs(here.x - hereHandle.x) < 0.5f &&
                       std::fabs(before.x - here.x) < 0.5f;
    const bool sameY = std::fabs(before.y - beforeHandle.y) < 0.5f &&
                       std::fabs(here.y - hereHandle.y) < 0.5f &&
                       std::fabs(before.y - here.y) < 0.5f;
    return sameX || sameY;
}

std::vector<Vector3> EditorPathScript::ThinWayPoints(std::vector<Vector3> raw) {
    std::vector<Vector3> unique;
    unique.reserve(raw.size());
    for (const Vector3& p : raw) {
        bool seen = false;
        for (const Vector3& q : unique)
            if (q == p) {
                seen = true;
                break;
            }
        if (!seen) unique.push_back(p);
    }
    if (unique.size() < 2) return unique;

    std::vector<bool> marked(unique.size(), false);
    size_t reference = 0, lastMarked = SIZE_MAX;
    for (size_t i = 1; i < unique.size(); ++i) {
        if (Vector3::Distance(unique[i], unique[reference]) < 1.0f) {
            marked[i] = true;
            lastMarked = i;
        } else {
            reference = i;
        }
    }
    std::vector<Vector3> kept;
    kept.reserve(unique.size());
    for (size_t i = 0; i < unique.size(); ++i)
        if (!marked[i] || i == lastMarked) kept.push_back(unique[i]);

    // One pass; the entry that moves into a removed one's place is not compared again.
    for (size_t i = 1; i < kept.size(); ++i)
        if (Vector3::Distance(kept[i], kept[i - 1]) < 1.0f)
            kept.erase(kept.begin() + static_cast<long>(i));
    return kept;
}

// Sums the same straight pieces that ArcOf walks, so the total is on the scale of a ball's arc.
// Fewer than two points give 0.
float EditorPathScript::PathLength() const {
    float length = 0.0f;
    for (size_t i = 1; i < pathPoints.size(); ++i)
        length += Vector3::Distance(pathPoints[i - 1], pathPoints[i]);
    return length;
}

}  // namespace beadline
