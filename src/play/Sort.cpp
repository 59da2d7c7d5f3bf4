/*
 * Compares waypoint ids with explicit tests, so 3 against 7 gives -1 and no subtraction can
 * overflow; a null object also ranks as 0.
 */
#include "play/Sort.h"

#include "play/BallController.h"

namespace beadline {

static int WayPointOf(const engine::GameObject* ball) {
    const BallController* record = ball ? ball->GetComponent<BallController>() : nullptr;
    return record ? record->currentWayPointID : 0;
}

int Sort::Compare(const engine::GameObject* a, const engine::GameObject* b) {
    const int wa = WayPointOf(a), wb = WayPointOf(b);
    return wa < wb ? -1 : (wa > wb ? 1 : 0);
}

}  // namespace beadline
