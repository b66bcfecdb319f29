// The debug-log writer of rur.sync: appends one line at a time to the main program's
// logs/DEBUG.LOG under the shared mutex "rur.debug.log", opening and closing the file for each
// line, so the main program's writer can append between our lines.
#pragma once

#include "platform/win/named_mutex.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace upload {

// Lines of a level above this are not written.
inline constexpr int kLogThreshold = 5;
// How long a line waits for the log mutex before it is dropped.
inline constexpr std::uint32_t kLogMutexWaitMs = 1000;

class SyncLog {
public:
    // Shows a message box (caption, text); the log reports an unwritable file through it.
    using MessageBox = std::function<void(const std::string& caption, const std::string& text)>;

    // Creates the folder "logs" in the program directory (ending in '/'), takes DEBUG.LOG in it
    // as the log file and creates the log mutex. False when the mutex cannot be had; lines are
    // then dropped, as lines that wait too long for it are.
    bool open(const std::string& programDirectory);
    void setMessageBox(MessageBox box) { box_ = std::move(box); }

    // Appends one time-stamped line; nothing for an empty text or a level above the threshold.
    void WriteDebugLog(std::string_view text, int level);

    // Deletes the log file when it is larger than 0xFFFFF bytes, only with the log mutex held
    // and only when no other program holds the file open (the main program does while it runs:
    // both then go on writing the one file); true when it was deleted.
    bool truncateIfOversized();

    const std::string& fileName() const { return fileName_; }
    void close();

private:
    std::string fileName_;
    win::NamedMutex mutex_;
    MessageBox box_;
};

}  // namespace upload
