// The worker thread of the mirror: StartSync runs the engine for one user on its own thread
// unless a run is still held; StopSync asks the run to stop and waits for it with a bound. A run
// is never killed: one that outlives the bound is left to end by itself and is still held, so no
// second run starts beside it.
#pragma once

#include "wabsync/engine/sync_engine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace wabsync {

// What the frame steers: a run on its own thread and the engine's progress.
class SyncControl {
public:
    virtual ~SyncControl() = default;
    virtual void StartSync(const std::string& userName) = 0;
    virtual void StopSync() = 0;
    virtual std::int32_t GetSyncStatus() const = 0;
    virtual std::int32_t GetSyncTotal() const = 0;
    virtual std::int32_t GetSyncCurrent() const = 0;
    virtual std::string GetSyncMessageKey() const = 0;
    virtual std::int32_t GetSyncSkipped() const { return 0; }
};

inline constexpr std::chrono::milliseconds kStopWait{5000};

class SyncRunner final : public SyncControl {
public:
    SyncRunner(SyncWAB& engine, apptext::LogSink log, std::chrono::milliseconds stopWait = kStopWait);
    ~SyncRunner() override;  // StopSync; a run still going is detached and ends with the process

    void StartSync(const std::string& userName) override;
    void StopSync() override;
    std::int32_t GetSyncStatus() const override { return engine_.GetSyncStatus(); }
    std::int32_t GetSyncTotal() const override { return engine_.GetSyncTotal(); }
    std::int32_t GetSyncCurrent() const override { return engine_.GetSyncCurrent(); }
    std::string GetSyncMessageKey() const override { return engine_.GetSyncMessageKey(); }
    std::int32_t GetSyncSkipped() const override { return engine_.GetSyncSkipped(); }

    bool isRunning() const;
    // Waits until the held run has ended (for tests and /runonce); false on timeout.
    bool waitForEnd(std::chrono::milliseconds timeout);

private:
    void joinIfEnded();

    SyncWAB& engine_;
    apptext::LogSink log_;
    std::chrono::milliseconds stopWait_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool running_ = false;
};

}  // namespace wabsync
