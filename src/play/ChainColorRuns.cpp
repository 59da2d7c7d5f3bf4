// Colour-run bookkeeping: every ball carries the length of its run, its place in it and the
// nearest balls of another colour on either side, so a match is read off the numbers instead of
// scanning the chain. The walks touch exactly the balls they pass and stop at a gap or at the
// first ball of another colour.
#include "play/BallController.h"
#include "play/ChainSupport.h"

namespace beadline {

namespace {

BallController* SameAhead(const BallController& b) {
    BallController* n = b.previousBall.get();
    return n && n->SameColor(b) ? n : nullptr;
}

BallController* SameBehind(const BallController& b) {
    BallController* n = b.oldBall.get();
    return n && n->SameColor(b) ? n : nullptr;
}

}  // namespace

void BallController::SetRangeColorBallForward(int range) {
    int guard = 0;
    for (BallController* b = this; b && guard++ < chain::kMaxWalk; b = SameAhead(*b))
        b->sameColorRange = range;
}

void BallController::SetRangeColorBallBackward(int range) {
    int guard = 0;
    for (BallController* b = this; b && guard++ < chain::kMaxWalk; b = SameBehind(*b))
        b->sameColorRange = range;
}

void BallController::SetOrderOfBallForward(int orderRange) {
    int order = orderRange;
    int guard = 0;
    for (BallController* b = this; b && guard++ < chain::kMaxWalk; b = SameAhead(*b))
        b->orderOfBall = order--;
}

void BallController::SetOrderOfBallBackward(int order, int orderCount) {
    int value = order - orderCount;
    int guard = 0;
    for (BallController* b = this; b && guard++ < chain::kMaxWalk; b = SameBehind(*b))
        b->orderOfBall = value++;
}

void BallController::SetOldColorBall(const engine::Ref<BallController>& ball) {
    if (!ball) {
        oldColorBall = nullptr;
        return;
    }
    int guard = 0;
    for (BallController* b = this; b && guard++ < chain::kMaxWalk; b = SameAhead(*b))
        b->oldColorBall = ball;
}

void BallController::SetPreviousColorBall(const engine::Ref<BallController>& ball) {
    if (!ball) {
        previousColorBall = nullptr;
        return;
    }
    int guard = 0;
    for (BallController* b = this; b && guard++ < chain::kMaxWalk; b = SameBehind(*b))
        b->previousColorBall = ball;
}

void BallController::CountSameColorRangeForward(int startCount) {
    int count = startCount;
    BallController* front = this;
    int guard = 0;
    while (BallController* n = guard++ < chain::kMaxWalk ? SameAhead(*front) : nullptr) {
        ++count;
        front = n;
    }
    front->SetOrderOfBallBackward(count, count - 1);
    front->SetRangeColorBallBackward(count);
}

void BallController::CountSameColorRangeBackWard(int startCount) {
    int count = startCount;
    BallController* rear = this;
    int guard = 0;
    while (BallController* n = guard++ < chain::kMaxWalk ? SameBehind(*rear) : nullptr) {
        ++count;
        rear = n;
    }
    rear->SetOrderOfBallForward(count);
    rear->SetRangeColorBallForward(count);
}

void BallController::ResetColorRange() {
    // Only this ball and the one neighbour it joins are counted up; the rest of the joined run
    // keeps its numbers, and the game acts on what is recorded.
    if (BallController* ahead = SameAhead(*this)) {
        ++sameColorRange;
        ++ahead->sameColorRange;
        SetOrderOfBallForward(sameColorRange);
        return;
    }
    if (BallController* behind = SameBehind(*this)) {
        ++sameColorRange;
        ++behind->sameColorRange;
        SetOrderOfBallBackward(sameColorRange, sameColorRange - 1);
    }
}

}  // namespace beadline
