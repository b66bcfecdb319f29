// Named mutexes: a hold on the name (see named_object_file.h) and an owner file. The owner keeps
// an exclusive flock on the owner file and writes a record (marker and pid) into it; a release
// clears the record before unlocking, so a record found set by the next owner means that the
// previous owner died holding the mutex. Threads of this process sharing one handle are kept
// apart by a process-local lock, since flock knows only open files, not threads.
#include "platform/win/named_mutex.h"

#include "platform/win/named_object_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace win {
namespace {

constexpr const char* kKind = "mutex";
constexpr char kHeldMarker[4] = {'H', 'E', 'L', 'D'};

struct OwnerRecord {
    char marker[4];
    std::int32_t pid;
};

using Clock = std::chrono::steady_clock;

// Takes the exclusive flock by the deadline: Signaled, Timeout or Failed. flock has no time-out,
// so finite waits poll with short sleeps, growing to 5 ms, well below the shortest wait in use.
WaitResult lockOwnerFile(int fd, std::uint32_t timeoutMs, Clock::time_point deadline)
{
    if (timeoutMs == kInfinite) {
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR)
                return WaitResult::Failed;
        }
        return WaitResult::Signaled;
    }
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return WaitResult::Signaled;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return WaitResult::Failed;
        const auto now = Clock::now();
        if (now >= deadline)
            return WaitResult::Timeout;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
    }
}

// After locking: reads whether the previous owner left its record, then writes ours.
bool takeOwnerRecord(int fd)
{
    OwnerRecord previous{};
    const bool abandoned = ::pread(fd, &previous, sizeof previous, 0) == static_cast<ssize_t>(sizeof previous) &&
                           std::memcmp(previous.marker, kHeldMarker, sizeof kHeldMarker) == 0;
    OwnerRecord mine{};
    std::memcpy(mine.marker, kHeldMarker, sizeof kHeldMarker);
    mine.pid = static_cast<std::int32_t>(::getpid());
    // Should the write fail, a later death of this owner goes unreported; the lock itself holds.
    (void)!::pwrite(fd, &mine, sizeof mine, 0);
    return abandoned;
}

void clearOwnerRecordAndUnlock(int fd)
{
    const OwnerRecord cleared{};
    // Should the write fail, the next owner is told "abandoned" once; the unlock still happens.
    (void)!::pwrite(fd, &cleared, sizeof cleared, 0);
    ::flock(fd, LOCK_UN);
}

}  // namespace

struct NamedMutex::Impl {
    NamedObjectHold hold;
    int ownerFd = -1;

    std::mutex local;
    std::condition_variable changed;
    bool taking = false;  // a thread of this process is waiting for the kernel lock
    std::thread::id owner;
    unsigned count = 0;   // recursive acquisitions by `owner`

    ~Impl()
    {
        if (ownerFd >= 0) {
            if (count > 0)
                clearOwnerRecordAndUnlock(ownerFd);
            ::close(ownerFd);
        }
    }
};

NamedMutex::NamedMutex() = default;
NamedMutex::~NamedMutex() = default;
NamedMutex::NamedMutex(NamedMutex&&) noexcept = default;
NamedMutex& NamedMutex::operator=(NamedMutex&&) noexcept = default;

bool NamedMutex::create(const std::string& name, bool initiallyOwned, std::string* error)
{
    close();
    const std::string prefix = namedObjectPath(kKind, name, error);
    if (prefix.empty())
        return false;
    const std::string ownerPath = prefix + ".owner";

    auto impl = std::make_unique<Impl>();
    // A new mutex forgets the record of an owner that died after its last holder; the initial
    // ownership is taken here, under the guard, so no other process can come first.
    auto freshStart = [&](std::string* err) {
        impl->ownerFd = openObjectFile(ownerPath, O_RDWR | O_CREAT | O_TRUNC, err);
        if (impl->ownerFd < 0)
            return false;
        if (initiallyOwned) {
            if (::flock(impl->ownerFd, LOCK_EX | LOCK_NB) != 0) {
                if (err)
                    *err = "cannot take the new mutex " + name;
                return false;
            }
            takeOwnerRecord(impl->ownerFd);
            impl->owner = std::this_thread::get_id();
            impl->count = 1;
        }
        return true;
    };
    if (!impl->hold.acquire(prefix, freshStart, error))
        return false;
    if (impl->ownerFd < 0) {
        impl->ownerFd = openObjectFile(ownerPath, O_RDWR | O_CREAT, error);
        if (impl->ownerFd < 0)
            return false;
    }
    impl_ = std::move(impl);
    return true;
}

bool NamedMutex::isOpen() const
{
    return impl_ != nullptr;
}

bool NamedMutex::alreadyExisted() const
{
    return impl_ && impl_->hold.existed();
}

WaitResult NamedMutex::wait(std::uint32_t timeoutMs)
{
    if (!impl_)
        return WaitResult::Failed;
    Impl& m = *impl_;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto self = std::this_thread::get_id();

    std::unique_lock<std::mutex> lock(m.local);
    if (m.count > 0 && m.owner == self) {
        ++m.count;
        return WaitResult::Signaled;
    }
    auto free = [&] { return m.count == 0 && !m.taking; };
    if (timeoutMs == kInfinite)
        m.changed.wait(lock, free);
    else if (!m.changed.wait_until(lock, deadline, free))
        return WaitResult::Timeout;
    m.taking = true;
    lock.unlock();

    const WaitResult locked = lockOwnerFile(m.ownerFd, timeoutMs, deadline);
    const bool abandoned = locked == WaitResult::Signaled && takeOwnerRecord(m.ownerFd);

    lock.lock();
    m.taking = false;
    if (locked != WaitResult::Signaled) {
        m.changed.notify_all();
        return locked;
    }
    m.owner = self;
    m.count = 1;
    return abandoned ? WaitResult::Abandoned : WaitResult::Signaled;
}

bool NamedMutex::release()
{
    if (!impl_)
        return false;
    Impl& m = *impl_;
    std::lock_guard<std::mutex> lock(m.local);
    if (m.count == 0 || m.owner != std::this_thread::get_id())
        return false;
    if (--m.count == 0) {
        clearOwnerRecordAndUnlock(m.ownerFd);
        m.owner = {};
        m.changed.notify_all();
    }
    return true;
}

void NamedMutex::close()
{
    impl_.reset();
}

}  // namespace win
