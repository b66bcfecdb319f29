// The idle watchdog: when synchronisation is on, a thread that waits for signs of activity and,
// after one full period without any while no modal box or dialog is open, asks the main window
// once to restart for synchronisation. Started at the first write, at most once per run.
// Periods are counted on a win::Clock (the machine's steady clock unless a test gives its own).
#pragma once

#include "platform/win/clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class IdleWatchdog {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{3600000};

    // requestRestart is called once, on the watchdog's thread, and must only post a message.
    // closing and modalCounter belong to the main window and outlive the watchdog, as does clock.
    IdleWatchdog(std::function<void()> requestRestart, const std::atomic<bool>& closing,
                 const std::atomic<int>& modalCounter,
                 std::chrono::milliseconds timeout = kDefaultTimeout,
                 win::Clock& clock = win::Clock::Steady());
    ~IdleWatchdog();  // Stop()
    IdleWatchdog(const IdleWatchdog&) = delete;
    IdleWatchdog& operator=(const IdleWatchdog&) = delete;

    // With allowed true and no watchdog started yet, starts it (the new period is not counted
    // as a signal); otherwise signals a running or ended watchdog. Safe from any thread.
    void StartOrSignal(bool allowed);
    // Starts a new full period when the watchdog exists; nothing otherwise.
    void Signal();
    bool IsStarted() const;
    // Ends the thread (it is told the window is closing) and waits for it; afterwards signals
    // do nothing and nothing is started again.
    void Stop();

private:
    struct Shared;
    void run(std::shared_ptr<Shared> shared);

    std::function<void()> requestRestart_;
    const std::atomic<bool>& closing_;
    const std::atomic<int>& modalCounter_;
    const std::chrono::milliseconds timeout_;
    win::Clock& clock_;
    std::shared_ptr<Shared> shared_;
    std::mutex startMutex_;
    std::atomic<bool> started_{false};
    std::thread thread_;
};
