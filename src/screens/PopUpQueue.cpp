/*
 * Collects pop-up offers after a run and opens at most one per round. RunEnded begins the round,
 * Offer adds entries, and TryOpen, retried at the end of each frame, picks the winner once no hold
 * remains and its time has come.
 */
#include "screens/PopUpQueue.h"

#include <algorithm>

namespace beadline {

PopUpQueue& PopUpQueue::Of(engine::World& world) {
    if (PopUpQueue* q = world.GetSystem<PopUpQueue>()) return *q;
    return *world.AddSystem<PopUpQueue>(world);
}

void PopUpQueue::RunEnded() {
    const uint64_t frame = world_.time().frameCount();
    // A repeated call in the same frame must not wipe offers already made for this round.
    if (frame == roundFrame_) return;
    roundFrame_ = frame;
    offers_.clear();
    opened_ = false;
    held_ = false;
    holder_ = nullptr;
}

void PopUpQueue::HoldForGameOverScreen(engine::Component* holder) {
    held_ = true;
    holder_ = holder;
}

void PopUpQueue::GameOverScreenShown() {
    held_ = false;
    holder_ = nullptr;
    TryOpen();
}

bool PopUpQueue::Offer(Kind kind, double delay, engine::Component* owner,
                       std::function<void()> open) {
    if (opened_ || !open) return false;
    offers_.push_back({kind, world_.time().now() + std::max(0.0, delay), owner, std::move(open)});
    TryOpen();
    return true;
}

bool PopUpQueue::pending(Kind kind) const {
    return std::any_of(offers_.begin(), offers_.end(),
                       [&](const Entry& e) { return e.kind == kind && e.owner; });
}

void PopUpQueue::EndFrame(engine::World&) {
    TryOpen();
}

void PopUpQueue::TryOpen() {
    if (opened_ || offers_.empty()) return;
    // A holder destroyed before it showed its screen (the scene was reloaded) holds nothing.
    if (held_ && holder_) return;
    std::erase_if(offers_, [](const Entry& e) { return !e.owner; });
    if (offers_.empty()) return;
    // The preferred offer waits for its own time; the others wait behind it, and are dropped
    // when it opens.
    auto best =
        std::min_element(offers_.begin(), offers_.end(), [](const Entry& a, const Entry& b) {
            return static_cast<int>(a.kind) < static_cast<int>(b.kind);
        });
    // If the preferred kind is due at 5.0 and another at 3.0, nothing opens until 5.0; the 1e-9
    // absorbs rounding in the sum.
    if (world_.time().now() < best->due - 1e-9) return;
    std::function<void()> open = std::move(best->open);
    // The callback is moved out first because clear destroys its entry, and the flag makes any
    // Offer from inside it return false.
    opened_ = true;
    offers_.clear();
    open();
}

}  // namespace beadline
