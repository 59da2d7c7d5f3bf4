#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace beadline {

class GameManager;
class Points;

// The track of a level. Every child of the path object is a control point (with a Points
// record and two handle children); when the path starts it turns them into the waypoints the
// balls follow and the visible line strip. Balls only read pathPoints, by index: index 0 is the
// spawn end, the last index the end of the path.
class EditorPathScript : public engine::Component {
  public:
    // --- editor aids ---
    bool takeScreenShot = false;
    engine::Color rayColor = engine::Color::white();
    std::vector<engine::Ref<engine::Transform>> pathObjects;
    std::array<engine::Ref<engine::GameObject>, 2> canvas{};
    engine::Ref<engine::GameObject> parent;
    std::vector<engine::Ref<engine::Transform>> theArray;
    engine::Ref<GameManager> gameManager;
    engine::Vector3 centerPoint;
    engine::Ref<engine::GameObject> plane;

    // --- output: waypoints in world space ---
    std::vector<engine::Vector3> pathPoints;

    // --- the visible track ---
    std::shared_ptr<engine::Material> lineMaterial;
    engine::Color colorLineRender = engine::Color::white();
    float widthLineRender = 0.2f;
    // The path object's own line renderer (found or added when the path starts).
    engine::Ref<engine::LineRenderer> lineRenderer;
    int layerOrder = 0;

    // --- building ---
    std::vector<engine::Ref<engine::GameObject>> controlPoints;
    int curveCount = 0;
    int SEGMENT_COUNT = 50;
    int numberPointsCurve = 0;

    void Start() override;
    void Update() override;

    // Builds the track and pathPoints from the control points. Expects an empty line and an
    // empty controlPoints list. Skips the build (leaving pathPoints empty) when a control point
    // lacks its Points record or its two handles.
    void DrawLineRender();
    std::vector<engine::Vector3> DrawCurve(
        const std::vector<engine::Ref<engine::GameObject>>& objects);
    static engine::Vector3 CalculateCubicBezierPoint(float t, engine::Vector3 p0,
                                                     engine::Vector3 p1, engine::Vector3 p2,
                                                     engine::Vector3 p3);
    static void CalculateMidPoint(engine::Vector3 pointA, engine::Vector3 pointB,
                                  engine::Vector3 direction1, engine::Vector3 direction2,
                                  float distanceFromLine, engine::Vector3& directionOut1,
                                  engine::Vector3& directionOut2);
    void AutoSetVectorTangent(int j, bool& isSameAsix);
    static std::string CheckParallel(engine::Vector3 direction1, engine::Vector3 direction2);
    bool CheckSameAxis(engine::Vector3 direction1, engine::Vector3 direction2, int j) const;
    void FindErrorPoint() {}

    // Why a path cannot be built, or empty when it can: names the first control point that
    // lacks a Points record or two handles, or opens a curve at index 0 or 1.
    std::string ValidateControlPoints() const;

    // The four-step thinning of raw waypoints: duplicates, close points to a reference, and
    // close neighbours (closer than 1 world unit) go.
    static std::vector<engine::Vector3> ThinWayPoints(std::vector<engine::Vector3> raw);

    // Total length of the waypoint polyline.
    float PathLength() const;
};

}  // namespace beadline
