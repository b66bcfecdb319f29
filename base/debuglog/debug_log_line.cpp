// Formatting of one debug log line.
#include "base/debuglog/debug_log_line.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace debuglog {

namespace {

constexpr std::string_view kSeparator = " - ";

// Returns the position just past the copied bytes, so calls chain; it checks no bounds, so the
// caller must have made the room.
char* put(char* out, std::string_view part)
{
    std::memcpy(out, part.data(), part.size());
    return out + part.size();
}

}  // namespace

SecondStamp secondStamp(const win::SystemTime& time)
{
    SecondStamp stamp;
    // Six ints of at most 11 characters and four separators come to 70, so nothing is cut off and
    // the returned length is the true size.
    stamp.size = static_cast<std::size_t>(std::snprintf(stamp.text, sizeof stamp.text, "%04d%02d%02d %02d:%02d:%02d:",
                                                        time.year, time.month, time.day, time.hour, time.minute,
                                                        time.second));
    return stamp;
}

LineParts::LineParts(const SecondStamp& stamp, int milliseconds, int level) : stamp_(stamp)
{
    char* out = head_.text;
    char* const end = head_.text + sizeof head_.text;
    // The digit arithmetic holds only for 0 to 999: 47 gives '0', '4', '7'. Any other value goes
    // through snprintf.
    if (milliseconds >= 0 && milliseconds <= 999) {
        *out++ = static_cast<char>('0' + milliseconds / 100);
        *out++ = static_cast<char>('0' + milliseconds / 10 % 10);
        *out++ = static_cast<char>('0' + milliseconds % 10);
    } else {
        out += std::snprintf(out, static_cast<std::size_t>(end - out), "%03d", milliseconds);
    }
    out = put(out, kSeparator);
    // No error check is needed: two ints and two separators take at most 28 of the 48 bytes.
    out = std::to_chars(out, end, level).ptr;
    out = put(out, kSeparator);
    head_.size = static_cast<std::size_t>(out - head_.text);
}

char* LineParts::writePrefix(char* out) const
{
    out = put(out, {stamp_.text, stamp_.size});
    return put(out, {head_.text, head_.size});
}

char* LineParts::write(char* out, std::string_view text) const
{
    out = writePrefix(out);
    out = put(out, text);
    return put(out, kEnd);
}

std::string formatLine(const win::SystemTime& time, int level, std::string_view text)
{
    // A named local, because the parts keep a reference to it.
    const SecondStamp stamp = secondStamp(time);
    const LineParts parts(stamp, time.milliseconds, level);
    // Sized exactly: an 18-byte stamp, "047 - 4 - " (10), "hello" (5) and CR LF make 35 bytes, all
    // filled by write.
    std::string line(parts.size(text.size()), '\0');
    parts.write(line.data(), text);
    return line;
}

std::string formatLineNow(int level, std::string_view text)
{
    return formatLine(win::localTimeNow(), level, text);
}

}  // namespace debuglog
