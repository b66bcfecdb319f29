// TCP connections over POSIX sockets with optional TLS (OpenSSL).
#include "platform/net/stream.h"

#include "platform/net/name_lookup.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

namespace {

// Keeps a write to a closed peer from raising SIGPIPE on this thread; a pending one is taken
// away before the mask is restored.
class SigpipeGuard {
public:
    SigpipeGuard()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE that was already pending did not come from the guarded calls, so the
        // destructor must leave it in place.
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeGuard()
    {
        if (!wasPending_) {
            const timespec zero{0, 0};
            // The zero timeout makes this a poll: the loop ends once no SIGPIPE is pending instead
            // of blocking.
            while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t pipe_{}, old_{};
    bool wasPending_ = false;
};

// Reports the oldest queued OpenSSL error and empties the queue, so leftovers do not colour the
// result of a later call.
std::string tlsErrorText()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "TLS connection failed";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

win::Clock& clockOf(const ConnectOptions& options) { return options.clock ? *options.clock : win::ProgramClock(); }

}  // namespace

std::string SystemText(int error)
{
    char text[256];
    // This is the GNU form of strerror_r: the message is the returned pointer, which need not
    // point into text.
    const char* message = strerror_r(error, text, sizeof text);
    return message;
}

// Owns the OpenSSL objects of one connection. Its destructor may still write to the socket through
// SSL_shutdown, so it must run while the descriptor is open, and under a SigpipeGuard in case the
// peer has gone.
struct Stream::TlsState {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    ~TlsState()
    {
        if (ssl != nullptr) {
            SigpipeGuard guard;
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (context != nullptr)
            SSL_CTX_free(context);
    }
};

Stream::Stream(int fd, const ConnectOptions& options) : fd_(fd), options_(options) {}

Stream::~Stream()
{
    // Must come before close, because ending the TLS session still uses the descriptor.
    tls_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

// Polls the socket and the cancel descriptor together, so a cancel cuts the tick short. The flag
// is checked first to return without polling when the token is already raised.
ReadStatus Stream::waitTick(WaitFor what, std::string& error) const
{
    // The second slot starts at -1, a descriptor that poll ignores, and is filled only when there
    // is a cancel token.
    pollfd fds[2] = {{fd_, static_cast<short>(what == WaitFor::Read ? POLLIN : POLLOUT), 0}, {-1, POLLIN, 0}};
    nfds_t count = 1;
    if (options_.cancel != nullptr) {
        if (options_.cancel->Cancelled())
            return ReadStatus::Cancelled;
        fds[1].fd = options_.cancel->Descriptor();
        count = 2;
    }
    const int ready = ::poll(fds, count, static_cast<int>(options_.tick.count()));
    if (ready < 0) {
        // A signal only shortens the tick: as Idle, it sends the caller back to its own limit
        // check.
        if (errno == EINTR)
            return ReadStatus::Idle;
        error = SystemText(errno);
        return ReadStatus::Failed;
    }
    // Tested before the socket, so cancelling wins when both are ready.
    if (count == 2 && (fds[1].revents & POLLIN) != 0)
        return ReadStatus::Cancelled;
    // Any event counts, also POLLERR and POLLHUP, which poll reports unasked. The caller's next
    // call on the socket then finds the actual error.
    if (fds[0].revents != 0)
        return ReadStatus::Data;
    return ReadStatus::Idle;
}

// Tries the found addresses in order and keeps the first that connects. One deadline, fixed before
// the lookup, covers all of it: with a limit of 20000 ms, a lookup of 5 s leaves 15 s for all
// connects and the handshake together. On failure, error holds the reason of the last attempt.
std::unique_ptr<Stream> Stream::Connect(const std::string& host, int port, const ConnectOptions& options,
                                        std::string& error, bool* lookupFailed)
{
    win::Clock& clock = clockOf(options);
    const win::Clock::TimePoint deadline = clock.Now() + options.limit;
    const LookupResult found = LookUp(host, port, options, deadline);
    if (lookupFailed != nullptr)
        *lookupFailed = !found.error.empty();
    if (!found.error.empty()) {
        error = found.error;
        return nullptr;
    }
    error.clear();
    for (const Address& address : found.addresses) {
        const int fd = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            error = SystemText(errno);
            continue;
        }
        // From here the stream owns fd, so each continue or return below closes it through the
        // destructor.
        std::unique_ptr<Stream> stream(new Stream(fd, options));
        int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length);
        // On a non-blocking socket EINPROGRESS is the normal answer; the loop below waits for the
        // outcome.
        if (result != 0 && errno != EINPROGRESS) {
            error = SystemText(errno);
            continue;
        }
        while (result != 0) {
            const ReadStatus status = stream->waitTick(WaitFor::Write, error);
            if (status == ReadStatus::Cancelled) {
                error = "cancelled";
                return nullptr;
            }
            if (status == ReadStatus::Failed)
                break;
            if (status == ReadStatus::Data) {
                // Readiness only says that the connect has ended; SO_ERROR says how. A refused
                // connect gives ECONNREFUSED here, result becomes -1 and the next address is
                // tried.
                int soError = 0;
                socklen_t length = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
                if (soError != 0)
                    error = SystemText(soError);
                result = soError == 0 ? 0 : -1;
                break;
            }
            // The deadline is shared, so passing it ends the whole call and not just this address.
            if (clock.Now() >= deadline) {
                error = SystemText(ETIMEDOUT);
                return nullptr;
            }
        }
        if (result != 0)
            continue;
        // Turns off Nagle's algorithm, so small writes do not wait for earlier data to be
        // acknowledged.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A failed handshake is final: the remaining addresses are not tried.
        if (options.tls && !stream->startTls(host, deadline, error))
            return nullptr;
        return stream;
    }
    if (error.empty())
        error = SystemText(ECONNREFUSED);
    return nullptr;
}

// Sets up the context and the expected peer identity, then drives the handshake on the
// non-blocking socket until it succeeds, fails, is cancelled or passes the deadline. The identity
// must be set before SSL_connect, since the certificate is checked during the handshake.
bool Stream::startTls(const std::string& host, win::Clock::TimePoint deadline, std::string& error)
{
    tls_ = std::make_unique<TlsState>();
    tls_->context = SSL_CTX_new(TLS_client_method());
    if (tls_->context == nullptr) {
        error = tlsErrorText();
        return false;
    }
    SSL_CTX_set_min_proto_version(tls_->context, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(tls_->context);
    SSL_CTX_set_verify(tls_->context, SSL_VERIFY_PEER, nullptr);
    // With partial writes SSL_write may return after part of the data, which lets SendAll see
    // progress and restart its limit.
    SSL_CTX_set_mode(tls_->context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    tls_->ssl = SSL_new(tls_->context);
    if (tls_->ssl == nullptr || SSL_set_fd(tls_->ssl, fd_) != 1) {
        error = tlsErrorText();
        return false;
    }
    X509_VERIFY_PARAM* param = SSL_get0_param(tls_->ssl);
    // This call succeeds only for a literal address, which is then matched against the
    // certificate's IP entries; failure is how a name is recognised.
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
        // A name: sent to the server and matched against the certificate.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set1_host(tls_->ssl, host.c_str()) != 1 || SSL_set_tlsext_host_name(tls_->ssl, host.c_str()) != 1) {
            error = tlsErrorText();
            return false;
        }
    }
    SigpipeGuard guard;
    for (;;) {
        // SSL_get_error also looks at the thread's error queue, so an old entry would make a plain
        // want-read look like a failure.
        ERR_clear_error();
        const int result = SSL_connect(tls_->ssl);
        if (result == 1)
            return true;
        const int reason = SSL_get_error(tls_->ssl, result);
        if (reason != SSL_ERROR_WANT_READ && reason != SSL_ERROR_WANT_WRITE) {
            // When the certificate was refused, the verify result names the cause more exactly
            // than the queued error does.
            const long verify = SSL_get_verify_result(tls_->ssl);
            error = verify != X509_V_OK ? std::string("certificate check failed: ") +
                                              X509_verify_cert_error_string(verify)
                                        : tlsErrorText();
            return false;
        }
        // The handshake sends and receives in turn, so the wait follows the direction OpenSSL asks
        // for.
        const ReadStatus status = waitTick(reason == SSL_ERROR_WANT_READ ? WaitFor::Read : WaitFor::Write, error);
        if (status == ReadStatus::Cancelled) {
            error = "cancelled";
            return false;
        }
        if (status == ReadStatus::Failed)
            return false;
        if (clockOf(options_).Now() >= deadline) {
            error = SystemText(ETIMEDOUT);
            return false;
        }
    }
}

// Loops until data is empty, dropping what each call accepted. The limit runs from the last
// progress and not from the start: with 20000 ms, a transfer may take minutes as long as some
// bytes are accepted within each 20 s. After a failure, part of the data may already have been
// sent.
bool Stream::SendAll(std::string_view data, std::string& error)
{
    SigpipeGuard guard;
    win::Clock& clock = clockOf(options_);
    win::Clock::TimePoint progress = clock.Now();
    while (!data.empty()) {
        ssize_t sent = 0;
        WaitFor wait = WaitFor::Write;
        if (tls_) {
            ERR_clear_error();
            // At most 1 MiB is offered per call, which keeps the length within SSL_write's int; 3
            // MiB need at least three calls.
            const int result = SSL_write(tls_->ssl, data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20)));
            if (result > 0) {
                sent = result;
            } else {
                const int reason = SSL_get_error(tls_->ssl, result);
                if (reason != SSL_ERROR_WANT_READ && reason != SSL_ERROR_WANT_WRITE) {
                    error = tlsErrorText();
                    return false;
                }
                // TLS may have to read before it can go on writing, so waiting only for
                // writability could stall.
                wait = reason == SSL_ERROR_WANT_READ ? WaitFor::Read : WaitFor::Write;
            }
        } else {
            sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            // A full send buffer or a signal is no failure: sent stays -1 and control falls
            // through to the wait.
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                error = SystemText(errno);
                return false;
            }
        }
        if (sent > 0) {
            data.remove_prefix(static_cast<std::size_t>(sent));
            progress = clock.Now();
            continue;
        }
        const ReadStatus status = waitTick(wait, error);
        if (status == ReadStatus::Cancelled) {
            error = "cancelled";
            return false;
        }
        if (status == ReadStatus::Failed)
            return false;
        if (clock.Now() - progress > options_.limit) {
            error = SystemText(ETIMEDOUT);
            return false;
        }
    }
    return true;
}

// Under TLS the read comes before the wait, because OpenSSL may hold decrypted bytes that poll
// cannot see. A plain socket waits first and then reads once.
ReadStatus Stream::Read(char* buffer, std::size_t capacity, std::size_t& received, std::string& error)
{
    received = 0;
    // Needed besides the check in waitTick, since buffered TLS data is returned without waiting.
    if (options_.cancel != nullptr && options_.cancel->Cancelled())
        return ReadStatus::Cancelled;
    if (tls_) {
        // The first attempt takes what is there; the second follows a wait that reported the
        // socket ready.
        for (int attempt = 0; attempt < 2; ++attempt) {
            ERR_clear_error();
            std::size_t got = 0;
            const int result = SSL_read_ex(tls_->ssl, buffer, capacity, &got);
            if (result == 1) {
                received = got;
                return ReadStatus::Data;
            }
            const int reason = SSL_get_error(tls_->ssl, result);
            // The peer ended the TLS session with a close notice.
            if (reason == SSL_ERROR_ZERO_RETURN)
                return ReadStatus::Closed;
            if (reason != SSL_ERROR_WANT_READ && reason != SSL_ERROR_WANT_WRITE) {
                error = reason == SSL_ERROR_SYSCALL && errno != 0 ? SystemText(errno) : tlsErrorText();
                return reason == SSL_ERROR_SYSCALL && errno == 0 ? ReadStatus::Closed : ReadStatus::Failed;
            }
            // Ready but still no data, for instance when only part of a TLS record has arrived.
            // Returning Idle keeps the call to a single wait.
            if (attempt == 1)
                return ReadStatus::Idle;
            const ReadStatus status = waitTick(reason == SSL_ERROR_WANT_READ ? WaitFor::Read : WaitFor::Write, error);
            if (status != ReadStatus::Data)
                return status;
        }
        return ReadStatus::Idle;
    }
    const ReadStatus status = waitTick(WaitFor::Read, error);
    if (status != ReadStatus::Data)
        return status;
    const ssize_t got = ::recv(fd_, buffer, capacity, 0);
    if (got > 0) {
        received = static_cast<std::size_t>(got);
        return ReadStatus::Data;
    }
    if (got == 0)
        return ReadStatus::Closed;
    // Readiness is only a hint; recv may still find nothing, which counts as an idle tick.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return ReadStatus::Idle;
    error = SystemText(errno);
    return ReadStatus::Failed;
}

}  // namespace net
