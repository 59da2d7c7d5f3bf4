#include "play/ShotTrail.h"

#include "engine/render/LineRenderer.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace beadline {

void ShotTrail::OnEnable() {
    history_.clear();
    if (strip) strip->SetPositionCount(0);
}

void ShotTrail::LateUpdate() {
    if (!strip) return;
    const double now = time().now();
    history_.push_back({transform->position() + engine::Vector3(0, 0, depthOffset), now});
    // Keep one sample older than the span, so the tail is as long as the span at once.
    size_t drop = 0;
    while (drop + 1 < history_.size() && history_[drop + 1].time < now - length)
        ++drop;
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop));
    points_.clear();
    for (size_t k = history_.size(); k-- > 0;)
        points_.push_back(history_[k].position);
    if (points_.size() < 2) points_.clear();
    strip->SetPositions(points_);
}

}  // namespace beadline
