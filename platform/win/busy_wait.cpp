// The busy wait of a connection: waits while the file shows progress, gives up after the
// timeout without any.
#include "platform/win/busy_wait.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace win {
namespace {

constexpr std::chrono::milliseconds kLongestSleep(20);

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

std::atomic<std::uint64_t> readProgress{0};

}  // namespace

bool BusyWait::FileState::operator==(const FileState& other) const {
    return sameTime(modified, other.modified) && size == other.size &&
           sameTime(journalModified, other.journalModified) && journalSize == other.journalSize &&
           reads == other.reads;
}

// Only stat(): opening and closing the file here would drop SQLite's POSIX locks on it.
BusyWait::FileState BusyWait::state() const {
    FileState state;
    state.reads = readProgress.load();
    if (file_.empty())
        return state;
    struct stat st {};
    if (::stat(file_.c_str(), &st) == 0) {
        state.modified = st.st_mtim;
        state.size = st.st_size;
    }
    if (::stat((file_ + "-journal").c_str(), &st) == 0) {
        state.journalModified = st.st_mtim;
        state.journalSize = st.st_size;
    }
    return state;
}

void BusyWait::NoteReadProgress() { ++readProgress; }

Clock::TimePoint BusyWait::now() const { return (clock_ ? *clock_ : ProgramClock()).Now(); }

int BusyWait::onBusy(void* self, int attempt) {
    auto& wait = *static_cast<BusyWait*>(self);
    if (wait.timeout_.count() <= 0)
        return 0;
    const auto now = wait.now();
    const FileState state = wait.state();
    if (attempt == 0 || !(state == wait.seen_)) {
        wait.seen_ = state;
        wait.lastProgress_ = now;
    } else if (now - wait.lastProgress_ >= wait.timeout_) {
        return 0;
    }
    std::this_thread::sleep_for(std::min(std::chrono::milliseconds(1 + attempt), kLongestSleep));
    return 1;
}

}  // namespace win
