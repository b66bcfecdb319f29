// The main program's debug log: callers on any thread hand a line to Write, which time-stamps
// it and appends it to a buffer in memory; a writer thread of below-normal priority moves the
// buffer into logs/DEBUG.LOG. The buffer and every write into the file are guarded by the
// named mutex "rur.debug.log", which the journal upload program takes for its own lines.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace debuglog {

class DebugLog {
public:
    // Shows a message box with caption and text; called from the thread that hit the problem.
    using MessageFunction =
        std::function<void(const std::string& caption, const std::string& text)>;

    // Lines whose level is greater are dropped; -1 once logging is disabled.
    static constexpr int kStartThreshold = 5;
    static constexpr std::chrono::milliseconds kStopTimeout{10000};

    explicit DebugLog(MessageFunction showMessage);
    ~DebugLog();  // Stop()
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // Creates the mutex and opens logs/DEBUG.LOG below programDirectory (creating the folder),
    // holding it open until the writer ends (debug_log_file.h); a file above kTruncateAbove
    // bytes that no other program holds open is deleted first and the new one begins with the
    // line "Contact::LogMessageThread - DebugFile truncated". Then starts the writer thread.
    // When the file cannot be opened, the box says why and logging stays disabled; false then.
    bool Start(const std::string& programDirectory);

    // Buffers one line; an empty text and a level above the threshold write nothing.
    void Write(std::string_view text, int level);

    // Lets the writer put every buffered line into the file and end, waiting at most timeout.
    // True when it ended in time; otherwise it is left to finish on its own (it is never
    // killed). Lines written from the moment Stop is called are dropped.
    bool Stop(std::chrono::milliseconds timeout = kStopTimeout);

    // True when a line of this level would be kept now, so a caller can skip composing one
    // that would be dropped.
    bool Admits(int level) const;

    int Threshold() const;
    const std::string& FileName() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace debuglog
