// The line format of the debug log DEBUG.LOG, binding for every program that writes that file:
// local date, time with milliseconds, level and the caller's text, ended by CR LF.
#pragma once

#include "platform/win/oledate.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace debuglog {

// Levels of a log line; lines above the writer's threshold are dropped.
inline constexpr int kFatal = 0;
inline constexpr int kError = 1;
inline constexpr int kWarning = 2;
inline constexpr int kImportant = 3;
inline constexpr int kTrace = 4;

// "%04d%02d%02d %02d:%02d:%02d:%03d - %d - %s\r\n" of the time, the level and the text; the
// text is taken unchanged, line breaks inside it included.
std::string formatLine(const win::SystemTime& time, int level, std::string_view text);

// The same stamped with the local time now.
std::string formatLineNow(int level, std::string_view text);

// The parts of a line, for writers that put lines straight into a buffer of their own: the
// stamp down to the second ("%04d%02d%02d %02d:%02d:%02d:"), which stays the same for every
// line of that second, and the rest of the line after it.
struct SecondStamp {
    char text[96];  // room for six ints of any value
    std::size_t size = 0;
};
SecondStamp secondStamp(const win::SystemTime& time);

// Everything of a line but its text: the stamp, the milliseconds and the level, ready to be
// written in front of a text into a buffer of the writer's own. The stamp must outlive the
// parts.
class LineParts {
public:
    LineParts(const SecondStamp& stamp, int milliseconds, int level);
    static constexpr std::string_view kEnd = "\r\n";
    // Longest prefix (prefixSize()) there can be.
    static constexpr std::size_t kMaxPrefix = sizeof SecondStamp::text + 48;

    // The bytes of the line of a text of textSize bytes.
    std::size_t size(std::size_t textSize) const { return prefixSize() + textSize + kEnd.size(); }
    // The bytes in front of the text: the stamp, the milliseconds and the level.
    std::size_t prefixSize() const { return stamp_.size + head_.size; }
    // Writes the bytes in front of the text at `out`, which has room for prefixSize() bytes;
    // returns the end.
    char* writePrefix(char* out) const;
    // Writes the line of the text at `out`, which has room for size(text.size()) bytes;
    // returns the end.
    char* write(char* out, std::string_view text) const;

private:
    const SecondStamp& stamp_;
    struct {
        char text[kMaxPrefix - sizeof SecondStamp::text];  // "%03d - %d - " of the milliseconds and the level
        std::size_t size = 0;
    } head_;
};

}  // namespace debuglog
