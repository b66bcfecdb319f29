// Turns a host text into socket addresses: an IPv4 or IPv6 address is used as it stands, a
// name is looked up (IPv4 and IPv6) on a helper thread that the caller stops waiting for when
// its limit passes or it is cancelled, since the lookup itself cannot be interrupted.
#pragma once

#include "platform/net/stream.h"

#include <sys/socket.h>

#include <string>
#include <vector>

namespace net {

struct Address {
    int family = 0;
    sockaddr_storage storage{};
    socklen_t length = 0;
};

struct LookupResult {
    std::vector<Address> addresses;
    std::string error;  // empty on success
};

// True when host is a literal IPv4 or IPv6 address.
bool IsNumericHost(const std::string& host);

LookupResult LookUp(const std::string& host, int port, const ConnectOptions& options, win::Clock::TimePoint deadline);

}  // namespace net
