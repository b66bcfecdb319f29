// The cancel flag over an eventfd.
#include "platform/net/cancel_token.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace net {

// Pairs an atomic flag with an eventfd that this code writes but does not read, so once written
// the descriptor stays readable.
CancelToken::CancelToken() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CancelToken::~CancelToken()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void CancelToken::Cancel()
{
    // Set before the write, so a woken poller already sees the flag.
    cancelled_.store(true);
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
    }
}

}  // namespace net
