/*
 * Runs timed routines as coroutines that the scheduler resumes in passes. An awaitable writes what
 * it waits for into the promise of the suspending routine; a later pass reads that state in Ready
 * and, when the wait is over, resumes the frame through Step. The scheduler owns each frame from
 * Start or StartChild until Sweep or Clear destroys it. Stopping only marks an entry, and removal
 * waits until no pass or routine is active, so indices and running frames stay valid.
 */
#include "engine/core/Coroutine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Check.h"
#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace ash {

namespace {

CoroutineScheduler& Scheduler() { return Engine::Get().scheduler(); }

void SetWait(Routine::Handle h, WaitKind kind, double until = 0.0) {
    WaitState& w = h.promise().wait;
    w.kind = kind;
    w.setFrame = Time::frameCount;
    w.until = until;
    // Drops the predicate of an earlier wait together with whatever it captured.
    w.pred = nullptr;
}

}  // namespace

// Nothing is rethrown, so the coroutine goes on to its final suspend point and Step sees it as
// done, just like a routine that returned.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::Log(std::string("routine stopped: ") + e.what());
    } catch (...) {
        Debug::Log("routine stopped: unknown error");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::await_suspend(Handle caller) {
    // Ownership moves out first, so the destructor of this Routine does not destroy a frame the
    // scheduler now holds. Returning false below resumes the caller without suspending it.
    Handle child = Release();
    if (!child) return false;
    uint64_t id = Scheduler().StartChild(child);
    if (!Scheduler().IsRunning(id)) return false;  // ended in its first step: carry on at once
    WaitState& w = caller.promise().wait;
    w.kind = WaitKind::Routine;
    w.setFrame = Time::frameCount;
    w.routine = id;
    w.pred = nullptr;
    return true;
}

// True for id 0 and for routines that have ended or been stopped, so awaiting them does not
// suspend.
bool Coroutine::await_ready() const noexcept { return !Scheduler().IsRunning(id); }

void Coroutine::await_suspend(Routine::Handle caller) const noexcept {
    WaitState& w = caller.promise().wait;
    w.kind = WaitKind::Routine;
    w.setFrame = Time::frameCount;
    w.routine = id;
    w.pred = nullptr;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    // The deadline is fixed at the moment of suspension: 1.5 seconds awaited at time 10 gives
    // 11.5.
    SetWait(h, WaitKind::GameSeconds, Time::time + seconds);
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    SetWait(h, WaitKind::RealSeconds, Time::unscaledTime + seconds);
}
void WaitForEndOfFrame::await_suspend(Routine::Handle h) const noexcept { SetWait(h, WaitKind::EndOfFrame); }
void WaitForFixedUpdate::await_suspend(Routine::Handle h) const noexcept { SetWait(h, WaitKind::FixedUpdate); }
void NextFrame::await_suspend(Routine::Handle h) const noexcept { SetWait(h, WaitKind::NextFrame); }
void WaitUntil::await_suspend(Routine::Handle h) const noexcept {
    SetWait(h, WaitKind::Until);
    // Set after SetWait, which clears the predicate.
    h.promise().wait.pred = pred;
}
void WaitWhile::await_suspend(Routine::Handle h) const noexcept {
    SetWait(h, WaitKind::While);
    h.promise().wait.pred = pred;
}

CoroutineScheduler::~CoroutineScheduler() { Clear(); }

Coroutine CoroutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint64_t id = nextId_++;
    h.promise().id = id;
    entries_.push_back(Entry{h, owner.instanceId(), id});
    // The entry is listed before its first step, so the routine can already be found and stopped
    // by code it runs itself.
    Step(entries_.size() - 1);
    if (passDepth_ == 0 && runningStack_.empty()) Sweep();
    return Coroutine{id};
}

uint64_t CoroutineScheduler::StartChild(Routine::Handle child) {
    ObjectId owner{};
    bool parentFound = false;
    if (!runningStack_.empty()) {
        uint64_t parent = runningStack_.back();
        // The innermost running routine is the one awaiting, so the child takes its owner and is
        // covered by StopAll for that owner.
        for (const Entry& e : entries_)
            if (e.id == parent) {
                owner = e.owner;
                parentFound = true;
            }
    }
    // A child is awaited from inside a running routine, whose entry stays while it runs; a child
    // without one has no owner and would be dropped at the next pass without a word.
    ASH_CHECK(parentFound, "a child routine is started from a running routine");
    uint64_t id = nextId_++;
    child.promise().id = id;
    entries_.push_back(Entry{child, owner, id});
    Step(entries_.size() - 1);
    return id;
}

bool CoroutineScheduler::IsRunning(uint64_t id) const {
    if (id == 0) return false;
    for (const Entry& e : entries_)
        if (e.id == id) return !e.stopped;
    return false;
}

// Marks this routine alone: a child it awaits keeps running, while a routine awaiting it becomes
// ready because IsRunning now says false.
void CoroutineScheduler::Stop(Coroutine c) {
    for (Entry& e : entries_)
        if (e.id == c.id) e.stopped = true;
    needsSweep_ = true;
    if (passDepth_ == 0 && runningStack_.empty()) Sweep();
}

void CoroutineScheduler::StopAll(ObjectId owner) {
    for (Entry& e : entries_)
        if (e.owner == owner) e.stopped = true;
    needsSweep_ = true;
    if (passDepth_ == 0 && runningStack_.empty()) Sweep();
}

bool CoroutineScheduler::Step(size_t index) {
    // Id and handle are copied out because a nested start can reallocate the vector during the
    // resume. The index stays good, as sweeping is held off while the running stack is not empty.
    uint64_t id = entries_[index].id;
    Routine::Handle h = entries_[index].handle;
    runningStack_.push_back(id);
    h.resume();
    runningStack_.pop_back();
    // The vector may have grown while the routine ran; find the entry again by its index.
    Entry& e = entries_[index];
    if (h.done()) {
        e.stopped = true;
        needsSweep_ = true;
        return false;
    }
    return !e.stopped;
}

bool CoroutineScheduler::Ready(const Entry& e, Phase phase) const {
    const WaitState& w = e.handle.promise().wait;
    switch (phase) {
        case Phase::Fixed:
            return w.kind == WaitKind::FixedUpdate;
        case Phase::EndOfFrame:
            return w.kind == WaitKind::EndOfFrame;
        case Phase::Frame:
            break;
    }
    // Holds waits begun in this frame until a later one: a wait of 0 seconds set in frame 7
    // resumes in frame 8 at the earliest. Waits on a predicate turning false or on another routine
    // may end in the same frame.
    if (Time::frameCount <= w.setFrame && w.kind != WaitKind::While && w.kind != WaitKind::Routine) return false;
    switch (w.kind) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::GameSeconds:
            return Time::time >= w.until;
        case WaitKind::RealSeconds:
            return Time::unscaledTime >= w.until;
        case WaitKind::Until:
            // An empty predicate never ends this wait, whereas it ends a While wait at once.
            return w.pred && w.pred();
        case WaitKind::While:
            return !w.pred || !w.pred();
        case WaitKind::Routine:
            return !IsRunning(w.routine);
        default:
            return false;
    }
}

void CoroutineScheduler::Pass(Phase phase) {
    ++passDepth_;
    // The count is taken before the loop, so routines added during the pass are not resumed a
    // second time in it.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.stopped) continue;
        // The owner no longer exists, so its routine is retired without being resumed.
        if (!Object::Resolve(e.owner)) {
            e.stopped = true;
            needsSweep_ = true;
            continue;
        }
        bool ready = false;
        try {
            ready = Ready(e, phase);
        } catch (const std::exception& ex) {
            Debug::Log(std::string("routine stopped: ") + ex.what());
            // Indexed afresh, since the predicate may have started a routine and moved the
            // entries, leaving `e` dangling.
            entries_[i].stopped = true;
            needsSweep_ = true;
        }
        if (ready) Step(i);
    }
    --passDepth_;
    if (passDepth_ == 0 && runningStack_.empty()) Sweep();
}

void CoroutineScheduler::RunFramePass() { Pass(Phase::Frame); }
void CoroutineScheduler::RunFixedPass() { Pass(Phase::Fixed); }
void CoroutineScheduler::RunEndOfFramePass() { Pass(Phase::EndOfFrame); }

void CoroutineScheduler::Sweep() {
    if (!needsSweep_) return;
    // Cleared before the scan, so that an entry kept because it is still running can ask for
    // another sweep.
    needsSweep_ = false;
    auto dead = [&](const Entry& e) {
        if (!e.stopped) return false;
        if (std::find(runningStack_.begin(), runningStack_.end(), e.id) != runningStack_.end()) {
            needsSweep_ = true;
            return false;
        }
        return true;
    };
    // Destroying a frame runs its locals' destructors, which must not reach back into this vector.
    std::vector<Routine::Handle> toDestroy;
    // A stable partition keeps the survivors in starting order, which is the order passes resume
    // them in.
    auto it = std::stable_partition(entries_.begin(), entries_.end(), [&](const Entry& e) { return !dead(e); });
    for (auto j = it; j != entries_.end(); ++j) toDestroy.push_back(j->handle);
    entries_.erase(it, entries_.end());
    for (auto h : toDestroy) h.destroy();
}

void CoroutineScheduler::Clear() {
    std::vector<Routine::Handle> all;
    for (Entry& e : entries_) all.push_back(e.handle);
    // Emptied before the frames are destroyed, for the same reason as in Sweep. The id counter is
    // not reset, so old ids never match later routines.
    entries_.clear();
    for (auto h : all) h.destroy();
}

}  // namespace ash
