#include "play/PathEnd.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "play/BallController.h"
#include "play/EditorPathScript.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "state/SoundManager.h"

using namespace engine;

namespace beadline {

namespace {
// The distance, in spacings, of no ball at all.
constexpr float kFar = 1.0e9f;
}  // namespace

std::shared_ptr<Texture> PathEnd::HoleTexture(int size, Color rim) {
    auto t = Texture::Create(size, size);
    const float c = (size - 1) * 0.5f, r = size * 0.5f;
    const Color well = Color::FromHex(0x05060F);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / r;
            if (d > 1.0f) continue;
            Color p;
            if (d < 0.72f) {
                // The well darkens toward its middle.
                const float k = 0.55f + 0.45f * (1.0f - d / 0.72f);
                p = Color(well.r, well.g, well.b, 1.0f);
                p = Color::Lerp(Color(0.16f, 0.17f, 0.28f, 1.0f), p, k);
            } else if (d < 0.86f) {
                p = rim;  // the lip, in the track's colour
            } else {
                // A soft shadow round the lip.
                p = Color(0, 0, 0, 0.55f * (1.0f - (d - 0.86f) / 0.14f));
            }
            t->SetPixel(x, y, p);
        }
    return t;
}

bool PathEnd::FindMouth(Vector3& mouth) const {
    const PlayerController* pc = player.get();
    if (!pc || !pc->path || !pc->plane) return false;
    const auto* script = pc->path->GetComponent<EditorPathScript>();
    if (!script || script->pathPoints.empty()) return false;
    const float planeZ = pc->plane->transform->position().z;
    const std::vector<Vector3>& points = script->pathPoints;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].z < planeZ) continue;
        if (i == 0) {
            mouth = points[0];
        } else {
            // Between the last waypoint in front of the plane and this one.
            const Vector3 a = points[i - 1], b = points[i];
            const float t = b.z > a.z ? (planeZ - a.z) / (b.z - a.z) : 1.0f;
            mouth = a + (b - a) * Mathf::Clamp01(t);
        }
        return true;
    }
    mouth = points.back();
    return true;
}

void PathEnd::LateUpdate() {
    PlayerController* pc = player.get();
    if (!pc || !hole) return;
    // Placed again when the level (its path object) or its waypoints change.
    const void* path = pc->path.get();
    const auto* script = path ? pc->path->GetComponent<EditorPathScript>() : nullptr;
    const size_t n = script ? script->pathPoints.size() : 0;
    if (path != placedFor_ || n != placedPoints_) {
        Vector3 mouth;
        const bool found = FindMouth(mouth);
        if (found) {
            const float planeZ = pc->plane->transform->position().z;
            // Just in front of the plane, so the plane hides what has sunk behind it.
            hole->transform->SetPosition({mouth.x, mouth.y, planeZ - 0.05f});
            // The lip takes the track's colour (the well is dark enough to stay dark).
            rimColor_ = script ? script->colorLineRender.WithAlpha(1.0f) : Color::white();
            if (auto* sr = hole->GetComponent<SpriteRenderer>()) sr->color = rimColor_;
        }
        if (hole->activeSelf() != found) hole->SetActive(found);
        placedFor_ = path;
        placedPoints_ = n;
    }
    // One pass over the balls: each one's fade, and the front ball's distance to the end for
    // the warning (measured only while a run is played, as the warning reads it only then).
    // Fading only writes the balls' colours, so the plane found here stays the plane.
    const GameObject* plane = pc->plane.get();
    const float planeZ = plane ? plane->transform->position().z : 0.0f;
    const ToEnd end = Playing() ? MeasureToEnd() : ToEnd{};
    float front = kFar;
    for (BallController* ball : world().FindObjectsOfType<BallController>()) {
        const Vector3 at = ball->transform->position();
        if (end.points) front = Nearer(end, toEnd_, *ball, at, front);
        if (!plane) continue;
        auto* sr = ball->GetComponent<SpriteRenderer>();
        if (!sr) continue;
        const float depth = at.z - planeZ;
        const float alpha = depth <= 0.0f ? 1.0f : Mathf::Clamp01(1.0f - depth / fadeDepth);
        if (sr->color.a != alpha) sr->color.a = alpha;
    }
    Warn(front);
}

}  // namespace beadline

namespace beadline {

PathEnd::ToEnd PathEnd::MeasureToEnd() const {
    const PlayerController* pc = player.get();
    if (!pc || !pc->path) return {};
    const auto* script = pc->path->GetComponent<EditorPathScript>();
    if (!script || script->pathPoints.empty()) return {};
    const std::vector<Vector3>& points = script->pathPoints;
    if (measuredFor_ != pc->path.get() || measuredPoints_ != points.size()) {
        toEnd_.assign(points.size(), 0.0f);
        for (size_t i = points.size() - 1; i-- > 0;)
            toEnd_[i] = toEnd_[i + 1] + Vector3::Distance(points[i], points[i + 1]);
        measuredFor_ = pc->path.get();
        measuredPoints_ = points.size();
    }
    // The run is lost when a ball heads for the last waypoint, that is, once it passes the one
    // before it: that is the end the warning measures to.
    return {&points, pc->path.get(), points.size() >= 2 ? points.size() - 2 : 0};
}

float PathEnd::Nearer(const ToEnd& end, const std::vector<float>& toEnd, const BallController& ball,
                      Vector3 at, float best) {
    // Every test here only reads, so the cheap ones come first: most balls are behind the
    // front one and leave at the bound below, before their path handle is looked up.
    if (ball.scaleMagnitude <= 0.0f) return best;
    const std::vector<Vector3>& points = *end.points;
    // A ball heads for its current waypoint; what lies beyond it is measured along the path.
    const size_t id = static_cast<size_t>(
        std::clamp(ball.currentWayPointID, 0, static_cast<int>(points.size()) - 1));
    auto counts = [&] {
        return !ball.isShootBall && !ball.isBoomBall && ball.pathName == end.path;
    };
    if (id > end.lossAt) return counts() ? std::min(best, 0.0f / ball.scaleMagnitude) : best;
    // What lies beyond the waypoint alone is no more than the whole (the rounding of each
    // step keeps the order), so a ball already no nearer by it needs no distance worked out:
    // most balls are behind the front one.
    if (!((toEnd[id] - toEnd[end.lossAt]) / ball.scaleMagnitude < best)) return best;
    if (!counts()) return best;
    const float left = Vector3::Distance(at, points[id]) + toEnd[id] - toEnd[end.lossAt];
    return std::min(best, left / ball.scaleMagnitude);
}

float PathEnd::FrontBallSpacings() const {
    const ToEnd end = MeasureToEnd();
    if (!end.points) return kFar;
    float best = kFar;
    for (const BallController* ball : world().FindObjectsOfType<BallController>())
        best = Nearer(end, toEnd_, *ball, ball->transform->position(), best);
    return best;
}

bool PathEnd::Playing() const {
    const PlayerController* pc = player.get();
    const GameManager* gm = GameManager::Instance();
    return pc && gm && gm->GameState() == GameState::Playing && !pc->isDie;
}

void PathEnd::Warn(float front) {
    inDanger_ = Playing() && front <= dangerSpacings;
    if (inDanger_ && time().now() - lastWarning_ >= dangerSoundInterval) {
        lastWarning_ = time().now();
        if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(sound->danger);
    }
    auto* sr = hole ? hole->GetComponent<SpriteRenderer>() : nullptr;
    if (!sr) return;
    if (GameObject* glow = dangerGlow.get(); glow && glow->activeSelf() != inDanger_)
        glow->SetActive(inDanger_);
    if (inDanger_) {
        // Twice a second, on the game clock: a paused game holds the pulse where it is.
        const float beat =
            0.5f + 0.5f * std::sin(static_cast<float>(time().now()) * 4.0f * Mathf::PI);
        const float grow = 1.0f + 0.22f * beat;
        hole->transform->SetLocalScale({grow, grow, 1.0f});
        sr->color = Color::Lerp(rimColor_, Color::FromHex(0xFF3B3B), 0.45f + 0.55f * beat);
        if (GameObject* glow = dangerGlow.get())
            if (auto* g = glow->GetComponent<SpriteRenderer>())
                g->color = Color::FromHex(0xFF3B3B).WithAlpha(0.45f + 0.5f * beat);
    } else if (hole->transform->localScale().x != 1.0f || sr->color != rimColor_) {
        hole->transform->SetLocalScale(Vector3::one());
        sr->color = rimColor_;
    }
}

}  // namespace beadline
