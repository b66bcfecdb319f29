// Named events shared by the programs of one user, as the single-instance guards ("rur.rorov",
// "rur.sync", "rur.palmsync") and the command and status signals of the address-book sync use
// them. An event exists while some process holds it open; when the last holder closes it or dies,
// also by SIGKILL, it is gone, and the next creator starts it afresh.
#pragma once

#include "platform/win/wait.h"

#include <memory>
#include <string>

namespace win {

class NamedEvent {
public:
    enum class Reset {
        Manual,  // stays set until reset
        Auto,    // a successful wait takes the signal and resets it, so one waiter wakes per set
    };

    NamedEvent();
    ~NamedEvent();
    NamedEvent(NamedEvent&&) noexcept;
    NamedEvent& operator=(NamedEvent&&) noexcept;

    // Creates the event, or opens it when it exists. An existing event keeps its reset kind and
    // state; `reset` and `initiallySet` apply only to a new one. False, with the reason, on failure.
    bool create(const std::string& name, Reset reset, bool initiallySet, std::string* error = nullptr);
    bool isOpen() const;
    bool alreadyExisted() const;  // another holder had it open when create() opened it

    bool set();
    bool reset();
    // The state without waiting and without taking an auto-reset signal.
    bool isSet() const;
    // Signaled when set within `timeoutMs` (0 tests at once, kInfinite never times out).
    WaitResult wait(std::uint32_t timeoutMs);
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// True when some process holds the event `name` open; creates nothing.
bool namedEventExists(const std::string& name);

}  // namespace win
