// The frame of rur.wabsync: it keeps a local image of the shared block, runs the command loop
// that the main program (or "/u:" and "/runonce") steers, and publishes the engine's progress
// into the block, signalling the status event at each change.
#pragma once

#include "base/text/log_sink.h"
#include "wabsync/engine/sync_runner.h"
#include "wabsync/protocol/shared_objects.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wabsync {

inline constexpr std::chrono::milliseconds kCommandPoll{250};

class SyncFrame {
public:
    // `echo` writes a line to the console; empty when the program has none.
    SyncFrame(SyncControl& engine, apptext::LogSink log, std::function<void(std::string_view)> echo = {});

    // The block, its mutex and the two signal events; the image starts as a copy of the block.
    bool OpenSharedObjects();
    void CloseSharedObjects();

    void SetSyncStatus(std::int32_t status);
    void SetSyncMessage(std::string_view key);
    // The engine's skipped files' count, status, step total, message key and step done, each
    // published on change.
    void PublishEngineState();
    // Waits for the command event in steps of kCommandPoll, publishing the engine's state after
    // each step without it; then takes the command out of the block (leaving 0) and its name.
    std::int32_t WaitForCommand();
    // Acts on the command, then publishes the engine's state. True for the terminate command.
    bool ExecuteCommand(std::int32_t command);
    // "/runonce" and "/u:<name>" (any case); other arguments are ignored.
    void ParseArguments(const std::vector<std::string>& arguments);
    // The command loop, until a terminate command.
    void Run();

    bool runOnce() const { return runOnce_; }
    const WabSyncSharedBlock& image() const { return image_; }

private:
    void publish();
    void log(std::string_view text, int level) const { apptext::writeLog(log_, text, level); }

    SyncControl& engine_;
    apptext::LogSink log_;
    std::function<void(std::string_view)> echo_;
    SharedBlockAccess block_;
    win::NamedEvent commandEvent_;
    win::NamedEvent statusEvent_;
    WabSyncSharedBlock image_;
    bool runOnce_ = false;
};

}  // namespace wabsync
