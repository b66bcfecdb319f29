// Where the GUI thread's event handling stands, and work that waits until it stands there again.
// A box told after the event that raised it (a refusal told once the click that left its box is
// handled) belongs where that event was handled: never inside the event pass of a long work (a
// progress window letting events through while it is made or while the work runs), nor in an
// event loop or a modal window or popup opened meanwhile (a dialog, a message box, a menu, a
// progress window), whose input would then be taken from it or given to it.
#pragma once

#include <functional>
#include <memory>

class EventLevel {
public:
    // Any level: only a long work letting events through (WorkEventPass) is not there.
    EventLevel() = default;
    // Where the handling stands now; on the GUI thread.
    static EventLevel Now();
    // True when it stands there again: no event loop runs deeper, no modal window or popup opened
    // since is open, and no long work lets events through (WorkEventPass).
    bool Reached() const;

private:
    struct State;
    std::shared_ptr<const State> state_;
};

// Runs `work` once the handling stands at `level` again: at once when it does, else from the
// event loop as soon as it is back there (work waiting for the same moment runs in the order it
// came). On the GUI thread.
void RunAtEventLevel(const EventLevel& level, std::function<void()> work);

// While one lives, a long work on the GUI thread lets waiting events through in the middle of
// what it does (ProcessPendingEvents, ProcessWindowEvents): work waiting for its level runs not
// meanwhile, but once the pass is over.
class WorkEventPass {
public:
    WorkEventPass();
    ~WorkEventPass();
    WorkEventPass(const WorkEventPass&) = delete;
    WorkEventPass& operator=(const WorkEventPass&) = delete;
};
