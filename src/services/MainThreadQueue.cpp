#include "services/MainThreadQueue.h"

#include <utility>

namespace beadline::services {

bool MainThreadQueue::Post(std::function<void()> item) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    items_.push_back(std::move(item));
    return true;
}

size_t MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(items_);
    }
    // Run outside the lock: a handler may post, and workers must never wait on a handler.
    for (auto& item : batch)
        item();
    return batch.size();
}

void MainThreadQueue::Close() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        dropped.swap(items_);
    }
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
}

}  // namespace beadline::services
