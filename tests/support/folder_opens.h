// Test support: every open of one folder itself (not of a file in it) held by the kernel until
// the test has judged it, with the names that appeared in the folder before it. A writer that
// places a file and then opens the folder to flush it (the journal does so after each file) thus
// stops at a point the test chooses by what is in the folder, never by time: the test may change
// the folder's rights there, or end the writer while its open waits. Needs the right to watch
// opens for permission (fanotify, as root); available() says whether the kernel gave it.
#pragma once

#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class FolderOpens {
public:
    // What to do with an open of the folder: let it go on, or keep it waiting until release().
    enum class Verdict { Allow, Hold };
    // Called on the watcher's thread for every open of the folder, with the process that opens
    // it and the names moved or created into the folder since the watch began, in their order.
    // It must not open the folder itself (its own open would wait for it); files in it it may read.
    using Judge = std::function<Verdict(pid_t opener, const std::vector<std::string>& appeared)>;

    FolderOpens(std::string folder, Judge judge) : folder_(std::move(folder)), judge_(std::move(judge))
    {
        opens_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (opens_ < 0) {
            why_ = std::string("fanotify_init: ") + std::strerror(errno);
            return;
        }
        if (::fanotify_mark(opens_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD, folder_.c_str()) != 0) {
            why_ = std::string("fanotify_mark: ") + std::strerror(errno);
            return;
        }
        names_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        if (names_ < 0 || stop_ < 0 || ::inotify_add_watch(names_, folder_.c_str(), IN_MOVED_TO | IN_CREATE) < 0) {
            why_ = std::string("inotify: ") + std::strerror(errno);
            return;
        }
        watcher_ = std::thread([this] { watch(); });
    }
    ~FolderOpens()
    {
        if (watcher_.joinable()) {
            const std::uint64_t one = 1;
            (void)!::write(stop_, &one, sizeof one);
            watcher_.join();
        }
        release();
        for (const int fd : {opens_, names_, stop_})
            if (fd >= 0)
                ::close(fd);  // any open not answered goes on
    }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    bool available() const { return watcher_.joinable(); }
    const std::string& why() const { return why_; }

    // Waits until the judge held an open (true), or the bound against a hang ran out.
    bool waitHeld(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [this] { return held_ >= 0; });
    }
    // Lets the held open go on.
    void release()
    {
        std::lock_guard lock(mutex_);
        if (held_ >= 0)
            answer(held_);
        held_ = -1;
    }

private:
    void answer(int eventFd)
    {
        fanotify_response response{};
        response.fd = eventFd;
        response.response = FAN_ALLOW;
        (void)!::write(opens_, &response, sizeof response);
        ::close(eventFd);
    }

    void readNames()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t length = ::read(names_, buffer, sizeof buffer);
            if (length <= 0)
                return;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                    appeared_.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    void watch()
    {
        alignas(fanotify_event_metadata) char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{opens_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents)
                return;
            const ssize_t length = ::read(opens_, buffer, sizeof buffer);
            if (length <= 0)
                continue;
            // The names a writer placed are in the queue before its next open of the folder.
            readNames();
            const auto* event = reinterpret_cast<const fanotify_event_metadata*>(buffer);
            for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0)
                    continue;
                if (judge_(event->pid, appeared_) == Verdict::Hold) {
                    std::lock_guard lock(mutex_);
                    if (held_ < 0) {
                        held_ = event->fd;
                        changed_.notify_all();
                        continue;
                    }
                }
                answer(event->fd);
            }
        }
    }

    std::string folder_;
    Judge judge_;
    std::string why_;
    int opens_ = -1;
    int names_ = -1;
    int stop_ = -1;
    std::vector<std::string> appeared_;  // the watcher's own
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = -1;  // the event of the open held, -1: none
    std::thread watcher_;
};

}  // namespace testsupport
