// The journal folder's shared counter file and the taking of numbers under its lock.
#include "base/journal/folder_counter.h"

#include "base/journal/journal_names.h"
#include "base/journal/writer_lock.h"
#include "platform/win/file_modes.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace journal {
namespace {

constexpr std::uint64_t kLastNumber = std::numeric_limits<std::uint64_t>::max();
// Room for the longest text with its line end, and more to see a text that is too long.
constexpr std::size_t kReadBytes = 32;

// The counter's text as stored; *size is how many bytes the file holds of it (up to kReadBytes).
std::optional<std::uint64_t> readCounter(int fd, std::size_t* size)
{
    char buffer[kReadBytes];
    ssize_t got;
    do {
        got = ::pread(fd, buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    *size = got > 0 ? static_cast<std::size_t>(got) : 0;
    if (got <= 0)
        return std::nullopt;
    return counterOfText({buffer, *size});
}

// A descriptor closed (and its lock given up) when the holder ends.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

std::string counterText(std::uint64_t number)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[number & 0xF]);
        number >>= 4;
    } while (number != 0);
    return text + "\n";
}

std::optional<std::uint64_t> counterOfText(std::string_view text)
{
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos || end == 0 || end > 16)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text.substr(0, end)) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

FolderCounter::FolderCounter(std::string directory, std::string prefix)
    : directory_(std::move(directory)), prefix_(std::move(prefix)), path_(directory_ + std::string(kCounterFileName))
{
}

bool FolderCounter::take(std::uint64_t floor, std::span<std::uint64_t> numbers)
{
    if (numbers.empty())
        return true;
    // A file made here gets the mode of a new file of the folder (0660 in a shared folder), so
    // every account of the installation advances the same counter.
    Descriptor file{win::openPrivateFile(path_, O_RDWR | O_NOFOLLOW | O_CLOEXEC)};
    if (file.fd < 0 || !takeFlock(file.fd, LOCK_EX))
        return false;
    std::size_t stored = 0;
    const std::optional<std::uint64_t> counter = readCounter(file.fd, &stored);
    // A new file, or one a crash left empty: the folder's names tell the highest number instead.
    std::uint64_t last = std::max(floor, counter ? *counter : highestCounterValue(directory_, prefix_));
    for (std::uint64_t& number : numbers) {
        for (;;) {
            if (last == kLastNumber) {
                errno = EOVERFLOW;
                return false;
            }
            ++last;
            // A name taken by an earlier version's writer, which does not know the counter, is
            // passed.
            struct stat info {};
            if (::lstat(journalFilePath(directory_, prefix_, last).c_str(), &info) != 0 && errno == ENOENT)
                break;
        }
        number = last;
    }
    const std::string text = counterText(last);
    ssize_t written;
    do {
        written = ::pwrite(file.fd, text.data(), text.size(), 0);
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(text.size())) {
        if (written >= 0)
            errno = EIO;
        return false;  // the others would not see the numbers: they are not taken
    }
    return stored <= text.size() || ::ftruncate(file.fd, static_cast<off_t>(text.size())) == 0;
}

std::uint64_t FolderCounter::highest(std::uint64_t floor) const
{
    Descriptor file{::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (file.fd < 0 || !takeFlock(file.fd, LOCK_SH))
        return floor;
    std::size_t stored = 0;
    const std::optional<std::uint64_t> counter = readCounter(file.fd, &stored);
    return counter ? std::max(floor, *counter) : floor;
}

}  // namespace journal
