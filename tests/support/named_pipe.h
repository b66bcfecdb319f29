// A named pipe for tests of readers that must refuse one instead of waiting on it. While a
// reader runs, a watch stands by: when the reader has not come back within the bound (stuck in
// the pipe's open or read, the fault such a test looks for), the watch opens and closes the pipe
// as a writer, which sets the reader free, so the test fails instead of hanging. The bound only
// guards against a hang: a reader that refuses the pipe comes back at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class NamedPipe {
public:
    explicit NamedPipe(std::string path) : path_(std::move(path))
    {
        if (::mkfifo(path_.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo failed: " + path_);
    }
    const std::string& path() const { return path_; }

    // Stands by while it lives (see above); helped() tells whether a reader had to be set free.
    class Watch {
    public:
        explicit Watch(const NamedPipe& pipe, std::chrono::seconds bound = std::chrono::seconds(30))
            : thread_([this, path = pipe.path(), bound] {
                  std::unique_lock lock(mutex_);
                  if (ended_.wait_for(lock, bound, [this] { return done_; }))
                      return;
                  helped_ = true;
                  while (!done_) {
                      // A reader waiting in the open or in a read gets an end of file.
                      const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                      if (writer >= 0)
                          ::close(writer);
                      ended_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; });
                  }
              })
        {
        }
        ~Watch() { stop(); }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

        // Ends the watch; true when a reader had to be set free.
        bool stop()
        {
            {
                std::lock_guard lock(mutex_);
                done_ = true;
            }
            ended_.notify_all();
            if (thread_.joinable())
                thread_.join();
            return helped_;
        }

    private:
        std::mutex mutex_;
        std::condition_variable ended_;
        bool done_ = false;
        bool helped_ = false;
        std::thread thread_;
    };

    // Runs `read` under a watch; true when it came back without the watch's help.
    bool endsUnaided(const std::function<void()>& read) const
    {
        Watch watch(*this);
        read();
        return !watch.stop();
    }

private:
    std::string path_;
};

}  // namespace testsupport
