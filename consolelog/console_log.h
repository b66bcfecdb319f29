// The log of the console programs (rur.filesec, rur.wabsync): callers queue time-stamped lines
// in memory and return at once; a writer thread at idle priority appends them to
// logs/<name>.LOG beside the program, under the named mutex "<name>_Mutex" that two instances
// of the same program share. The line format is that of the main program's DEBUG.LOG.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace consolelog {

// Levels 0 to 4 are written (0 fatal .. 4 trace); -1 once the file could not be opened.
inline constexpr int kStartThreshold = 4;
// A log file this large at start is deleted and begun anew.
inline constexpr std::uint64_t kTruncateAt = 1048576;
inline constexpr std::chrono::milliseconds kExitTimeout{10000};

class ConsoleLog {
public:
    // Shows a box: the console programs have no windows, so the default writes
    // "caption: text" to standard error.
    using MessageBox = std::function<void(const std::string& caption, const std::string& text)>;

    // programDirectory ends in '/'; the log goes to its folder "logs".
    explicit ConsoleLog(std::string programDirectory, MessageBox box = {});
    ~ConsoleLog();  // Exit()
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;

    // Starts the module under the name ("unnamed" when empty): the mutex, the writer thread.
    // The thread opens the file only after Init has returned; lines queued meanwhile wait.
    void Init(std::string_view name);
    // Queues one line; nothing for an empty text or a level above the threshold.
    void Message(std::string_view text, int level);
    // Queues "LogExit - terminating", lets the writer put out everything pending and end,
    // waiting at most `timeout`. A writer that does not end in time is left to finish on its
    // own (never killed); what it still holds may be lost. False then.
    bool Exit(std::chrono::milliseconds timeout = kExitTimeout);

    int Threshold() const;
    std::string FileName() const;  // logs/<name>.LOG below the program directory

    // Test seam: called by the writer thread before it opens the file.
    void SetBeforeOpen(std::function<void()> hook);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The process-wide module of a console program, over the program's own directory.
void LogInit(const char* name);
void LogMessage(std::string_view text, int level);
void LogExit();

// The system's text for the calling thread's last error (errno), or
// "failed to retrieve windows error message" when there is none.
std::string GetWindowsErrorText();

}  // namespace consolelog
