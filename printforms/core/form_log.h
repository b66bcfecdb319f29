// The form printer's own log "rur.form.log" in its logs folder: time-stamped lines in a format
// of their own, the file opened and closed for every line and begun anew with its header text
// once it has reached 1 MiB.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace formcore {

// An error of the form printer whose text the user is shown in an error box.
class FormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Levels in use.
enum LogLevel { kLogError = 1, kLogWarning = 2, kLogInfo = 3, kLogTrace = 4 };

class FormLog {
public:
    // logsFolder without closing separator; the folder is made (one level) when missing.
    explicit FormLog(std::string logsFolder);

    const std::string& folder() const { return folder_; }
    std::string filePath() const;

    // "yyyymmdd HH:MM:SS - level - text" at the program clock's local time.
    void Log(int level, std::string_view text) const;
    // "yyyymmdd HH:MM:SS - level - place - text".
    void Log(int level, std::string_view place, std::string_view text) const;

    // Appends the line and CR LF; throws FormError with the German text when the folder cannot
    // be made or the file cannot be written.
    void WriteLine(std::string_view line) const;

    // The line of Log without its CR LF, at the given wall time (local time of the process's zone).
    static std::string FormatLine(std::chrono::system_clock::time_point when, int level, std::string_view place,
                                  std::string_view text);

    static const std::string_view kHeader;
    static constexpr long long kRestartSize = 0x100000;

private:
    std::string folder_;
};

}  // namespace formcore
