// A scripted POP3 server for tests: a thread on a loopback socket (plain or TLS) that runs a
// script per connection and records every command line it received. ServeMailbox is the
// script of an ordinary mailbox, with quirks a test can switch on.
#pragma once

#include "email/pop3/tests/test_certificates.h"
#include "platform/net/cancel_token.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pop3test {

// One accepted connection as a script sees it. It borrows the descriptor, the SSL object and the
// stop token: FakePop3Server::run creates and frees the first two around the script call, so a
// script must not keep the session.
class Session {
public:
    Session(int fd, SSL* ssl, const net::CancelToken& stop) : fd_(fd), ssl_(ssl), stop_(stop) {}

    bool send(const std::string& data)
    {
        std::size_t done = 0;
        while (done < data.size()) {
            // A call may take just part of the data, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed plain socket into an error return; otherwise SIGPIPE would end the test
            // process.
            const long n = ssl_ ? SSL_write(ssl_, data.data() + done, static_cast<int>(data.size() - done))
                                : ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The next line without CR LF; nothing when the peer closed or the server stops.
    std::optional<std::string> readLine()
    {
        for (;;) {
            const std::size_t end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                // Bytes behind the line stay in buffer_, so several commands arriving in one chunk
                // come out one per call.
                buffer_.erase(0, end + 2);
                return line;
            }
            // Bytes already decrypted inside the SSL object do not make the descriptor readable,
            // so polling while some are pending could wait forever.
            if (!ssl_ || SSL_pending(ssl_) == 0) {
                pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_.Descriptor(), POLLIN, 0}};
                // The wait has no timeout; the stop token's descriptor is what wakes it when the
                // server is destroyed while a client stays silent.
                if (::poll(fds, 2, -1) <= 0 || fds[1].revents != 0)
                    return std::nullopt;
            }
            char chunk[4096];
            const long n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0)
                return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Waits until the peer closes or the server stops, reading nothing more.
    void waitForClose()
    {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_.Descriptor(), POLLIN, 0}};
        while (::poll(fds, 2, -1) > 0 && fds[1].revents == 0) {
            char chunk[4096];
            // Arriving bytes are taken raw from the socket and dropped. Under TLS this bypasses
            // the SSL object, so no further lines can be read from the session afterwards.
            if (::recv(fd_, chunk, sizeof chunk, 0) <= 0)
                return;
        }
    }

private:
    int fd_;
    SSL* ssl_;
    const net::CancelToken& stop_;
    std::string buffer_;
};

// Serves connections one after another on a single thread, so a second client waits in the listen
// queue until the current script returns. The test thread shares commands_ under mutex_ and the
// two counters as atomics.
class FakePop3Server {
public:
    using Script = std::function<void(Session&, int connection)>;

    explicit FakePop3Server(Script script, const TlsIdentity* tls = nullptr) : script_(std::move(script))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port is left at zero, so the system picks a free one; getsockname below finds out
        // which. Tests running side by side therefore do not collide.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (tls != nullptr) {
            context_ = SSL_CTX_new(TLS_server_method());
            BIO* certBio = BIO_new_mem_buf(tls->certificate.data(), static_cast<int>(tls->certificate.size()));
            X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
            BIO* keyBio = BIO_new_mem_buf(tls->key.data(), static_cast<int>(tls->key.size()));
            EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
            SSL_CTX_use_certificate(context_, cert);
            SSL_CTX_use_PrivateKey(context_, key);
            // The context holds its own references to the certificate and the key, so the local
            // ones can be released here.
            X509_free(cert);
            EVP_PKEY_free(key);
            BIO_free(certBio);
            BIO_free(keyBio);
        }
        // Started last, because run uses the listener and the context. The socket is already
        // listening, so a client may connect as soon as the constructor returns.
        thread_ = std::thread([this] { run(); });
    }

    ~FakePop3Server()
    {
        // The order matters: the token wakes the polls in run and in Session, the join waits for
        // the script to return, and then the listener and the context can go, as the thread no
        // longer uses them.
        stop_.Cancel();
        thread_.join();
        ::close(listener_);
        if (context_ != nullptr)
            SSL_CTX_free(context_);
    }

    int port() const { return port_; }
    std::vector<std::string> commands() const
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    // Called by scripts on the server thread while the test may be reading; commands() hands out a
    // copy for the same reason.
    void record(const std::string& line)
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(line);
    }
    // Connections whose script ran to its end.
    int sessionsDone() const { return done_.load(); }
    int tlsHandshakesFailed() const { return handshakeFailures_.load(); }

private:
    void run()
    {
        // The number passed to the script starts at 0 and also advances when accept or a TLS
        // handshake fails, so after one failed handshake the first script call gets 1.
        for (int connection = 0;; ++connection) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_.Descriptor(), POLLIN, 0}};
            if (::poll(fds, 2, -1) <= 0 || fds[1].revents != 0)
                return;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            SSL* ssl = nullptr;
            if (context_ != nullptr) {
                ssl = SSL_new(context_);
                SSL_set_fd(ssl, fd);
                if (SSL_accept(ssl) != 1) {
                    ++handshakeFailures_;
                    SSL_free(ssl);
                    ::close(fd);
                    continue;
                }
            }
            Session session(fd, ssl, stop_);
            script_(session, connection);
            if (ssl != nullptr) {
                SSL_shutdown(ssl);
                SSL_free(ssl);
            }
            ::close(fd);
            // Counted after the close, so a test that sees the new value knows the script has
            // finished with its mailbox as well.
            ++done_;
        }
    }

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    SSL_CTX* context_ = nullptr;
    net::CancelToken stop_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    std::atomic<int> done_{0};
    std::atomic<int> handshakeFailures_{0};
};

// An ordinary mailbox with switchable quirks; mails are kept across connections and deleted
// at QUIT.
struct Mailbox {
    std::string user = "archiv";
    std::string password = "geheim";
    std::vector<std::string> mails;
    bool lowerCaseStat = false;
    // Mail numbers start at 1, so 0 switches this off.
    int cutDuringRetr = 0;   // RETR of this mail sends half and closes
    std::vector<int> refuseRetr;  // RETR of these mails answers -ERR
    std::string statOverride;  // sent instead of the real STAT reply
    std::string listOverride;  // sent instead of the real LIST reply
};

// The sending counterpart of UnstuffDots: ".a" at the start of a line goes out as "..a", which
// keeps a lone dot in a mail from looking like the end of the reply.
inline std::string dotStuffed(const std::string& mail)
{
    std::string out;
    bool lineStart = true;
    for (const char c : mail) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

// Speaks first with the greeting, then answers line by line until QUIT, a cut transfer or the end
// of the connection. It does not enforce the login order: STAT or RETR is answered without USER
// and PASS.
inline void ServeMailbox(Session& session, FakePop3Server& server, Mailbox& box, std::mutex& boxLock)
{
    session.send("+OK POP3 ready\r\n");
    std::vector<int> deleted;
    while (auto line = session.readLine()) {
        server.record(*line);
        // Taken after the line has arrived and released at the end of the round, so a test can
        // change the mailbox while the server waits for the next command.
        std::lock_guard lock(boxLock);
        const std::string verb = line->substr(0, 4);
        // "RETR 12" splits into "RETR" and "12". A bare verb has no more than 5 characters and
        // gets an empty argument, which also avoids a substr start beyond the end.
        const std::string argument = line->size() > 5 ? line->substr(5) : std::string();
        if (verb == "USER") {
            session.send(argument == box.user ? "+OK\r\n" : "-ERR no such user\r\n");
        } else if (verb == "PASS") {
            session.send(argument == box.password ? "+OK logged in\r\n" : "-ERR [AUTH] Authentication failed.\r\n");
        } else if (verb == "STAT") {
            std::size_t total = 0;
            for (const std::string& mail : box.mails)
                total += mail.size();
            const std::string reply = std::to_string(box.mails.size()) + " " + std::to_string(total) + "\r\n";
            session.send(!box.statOverride.empty() ? box.statOverride
                                                   : (box.lowerCaseStat ? "+ok " : "+OK ") + reply);
        } else if (verb == "LIST") {
            std::string reply = "+OK scan listing\r\n";
            for (std::size_t i = 0; i < box.mails.size(); ++i)
                reply += std::to_string(i + 1) + " " + std::to_string(box.mails[i].size()) + "\r\n";
            session.send(box.listOverride.empty() ? reply + ".\r\n" : box.listOverride);
        } else if (verb == "RETR") {
            // Text that is not a number gives 0 and is refused by the range check.
            const int n = std::atoi(argument.c_str());
            if (n < 1 || n > static_cast<int>(box.mails.size()) ||
                std::find(box.refuseRetr.begin(), box.refuseRetr.end(), n) != box.refuseRetr.end()) {
                session.send("-ERR no such message\r\n");
                continue;
            }
            const std::string body = dotStuffed(box.mails[n - 1]);
            if (n == box.cutDuringRetr) {
                // No terminator follows, and returning makes run close the connection, so the
                // client sees the end of the stream in the middle of a reply. Deletions marked in
                // this session are dropped.
                session.send("+OK\r\n" + body.substr(0, body.size() / 2));
                return;
            }
            // The announced size is that of the mail before stuffing. A body that already ends in
            // CR LF needs just the dot line; otherwise a CR LF goes first so that the dot stands
            // on a line of its own.
            session.send("+OK " + std::to_string(box.mails[n - 1].size()) + " octets\r\n" + body +
                         (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0 ? ".\r\n" : "\r\n.\r\n"));
        } else if (verb == "DELE") {
            // Just noted here, even for a number that does not exist; the range is checked at
            // QUIT. A connection that ends without QUIT leaves the mails as they were.
            deleted.push_back(std::atoi(argument.c_str()));
            session.send("+OK marked\r\n");
        } else if (verb == "QUIT") {
            // Sorted from high to low, because erasing a mail shifts the ones behind it. DELE 1, 3
            // and 3 becomes 3, 1: the repeated number is dropped, or a second mail would be erased
            // in its place.
            std::sort(deleted.rbegin(), deleted.rend());
            deleted.erase(std::unique(deleted.begin(), deleted.end()), deleted.end());
            for (const int n : deleted)
                if (n >= 1 && n <= static_cast<int>(box.mails.size()))
                    box.mails.erase(box.mails.begin() + (n - 1));
            session.send("+OK bye\r\n");
            return;
        } else {
            session.send("-ERR unknown command\r\n");
        }
    }
}

}  // namespace pop3test
