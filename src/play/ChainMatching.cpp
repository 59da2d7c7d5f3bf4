// Matching and its aftermath: a colour run is destroyed from its node ball outward, the stretch
// ahead of the gap stops, and a gap whose two sides share a colour is closed by pulling the
// stretch ahead back. A pull-back that joins three or more of one colour is a combo; a bomb
// clears a radius and then closes its gaps one after another.
#include <algorithm>
#include <unordered_set>

#include "base/Trace.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/World.h"
#include "play/BallController.h"
#include "play/BallRegistry.h"
#include "play/ChainStructure.h"
#include "play/ChainSupport.h"
#include "play/PlayerController.h"

namespace beadline {

using engine::Vector3;

void BallController::DestroySameColorBall(bool callNextMoveBack) {
    Destruction record;
    DestroySameColorBall(callNextMoveBack, record);
}

void BallController::DestroyForward(bool callNextMoveBack) {
    Destruction record;
    DestroyForward(callNextMoveBack, record);
}

void BallController::DestroyBackward(bool callNextMoveBack) {
    Destruction record;
    DestroyBackward(callNextMoveBack, record);
}

void BallController::DestroySameColorBall(bool callNextMoveBack, Destruction& record) {
    const uint64_t node = chain::IdOf(*this);
    if (currentWayPointID < LastWaypoint())
        CreateScoreEffect(transform->position(), sameColorRange);
    DestroyForward(callNextMoveBack, record);
    DestroyBackward(callNextMoveBack, record);
    chain::PlaySlot(&SoundManager::destroyBallSound);
    Unlink();
    LeavePlay();
    ++record.removed;
    const int count = record.removed;
    if (PlayerController* shooter = Shooter()) shooter->NoteCleared(count);
    Trace::EmitWith(world(), "Destroy", [&] {
        return Trace::Fields{{"node", node}, {"count", count}};
    });
}

void BallController::DestroyForward(bool callNextMoveBack, Destruction& record) {
    if (BallController* ahead = previousBall.get()) {
        if (!ahead->SameColor(*this)) {
            // The stretch ahead of the run stops until something rejoins it.
            ahead->SetInterrupted(true, false);
            record.gapAhead = ahead;
        } else {
            ahead->SetOldColorBall(oldColorBall);
            ahead->DestroyForward(callNextMoveBack, record);
        }
    }
    if (!isNodeBall) {
        Unlink();
        LeavePlay();
        ++record.removed;
    }
}

void BallController::DestroyBackward(bool callNextMoveBack, Destruction& record) {
    BallController* behind = oldBall.get();
    const bool isRear = !behind || !behind->SameColor(*this);
    // The two sides of the gap the run leaves, read from the chain as it stands: ahead, the
    // ball the destruction found ahead of the run, or the rear of the stretch ahead when the
    // run was the front of its own; behind, the ball behind the run, or the front of the
    // stretch behind when the run was the rear of its own. Colour links reach across gaps too,
    // but are kept loosely and can name a ball that has since moved elsewhere in the chain.
    engine::Ref<BallController> p;
    engine::Ref<BallController> o;
    if (isRear) {
        if (chain::OnPath(record.gapAhead))
            p = record.gapAhead;
        else if (record.gapAhead == nullptr)
            p = chain::RearAhead(*this);
        o = behind ? behind : chain::FrontBehind(*this);
        if (o && !chain::OnPath(o.get())) o = nullptr;
    } else {
        p = chain::InChain(previousColorBall.get()) ? previousColorBall : nullptr;
    }
    bool pullBackStarted = false;
    if (isRear && p && o && p != o && p->SameColor(*o) && chain::ArcOf(*p) > chain::ArcOf(*o)) {
        p->move = false;
        p->StartPullBack(*o);
        pullBackStarted = true;
    } else if (isRear && p && o && !p->SameColor(*o)) {
        // The colour links bridge the gap, so the runs on both sides know each other.
        p->SetOldColorBall(o);
        o->SetPreviousColorBall(p);
    } else if (behind && !behind->SameColor(*this) && !p) {
        behind->SetPreviousColorBall(nullptr);
    }
    behind = oldBall.get();
    if (behind && behind->SameColor(*this)) {
        behind->DestroyBackward(callNextMoveBack, record);
    } else if (!pullBackStarted) {
        if (PlayerController* shooter = Shooter()) {
            if (callNextMoveBack)
                shooter->EndMoveBack();
            else
                shooter->onEndCollision();
        }
    }
    if (!isNodeBall) {
        LeavePlay();
        ++record.removed;
    }
}

void BallController::StartPullBack(BallController& target) {
    isMoveBack = true;
    pullBackTarget_ = &target;
    MoveBack(true);
}

void BallController::MoveBack(bool isMove) {
    int guard = 0;
    for (BallController* b = this; b && guard++ < chain::kMaxWalk; b = b->previousBall.get()) {
        // A ball still registered for another pull-back (one whose driver left play) is
        // released first: registered twice it would head two waypoints back and hear every
        // pull-back event twice.
        if (isMove && b->inPullBack_) b->LeavePullBack();
        b->moveBack = isMove;
        if (!isMove) continue;
        b->inPullBack_ = true;
        b->pullBackDriver_ = this;
        PlayerController::StartMoveback.Subscribe(b, &BallController::BeginMoveBack);
        PlayerController::FinishMoveBack.Subscribe(b, &BallController::StopMoveBack);
        b->currentWayPointID = std::max(b->currentWayPointID - 1, 0);
        b->StopAllRoutines();
        if (b->isMovingForward) {
            b->isMovingForward = false;
            b->isMoveToward = false;
        }
        if (!b->gameObject->activeInHierarchy())
            if (PlayerController* shooter = Shooter()) shooter->onEndCollision();
    }
    if (PlayerController* shooter = Shooter())
        shooter->BeginMoveBack();
    else
        PlayerController::StartMoveback.Raise();
}

void BallController::BeginMoveBack() {
    isMovingBack = true;
}

void BallController::StopMoveBack() {
    // The pull-back that finishes has given up its driver's flag before the event; a ball
    // whose own driver still drives belongs to another pull-back of the same hit.
    BallController* driver = pullBackDriver_.get();
    if (driver && driver != this && driver->isMoveBack && chain::InChain(driver)) return;
    PlayerController::StartMoveback.Unsubscribe(this, &BallController::BeginMoveBack);
    PlayerController::FinishMoveBack.Unsubscribe(this, &BallController::StopMoveBack);
    inPullBack_ = false;
    pullBackDriver_ = nullptr;
    isMovingBack = false;
    ++currentWayPointID;
    if (Waypoints()) currentWayPointID = std::min(currentWayPointID, LastWaypoint());
}

void BallController::LeavePullBack() {
    if (!inPullBack_) return;
    pullBackDriver_ = nullptr;
    StopMoveBack();
    moveBack = false;
}

void BallController::ReleasePulledStretch() {
    for (BallController* b : BallRegistry::Of(world()).balls())
        if (b != this && b->inPullBack_ && b->pullBackDriver_ == this) b->LeavePullBack();
}

void BallController::WaitMoveBack(bool isWait, int order) {
    if (isWait) {
        orderMoveBack = order;
        PlayerController::BeginNextMoveBack.Subscribe(this, &BallController::BeginNextMoveBack);
    } else {
        PlayerController::BeginNextMoveBack.Unsubscribe(this, &BallController::BeginNextMoveBack);
    }
}

void BallController::BeginNextMoveBack() {
    --orderMoveBack;
    if (orderMoveBack >= 1) return;
    PlayerController::BeginNextMoveBack.Unsubscribe(this, &BallController::BeginNextMoveBack);
    // Its turn has come: the gap behind it is closed if the stretch behind still ends in its
    // colour.
    BallController* behind = !oldBall ? chain::FrontBehind(*this) : nullptr;
    if (behind && behind->SameColor(*this)) StartPullBack(*behind);
}

void BallController::StopPullBallBack(BallController& other) {
    BallController& f = other;
    PlayerController* shooter = Shooter();
    if (chain::StretchAheadReaches(this, &f)) {
        AbandonPullBack();
        return;
    }
    isMoveBack = false;
    pullBackTarget_ = nullptr;
    MoveBack(false);
    isMovingBack = false;
    if (shooter)
        shooter->StopMoveBack();
    else
        PlayerController::FinishMoveBack.Raise();
    SetInterrupted(f.isInterrupted, false);
    oldBall = &f;
    f.previousBall = this;
    f.SetPreviousColorBall(previousColorBall);
    SetOldColorBall(f.oldColorBall);
    // The joined run counted in the chain, not from the two recorded lengths.
    const int n = chain::RunLength(*this);
    newRange = n;
    if (n < 3) {
        FixBeforeMove(f.transform->position(), f.currentWayPointID);
        if (shooter) {
            shooter->EndMoveBack();
            shooter->comboScore = 0;
        }
        ResetColorRange();
        return;
    }

    destroy = true;
    isNodeBall = true;
    const int combo = shooter ? ++shooter->comboScore : 1;
    const chain::Tuning tuning = chain::CurrentTuning();
    int64_t coins = 0;
    if (combo >= tuning.earnCoinAtComboScore) {
        switch (tuning.monetizationOptions) {
            case CoinEarned::IncreaseEachCombo: {
                const int64_t steps = tuning.earnCoinAtComboScore == 1 ? combo - 1 : combo;
                const int64_t m = int64_t{tuning.amountCoinIncrease} * steps;
                coins = int64_t{tuning.coinEarned} * m;
                chain::PlaySlot(&SoundManager::coin);
                chain::AddCoins(coins);
                break;
            }
            case CoinEarned::EachCombo:
                coins = tuning.coinEarned;
                chain::PlaySlot(&SoundManager::coin);
                chain::AddCoins(coins);
                break;
            case CoinEarned::OnceCombo:
                if (shooter && !shooter->hasEarnCoin) {
                    shooter->hasEarnCoin = true;
                    coins = tuning.coinEarned;
                    chain::PlaySlot(&SoundManager::coin);
                    chain::AddCoins(coins);
                }
                break;
        }
    }
    if (combo >= tuning.createBombBallAtComboScore && shooter) shooter->CreateBoomBall();
    const Vector3 at = transform->position();
    DestroySameColorBall(true);
    const int64_t raw = int64_t{10} * combo;
    const int points = raw > 0 ? engine::Mathf::ClampToInt32(raw) : 10;
    if (shooter) shooter->scoreRange = n;
    chain::PlaySlot(&SoundManager::score);
    chain::AddPoints(points);
    if (shooter) shooter->AddScore(at, points);
    Trace::EmitWith(world(), "Combo", [&] {
        return Trace::Fields{{"combo", combo}, {"points", points}, {"coins", coins}};
    });
}

bool BallController::Checkduplication(const BallController& ball,
                                      const std::vector<engine::Ref<BallController>>& list) {
    for (const auto& b : list)
        if (b == &ball) return true;
    return false;
}

void BallController::GetOldColorBallAfterBlowUp(BallController& aheadBlowUpBall) {
    BallController& a = aheadBlowUpBall;
    BallController* r = this;
    // Colour links can only lead back along the chain; the cap guards against a loop in
    // damaged bookkeeping all the same.
    for (int guard = 0; r && r->isExplosive; ++guard) {
        if (guard > 100000) return;
        if (r->oldBall) {
            r = r->oldBall.get();
            continue;
        }
        BallController* across = r->oldColorBall.get();
        if (!across) return;
        r = across;
    }
    if (!chain::InChain(r)) return;
    if (r->SameColor(a)) {
        a.oldColorBall = r;
        r->previousColorBall = &a;
    } else {
        a.SetOldColorBall(r);
        r->SetPreviousColorBall(&a);
    }
}

void BallController::BlowUp(Vector3 center, float radius) {
    chain::PlaySlot(&SoundManager::explosionSound);
    CreateExplosionEffect(transform->position(), radius);
    PlayerController* shooter = Shooter();
    if (shooter) shooter->collision();

    const std::vector<engine::Collider*> hits =
        engine::Physics::OverlapSphere(world(), center, radius);
    std::vector<engine::Ref<BallController>> blast;
    std::unordered_set<const BallController*> seen;
    for (engine::Collider* c : hits) {
        engine::GameObject* go = c ? c->gameObject : nullptr;
        if (!go || go == gameObject || go->CompareTag("Plane") || go->CompareTag("Disable"))
            continue;
        BallController* ball = go->GetComponent<BallController>();
        if (!ball || !seen.insert(ball).second) continue;
        blast.emplace_back(ball);
    }
    for (auto& x : blast)
        x->isExplosive = true;

    notExplosiveBallAhead.clear();
    notExplosiveBallBehind.clear();
    auto keep = [](std::vector<engine::Ref<BallController>>& list, BallController* b) {
        if (chain::InChain(b) && !b->isExplosive && !Checkduplication(*b, list))
            list.emplace_back(b);
    };
    for (auto& x : blast) {
        if (x->previousBall)
            keep(notExplosiveBallAhead, x->previousBall.get());
        else
            keep(notExplosiveBallAhead, x->previousColorBall.get());
        if (x->oldBall)
            keep(notExplosiveBallBehind, x->oldBall.get());
        else
            keep(notExplosiveBallBehind, x->oldColorBall.get());
    }

    std::stable_sort(
        notExplosiveBallAhead.begin(), notExplosiveBallAhead.end(),
        [](const engine::Ref<BallController>& l, const engine::Ref<BallController>& r) {
            return l->currentWayPointID < r->currentWayPointID;
        });
    for (auto& a : notExplosiveBallAhead) {
        a->CountSameColorRangeForward(1);
        a->SetInterrupted(true, false);
        BallController* from = a->oldBall ? a->oldBall.get() : a->oldColorBall.get();
        if (from) from->GetOldColorBallAfterBlowUp(*a);
    }
    for (auto& s : notExplosiveBallBehind)
        s->CountSameColorRangeBackWard(1);

    int blown = 0;
    for (auto& x : blast) {
        if (!x) continue;
        x->Unlink();
        x->LeavePlay();
        ++blown;
    }
    if (shooter) shooter->NoteCleared(blown);
    const int k = static_cast<int>(hits.size());
    Trace::EmitWith(world(), "Bomb", [&] { return Trace::Fields{{"colliders", k}}; });

    // The gap farthest along the path closes first; every further one waits its turn.
    // A gap qualifies when the stretch behind it ends in the colour of the survivor ahead.
    int qualifying = 0;
    for (auto it = notExplosiveBallAhead.rbegin(); it != notExplosiveBallAhead.rend(); ++it) {
        BallController* a = it->get();
        if (!a || !chain::OnPath(a) || a->oldBall) continue;
        BallController* behind = chain::FrontBehind(*a);
        if (!behind || !behind->SameColor(*a)) continue;
        ++qualifying;
        if (qualifying == 1)
            a->StartPullBack(*behind);
        else
            a->WaitMoveBack(true, qualifying - 1);
    }
    if (qualifying == 0 && shooter) shooter->onEndCollision();

    if (k > 0) {
        chain::PlaySlot(&SoundManager::score);
        chain::AddPoints(k);
        if (shooter) shooter->AddScore(transform->position(), k);
    }
    if (shooter) {
        shooter->shoot = false;
        shooter->shootBall = nullptr;
        if (shooter->trail) {
            shooter->trail->transform->SetParent(nullptr);
            shooter->trail->SetActive(false);
        }
        shooter->CreateShootBall();
    }
    world().Destroy(gameObject);
}

}  // namespace beadline
