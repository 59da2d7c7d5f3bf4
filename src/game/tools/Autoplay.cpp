#include "game/tools/Autoplay.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "play/BallController.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"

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
    for (BallController* b : world.FindObjectsOfType<BallController>()) {
        if (!IsChainBall(*b)) continue;
        Vector3 at = b->transform->position();
        Vector3 d = at - from;
        d.z = 0.0f;
        float dist = d.magnitude();
        if (dist < 1.0f) continue;
        // Only a ball the shot can reach straight: the first thing the aim cast meets.
        engine::RaycastHit hit;
        Vector3 dir = d / dist;
        if (!engine::Physics::SphereCast(world, Vector3(from.x, from.y, at.z), 0.25f, dir, hit,
                                         30.0f, player.layer))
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
