#include "services/desktop/BackgroundJobs.h"

#include <SDL.h>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace beadline::services {

namespace {

// Applies to the calling thread. Raising a priority needs rights a game does not have, so
// above normal stays normal; lowering always works.
void ApplyPriority(ThreadPriority priority) {
#if defined(__linux__)
    // On Linux every thread has its own nice value; SDL only knows low (nice 19) and normal.
    int nice = priority == ThreadPriority::Low           ? 10
               : priority == ThreadPriority::BelowNormal ? 5
                                                         : 0;
    if (nice > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
#else
    if (priority == ThreadPriority::Low || priority == ThreadPriority::BelowNormal)
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
#endif
}

}  // namespace

void BackgroundJobs::Start(ThreadPriority priority, Job job) {
    Reap();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, priority, job = std::move(job), done] {
        ApplyPriority(priority);
        job(cancel_);
        done->store(true);
    });
    entries_.push_back(Entry{std::move(thread), std::move(done)});
}

void BackgroundJobs::Reap() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void BackgroundJobs::CancelAndJoinAll() {
    cancel_.store(true);
    for (Entry& e : entries_)
        if (e.thread.joinable()) e.thread.join();
    entries_.clear();
}

size_t BackgroundJobs::running() const {
    size_t n = 0;
    for (const Entry& e : entries_)
        n += e.done->load() ? 0 : 1;
    return n;
}

}  // namespace beadline::services
