#include "game/tools/Autoplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "play/BallController.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "screens/PauseController.h"

namespace beadline {

using engine::Vector2;
using engine::Vector3;

Autoplay::Autoplay(Settings settings) : settings_(settings), random_(settings.seed ^ 0xB07B07ull) {}

namespace {

bool IsChainBall(const BallController& b) {
    return !b.isShootBall && !b.isBoomBall && !b.die && b.gameObject->activeInHierarchy();
}

bool SameColour(const engine::Ref<BallController>& a, const BallController& b) {
    return a && a->gameObject->tag() == b.gameObject->tag();
}

constexpr float kAimRadius = 0.25f;
constexpr float kAimReach = 30.0f;
// How sure the geometry must be before a cast is left out: well above the casts' own error.
constexpr float kSure = 0.05f;

// The chain balls as seen from the shooter, for telling which balls another ball certainly
// hides: the aim cast toward a hidden ball meets the other one first, so casting toward it can
// only fail. Balls are sorted into slices of direction; a ball is entered in every slice its
// silhouette (widened by the aim sphere) reaches, so a ball hiding a direction is found among
// the few in that direction's slice.
class Shadows {
  public:
    static constexpr int kSlices = 256;

    Shadows(const std::vector<BallController*>& balls, Vector3 from, uint32_t layerMask)
        : from_(from) {
        for (BallController* b : balls) {
            if (!IsChainBall(*b)) continue;
            auto* collider = b->GetComponent<engine::SphereCollider>();
            if (!collider || !collider->inPhysicsWorld() ||
                !(layerMask & engine::Layers::Mask(b->gameObject->layer())))
                continue;
            const engine::Collider::WorldShape shape = collider->worldShape();
            Blocker k{shape.center, shape.radius + kAimRadius};
            const float dx = k.center.x - from.x, dy = k.center.y - from.y;
            const float flat = std::sqrt(dx * dx + dy * dy);
            // One that overlaps the cast's start is ignored by the cast: it hides nothing.
            if (flat <= k.reach + kSure) continue;
            const float half = std::asin(std::min(1.0f, k.reach / flat));
            const float angle = std::atan2(dy, dx);
            const int first = Slice(angle - half), count = SliceSpan(half);
            const auto index = static_cast<uint32_t>(blockers_.size());
            blockers_.push_back(k);
            for (int i = 0; i <= count; ++i)
                slices_[static_cast<size_t>((first + i) % kSlices)].push_back(index);
        }
    }

    // True when the aim cast from the shooter toward `target` (a chain ball whose shape
    // reaches `targetReach` with the aim sphere added) certainly meets another ball first.
    bool Hidden(Vector3 target, float targetReach) const {
        const float dx = target.x - from_.x, dy = target.y - from_.y;
        const float flat = std::sqrt(dx * dx + dy * dy);
        if (flat <= 0.0f) return false;
        const Vector3 dir{dx / flat, dy / flat, 0.0f};
        const Vector3 origin{from_.x, from_.y, target.z};
        const float targetEntry = flat - targetReach;
        for (uint32_t index : slices_[static_cast<size_t>(Slice(std::atan2(dy, dx)))]) {
            const Blocker& k = blockers_[index];
            const Vector3 v = k.center - origin;
            if (v == target - origin) continue;  // the target itself
            const float along = Vector3::Dot(v, dir);
            const float across2 = std::max(0.0f, Vector3::Dot(v, v) - along * along);
            const float inner = k.reach - kSure;
            if (along <= 0.0f || across2 >= inner * inner) continue;
            if (Vector3::Dot(v, v) <= (k.reach + kSure) * (k.reach + kSure)) continue;
            const float entry = along - std::sqrt(k.reach * k.reach - across2);
            if (entry + kSure < targetEntry) return true;
        }
        return false;
    }

  private:
    struct Blocker {
        Vector3 center;
        float reach;
    };
    static int Slice(float angle) {
        constexpr float kTurn = 6.2831853f;
        float t = angle / kTurn;
        t -= std::floor(t);
        return std::min(kSlices - 1, static_cast<int>(t * kSlices));
    }
    static int SliceSpan(float half) {
        return std::min(kSlices,
                        static_cast<int>(std::ceil(2.0f * half / 6.2831853f * kSlices)) + 1);
    }

    Vector3 from_;
    std::vector<Blocker> blockers_;
    std::array<std::vector<uint32_t>, kSlices> slices_;
};

}  // namespace

bool Autoplay::ChooseTarget(engine::World& world, PlayerController& player, engine::Random& random,
                            Vector3& target) {
    engine::GameObject* loaded = player.shootBall.get();
    if (!loaded) return false;
    const Vector3 from = loaded->transform->position();
    const std::string& colour = loaded->tag();
    int bestScore = -1;
    float bestTie = 0.0f;
    bool found = false;
    const std::vector<BallController*> balls = world.FindObjectsOfType<BallController>();
    // One cast per ball the shooter may see; a ball another ball certainly hides is left out
    // without one (its cast could only have met the other ball), so the choice is the same.
    const Shadows shadows(balls, from, player.layer);
    for (BallController* b : balls) {
        if (!IsChainBall(*b)) continue;
        Vector3 at = b->transform->position();
        Vector3 d = at - from;
        d.z = 0.0f;
        float dist = d.magnitude();
        if (dist < 1.0f) continue;
        if (auto* collider = b->GetComponent<engine::SphereCollider>()) {
            const engine::Collider::WorldShape shape = collider->worldShape();
            if (shape.center == at && shadows.Hidden(at, shape.radius + kAimRadius)) continue;
        }
        // Only a ball the shot can reach straight: the first thing the aim cast meets.
        engine::RaycastHit hit;
        Vector3 dir = d / dist;
        if (!engine::Physics::SphereCast(world, Vector3(from.x, from.y, at.z), kAimRadius, dir, hit,
                                         kAimReach, player.layer))
            continue;
        if (hit.gameObject != b->gameObject) continue;
        int score = 0;
        if (b->gameObject->tag() == colour) {
            score = 2 + (SameColour(b->previousBall, *b) ? 2 : 0) +
                    (SameColour(b->oldBall, *b) ? 2 : 0);
        }
        // Ties go to a random one, so the bot does not keep hitting the same spot.
        float tie = random.Range(0.0f, 1.0f);
        if (score > bestScore || (score == bestScore && tie > bestTie)) {
            bestScore = score;
            bestTie = tie;
            target = at;
            found = true;
        }
    }
    return found;
}

void Autoplay::BeginFrame(engine::World& world) {
    if (done_) return;
    auto* input = world.GetSystem<engine::Input>();
    GameManager* gm = GameManager::Instance();
    if (!input || !gm) return;
    const double now = world.time().now();

    if (gm->GameState() == GameState::GameOver) {
        if (phase_ == Phase::Holding) {
            input->Inject(engine::PointerAction::Release, aim_);
            phase_ = Phase::Waiting;
        }
        if (!countedThisRun_) {
            countedThisRun_ = true;
            ++runsFinished_;
            gameOverSince_ = now;
        }
        if (runsFinished_ >= settings_.runs) {
            done_ = true;
            return;
        }
        if (!restartAsked_ && now - gameOverSince_ >= settings_.restartDelay) {
            restartAsked_ = true;
            gm->RestartGame(0.2f);
        }
        return;
    }
    countedThisRun_ = false;
    restartAsked_ = false;

    PlayerController* player = gm->playerController.get();
    if (!player || gm->GameState() != GameState::Playing) return;
    // The bot never leaves a run paused (a press of its may land on the pause button).
    if (world.time().timeScale() == 0.0f)
        if (auto* pause = world.FindObjectOfType<PauseController>(); pause && pause->IsPaused())
            pause->Resume();

    if (phase_ == Phase::Holding) {
        if (++held_ < settings_.holdFrames) {
            input->Inject(engine::PointerAction::Move, aim_);
        } else {
            input->Inject(engine::PointerAction::Release, aim_);
            phase_ = Phase::Waiting;
            readySince_ = -1.0;
            ++shots_;
        }
        return;
    }

    bool ready = player->isPlay && !player->isDie && player->shootBall && !player->shoot &&
                 player->canShoot && !player->isScaleUp;
    if (!ready) {
        readySince_ = -1.0;
        return;
    }
    if (readySince_ < 0.0) readySince_ = now;
    if (now - readySince_ < settings_.thinkSeconds) return;

    Vector3 target;
    if (!ChooseTarget(world, *player, random_, target)) {
        // Nothing in reach: a shot straight up the field, off the walls.
        Vector3 from = player->shootBall->transform->position();
        float angle = random_.Range(-0.6f, 0.6f);
        target = from + Vector3(std::sin(angle), std::cos(angle), 0.0f) * 6.0f;
    }
    engine::Camera* cam = engine::Camera::main(world);
    if (!cam) return;
    Vector3 screen = cam->WorldToScreenPoint(target);
    aim_ = Vector2(screen.x, screen.y);
    input->Inject(engine::PointerAction::Press, aim_);
    phase_ = Phase::Holding;
    held_ = 0;
}

}  // namespace beadline
