// The debug log file logs/DEBUG.LOG below the program directory and the named mutex
// "rur.debug.log" that every program writing it takes for each write, so that lines of
// different programs never mix within a line.
//
// A program that keeps the log open between its writes holds it: a shared advisory lock
// (flock) on its descriptor, taken under the mutex as the file is opened. A log is deleted only
// under the mutex and only when the deleting program can lock it alone, so no program deletes
// the file another still writes into (its lines would go into a file nobody sees). A program
// that opens the file for each write under the mutex needs no hold: after a deletion its next
// write makes the file anew.
#pragma once

#include "platform/win/named_mutex.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace debuglog {

inline constexpr const char* kMutexName = "rur.debug.log";
// A log file larger than this at start is deleted and begun anew.
inline constexpr std::uint64_t kTruncateAbove = 0xFFFFF;
// How long a writer waits for the mutex before it drops what it wanted to write.
inline constexpr std::uint32_t kMutexTimeoutMs = 2000;

// programDirectory (ending in '/') + "logs", and + "logs/DEBUG.LOG".
std::string logDirectory(const std::string& programDirectory);
std::string logFileName(const std::string& programDirectory);

// Opens the file for writing at its end, creating it when missing with no access for others
// (win::openPrivateFile); -1 with errno on failure.
int openLogFile(const std::string& fileName);
// Opens the file as openLogFile does and holds it (see above) until the descriptor is closed;
// call with the log's mutex held. -1 with errno when it cannot be opened; a file system without
// advisory locks leaves it open unheld, and such a file is never deleted.
int openHeldLogFile(const std::string& fileName);
// Deletes the file when it is larger than `largerThan` bytes and no program holds it; call with
// the log's mutex held. True when it was deleted.
bool deleteUnheldLog(const std::string& fileName, std::uint64_t largerThan);

// Writes all of the text at the end of the open file; false when the system refused.
bool writeAtEnd(int fd, std::string_view text);
// Writes all of the parts in their order at the end of the open file, as few calls as the system
// allows; false when the system refused.
bool writeAtEnd(int fd, std::span<const std::string_view> parts);

enum class AppendResult { Written, MutexTimeout, CannotOpen, WriteFailed };

// Appends text (one or more formatted lines) to the file under the mutex, waiting for it at
// most timeoutMs; the mutex must have been created with kMutexName. The file is opened and
// closed for this one write, so the caller keeps nothing open between writes.
AppendResult appendToLogFile(win::NamedMutex& mutex, const std::string& fileName,
                             std::string_view text, std::uint32_t timeoutMs = kMutexTimeoutMs);

}  // namespace debuglog
