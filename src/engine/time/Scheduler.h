#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/event/MethodKey.h"
#include "engine/scene/Object.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"

namespace engine {

class Component;

// One started routine. Owned by the scheduler; the owner component lists the entries it runs.
struct RoutineEntry {
    uint64_t id = 0;
    Scheduler* scheduler = nullptr;
    Component* owner = nullptr;
    Routine::Handle handle;
    WaitKind wait = WaitKind::None;
    double due = 0.0;
    uint64_t frame = 0;  // frame of the wait (or, for end of frame, the frame to resume in)
    uint64_t fixedStep = 0;
    std::function<bool()> until;
    RoutineEntry* parent = nullptr;  // a routine awaiting this one
    RoutineEntry* child = nullptr;   // the routine this one awaits
    // Neighbours in the owner's list of the routines it runs (see Component), while listed.
    RoutineEntry* ownerPrev = nullptr;
    RoutineEntry* ownerNext = nullptr;
    bool listed = false;
    bool running = false;
    bool stopped = false;
    bool finished = false;
};

// Runs routines and delayed calls against one world's clock, in start order.
class Scheduler {
  public:
    enum class Phase { Frame, FixedStep, EndOfFrame };

    explicit Scheduler(const Time& time);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(Component* owner, RoutineHandle handle);
    void StopAll(Component* owner);
    bool IsRunning(RoutineHandle handle) const;

    void Invoke(Component* owner, MethodKey key, std::function<void()> fn, double delay);
    void CancelInvoke(const Component* owner, const MethodKey* key);  // null key: all
    bool IsInvoking(const Component* owner, const MethodKey* key) const;
    // Drops the delayed calls of an owner that is being destroyed.
    void ForgetOwner(const Component* owner);

    void Run(Phase phase);
    // Frees finished entries; call once a frame when no routine is running.
    void Compact();

    size_t routineCount() const;
    size_t delayedCallCount() const { return calls_.size(); }

    // Used by the awaitables.
    void SetWait(RoutineEntry* e, WaitKind kind, double param, std::function<bool()> until = {});
    bool StartChild(RoutineEntry* parent, Routine::Handle child);
    Phase currentPhase() const { return phase_; }

  private:
    void Resume(RoutineEntry* e);
    void Finish(RoutineEntry* e);
    bool Due(const RoutineEntry* e, Phase phase) const;
    RoutineEntry* Find(uint64_t id) const;
    void StopEntry(RoutineEntry* e);
    static void AddToOwner(RoutineEntry* e);
    static void RemoveFromOwner(RoutineEntry* e);

    // A fresh entry, reused from the finished ones when there are any.
    std::unique_ptr<RoutineEntry> NewEntry();

    const Time& time_;
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    std::vector<std::unique_ptr<RoutineEntry>> spare_;  // finished, ready for reuse
    std::vector<RoutineEntry*> stopScratch_;            // see StopAll
    uint64_t nextId_ = 1;
    Phase phase_ = Phase::Frame;
    bool inPhase_ = false;
    uint64_t lastFixedPhase_ = 0;

    struct DelayedCall {
        Component* owner;
        ObjectHandle ownerHandle;
        MethodKey key;
        std::function<void()> fn;
        double due;
        uint64_t frame;
        bool cancelled = false;
    };
    std::vector<DelayedCall> calls_;
    std::vector<size_t> dueCalls_;  // the delayed calls due in this pass, kept for the next
};

}  // namespace engine
