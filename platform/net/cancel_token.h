// A flag that another thread raises to end every wait of a connection at once: the socket
// waits poll its descriptor beside the socket's.
#pragma once

#include <atomic>

namespace net {

class CancelToken {
public:
    CancelToken();
    ~CancelToken();
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    // Raises the flag and wakes every wait on it; stays raised.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }
    // Readable once cancelled.
    int Descriptor() const { return fd_; }

private:
    std::atomic<bool> cancelled_{false};
    int fd_ = -1;
};

}  // namespace net
