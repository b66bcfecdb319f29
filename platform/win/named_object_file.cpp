// Name encoding, the guard step and the holds of named objects in the runtime folder.
#include "platform/win/named_object_file.h"

#include "platform/win/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace win {
namespace {

// A file name has at most 255 bytes; the longest suffix added to the prefix is ".guard".
constexpr std::size_t kMaxEncodedName = 240;

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

std::string errnoText(int err)
{
    return std::generic_category().message(err);
}

bool flockRetrying(int fd, int operation)
{
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// The exclusive guard around creating, opening and probing one name; released when destroyed.
class Guard {
public:
    Guard(const std::string& prefix, bool create, std::string* error)
    {
        const std::string path = prefix + ".guard";
        fd_ = create ? openObjectFile(path, O_RDWR | O_CREAT, error)
                     : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0 && !flockRetrying(fd_, LOCK_EX)) {
            setError(error, "cannot lock " + path + ": " + errnoText(errno));
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Guard()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Under the guard: true when an exclusive lock on the hold file could be had, that is nobody
// holds the object. The probe's own lock stays on `fd` for the caller to convert or drop.
bool nobodyHolds(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

std::string namedObjectPath(std::string_view kind, const std::string& name, std::string* error)
{
    if (name.empty()) {
        setError(error, "an object name must not be empty");
        return {};
    }
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0xF];
        }
    }
    if (encoded.size() + kind.size() + 1 > kMaxEncodedName) {
        setError(error, "the object name is too long: " + name);
        return {};
    }
    const std::string dir = runtimeDirectory();
    if (dir.empty()) {
        setError(error, "the runtime folder cannot be used");
        return {};
    }
    return dir + std::string(kind) + "." + encoded;
}

int openObjectFile(const std::string& path, int flags, std::string* error)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        setError(error, "cannot open " + path + ": " + errnoText(errno));
    return fd;
}

NamedObjectHold::~NamedObjectHold()
{
    release();
}

bool NamedObjectHold::acquire(const std::string& prefix,
                              const std::function<bool(std::string*)>& freshStart, std::string* error)
{
    release();
    Guard guard(prefix, true, error);
    if (!guard.locked())
        return false;
    const int fd = openObjectFile(prefix + ".hold", O_RDWR | O_CREAT, error);
    if (fd < 0)
        return false;
    existed_ = !nobodyHolds(fd);
    if (!existed_ && freshStart && !freshStart(error)) {
        ::close(fd);
        return false;
    }
    // Converting the probe's exclusive lock is safe here: every other prober waits for the guard.
    if (!flockRetrying(fd, LOCK_SH)) {
        setError(error, "cannot lock " + prefix + ".hold: " + errnoText(errno));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void NamedObjectHold::release()
{
    if (fd_ >= 0) {
        ::close(fd_);  // drops the shared lock
        fd_ = -1;
    }
    existed_ = false;
}

bool namedObjectHeld(const std::string& prefix)
{
    if (prefix.empty())
        return false;
    Guard guard(prefix, false, nullptr);
    if (!guard.locked())
        return false;  // no guard file: the object was never made
    const int fd = ::open((prefix + ".hold").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = !nobodyHolds(fd);
    ::close(fd);
    return held;
}

}  // namespace win
