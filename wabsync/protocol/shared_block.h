// The block of shared memory through which the main program steers rur.wabsync: its layout, the
// commands, the status values and the bounded name and key fields. The block is a plain image of
// 1108 bytes, integers little-endian, so both sides read and write it the same way whatever
// holds the bytes (the mapping itself, or a side's local copy).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wabsync {

// Commands, written by the main program (and by rur.wabsync to itself for "/u:" and "/runonce").
enum class WabSyncCommand : std::int32_t {
    None = 0,
    Start = 1,
    Stop = 2,
    Restart = 3,
    Terminate = 4,
};

// Status values published by rur.wabsync. NotRunning never stands in the block: the main program
// shows it when no rur.wabsync process runs.
enum class WabSyncStatus : std::int32_t {
    None = 0,
    Idle = 1,
    Initializing = 2,
    Initialized = 3,
    ReadingWab = 4,
    ReadingGroups = 5,
    Purging = 6,
    SetDelete = 7,
    ReadingDatabase = 8,
    UpdatingContacts = 9,
    UpdatingGroups = 10,
    SyncCompleted = 11,
    Failed = 12,
    NotRunning = 13,
};

// True for the values that mean no sync is in progress (0, 1, 11 and 12).
bool isSyncIdleStatus(std::int32_t status);
// The UI-text tag that shows a status: "wabsync_sta_..." for 1 to 12, "wabsync_notrunning" for
// 13, "wabsync_sta_invalid" for anything else.
std::string_view statusTextTag(std::int32_t status);

// Layout of the block.
inline constexpr std::size_t kBlockSize = 1108;
inline constexpr std::size_t kCommandOffset = 0;
inline constexpr std::size_t kUserNameOffset = 4;
inline constexpr std::size_t kUserNameSize = 64;  // at most 63 bytes and their zero
// The files of the address-book folder the run could not read and left as they were; written by
// rur.wabsync with the status, so the main program reports them with the end of the run.
inline constexpr std::size_t kSkippedFilesOffset = 68;
inline constexpr std::size_t kStatusOffset = 72;
inline constexpr std::size_t kStepTotalOffset = 76;
inline constexpr std::size_t kStepDoneOffset = 80;
inline constexpr std::size_t kMessageKeyOffset = 84;
inline constexpr std::size_t kMessageKeySize = 1024;  // at most 1023 bytes and their zero
// The status part, which rur.wabsync always writes as one piece: the skipped files' count to the
// message key's end.
inline constexpr std::size_t kStatusPartOffset = kSkippedFilesOffset;
inline constexpr std::size_t kStatusPartSize = kBlockSize - kStatusPartOffset;
// The command part, which the main program writes as one piece: command and user name.
inline constexpr std::size_t kCommandPartSize = kUserNameOffset + kUserNameSize;

// The user name that makes a run remove every entry of the program instead of mirroring.
inline constexpr std::string_view kDeleteAllUserName = "DeleteAll";

// `text` cut to at most `maxBytes` bytes without splitting a UTF-8 character, and up to its first
// zero byte. A byte that begins no valid character counts as one character.
std::string boundedText(std::string_view text, std::size_t maxBytes);

// A copy of the block: the side's local image, or what was read from the mapping.
class WabSyncSharedBlock {
public:
    WabSyncSharedBlock() { bytes_.fill(0); }

    std::int32_t command() const { return readInt(kCommandOffset); }
    void setCommand(std::int32_t command) { writeInt(kCommandOffset, command); }
    void setCommand(WabSyncCommand command) { setCommand(static_cast<std::int32_t>(command)); }

    // The name up to its zero, or the whole field when it holds none.
    std::string userName() const;
    // Cut to 63 bytes on a character boundary; the rest of the field is zero.
    void setUserName(std::string_view name);

    std::int32_t status() const { return readInt(kStatusOffset); }
    void setStatus(std::int32_t status) { writeInt(kStatusOffset, status); }
    void setStatus(WabSyncStatus status) { setStatus(static_cast<std::int32_t>(status)); }
    std::int32_t stepTotal() const { return readInt(kStepTotalOffset); }
    void setStepTotal(std::int32_t total) { writeInt(kStepTotalOffset, total); }
    std::int32_t stepDone() const { return readInt(kStepDoneOffset); }
    void setStepDone(std::int32_t done) { writeInt(kStepDoneOffset, done); }
    std::int32_t skippedFiles() const { return readInt(kSkippedFilesOffset); }
    void setSkippedFiles(std::int32_t count) { writeInt(kSkippedFilesOffset, count); }

    // The key up to its zero, or the whole field when it holds none.
    std::string messageKey() const;
    // Cut to 1023 bytes on a character boundary; the rest of the field is zero.
    void setMessageKey(std::string_view key);

    // Zeroes the status part (the skipped files' count to the message key's end).
    void clearStatusPart();

    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* data() { return bytes_.data(); }
    bool operator==(const WabSyncSharedBlock&) const = default;

private:
    std::int32_t readInt(std::size_t offset) const;
    void writeInt(std::size_t offset, std::int32_t value);
    std::string readField(std::size_t offset, std::size_t size) const;
    void writeField(std::size_t offset, std::size_t size, std::string_view text);

    std::array<std::uint8_t, kBlockSize> bytes_;
};

}  // namespace wabsync
