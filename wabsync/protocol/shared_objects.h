// The kernel objects of the address-book mirror and the guarded accesses to the shared block,
// used alike by rur.wabsync and by the main program. Every object lives in the user's runtime
// folder (mode 0700), so the block and its signals belong to one user; whichever side comes first
// creates an object, the other opens it.
#pragma once

#include "platform/win/named_objects.h"
#include "wabsync/protocol/shared_block.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wabsync {

inline constexpr std::string_view kSharedMemoryName = "wabsync_sharedmemory";
inline constexpr std::string_view kBlockMutexName = "wabsync_mutex";
inline constexpr std::string_view kCommandEventName = "wabsync_command_event";  // main -> mirror, auto reset
inline constexpr std::string_view kStatusEventName = "wabsync_status_event";    // mirror -> main, auto reset
inline constexpr std::string_view kRunningEventName = "rur.wabsync";            // manual reset, set while running
// The longest wait of either side for the block's mutex.
inline constexpr std::uint32_t kBlockLockTimeoutMs = 1000;

// One side's mapping of the block and the mutex that guards it. Each access holds the mutex only
// for one copy and gives up after kBlockLockTimeoutMs.
class SharedBlockAccess {
public:
    SharedBlockAccess() = default;
    ~SharedBlockAccess() { close(); }
    SharedBlockAccess(const SharedBlockAccess&) = delete;
    SharedBlockAccess& operator=(const SharedBlockAccess&) = delete;

    // Creates or opens the mapping and the mutex. On failure nothing stays held and *error
    // names the step ("CreateFileMapping failed: <reason>", ...).
    bool open(std::string* error = nullptr);
    bool isOpen() const;
    void close();

    // The whole block; all zeros when it is not open or the mutex was not had in time.
    WabSyncSharedBlock read();
    // Writes the command and, when given, the user name (cut to 63 bytes, zero-padded to 64).
    // False, nothing written, when not open or on timeout.
    bool writeCommand(std::int32_t command, const std::optional<std::string>& userName);
    bool writeCommand(WabSyncCommand command, const std::optional<std::string>& userName)
    {
        return writeCommand(static_cast<std::int32_t>(command), userName);
    }
    // Writes the status part of `image` (bytes 68 to 1107) as one piece; false on timeout.
    bool writeStatus(const WabSyncSharedBlock& image);
    // Reads the command and sets it to 0 in the same hold, keeping the name; the block as it was
    // read (zeros when not open or on timeout).
    WabSyncSharedBlock takeCommand();

private:
    // Runs `step` on the mapped bytes under the mutex; false when not open or on timeout.
    template <typename Step>
    bool locked(Step&& step);

    win::SharedMemory memory_;
    win::NamedMutex mutex_;
};

// Creates or opens one of the two auto-reset signal events ("wabsync_command_event",
// "wabsync_status_event"), initially not set.
bool openSignalEvent(win::NamedEvent& event, std::string_view name, std::string* error = nullptr);

}  // namespace wabsync
