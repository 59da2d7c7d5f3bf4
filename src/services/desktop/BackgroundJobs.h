#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "services/ServiceTypes.h"

namespace beadline::services {

// Worker threads of the desktop backend, one per job (an export, an upload). A job runs at the
// priority it was started with and polls the cancel flag; it reports through the main-thread
// queue only, never by touching main-thread state. Cancelling joins every thread, so nothing
// runs once the backend is gone.
class BackgroundJobs {
  public:
    using Job = std::function<void(const std::atomic<bool>& cancel)>;

    BackgroundJobs() = default;
    ~BackgroundJobs() { CancelAndJoinAll(); }
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    void Start(ThreadPriority priority, Job job);
    // Joins the threads whose job has returned (main thread, once a frame).
    void Reap();
    void CancelAndJoinAll();
    // Jobs that have not returned yet.
    size_t running() const;

  private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::atomic<bool> cancel_{false};
    std::vector<Entry> entries_;
};

}  // namespace beadline::services
