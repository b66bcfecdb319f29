// Named events: a hold on the name (see named_object_file.h) and a small state file mapped into
// every holder. Waiters sleep on the mapped state word with a futex and a time-out; nothing is
// locked while waiting, so a holder that is killed leaves no lock behind.
#include "platform/win/named_event.h"

#include "platform/win/named_object_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace win {
namespace {

constexpr const char* kKind = "event";
constexpr std::uint32_t kMagic = 0x45565431;  // "EVT1"

// Layout of the state file. `signalled` is the futex word: 1 set, 0 not set.
struct EventState {
    std::uint32_t magic;
    std::uint32_t manualReset;
    std::uint32_t signalled;
};

std::atomic_ref<std::uint32_t> signalWord(EventState* state)
{
    return std::atomic_ref<std::uint32_t>(state->signalled);
}

// Sleeps while the word still reads `expected`, at most `timeout`; the caller rechecks the state.
void futexWait(std::uint32_t* word, std::uint32_t expected, std::chrono::nanoseconds timeout)
{
    timespec ts;
    ts.tv_sec = static_cast<time_t>(timeout.count() / 1000000000);
    ts.tv_nsec = static_cast<long>(timeout.count() % 1000000000);
    // Not FUTEX_PRIVATE: the word lives in a file mapping shared with other processes.
    ::syscall(SYS_futex, word, FUTEX_WAIT, expected, &ts, nullptr, 0);
}

void futexWakeAll(std::uint32_t* word)
{
    ::syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

std::string errnoText()
{
    return std::generic_category().message(errno);
}

}  // namespace

struct NamedEvent::Impl {
    NamedObjectHold hold;
    EventState* state = nullptr;

    ~Impl()
    {
        if (state)
            ::munmap(state, sizeof(EventState));
        // `hold` is released after the mapping is gone, so a fresh start never meets a mapping.
    }
};

NamedEvent::NamedEvent() = default;
NamedEvent::~NamedEvent() = default;
NamedEvent::NamedEvent(NamedEvent&&) noexcept = default;
NamedEvent& NamedEvent::operator=(NamedEvent&&) noexcept = default;

bool NamedEvent::create(const std::string& name, Reset reset, bool initiallySet, std::string* error)
{
    close();
    const std::string prefix = namedObjectPath(kKind, name, error);
    if (prefix.empty())
        return false;
    const std::string statePath = prefix + ".state";

    auto impl = std::make_unique<Impl>();
    auto freshStart = [&](std::string* err) {
        // The state is written over the old one rather than into a truncated file: a file
        // truncated to nothing and written again is flushed to disk at its close on ext4.
        const int fd = openObjectFile(statePath, O_RDWR | O_CREAT, err);
        if (fd < 0)
            return false;
        const EventState initial{kMagic, reset == Reset::Manual ? 1u : 0u, initiallySet ? 1u : 0u};
        const bool ok = ::pwrite(fd, &initial, sizeof initial, 0) == static_cast<ssize_t>(sizeof initial) &&
                        ::ftruncate(fd, sizeof initial) == 0;
        if (!ok && err)
            *err = "cannot write " + statePath + ": " + errnoText();
        ::close(fd);
        return ok;
    };
    if (!impl->hold.acquire(prefix, freshStart, error))
        return false;

    const int fd = openObjectFile(statePath, O_RDWR, error);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(EventState))) {
        if (error)
            *error = "the state of event " + name + " is damaged";
        ::close(fd);
        return false;
    }
    void* map = ::mmap(nullptr, sizeof(EventState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);  // the mapping stays valid without the descriptor
    if (map == MAP_FAILED) {
        if (error)
            *error = "cannot map " + statePath + ": " + errnoText();
        return false;
    }
    impl->state = static_cast<EventState*>(map);
    if (impl->state->magic != kMagic) {
        if (error)
            *error = "the state of event " + name + " is damaged";
        return false;
    }
    impl_ = std::move(impl);
    return true;
}

bool NamedEvent::isOpen() const
{
    return impl_ != nullptr;
}

bool NamedEvent::alreadyExisted() const
{
    return impl_ && impl_->hold.existed();
}

bool NamedEvent::set()
{
    if (!impl_)
        return false;
    signalWord(impl_->state).store(1);
    // Wake every sleeper: each rechecks, and for an auto-reset event only one takes the signal.
    futexWakeAll(&impl_->state->signalled);
    return true;
}

bool NamedEvent::reset()
{
    if (!impl_)
        return false;
    signalWord(impl_->state).store(0);
    return true;
}

bool NamedEvent::isSet() const
{
    return impl_ && signalWord(impl_->state).load() == 1;
}

WaitResult NamedEvent::wait(std::uint32_t timeoutMs)
{
    if (!impl_)
        return WaitResult::Failed;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const bool manual = impl_->state->manualReset != 0;
    auto word = signalWord(impl_->state);
    for (;;) {
        if (manual) {
            if (word.load() == 1)
                return WaitResult::Signaled;
        } else {
            std::uint32_t expected = 1;
            if (word.compare_exchange_strong(expected, 0))
                return WaitResult::Signaled;
        }
        std::chrono::nanoseconds slice = std::chrono::seconds(3600);
        if (timeoutMs != kInfinite) {
            const auto now = Clock::now();
            if (now >= deadline)
                return WaitResult::Timeout;
            slice = deadline - now;
        }
        futexWait(&impl_->state->signalled, 0, slice);
    }
}

void NamedEvent::close()
{
    impl_.reset();
}

bool namedEventExists(const std::string& name)
{
    return namedObjectHeld(namedObjectPath(kKind, name, nullptr));
}

}  // namespace win
