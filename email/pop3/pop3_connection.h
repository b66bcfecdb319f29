// CPop3Connection: one POP3 session (USER, PASS, STAT, LIST, RETR, DELE, QUIT) over the socket
// layer, plain or with implicit TLS on port 995. Every reply is read in one poll loop that
// ticks, watches the inactivity limit on the given clock and ends at once when the cancel token
// is raised; hostile replies are bounded in size and count.
#pragma once

#include "base/text/log_sink.h"
#include "platform/net/stream.h"
#include "platform/win/clock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace emailpop3 {

inline constexpr int kDefaultPort = 110;
inline constexpr int kTlsPort = 995;

struct Pop3Limits {
    std::chrono::milliseconds inactivity{20000};
    std::size_t chunk = 100000;
    // A reply (one mail) that grows past this fails.
    std::size_t maxReply = std::size_t{100} << 20;
    std::size_t maxListEntries = 1000000;
    // Longest command line, CR LF included.
    std::size_t maxCommandLine = 255;
    std::chrono::milliseconds tick{250};
    // The port on which the session starts with TLS.
    int tlsPort = kTlsPort;
};

class CPop3Connection {
public:
    // The clock counts the inactivity limit; a raised cancel token ends any wait at once and
    // the session then closes without QUIT.
    explicit CPop3Connection(apptext::LogSink log = {}, win::Clock* clock = nullptr,
                             const net::CancelToken* cancel = nullptr);
    ~CPop3Connection();
    CPop3Connection(const CPop3Connection&) = delete;
    CPop3Connection& operator=(const CPop3Connection&) = delete;

    void SetLimits(const Pop3Limits& limits) { limits_ = limits; }
    const Pop3Limits& Limits() const { return limits_; }

    bool Connect(const std::string& server, const std::string& user, const std::string& password, int port);
    // QUIT and close; true when the server acknowledged QUIT.
    bool Disconnect();
    bool Statistics(std::int64_t& count, std::int64_t& size);
    bool List();
    // The mail's text with CR LF line ends, dot-stuffing undone.
    bool Retrieve(std::int64_t n, std::string& text);
    bool Delete(std::int64_t n);

    // The session is up: a failed read or send closes the socket, and with it the session.
    bool Connected() const { return connected_ && stream_ != nullptr; }
    // The LIST reply of this session has been read; MessageSizes holds its sizes.
    bool Listed() const { return listed_; }
    const std::string& LastResponse() const { return lastResponse_; }
    const std::vector<std::int64_t>& MessageSizes() const { return sizes_; }

private:
    bool send(std::string_view line);
    bool sendCommand(const char* word, const std::string& argument);
    bool readCommandResponse() { return readResponse(reply_, false, 1000, 4096); }
    bool readStatResponse(std::int64_t& count, std::int64_t& size);
    bool readListResponse();
    bool readReturnResponse(std::string& text, std::int64_t expected);
    // The only place that receives: reads until the terminator (multi-line: CR LF . CR LF),
    // cuts it off, and checks the "+OK" indicator without regard to case.
    bool readResponse(std::string& reply, bool multiLine, std::size_t initial, std::size_t step);
    void closeSocket();
    void log(std::string_view text, int level) const { apptext::writeLog(log_, text, level); }
    bool cancelled() const { return cancel_ != nullptr && cancel_->Cancelled(); }

    apptext::LogSink log_;
    win::Clock* clock_;
    const net::CancelToken* cancel_;
    Pop3Limits limits_;
    std::unique_ptr<net::Stream> stream_;
    bool connected_ = false;
    bool listed_ = false;
    bool statisticsRead_ = false;
    std::int64_t messageCount_ = 0;
    std::vector<std::int64_t> sizes_;
    std::string lastResponse_;
    std::string reply_;
};

// Undoes dot-stuffing: a line beginning with ".." begins with "." (CR LF line ends).
void UnstuffDots(std::string& text);

}  // namespace emailpop3
