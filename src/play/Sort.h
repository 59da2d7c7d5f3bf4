#pragma once
#include "engine/scene/GameObject.h"

namespace beadline {

// Orders chain balls by how far along the path they are: the ball nearest the spawn end
// first. An object without a ball record counts as waypoint 0.
struct Sort {
    // -1, 0 or 1 as a's currentWayPointID is smaller than, equal to or larger than b's.
    static int Compare(const engine::GameObject* a, const engine::GameObject* b);
    int operator()(const engine::GameObject* a, const engine::GameObject* b) const {
        return Compare(a, b);
    }
    // A strict weak order for std::sort and the like.
    static bool Less(const engine::GameObject* a, const engine::GameObject* b) {
        return Compare(a, b) < 0;
    }
};

}  // namespace beadline
