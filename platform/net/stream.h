// One TCP connection, plain or TLS, for a worker thread without an event loop: the name lookup
// runs on a helper thread that the caller may stop waiting for, the connect and the TLS
// handshake have a limit, and every wait ticks so the caller can watch its own flags and
// clock; a CancelToken ends any wait at once.
#pragma once

#include "platform/net/cancel_token.h"
#include "platform/win/clock.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace net {

struct ConnectOptions {
    // Limit for the lookup, the TCP connect and the TLS handshake together.
    std::chrono::milliseconds limit{20000};
    // Implicit TLS: TLS 1.2 or later, the certificate checked against the system's trust store
    // (SSL_CERT_FILE may point elsewhere) and the host's name or address.
    bool tls = false;
    const CancelToken* cancel = nullptr;
    win::Clock* clock = nullptr;  // the program clock when null
    std::chrono::milliseconds tick{250};
};

enum class ReadStatus { Data, Idle, Closed, Failed, Cancelled };

class Stream {
public:
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Connects to host (a name, or an IPv4/IPv6 address used without lookup) and port; null
    // with a reason in error when it cannot.
    // lookupFailed tells that the name could not be turned into an address.
    static std::unique_ptr<Stream> Connect(const std::string& host, int port, const ConnectOptions& options,
                                           std::string& error, bool* lookupFailed = nullptr);

    // Sends everything; false with a reason when the peer is gone or the wait was cancelled.
    bool SendAll(std::string_view data, std::string& error);
    // Waits at most one tick for data and reads up to `capacity` bytes into `buffer`.
    ReadStatus Read(char* buffer, std::size_t capacity, std::size_t& received, std::string& error);
    bool Tls() const { return tls_ != nullptr; }

private:
    struct TlsState;
    Stream(int fd, const ConnectOptions& options);
    enum class WaitFor { Read, Write };
    // Waits one tick for the socket; ReadStatus::Data when ready, Idle when the tick passed.
    ReadStatus waitTick(WaitFor what, std::string& error) const;
    bool startTls(const std::string& host, win::Clock::TimePoint deadline, std::string& error);

    int fd_ = -1;
    ConnectOptions options_;
    std::unique_ptr<TlsState> tls_;
};

// The system's text for an errno value.
std::string SystemText(int error);

}  // namespace net
