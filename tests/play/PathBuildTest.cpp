// The path's building pass: waypoints and the drawn track from control points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/World.h"
#include "play/EditorPathScript.h"
#include "play/Points.h"

namespace beadline {
namespace {

using engine::GameObject;
using engine::Vector3;

struct Cp {
    Vector3 at;
    Vector3 behind;  // handle offsets from the point
    Vector3 ahead;
    bool curveBehind = false;
    bool curveAhead = false;
    bool autoGen = false;
    float protrusion = 0.0f;
    bool fix = false;
};

// A path object with its control points, as a level carries it; built when it starts.
struct PathRig {
    test::GameWorld w;
    GameObject* object = nullptr;
    EditorPathScript* path = nullptr;

    explicit PathRig(const std::vector<Cp>& cps, Vector3 origin = {}) {
        object = w->CreateGameObject("Path");
        object->transform->SetPosition(origin);
        object->AddComponent<engine::LineRenderer>();
        path = object->AddComponent<EditorPathScript>();
        for (size_t i = 0; i < cps.size(); ++i) {
            GameObject* p = w->CreateGameObject("P" + std::to_string(i), object->transform);
            p->transform->SetLocalPosition(cps[i].at);
            Points* f = p->AddComponent<Points>();
            f->isCurvedWithBehindPoint = cps[i].curveBehind;
            f->isCurvedWitAheadPoint = cps[i].curveAhead;
            f->isAutoGenerate = cps[i].autoGen;
            f->protrusionWhenAutoGenerate = cps[i].protrusion;
            f->isFixPosition = cps[i].fix;
            w->CreateGameObject("H0", p->transform)->transform->SetLocalPosition(cps[i].behind);
            w->CreateGameObject("H1", p->transform)->transform->SetLocalPosition(cps[i].ahead);
        }
    }
    void Start() { w->Step(); }
    void Rebuild() {
        path->lineRenderer->SetPositionCount(0);
        path->controlPoints.clear();
        path->DrawLineRender();
    }
    const std::vector<Vector3>& line() const { return path->lineRenderer->positions(); }
    engine::Transform* point(int i) const { return object->transform->GetChild(i); }
    Vector3 handle(int i, int k) const { return point(i)->GetChild(k)->position(); }
    Points* flags(int i) const { return point(i)->gameObject->GetComponent<Points>(); }
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(PathBuild, StraightsGiveTheirPointsAndALineWithoutTheLastPoint) {
    const Vector3 origin{5, -2, 0};
    PathRig rig({{{0, 0, 0}}, {{3, 0, 0}}, {{6, 0, 0}}, {{6, 4, 0}}, {{2, 4, 1}}}, origin);
    rig.Start();
    const auto& wp = rig.path->pathPoints;
    ASSERT_EQ(wp.size(), 5u);
    for (int i = 0; i < 5; ++i)
        ExpectNear(wp[i], rig.point(i)->position());
    EXPECT_EQ(rig.path->numberPointsCurve, 5);
    // The line is in the path's own space; the waypoints in the world's.
    ASSERT_EQ(rig.line().size(), 4u);
    for (int i = 0; i < 4; ++i)
        ExpectNear(rig.line()[i], rig.point(i)->localPosition());
    // Straight segments pull their handles onto the neighbouring points.
    ExpectNear(rig.handle(2, 0), rig.point(1)->position());
    ExpectNear(rig.handle(2, 1), rig.point(3)->position());
}

// A long curve, so that every sixth sample is more than a unit from the next.
std::vector<Cp> OneCurve(bool endsThePath) {
    std::vector<Cp> cps = {{{0, 0, 0}}, {{3, 0, 0}}};
    Cp open{{6, 0, 0}};
    open.ahead = {6, 0, 0};
    open.curveAhead = true;
    Cp close{{16, 10, 0}};
    close.behind = {0, -6, 0};
    close.curveBehind = true;
    cps.push_back(open);
    cps.push_back(close);
    if (!endsThePath) cps.push_back({{16, 16, 0}});
    return cps;
}

TEST(PathBuild, OneCurveAddsNineWaypointsAndFiftyOneLineVertices) {
    PathRig rig(OneCurve(false));
    rig.Start();
    const Vector3 p2{6, 0, 0}, h1{12, 0, 0}, h0{16, 4, 0}, p3{16, 10, 0};
    auto sample = [&](int k) {
        return EditorPathScript::CalculateCubicBezierPoint(k / 50.0f, p2, h1, h0, p3);
    };
    const auto& wp = rig.path->pathPoints;
    // P0, P1, samples 0, 6, ..., 48, then P4.
    ASSERT_EQ(wp.size(), 2u + 9u + 1u);
    for (int k = 0; k < 9; ++k)
        ExpectNear(wp[2 + k], sample(6 * k));
    ExpectNear(wp.back(), {16, 16, 0});
    // P0, P1, then the 51 samples: the first overwrote the placeholder vertex at P1.
    ASSERT_EQ(rig.line().size(), 2u + 51u);
    ExpectNear(rig.line()[1], {3, 0, 0});
    ExpectNear(rig.line()[2], p2);
    ExpectNear(rig.line().back(), p3);
    EXPECT_EQ(rig.path->curveCount, 1);
    EXPECT_TRUE(rig.path->controlPoints.empty());
}

TEST(PathBuild, ACurveEndingThePathEndsTheWaypointsAtSample48) {
    PathRig rig(OneCurve(true));
    rig.Start();
    const auto& wp = rig.path->pathPoints;
    ASSERT_EQ(wp.size(), 2u + 9u);
    ExpectNear(wp.back(), EditorPathScript::CalculateCubicBezierPoint(
                              48 / 50.0f, {6, 0, 0}, {12, 0, 0}, {16, 4, 0}, {16, 10, 0}));
    ExpectNear(rig.line().back(), {16, 10, 0});
}

TEST(PathBuild, ThinningKeepsWaypointsAUnitApart) {
    struct Case {
        const char* what;
        std::vector<Vector3> raw;
        std::vector<Vector3> thinned;
    };
    const std::vector<Case> cases = {
        {"0.99 apart collapse", {{0, 0, 0}, {0.99f, 0, 0}}, {{0, 0, 0}}},
        {"1.0 apart both stay", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
        {"duplicates go, first kept",
         {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {4, 0, 0}},
         {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}},
        {"a cluster near a reference goes",
         {{0, 0, 0}, {0.3f, 0, 0}, {0.6f, 0, 0}, {0.9f, 0, 0}, {3, 0, 0}},
         {{0, 0, 0}, {3, 0, 0}}},
        {"references are kept points only",
         {{0, 0, 0}, {0.6f, 0, 0}, {1.2f, 0, 0}, {1.7f, 0, 0}, {3, 0, 0}},
         {{0, 0, 0}, {1.2f, 0, 0}, {3, 0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<Vector3> out = EditorPathScript::ThinWayPoints(c.raw);
        EXPECT_EQ(out, c.thinned) << c.what;
    }
    // The same through the building pass: straight points 0.99 apart.
    PathRig rig({{{0, 0, 0}}, {{0.99f, 0, 0}}, {{5, 0, 0}}});
    rig.Start();
    EXPECT_EQ(rig.path->pathPoints, (std::vector<Vector3>{{0, 0, 0}, {5, 0, 0}}));
}

// A straight run into a corner at P3 whose curve the builder shapes: P2 opens it, P3 closes
// it with automatic tangents, P4 is where the path heads after the corner.
std::vector<Cp> AutoCorner(Vector3 next, float protrusion) {
    Cp open{{4, 0, 0}};
    open.curveAhead = true;
    Cp close{{6, 2, 0}};
    close.curveBehind = true;
    close.autoGen = true;
    close.protrusion = protrusion;
    return {{{-4, 0, 0}}, {{0, 0, 0}}, open, close, {next}};
}

TEST(PathBuild, AutomaticTangentsPlaceBothInnerHandles) {
    struct Case {
        Vector3 next;
        float protrusion;
        float used;  // handle length the builder uses
    };
    // P4 straight above P3 makes a right angle with the incoming run: within 85-95 degrees a
    // length strictly between -1 and 1 becomes 1. Elsewhere only 0 becomes 1.
    const std::vector<Case> cases = {
        {{6, 8, 0}, 0.0f, 1.0f},  {{6, 8, 0}, 0.5f, 1.0f},  {{6, 8, 0}, -0.5f, 1.0f},
        {{6, 8, 0}, 1.5f, 1.5f},  {{12, 8, 0}, 0.5f, 0.5f}, {{12, 8, 0}, 0.0f, 1.0f},
        {{12, 8, 0}, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        PathRig rig(AutoCorner(c.next, c.protrusion));
        rig.Start();
        const Vector3 p2{4, 0, 0}, p3{6, 2, 0};
        const Vector3 away = (p3 - c.next).normalized();
        SCOPED_TRACE(testing::Message()
                     << "next " << c.next.x << "," << c.next.y << " length " << c.protrusion);
        // H1 of P2 continues the incoming run; H0 of P3 lies on the far side from P4.
        ExpectNear(rig.handle(2, 1), p2 + Vector3{1, 0, 0} * c.used);
        ExpectNear(rig.handle(3, 0), p3 + away * c.used);
        EXPECT_FALSE(rig.path->pathPoints.empty());
    }
}

TEST(PathBuild, TheParallelFixMovesAPointOnce) {
    // A U-turn: the run comes in heading +x, and P4 lies back along -x from P3, so the
    // incoming direction and the direction away from P4 are parallel but of unequal length.
    struct Case {
        bool fixHere;  // the fix may move P3 (else P2)
        Vector3 start;
        int moved;
        Vector3 movedTo;
    };
    const std::vector<Case> cases = {
        // |incoming| 4 < |away| 6: the point before the corner moves to make them equal.
        {false, {0, 0, 0}, 2, {6, 0, 0}},
        // |incoming| 8 > |away| 6: the corner point moves.
        {true, {-4, 0, 0}, 3, {4 - 6 + 8, 3, 0}},
    };
    for (const Case& c : cases) {
        Cp open{{4, 0, 0}};
        open.curveAhead = true;
        open.fix = !c.fixHere;
        Cp close{{4, 3, 0}};
        close.curveBehind = true;
        close.autoGen = true;
        close.protrusion = 1.0f;
        close.fix = c.fixHere;
        PathRig rig({{c.start - Vector3{4, 0, 0}}, {c.start}, open, close, {{-2, 3, 0}}});
        rig.Start();
        ExpectNear(rig.point(c.moved)->position(), c.movedTo);
        EXPECT_TRUE(rig.flags(c.moved)->hasFixed);
        // Put it back and rebuild: the fix has been used up.
        const Vector3 original = c.moved == 2 ? Vector3{4, 0, 0} : Vector3{4, 3, 0};
        rig.point(c.moved)->SetPosition(original);
        rig.Rebuild();
        ExpectNear(rig.point(c.moved)->position(), original);
    }
}

TEST(PathBuild, ASameAxisCornerIsSampledWithTheNextCurve) {
    // P2..P3 run straight up the y axis and P4 stays within 0.5 on x, so the automatic curve
    // at P3 collapses onto the line and is not sampled there; its four pending entries become
    // the first cubic of the curve P5..P6.
    Cp open{{0, 0, 0}};
    open.curveAhead = true;
    Cp same{{0, 4, 0}};
    same.curveBehind = true;
    same.autoGen = true;
    same.protrusion = 1.0f;
    Cp open2{{0.2f, 12, 0}};
    open2.curveAhead = true;
    open2.ahead = {0, 3, 0};
    Cp close2{{4, 16, 0}};
    close2.curveBehind = true;
    close2.behind = {-3, 0, 0};
    PathRig rig(
        {{{0, -6, 0}}, {{0, -3, 0}}, open, same, {{0.2f, 8, 0}}, open2, close2, {{8, 16, 0}}});
    rig.Start();
    // The collapsed handles: H1 of P2 on P3, H0 of P3 on P2.
    ExpectNear(rig.handle(2, 1), rig.point(3)->position());
    ExpectNear(rig.handle(3, 0), rig.point(2)->position());
    EXPECT_EQ(rig.path->curveCount, 2);
    // Line: P0, P1, the placeholders P1 and P2, P4 and its placeholder, which the two-segment
    // curve's first sample (P2) overwrites: 6 - 1 + 101.
    ASSERT_EQ(rig.line().size(), 106u);
    ExpectNear(rig.line()[5], {0, 0, 0});
    ExpectNear(rig.line()[55], {0, 4, 0});
    EXPECT_TRUE(rig.path->controlPoints.empty());
}

TEST(PathBuild, DirectionComparison) {
    struct Case {
        Vector3 a, b;
        const char* result;
    };
    const std::vector<Case> cases = {
        {{1, 0, 0}, {1, 0.3f, 0}, "parallel"}, {{1, 0, 0}, {-1, 0, 0}, "inverse"},
        {{0, 2, 0}, {0.1f, -1, 0}, "inverse"}, {{1, 0, 0}, {0, 1, 0}, "not"},
        {{0, 0, 0}, {0, 0, 0}, "parallel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorPathScript::CheckParallel(c.a, c.b), c.result)
            << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y;
}

TEST(PathBuild, DataTheBuildCannotHandleIsRefusedNamingThePoint) {
    Cp openAt1{{3, 0, 0}};
    openAt1.curveAhead = true;
    Cp closeAt2{{6, 0, 0}};
    closeAt2.curveBehind = true;
    Cp autoLast{{6, 3, 0}};
    autoLast.curveBehind = true;
    autoLast.autoGen = true;
    Cp open2{{6, 0, 0}};
    open2.curveAhead = true;
    struct Case {
        std::vector<Cp> cps;
        const char* fault;
    };
    const std::vector<Case> cases = {
        {{{{0, 0, 0}}, openAt1, closeAt2}, "control point 1 (\"P1\") opens a curve"},
        {{{{0, 0, 0}}}, "at least two control points"},
        {{{{0, 0, 0}}, {{3, 0, 0}}, open2, autoLast}, "control point 3 (\"P3\") closes a curve"},
    };
    for (const Case& c : cases) {
        PathRig rig(c.cps);
        EXPECT_NE(rig.path->ValidateControlPoints().find(c.fault), std::string::npos)
            << rig.path->ValidateControlPoints();
        rig.Start();
        EXPECT_TRUE(rig.path->pathPoints.empty());
    }
    // A control point without its handles, or without its record.
    PathRig noHandle({{{0, 0, 0}}, {{3, 0, 0}}});
    noHandle.w->DestroyImmediate(noHandle.point(1)->GetChild(1)->gameObject);
    EXPECT_NE(noHandle.path->ValidateControlPoints().find("\"P1\") needs exactly two handles"),
              std::string::npos);
    PathRig noRecord({{{0, 0, 0}}, {{3, 0, 0}}});
    noRecord.w->DestroyImmediate(noRecord.flags(0));
    EXPECT_NE(noRecord.path->ValidateControlPoints().find("\"P0\") has no Points record"),
              std::string::npos);
    noRecord.Start();
    EXPECT_TRUE(noRecord.path->pathPoints.empty());
}

}  // namespace
}  // namespace beadline
