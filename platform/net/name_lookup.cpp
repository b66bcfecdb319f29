// Name lookup with getaddrinfo; names on a helper thread that may outlive the wait.
#include "platform/net/name_lookup.h"

#include <netdb.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace net {

namespace {

// Turns a host and port into socket addresses through getaddrinfo. A literal address is resolved
// on the calling thread, since no name server has to answer; a name goes to a detached thread that
// shares a Pending with the caller. The caller wakes at least once a tick to check the cancel
// token and the deadline, and may return before the thread is done.
LookupResult resolve(const std::string& host, int port, bool numericOnly)
{
    LookupResult result;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (numericOnly ? AI_NUMERICHOST : AI_ADDRCONFIG);
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (code != 0) {
        result.error = gai_strerror(code);
        return result;
    }
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Address address;
        address.family = entry->ai_family;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        result.addresses.push_back(address);
    }
    ::freeaddrinfo(list);
    if (result.addresses.empty())
        result.error = "no address for host";
    return result;
}

// Held by both the waiting caller and the helper thread, so the last one to let go frees it. The
// mutex guards finished and result.
struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    LookupResult result;
};

}  // namespace

bool IsNumericHost(const std::string& host) { return !host.empty() && resolve(host, 0, true).error.empty(); }

LookupResult LookUp(const std::string& host, int port, const ConnectOptions& options, win::Clock::TimePoint deadline)
{
    if (host.empty())
        return {{}, "no host"};
    if (IsNumericHost(host))
        return resolve(host, port, true);
    auto pending = std::make_shared<Pending>();
    // Captured by value: the caller's host may be gone by the time getaddrinfo returns.
    std::thread([pending, host, port] {
        LookupResult result = resolve(host, port, false);
        std::lock_guard lock(pending->mutex);
        pending->result = std::move(result);
        pending->finished = true;
        pending->done.notify_all();
    }).detach();
    win::Clock& clock = options.clock ? *options.clock : win::ProgramClock();
    std::unique_lock lock(pending->mutex);
    for (;;) {
        // The predicate is tested before sleeping, so a lookup that ended early is not missed, and
        // a finished result wins over a cancel or a passed deadline.
        if (pending->done.wait_for(lock, options.tick, [&] { return pending->finished; }))
            return pending->result;
        if (options.cancel != nullptr && options.cancel->Cancelled())
            return {{}, "cancelled"};
        if (clock.Now() >= deadline)
            return {{}, "name lookup timed out"};
    }
}

}  // namespace net
