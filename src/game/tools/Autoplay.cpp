#include "game/tools/Autoplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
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

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

constexpr float kAimRadius = 0.25f;
constexpr float kAimReach = 30.0f;
// How sure the geometry must be before a cast is left out: well above the casts' own error.
constexpr float kSure = 0.05f;

// The shooter's view is cut into slices of direction, the same for every choice.
constexpr int kSlices = 256;
// What the lists below hold at most in all but the longest chains.
constexpr size_t kRoomForBalls = 256;
constexpr size_t kRoomPerSlice = 64;
int Slice(float angle) {
    constexpr float kTurn = 6.2831853f;
    float t = angle / kTurn;
    t -= std::floor(t);
    return std::min(kSlices - 1, static_cast<int>(t * kSlices));
}
// How many slices past the first one an angle of `2 * half` reaches into at most.
int SliceSpan(float half) {
    return std::min(kSlices, static_cast<int>(std::ceil(2.0f * half / 6.2831853f * kSlices)) + 1);
}

// The chain balls as seen from the shooter, for telling which balls another ball certainly
// hides: the aim cast toward a hidden ball meets the other one first, so casting toward it can
// only fail. Balls are sorted into slices of direction; a ball is entered in every slice its
// silhouette (widened by the aim sphere) reaches, so a ball hiding a direction is found among
// the few in that direction's slice.
class Shadows {
  public:
    // Room for a long chain from the start, so that a choice in the middle of a run does not
    // have to grow a list.
    Shadows() {
        blockers_.reserve(kRoomForBalls);
        for (auto& slice : slices_)
            slice.reserve(kRoomPerSlice);
    }

    // Sorts the balls in again; the lists keep their storage from one choice to the next.
    void Rebuild(const engine::ObjectsOfType<BallController>& balls, Vector3 from,
                 uint32_t layerMask) {
        from_ = from;
        blockers_.clear();
        for (auto& slice : slices_)
            slice.clear();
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

    Vector3 from_{};
    std::vector<Blocker> blockers_;
    std::array<std::vector<uint32_t>, kSlices> slices_;
};

// Everything the aim cast can meet (every collider of the physics world on the aim's layers,
// not only chain balls), sorted into the same slices, for telling which balls certainly stand
// in the open: the cast toward such a ball meets nothing before it, so it can only hit it, and
// casting is left out. A collider is entered in every slice its silhouette reaches, widened by
// the aim sphere, the margin and a little turn more, so that none that might stand in the way
// is missed; one that reaches round the shooter is checked for every ball. When what was found
// is not the whole of the physics world, nothing is taken as clear.
class Sightlines {
  public:
    Sightlines() {
        blockers_.reserve(kRoomForBalls);
        around_.reserve(kRoomPerSlice);
        boxes_.reserve(kRoomPerSlice);
        for (auto& slice : slices_)
            slice.reserve(kRoomPerSlice);
    }

    void Rebuild(engine::World& world, Vector3 from, uint32_t layerMask) {
        from_ = from;
        usable_ = false;
        blockers_.clear();
        boxes_.clear();
        around_.clear();
        for (auto& slice : slices_)
            slice.clear();
        const engine::PhysicsWorld* physics = world.GetSystem<engine::PhysicsWorld>();
        if (!physics) return;
        size_t inWorld = 0;
        for (engine::Collider* c : world.FindObjectsOfType<engine::Collider>()) {
            if (!c->inPhysicsWorld()) continue;
            ++inWorld;
            const engine::Collider::WorldShape shape = c->worldShape();
            const bool sphere = shape.kind == engine::ColliderShape::Sphere;
            // One the physics world leaves out of queries is left out here only by a cast.
            if (!std::isfinite(shape.center.x) || !std::isfinite(shape.center.y) ||
                !std::isfinite(shape.center.z) || !std::isfinite(shape.radius) ||
                !std::isfinite(shape.halfExtents.x) || !std::isfinite(shape.halfExtents.y) ||
                !std::isfinite(shape.halfExtents.z) || !std::isfinite(shape.rotation.x) ||
                !std::isfinite(shape.rotation.y) || !std::isfinite(shape.rotation.z) ||
                !std::isfinite(shape.rotation.w))
                return;
            if (!(layerMask & engine::Layers::Mask(c->gameObject->layer()))) continue;
            if (!sphere) {
                // Walls are long and thin: a ball round one would reach over half the field.
                // Boxes are few and are checked for every ball, as boxes.
                const engine::Quaternion q = shape.rotation;
                const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
                if (!(std::abs(norm - 1.0f) < 1.0e-3f)) return;
                const engine::Quaternion unit{q.x / norm, q.y / norm, q.z / norm, q.w / norm};
                const float grow = kAimRadius + kSure;
                const engine::Quaternion toLocal = engine::Quaternion::Inverse(unit);
                const bool turned = !(toLocal.x == 0.0f && toLocal.y == 0.0f && toLocal.z == 0.0f &&
                                      toLocal.w == 1.0f);
                boxes_.push_back(
                    {shape.center, toLocal, shape.halfExtents + Vector3(grow, grow, grow), turned});
                continue;
            }
            Blocker k{c, shape.center, shape.radius + kAimRadius};
            const auto index = static_cast<uint32_t>(blockers_.size());
            blockers_.push_back(k);
            const float dx = k.center.x - from.x, dy = k.center.y - from.y;
            const float flat = std::sqrt(dx * dx + dy * dy);
            const float wide = k.reach + kSure;
            if (flat <= 2.0f * wide) {
                around_.push_back(index);
                continue;
            }
            const float half = std::asin(wide / flat) + kTurnMargin;
            const int first = Slice(std::atan2(dy, dx) - half), count = SliceSpan(half);
            for (int i = 0; i <= count; ++i)
                slices_[static_cast<size_t>((first + i) % kSlices)].push_back(index);
        }
        usable_ = inWorld == physics->colliderCount();
    }

    // True when the aim cast from the shooter toward `at`, the centre of `target` (a sphere
    // reaching `targetReach` with the aim sphere added), certainly hits it: the cast does not
    // start inside it, reaches it within `castReach`, and meets nothing else before it.
    bool Clear(const engine::Collider* target, Vector3 at, float targetReach,
               float castReach) const {
        if (!usable_) return false;
        const float dx = at.x - from_.x, dy = at.y - from_.y;
        const float flat = std::sqrt(dx * dx + dy * dy);
        if (!(flat > targetReach + kSure)) return false;
        const float targetEntry = flat - targetReach;
        if (!(targetEntry + kSure < castReach)) return false;
        bool found = false;
        const Vector3 dir{dx / flat, dy / flat, 0.0f};
        const Vector3 origin{from_.x, from_.y, at.z};
        const auto open = [&](uint32_t index) {
            const Blocker& k = blockers_[index];
            if (k.collider == target) {
                found = true;
                return true;
            }
            const Vector3 v = k.center - origin;
            const float vv = Vector3::Dot(v, v);
            const float inner = k.reach - kSure, outer = k.reach + kSure;
            // A ball the cast starts well inside of is one the cast passes over.
            if (vv < inner * inner) return true;
            if (!(vv > outer * outer)) return false;
            const float along = Vector3::Dot(v, dir);
            if (along <= 0.0f) return true;  // behind the start: the cast moves away from it
            const float across2 = std::max(0.0f, vv - along * along);
            if (across2 >= outer * outer) return true;
            return along - std::sqrt(outer * outer - across2) > targetEntry + kSure;
        };
        // The stretch of the cast up to (a little past) where it meets the target: a box whose
        // widened self it does not cross is not met before.
        const Vector3 stop = origin + dir * (targetEntry + kSure);
        for (const Box& box : boxes_)
            if (Crosses(box, origin, stop)) return false;
        for (uint32_t index : around_)
            if (!open(index)) return false;
        for (uint32_t index : slices_[static_cast<size_t>(Slice(std::atan2(dy, dx)))])
            if (!open(index)) return false;
        // The target itself must have been among them, or what was gathered is not the world.
        return found;
    }

  private:
    // Well above the error of the angles worked out in float.
    static constexpr float kTurnMargin = 2.0e-3f;
    struct Blocker {
        const engine::Collider* collider;
        Vector3 center;
        float reach;  // the sphere's radius and the aim sphere's
    };

    // A box on its own axes, grown by the aim sphere and the margin on every side.
    struct Box {
        Vector3 center;
        engine::Quaternion toLocal;
        Vector3 half;
        bool turned;  // toLocal is not the identity
    };
    // Whether the segment from `a` to `b` enters the grown box (or touches it). Everything
    // here is finite: boxes that are not are refused when gathered, and so are targets.
    static bool Crosses(const Box& box, Vector3 a, Vector3 b) {
        // Walls stand square to the field: for them the turn is left out (it would change
        // nothing).
        const Vector3 p = box.turned ? box.toLocal * (a - box.center) : a - box.center;
        const Vector3 q = box.turned ? box.toLocal * (b - box.center) : b - box.center;
        const float from[3] = {p.x, p.y, p.z}, to[3] = {q.x, q.y, q.z},
                    half[3] = {box.half.x, box.half.y, box.half.z};
        float enter = 0.0f, leave = 1.0f;
        for (int i = 0; i < 3; ++i) {
            const float d = to[i] - from[i];
            if (d == 0.0f) {
                if (std::abs(from[i]) > half[i]) return false;
                continue;
            }
            float t0 = (-half[i] - from[i]) / d, t1 = (half[i] - from[i]) / d;
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            if (enter > leave) return false;
        }
        return true;
    }

    Vector3 from_{};
    bool usable_ = false;
    std::vector<Box> boxes_;
    std::vector<Blocker> blockers_;
    std::vector<uint32_t> around_;
    std::array<std::vector<uint32_t>, kSlices> slices_;
};

}  // namespace

bool Autoplay::Preset(const std::string& name, Skill& out) {
    // See docs/headless.md for how these were set: the novice loses the serpent at the game's
    // first tuning in about the time a slow person does, the expert plays near the bot's own
    // best, and the casual player sits between them.
    static const Skill presets[] = {
        {"novice", 5.0, 1.3, 0.4, 0.35},
        {"casual", 2.0, 0.8, 0.25, 0.12},
        {"expert", 0.8, 0.45, 0.1, 0.03},
    };
    for (const Skill& p : presets) {
        if (p.name == name) {
            out = p;
            return true;
        }
    }
    return false;
}

bool Autoplay::ParseSkill(const std::string& text, Skill& out, std::string& error) {
    if (Preset(text, out)) return true;
    double v[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find('/', start);
        if ((comma == std::string::npos) != (i == 3)) {
            error = "--skill expects novice, casual, expert or AIM/REACTION/SPREAD/MISTAKE, got '" +
                    text + "'";
            return false;
        }
        const std::string part =
            text.substr(start, comma == std::string::npos ? comma : comma - start);
        char* end = nullptr;
        v[i] = std::strtod(part.c_str(), &end);
        if (part.empty() || !end || *end != '\0' || !std::isfinite(v[i])) {
            error = "--skill: '" + part + "' is not a number";
            return false;
        }
        start = comma + 1;
    }
    if (v[0] < 0 || v[0] > 45 || v[1] < 0 || v[1] > 10 || v[2] < 0 || v[2] > 10 || v[3] < 0 ||
        v[3] > 1) {
        error =
            "--skill: expected an aim error of 0 to 45 degrees, a reaction and spread of 0 to "
            "10 seconds and a mistake chance of 0 to 1, got '" +
            text + "'";
        return false;
    }
    out = Skill{text, v[0], v[1], v[2], v[3]};
    return true;
}

double Autoplay::Normal() {
    // Box-Muller on the bot's own numbers: 1 - u keeps the logarithm finite.
    const double u = 1.0 - static_cast<double>(random_.Range(0.0f, 1.0f)) * 0.999999;
    const double v = static_cast<double>(random_.Range(0.0f, 1.0f));
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

bool Autoplay::ChooseTarget(engine::World& world, PlayerController& player, engine::Random& random,
                            Vector3& target, double mistakeChance) {
    engine::GameObject* loaded = player.shootBall.get();
    if (!loaded) return false;
    const Vector3 from = loaded->transform->position();
    const std::string& colour = loaded->tag();
    int bestScore = -1;
    float bestTie = 0.0f;
    bool found = false;
    const auto balls = world.FindObjectsOfType<BallController>();
    // One cast per ball the shooter may see; a ball another ball certainly hides is left out
    // without one (its cast could only have met the other ball), so the choice is the same.
    // Kept across choices (and bots: it is rebuilt each time) so that choosing allocates nothing.
    static thread_local Shadows shadows;
    shadows.Rebuild(balls, from, player.layer);
    // And a ball certainly in the open is taken as hit without one. A cast first brings the
    // physics world up to date with the scene (later ones find nothing to do): when the first
    // ball is taken without one, that is done on its own, so the world is left as it always was.
    static thread_local Sightlines sightlines;
    sightlines.Rebuild(world, from, player.layer);
    engine::PhysicsWorld* physics = world.GetSystem<engine::PhysicsWorld>();
    bool synced = false;
    // A slip: this time any ball in sight will do, whatever its colour.
    const bool slip = mistakeChance > 0.0 && random.Range(0.0f, 1.0f) < mistakeChance;
    for (BallController* b : balls) {
        if (!IsChainBall(*b)) continue;
        Vector3 at = b->transform->position();
        Vector3 d = at - from;
        d.z = 0.0f;
        float dist = d.magnitude();
        if (dist < 1.0f) continue;
        bool clear = false;
        if (auto* collider = b->GetComponent<engine::SphereCollider>()) {
            const engine::Collider::WorldShape shape = collider->worldShape();
            if (shape.center == at) {
                if (shadows.Hidden(at, shape.radius + kAimRadius)) continue;
                clear =
                    physics && sightlines.Clear(collider, at, shape.radius + kAimRadius,
                                                std::min(kAimReach, engine::Physics::MaxDistance));
            }
        }
        if (clear) {
            if (!synced) physics->SyncTransforms();
            synced = true;
        } else {
            // Only a ball the shot can reach straight: the first thing the aim cast meets.
            engine::RaycastHit hit;
            const Vector3 origin(from.x, from.y, at.z), dir = d / dist;
            // A cast brings the physics world up to date unless it refuses what it is given.
            synced = synced || (Finite(origin) && Finite(dir));
            if (!engine::Physics::SphereCast(world, origin, kAimRadius, dir, hit, kAimReach,
                                             player.layer))
                continue;
            if (hit.gameObject != b->gameObject) continue;
        }
        int score = 0;
        if (slip) {
            // Every ball in sight ties; the tie-break below picks one at random.
        } else if (b->gameObject->tag() == colour) {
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
    // Once a level's goal is met no ball comes to push the chain along: a ball of a colour
    // that matches nothing would only lengthen what is left, so it goes to a wall instead.
    if (found && bestScore == 0 && player.GoalReached()) return false;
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
    const Skill* skill = settings_.skill ? &*settings_.skill : nullptr;
    if (readySince_ < 0.0) {
        readySince_ = now;
        thinkSeconds_ = settings_.thinkSeconds;
        if (skill) {
            // Nobody reacts in no time: the wait is at least a tenth of a second.
            thinkSeconds_ =
                std::max(0.1, skill->reactionSeconds + skill->reactionSpread * Normal());
        }
    }
    if (now - readySince_ < thinkSeconds_) return;

    Vector3 target;
    if (!ChooseTarget(world, *player, random_, target, skill ? skill->mistakeChance : 0.0)) {
        // Nothing in reach: a shot straight up the field, off the walls.
        Vector3 from = player->shootBall->transform->position();
        float angle = random_.Range(-0.6f, 0.6f);
        target = from + Vector3(std::sin(angle), std::cos(angle), 0.0f) * 6.0f;
    }
    if (skill && skill->aimErrorDegrees > 0.0) {
        // The hand misses by an angle round the shooter, as a finger's aim does.
        const Vector3 from = player->shootBall->transform->position();
        const double a = skill->aimErrorDegrees * Normal() * 3.141592653589793 / 180.0;
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        const Vector3 d = target - from;
        target = from + Vector3(d.x * c - d.y * s, d.x * s + d.y * c, d.z);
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
