// The browser has no native threads here: a job runs to its end at once, on the main thread.
// The web backend never hands long work to it (its GIF export runs in a Web Worker, its
// upload through fetch); this keeps the desktop backend's shared code linkable and correct.
#ifdef __EMSCRIPTEN__
#include "services/desktop/BackgroundJobs.h"

namespace beadline::services {

void BackgroundJobs::Start(ThreadPriority, Job job) {
    if (cancel_.load()) return;
    job(cancel_);
}

void BackgroundJobs::Reap() {}

void BackgroundJobs::CancelAndJoinAll() {
    cancel_.store(true);
}

size_t BackgroundJobs::running() const {
    return 0;
}

}  // namespace beadline::services
#endif
