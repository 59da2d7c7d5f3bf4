#include "engine/time/Scheduler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/scene/Component.h"

namespace engine {

// --- routine frames ---

namespace {

// Blocks for coroutine frames, by size in steps of 64 bytes up to 1 KiB, a few dozen of each
// size; larger frames, and frames beyond those, go to the heap as usual. Each thread keeps
// its own (routines run on the thread of their world). Under AddressSanitizer every frame is
// a heap block of its own, so that a frame used after its routine ended is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
#else
constexpr bool kPoolFrames = true;
#endif

// Finished entries kept for the next routines (as many as usually run at once).
constexpr std::size_t kSpareEntries = 32;

constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 16;
constexpr std::size_t kFramesKept = 32;  // per size
// A size whose blocks have run out takes this many at once: a run whose routines of one kind
// reach a new most at once pays for it in one frame, not in every frame that adds one more.
constexpr std::size_t kFramesTaken = 8;

// Plain data, so that it is never destroyed before a routine that outlives its thread's
// other objects; what it holds when a thread ends is given back with the process.
struct FrameStore {
    void* blocks[kFrameClasses][kFramesKept];
    uint8_t count[kFrameClasses];
};
thread_local FrameStore tFrames{};

// The size class of a frame, or kFrameClasses and above when it is too large to keep.
std::size_t FrameClass(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / kFrameStep;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = FrameClass(size);
    if (!kPoolFrames || c >= kFrameClasses) return ::operator new(size);
    if (tFrames.count[c] == 0) {
        for (std::size_t i = 1; i < kFramesTaken; ++i)
            tFrames.blocks[c][tFrames.count[c]++] = ::operator new((c + 1) * kFrameStep);
        return ::operator new((c + 1) * kFrameStep);
    }
    return tFrames.blocks[c][--tFrames.count[c]];
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = FrameClass(size);
    if (!kPoolFrames || c >= kFrameClasses || tFrames.count[c] == kFramesKept) {
        ::operator delete(frame);
        return;
    }
    tFrames.blocks[c][tFrames.count[c]++] = frame;
}

// --- awaitables ---

void WaitNextFrame::await_suspend(Routine::Handle h) const {
    auto* e = h.promise().entry;
    e->scheduler->SetWait(e, WaitKind::NextFrame, 0.0);
}
void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
    auto* e = h.promise().entry;
    e->scheduler->SetWait(e, WaitKind::EndOfFrame, 0.0);
}
void WaitFixedStep::await_suspend(Routine::Handle h) const {
    auto* e = h.promise().entry;
    e->scheduler->SetWait(e, WaitKind::FixedStep, 0.0);
}
void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto* e = h.promise().entry;
    e->scheduler->SetWait(e, WaitKind::Seconds, seconds);
}
void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    auto* e = h.promise().entry;
    e->scheduler->SetWait(e, WaitKind::RealSeconds, seconds);
}
// Not const like the other waits, because the predicate moves out of the awaiter into the entry,
// where Due calls it.
void WaitUntil::await_suspend(Routine::Handle h) {
    auto* e = h.promise().entry;
    e->scheduler->SetWait(e, WaitKind::Until, 0.0, std::move(predicate));
}

// Release passes the child's frame to its new entry, so this Routine's destructor no longer
// destroys it. Returning false lets the parent continue without suspending.
bool Routine::await_suspend(Handle parent) {
    RoutineEntry* e = parent.promise().entry;
    return e->scheduler->StartChild(e, Release());
}

// --- scheduler ---

// Room for as many routines as a scene usually runs at once, so that a run allocates
// entries only past that.
Scheduler::Scheduler(const Time& time) : time_(time) {
    entries_.reserve(64);
    spare_.reserve(kSpareEntries);
}

Scheduler::~Scheduler() {
    for (auto& e : entries_) {
        if (!e->finished && e->handle) e->handle.destroy();
        e->handle = {};
    }
}

void Scheduler::SetWait(RoutineEntry* e, WaitKind kind, double param, std::function<bool()> until) {
    e->wait = kind;
    // Due compares this stamp with the current frame, so even WaitSeconds(0) set in frame 10
    // resumes in frame 11 at the earliest.
    e->frame = time_.frameCount();
    switch (kind) {
        case WaitKind::Seconds:
            // Inside a physics step now() is the time of that step, so the wait is measured from
            // there.
            e->due = time_.now() + param;
            break;
        case WaitKind::RealSeconds:
            e->due = time_.realtimeSinceStartup() + param;
            break;
        case WaitKind::EndOfFrame:
            // Waiting from inside the end-of-frame pass means the end of the next frame.
            e->frame = (inPhase_ && phase_ == Phase::EndOfFrame) ? time_.frameCount() + 1
                                                                 : time_.frameCount();
            break;
        case WaitKind::FixedStep:
            // Stores the number of the last physics pass. A wait set during pass 7 stores 7 and is
            // due in pass 8, not again in pass 7.
            e->fixedStep = lastFixedPhase_;
            break;
        case WaitKind::Until:
            e->until = std::move(until);
            break;
        default:
            break;
    }
}

RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    std::unique_ptr<RoutineEntry> entry = NewEntry();
    RoutineEntry* e = entry.get();
    e->id = nextId_++;
    e->scheduler = this;
    e->owner = owner;
    e->handle = h;
    h.promise().entry = e;
    entries_.push_back(std::move(entry));
    AddToOwner(e);
    RoutineHandle result{e->id};
    Resume(e);
    return result;
}

bool Scheduler::StartChild(RoutineEntry* parent, Routine::Handle child) {
    if (!child) return false;
    std::unique_ptr<RoutineEntry> entry = NewEntry();
    RoutineEntry* e = entry.get();
    e->id = nextId_++;
    e->scheduler = this;
    e->owner = parent->owner;
    e->handle = child;
    e->parent = parent;
    child.promise().entry = e;
    entries_.push_back(std::move(entry));
    AddToOwner(e);
    parent->child = e;
    parent->wait = WaitKind::Child;
    // The child's first step runs now; when it ends at once the parent goes straight on.
    e->running = true;
    e->handle.resume();
    e->running = false;
    if (e->handle.done()) {
        parent->child = nullptr;
        parent->wait = WaitKind::None;
        e->parent = nullptr;
        Finish(e);
        return false;
    }
    if (e->stopped) {
        parent->child = nullptr;
        e->parent = nullptr;
        StopEntry(e);
    }
    return true;
}

void Scheduler::Resume(RoutineEntry* e) {
    // Cleared before the step, since the step itself sets the next wait through SetWait.
    e->wait = WaitKind::None;
    e->until = nullptr;
    e->running = true;
    e->handle.resume();
    e->running = false;
    if (e->handle.done()) {
        Finish(e);
    } else if (e->stopped) {
        // Stopped from inside its own step: the frame is freed now, at its wait.
        e->stopped = false;
        StopEntry(e);
    }
}

void Scheduler::AddToOwner(RoutineEntry* e) {
    Component* owner = e->owner;
    e->ownerPrev = owner->lastRoutine_;
    e->ownerNext = nullptr;
    if (owner->lastRoutine_)
        owner->lastRoutine_->ownerNext = e;
    else
        owner->firstRoutine_ = e;
    owner->lastRoutine_ = e;
    ++owner->routineCount_;
    e->listed = true;
}

void Scheduler::RemoveFromOwner(RoutineEntry* e) {
    if (!e->listed) return;
    Component* owner = e->owner;
    if (e->ownerPrev)
        e->ownerPrev->ownerNext = e->ownerNext;
    else
        owner->firstRoutine_ = e->ownerNext;
    if (e->ownerNext)
        e->ownerNext->ownerPrev = e->ownerPrev;
    else
        owner->lastRoutine_ = e->ownerPrev;
    e->ownerPrev = e->ownerNext = nullptr;
    --owner->routineCount_;
    e->listed = false;
}

// Frees the child's frame before the parent goes on, and resumes the parent at once within the
// same pass instead of a frame later. The parent check on wait keeps a routine that waits for
// something else from being woken.
void Scheduler::Finish(RoutineEntry* e) {
    e->finished = true;
    e->handle.destroy();
    e->handle = {};
    RemoveFromOwner(e);
    RoutineEntry* parent = e->parent;
    e->parent = nullptr;
    if (parent && parent->child == e && !parent->finished) {
        parent->child = nullptr;
        if (!parent->stopped && parent->wait == WaitKind::Child) Resume(parent);
    }
}

// Stops the awaited child first, with both links cut so that the two stops do not touch each
// other.
void Scheduler::StopEntry(RoutineEntry* e) {
    if (e->finished) return;
    if (e->child) {
        RoutineEntry* c = e->child;
        e->child = nullptr;
        c->parent = nullptr;
        StopEntry(c);
    }
    // A coroutine frame may be destroyed only while suspended. A running one is just marked, and
    // Resume or StartChild frees it once its step returns.
    if (e->running) {
        e->stopped = true;
        return;
    }
    e->stopped = true;
    e->finished = true;
    e->handle.destroy();
    e->handle = {};
    e->until = nullptr;
    RemoveFromOwner(e);
    if (e->parent) {
        if (e->parent->child == e) e->parent->child = nullptr;
        e->parent = nullptr;
    }
}

RoutineEntry* Scheduler::Find(uint64_t id) const {
    for (const auto& e : entries_)
        if (e->id == id) return e.get();
    return nullptr;
}

void Scheduler::Stop(Component* owner, RoutineHandle handle) {
    if (!handle) return;
    for (RoutineEntry* e = owner->firstRoutine_; e; e = e->ownerNext) {
        if (e->id == handle.id) {
            StopEntry(e);
            return;
        }
    }
}

void Scheduler::StopAll(Component* owner) {
    if (!owner->firstRoutine_) return;  // most deactivations: nothing running
    // Stopping edits the owner's list; work on a copy, in storage kept from call to call (a
    // nested call, from a routine's frame being destroyed, takes the scratch list over).
    std::vector<RoutineEntry*> list;
    list.swap(stopScratch_);
    list.clear();
    for (RoutineEntry* e = owner->firstRoutine_; e; e = e->ownerNext)
        list.push_back(e);
    for (RoutineEntry* e : list)
        StopEntry(e);
    list.clear();
    if (list.capacity() > stopScratch_.capacity()) list.swap(stopScratch_);
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
    RoutineEntry* e = Find(handle.id);
    return e && !e->finished && !e->stopped;
}

bool Scheduler::Due(const RoutineEntry* e, Phase phase) const {
    switch (phase) {
        case Phase::FixedStep:
            return e->wait == WaitKind::FixedStep && lastFixedPhase_ > e->fixedStep;
        case Phase::EndOfFrame:
            return e->wait == WaitKind::EndOfFrame && time_.frameCount() >= e->frame;
        case Phase::Frame:
            if (time_.frameCount() <= e->frame) return false;
            switch (e->wait) {
                case WaitKind::NextFrame:
                    return true;
                case WaitKind::Seconds:
                    return time_.now() >= e->due;
                case WaitKind::RealSeconds:
                    return time_.realtimeSinceStartup() >= e->due;
                case WaitKind::Until:
                    // An empty predicate counts as met.
                    return !e->until || e->until();
                default:
                    return false;
            }
    }
    return false;
}

void Scheduler::Run(Phase phase) {
    phase_ = phase;
    inPhase_ = true;
    if (phase == Phase::FixedStep) lastFixedPhase_ = time_.fixedStepCount();
    // Entries started during the pass are appended; their frame checks keep them for later.
    for (size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry* e = entries_[i].get();
        if (e->finished || e->stopped || e->running) continue;
        if (Due(e, phase)) Resume(e);
    }
    if (phase == Phase::Frame && !calls_.empty()) {
        std::vector<size_t>& due = dueCalls_;
        due.clear();
        for (size_t i = 0; i < calls_.size(); ++i) {
            const DelayedCall& c = calls_[i];
            if (!c.cancelled && time_.frameCount() > c.frame && time_.now() >= c.due)
                due.push_back(i);
        }
        // By time, and calls due at the same time in the order they were made: the order a
        // stable sort gives, without the buffer it takes.
        std::sort(due.begin(), due.end(), [this](size_t a, size_t b) {
            if (calls_[a].due != calls_[b].due) return calls_[a].due < calls_[b].due;
            return a < b;
        });
        for (size_t i : due) {
            DelayedCall& c = calls_[i];
            if (c.cancelled) continue;  // cancelled by an earlier call of this pass
            c.cancelled = true;
            if (!ObjectTable::Resolve(c.ownerHandle)) continue;
            std::function<void()> fn = std::move(c.fn);
            fn();  // may append to calls_; `c` is not used after this
        }
        calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                                    [](const DelayedCall& c) { return c.cancelled; }),
                     calls_.end());
    }
    inPhase_ = false;
}

void Scheduler::Compact() {
    // Finished entries are kept for the next routines (a handful: as many as usually run at
    // once), the rest freed; the order of the live ones is their start order and stays so.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        std::unique_ptr<RoutineEntry>& e = entries_[i];
        if (e->finished && !e->running) {
            if (spare_.size() < kSpareEntries) spare_.push_back(std::move(e));
            continue;
        }
        if (kept != i) entries_[kept] = std::move(e);
        ++kept;
    }
    entries_.resize(kept);
}

std::unique_ptr<RoutineEntry> Scheduler::NewEntry() {
    if (spare_.empty()) return std::make_unique<RoutineEntry>();
    std::unique_ptr<RoutineEntry> e = std::move(spare_.back());
    spare_.pop_back();
    *e = RoutineEntry{};
    return e;
}

size_t Scheduler::routineCount() const {
    size_t n = 0;
    for (const auto& e : entries_)
        n += e->finished ? 0 : 1;
    return n;
}

// A negative delay counts as zero: -1 at time 5.0 in frame 300 is due at 5.0, but runs in frame
// 301 at the earliest.
void Scheduler::Invoke(Component* owner, MethodKey key, std::function<void()> fn, double delay) {
    calls_.push_back(DelayedCall{owner, owner->handle(), key, std::move(fn),
                                 time_.now() + (delay > 0.0 ? delay : 0.0), time_.frameCount()});
}

// Only marks the calls. Run may be walking indices into calls_, so the erasing waits until the end
// of a Frame pass.
void Scheduler::CancelInvoke(const Component* owner, const MethodKey* key) {
    for (auto& c : calls_)
        if (c.owner == owner && (!key || c.key == *key)) c.cancelled = true;
}

bool Scheduler::IsInvoking(const Component* owner, const MethodKey* key) const {
    for (const auto& c : calls_)
        if (!c.cancelled && c.owner == owner && (!key || c.key == *key)) return true;
    return false;
}

// Calls are matched by owner address, so they must not stay active once that address can be
// reused. Routines are not touched here; StopAll ends those.
void Scheduler::ForgetOwner(const Component* owner) {
    CancelInvoke(owner, nullptr);
}

}  // namespace engine
