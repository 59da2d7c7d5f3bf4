#include "game/tools/ChainIntegrity.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/tools/TraceWriter.h"
#include "play/BallController.h"
#include "play/BallRegistry.h"
#include "play/EditorPathScript.h"
#include "play/GameManager.h"

namespace beadline {

namespace {

// Balls that lie where the chain says they do. A ball gliding into its slot or stepping
// forward to make room passes through its neighbours' places on purpose and snaps into line
// when the step ends; a dying chain rolls off the path and is no longer played.
bool Settled(const BallController& b) {
    return b.gameObject->activeInHierarchy() && !b.isShootBall && !b.isBoomBall && !b.die &&
           b.pathFollow && !b.isMovingToPosition && !b.isMovingForward && b.scaleMagnitude > 0.0f;
}

}  // namespace

ChainIntegrity::Worst ChainIntegrity::Measure(engine::World& world) {
    struct Item {
        float x, y, z, d;
        const BallController* ball;
    };
    // Measured every frame of a run: the list keeps its storage from frame to frame.
    thread_local std::vector<Item> items;
    items.clear();
    for (const BallController* b : BallRegistry::Of(world).balls()) {
        if (!Settled(*b)) continue;
        const engine::Vector3 p = b->transform->position();
        items.push_back({p.x, p.y, p.z, b->scaleMagnitude, b});
    }
    // A sweep along x: only balls less than a diameter apart in x can overlap.
    std::sort(items.begin(), items.end(), [](const Item& l, const Item& r) {
        return l.x < r.x || (l.x == r.x && l.ball->gameObject->GetInstanceID() <
                                               r.ball->gameObject->GetInstanceID());
    });
    Worst worst;
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t j = i + 1; j < items.size(); ++j) {
            const float d = std::max(items[i].d, items[j].d);
            if (items[j].x - items[i].x >= d) break;
            const float dx = items[j].x - items[i].x, dy = items[j].y - items[i].y,
                        dz = items[j].z - items[i].z;
            const double gap = std::sqrt(double{dx} * dx + double{dy} * dy + double{dz} * dz);
            const double overlap = (d - gap) / d;
            if (overlap > worst.overlap) {
                worst.overlap = overlap;
                worst.ballA = items[i].ball->gameObject->GetInstanceID();
                worst.ballB = items[j].ball->gameObject->GetInstanceID();
            }
        }
    }
    worst.frame = world.time().frameCount();
    return worst;
}

void ChainIntegrity::EndFrame(engine::World& world) {
    const GameManager* gm = GameManager::Instance();
    const GameState state = gm ? gm->GameState() : GameState::Prepare;
    const bool playing = state == GameState::Playing;
    if (playing && !inRun_) {
        inRun_ = true;
        run_ = Worst{};
        underThreeAtRunStart_ = trace_.stats().destroysUnderThree;
    }
    if (!inRun_) return;
    if (!playing && state != GameState::Paused) {
        // The run is lost (or left): what remains is the chain rolling off the path.
        ReportRun();
        return;
    }
    if (!playing) return;
    Worst now = Measure(world);
    if (now.overlap > run_.overlap) run_ = now;
    if (now.overlap > worstEver_.overlap) worstEver_ = now;
}

void ChainIntegrity::Finish() {
    if (inRun_) ReportRun();
}

void ChainIntegrity::ReportRun() {
    inRun_ = false;
    const uint64_t underThree = trace_.stats().destroysUnderThree - underThreeAtRunStart_;
    trace_.Write("ChainIntegrity", Trace::Fields{{"overlap", std::round(run_.overlap * 1e4) / 1e4},
                                                 {"frame", run_.frame},
                                                 {"balls", {run_.ballA, run_.ballB}},
                                                 {"underThree", underThree}});
}

}  // namespace beadline
