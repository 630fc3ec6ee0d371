#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace ash {

class Component;

// How a suspended routine waits.
enum class WaitKind : uint8_t {
    NextFrame,     // resume on the next frame's routine pass
    GameSeconds,   // until Time::time reaches `until`
    RealSeconds,   // until Time::unscaledTime reaches `until`
    EndOfFrame,    // at the end of this frame, after rendering
    FixedUpdate,   // after the next physics step
    Until,         // until pred() is true (checked once a frame)
    While,         // while pred() is true
    Routine,       // until another routine has ended
};

struct WaitState {
    WaitKind kind = WaitKind::NextFrame;
    int setFrame = 0;        // frame in which the wait began; frame waits resume on a later frame
    double until = 0.0;
    uint64_t routine = 0;
    std::function<bool()> pred;
};

// The return type of a timed routine: `Routine Foo::BarRoutine() { co_await WaitForSeconds{1}; }`.
// A Routine does nothing until it is given to Component::StartCoroutine (or awaited by another routine).
class Routine {
public:
    struct promise_type {
        WaitState wait;
        uint64_t id = 0;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine from another routine starts it (its first step runs at once) and resumes the
    // caller once it has ended. The child belongs to the caller's owner.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle caller);
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

// Identifies a started routine, for StopCoroutine and for awaiting it.
struct Coroutine {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }

    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle caller) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Runs every routine of every component. Owned by the engine; routines belong to a component and die
// with it. Routines started during a pass run their first step at once and join from the next pass.
class CoroutineScheduler {
public:
    ~CoroutineScheduler();

    Coroutine Start(Component& owner, Routine routine);
    void Stop(Coroutine c);
    void StopAll(ObjectId owner);
    bool IsRunning(uint64_t id) const;

    // Resumes the routines whose waits of the given phase are over.
    void RunFramePass();
    void RunFixedPass();
    void RunEndOfFramePass();

    void Clear();
    size_t Count() const { return entries_.size(); }

    // Used by awaitables: start a child routine on behalf of the routine being resumed.
    uint64_t StartChild(Routine::Handle child);

private:
    struct Entry {
        Routine::Handle handle;
        ObjectId owner;
        uint64_t id;
        bool stopped = false;
    };
    enum class Phase { Frame, Fixed, EndOfFrame };

    void Pass(Phase phase);
    bool Ready(const Entry& e, Phase phase) const;
    // Runs one step; returns false when the routine has ended.
    bool Step(size_t index);
    void Sweep();

    std::vector<Entry> entries_;
    std::vector<uint64_t> runningStack_;  // ids of routines being resumed (nested starts)
    uint64_t nextId_ = 1;
    int passDepth_ = 0;
    bool needsSweep_ = false;
};

}  // namespace ash
