#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace beadline::services {

// Work handed from any thread to the main thread. Worker threads post; the main thread drains
// once a frame, so every callback of the layer runs on the main thread, between frames.
class MainThreadQueue {
  public:
    // Any thread. False (and the item dropped) once the queue is closed.
    bool Post(std::function<void()> item);
    // Main thread. Runs the items posted before the call, in posting order; items they post
    // wait for the next drain, so a handler that asks again cannot keep the drain going.
    size_t Drain();
    // Drops what is pending and refuses later posts (shutdown).
    void Close();
    size_t pending() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> items_;
    bool closed_ = false;
};

}  // namespace beadline::services
