// The POP3 session: commands, reply reading and the STAT and LIST scans.
#include "email/pop3/pop3_connection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace emailpop3 {

namespace {

// Both terminators are compared with the end of the data received so far. kMultiEnd starts with
// the CR LF that ends the last text line, so a reply without a body, "+OK\r\n.\r\n", matches as
// well and is cut down to "+OK".
constexpr std::string_view kSingleEnd = "\r\n";
constexpr std::string_view kMultiEnd = "\r\n.\r\n";
// Largest first buffer taken on the word of a LIST size; the reply grows past it as needed.
constexpr std::size_t kMaxInitialBuffer = std::size_t{8} << 20;

// With exactCase the indicator has to be "+OK" in capitals; otherwise "+ok" and "+Ok" pass too.
// Replies shorter than three characters count as negative, which also keeps the index accesses
// below inside the view.
bool startsOk(std::string_view reply, bool exactCase)
{
    if (reply.size() < 3)
        return false;
    if (exactCase)
        return reply.substr(0, 3) == "+OK";
    return reply[0] == '+' && (reply[1] == 'O' || reply[1] == 'o') && (reply[2] == 'K' || reply[2] == 'k');
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// The decimal number at pos (leading white space skipped), saturated at the int64 maximum;
// pos ends after it. False when no digit follows.
bool scanNumber(std::string_view text, std::size_t& pos, std::int64_t& value)
{
    while (pos < text.size() && (blank(text[pos]) || text[pos] == '\r' || text[pos] == '\n'))
        ++pos;
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9')
        return false;
    value = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        const int digit = text[pos] - '0';
        // The test is made before multiplying, so the sum cannot overflow. With value
        // 922337203685477580 a digit 7 still fits and gives exactly the maximum, while a digit 8
        // saturates. Once saturated, the value stays at the maximum for the remaining digits,
        // which are still consumed so that pos ends behind the number.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return true;
}

bool usableInCommand(const std::string& word, const std::string& value, std::size_t maxLine)
{
    // A CR or LF in the value would end the command early and turn the rest into a second command.
    // The length 3 is given because a view built from the bare literal would stop at the NUL.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return false;
    // Counts the word, one space, the value and CR LF. With the default limit of 255 and a
    // four-letter word the value may have up to 248 bytes: 4 + 1 + 248 + 2 = 255.
    return word.size() + 1 + value.size() + 2 <= maxLine;
}

}  // namespace

// Works in place: out never runs ahead of in, so no unread character is overwritten. "..a" becomes
// ".a" and "..." becomes "..", while a single dot at the start of a line stays.
void UnstuffDots(std::string& text)
{
    std::size_t out = 0;
    bool lineStart = true;
    for (std::size_t in = 0; in < text.size(); ++in) {
        const char c = text[in];
        if (lineStart && c == '.' && in + 1 < text.size() && text[in + 1] == '.') {
            // Clearing the flag lets the second dot be copied as an ordinary character in the next
            // round; otherwise a line of three dots would lose two.
            lineStart = false;
            continue;  // the first of the two dots goes
        }
        text[out++] = c;
        lineStart = c == '\n';
    }
    text.resize(out);
}

CPop3Connection::CPop3Connection(apptext::LogSink log, win::Clock* clock, const net::CancelToken* cancel)
    : log_(std::move(log)), clock_(clock), cancel_(cancel)
{
}

CPop3Connection::~CPop3Connection() { closeSocket(); }

// Leaves connected_ as it is. Connected() turns false through the missing stream, and a later
// Disconnect still clears the session flags without reporting an already closed session.
void CPop3Connection::closeSocket() { stream_.reset(); }

// Fails without a stream, so commands issued after a broken read or send return false at once
// until the next Connect. A failed send drops the stream, since part of the line may already have
// gone out.
bool CPop3Connection::send(std::string_view line)
{
    if (!stream_)
        return false;
    std::string error;
    if (stream_->SendAll(line, error))
        return true;
    closeSocket();
    return false;
}

bool CPop3Connection::sendCommand(const char* word, const std::string& argument)
{
    return send(std::string(word) + " " + argument + "\r\n");
}

bool CPop3Connection::Connect(const std::string& server, const std::string& user, const std::string& password,
                              int port)
{
    closeSocket();
    // sizes_ and messageCount_ keep the values of the previous session; clearing listed_ and
    // statisticsRead_ makes List fetch both again before they are used.
    connected_ = listed_ = statisticsRead_ = false;
    // Checked before the socket is opened, so a login that cannot be expressed as command lines
    // causes no network traffic.
    if (!usableInCommand("USER", user, limits_.maxCommandLine) ||
        !usableInCommand("PASS", password, limits_.maxCommandLine)) {
        lastResponse_ = "user name or password too long or holding a line break";
        log("CPop3Connection::Connect - user name or password cannot be sent in a command line, login refused", 1);
        return false;
    }
    net::ConnectOptions options;
    options.limit = limits_.inactivity;
    options.tls = port == limits_.tlsPort;
    options.cancel = cancel_;
    options.clock = clock_;
    options.tick = limits_.tick;
    std::string error;
    bool lookupFailed = false;
    stream_ = net::Stream::Connect(server, port, options, error, &lookupFailed);
    if (!stream_) {
        if (lookupFailed)
            log("CPop3Socket::Connect - failed to retrieve IP-Address for host: " + server, 2);
        lastResponse_ = error;
        log("CPop3Connection::Connect - Could not connect to the POP3 mailbox: " + error, 1);
        return false;
    }
    // Set before the greeting is read, so that Disconnect in the failure branches below treats the
    // session as open and can send QUIT if the stream is still there.
    connected_ = true;
    // The server speaks first: its greeting has to be consumed before USER goes out, or it would
    // be taken for the reply to USER.
    if (!readCommandResponse()) {
        log("CPop3Connection::Connect - Failed while connected to read a command response from the POP3 server", 1);
        Disconnect();
        return false;
    }
    if (!sendCommand("USER", user)) {
        log("CPop3Connection::Connect - Failed to send the USER command to the POP3 server", 1);
        Disconnect();
        return false;
    }
    if (!readCommandResponse()) {
        log("CPop3Connection::Connect - Failed while connected to read a USER command response from the POP3 server", 1);
        Disconnect();
        return false;
    }
    if (!sendCommand("PASS", password)) {
        log("CPop3Connection::Connect - Failed to send the PASS command to the POP3 server", 1);
        Disconnect();
        return false;
    }
    if (!readCommandResponse()) {
        log("CPop3Connection::Connect - Failed while connected to read a PASS command response from the POP3 server, "
            "message from Server: PASS",
            1);
        // After a refused password the stream is still open and QUIT is exchanged. A successful
        // QUIT leaves lastResponse_ alone, so the caller can still read the server's reason for
        // the refusal.
        Disconnect();
        return false;
    }
    return true;
}

bool CPop3Connection::Disconnect()
{
    bool result = false;
    if (!connected_) {
        log("CPop3Connection::Disconnect - Already disconnected", 1);
    } else if (stream_ && !cancelled()) {
        if (!send("QUIT\r\n"))
            log("CPop3Connection::Disconnect - Failed to send the QUIT command to the POP3 server", 1);
        // A failed send has already reset stream_, so it is tested again; the result is then false
        // and no read is tried.
        result = stream_ && readCommandResponse();
    }
    // A cancelled or broken session closes without QUIT: the server keeps every mail of it.
    connected_ = listed_ = statisticsRead_ = false;
    closeSocket();
    return result;
}

// Asks the server on each call and leaves statisticsRead_ unset, so a following List sends its own
// STAT.
bool CPop3Connection::Statistics(std::int64_t& count, std::int64_t& size)
{
    if (!send("STAT\r\n")) {
        log("CPop3Connection::Statistics - Failed to send the STAT command to the POP3 server", 1);
        return false;
    }
    return readStatResponse(count, size);
}

bool CPop3Connection::readStatResponse(std::int64_t& count, std::int64_t& size)
{
    if (!readResponse(reply_, false, 100, 4096)) {
        log("CPop3Connection::ReadStatResponse - Error retrieving the STAT response from the POP3 server", 1);
        return false;
    }
    // readResponse has already accepted the indicator in either case; here capitals are required.
    // "+ok 3 300" therefore fails at this point, with the stream left open.
    if (!startsOk(reply_, true)) {
        log("CPop3Connection::ReadStatResponse - POP3 server did not respond correctly to the STAT response", 1);
        return false;
    }
    const std::string_view text = reply_;
    // For "+OK 3 300" the first blank is at index 3; the scan yields 3 and leaves pos at the blank
    // before 300, where the search for the size goes on.
    std::size_t pos = text.find_first_of(" \t");
    std::int64_t value = 0;
    if (pos == std::string_view::npos || !scanNumber(text, pos, value))
        return false;
    // Bounds messageCount_ as well, which readListResponse multiplies to size its buffer. The scan
    // accepts no sign, so the count is not negative either.
    if (value > static_cast<std::int64_t>(limits_.maxListEntries)) {
        log("CPop3Connection::ReadStatResponse - mail count out of range: " + std::to_string(value), 1);
        return false;
    }
    // Stored before the size is parsed: when the size is missing, the method returns false
    // although count has already been written.
    count = messageCount_ = value;
    pos = text.find_first_of(" \t", pos);
    if (pos == std::string_view::npos || !scanNumber(text, pos, value))
        return false;
    size = value;
    return true;
}

bool CPop3Connection::List()
{
    // STAT comes before LIST because the mail count determines the first buffer for the listing.
    // The flag limits List to one successful STAT per session, also when LIST itself has to be
    // repeated.
    if (!statisticsRead_) {
        if (!send("STAT\r\n")) {
            log("CPop3Connection::Statistics - Failed to send the STAT command to the POP3 server", 1);
            return false;
        }
        std::int64_t count = 0, size = 0;
        if (!readStatResponse(count, size))
            return false;
        statisticsRead_ = true;
    }
    if (!send("LIST\r\n")) {
        log("CPop3Connection::List - Failed to send the LIST command to the POP3 server", 1);
        return false;
    }
    listed_ = readListResponse();
    return listed_;
}

bool CPop3Connection::readListResponse()
{
    // Estimates 14 bytes per entry plus 100 for the first line: 3 mails give 142 bytes. A count of
    // 1000000 would give 14000100 and is cut to kMaxInitialBuffer, 8388608. A low estimate costs
    // further growth steps, not data.
    const std::size_t initial =
        std::min<std::size_t>(static_cast<std::size_t>(messageCount_) * 14 + 100, kMaxInitialBuffer);
    if (!readResponse(reply_, true, initial, 4096)) {
        log("CPop3Connection::ReadListResponse - Error retrieving the LIST response from the POP3 server", 1);
        return false;
    }
    if (!startsOk(reply_, false)) {
        log("CPop3Connection::ReadListResponse - POP3 server did not respond correctly to the LIST response", 1);
        return false;
    }
    sizes_.clear();
    const std::string_view text = reply_;
    // Skips the status line, whose text may contain blanks and numbers of its own. An empty
    // listing has been cut to its first line, so no line feed is found and sizes_ stays empty.
    std::size_t pos = text.find('\n');
    while (pos != std::string_view::npos) {
        // In "1 120" the blank after the message number leads to the size 120. The message number
        // itself is not read: the size goes to the next place in sizes_, so mail n is looked up at
        // n - 1 by the order of the lines.
        pos = text.find_first_of(" \t", pos);
        if (pos == std::string_view::npos)
            break;
        std::int64_t value = 0;
        ++pos;
        if (!scanNumber(text, pos, value))
            continue;
        // Drops the partial table as well, so that a failed listing leaves no sizes behind.
        if (sizes_.size() >= limits_.maxListEntries) {
            log("CPop3Connection::ReadListResponse - too many entries in the LIST response", 1);
            sizes_.clear();
            return false;
        }
        sizes_.push_back(value);
    }
    return true;
}

bool CPop3Connection::Retrieve(std::int64_t n, std::string& text)
{
    if (!listed_ && !List())
        return false;
    // The listed size is just a hint for the buffer. For a number outside the listing it is 0 and
    // RETR is sent all the same, leaving the answer to the server.
    const std::int64_t expected = n >= 1 && n <= static_cast<std::int64_t>(sizes_.size()) ? sizes_[n - 1] : 0;
    if (!send("RETR " + std::to_string(n) + "\r\n")) {
        log("CPop3Connection::Retrieve - Failed to send the RETR command to the POP3 server", 1);
        return false;
    }
    return readReturnResponse(text, expected);
}

bool CPop3Connection::readReturnResponse(std::string& text, std::int64_t expected)
{
    // The cap is applied before the 100 bytes for the status line are added, so even a size
    // saturated at the int64 maximum cannot overflow; it gives 8388608 + 100.
    const std::size_t initial =
        std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(expected, 0)), kMaxInitialBuffer) + 100;
    // A local buffer, so the mail can be moved to the caller without a copy, and text stays
    // untouched on failure.
    std::string reply;
    if (!readResponse(reply, true, initial, 32000)) {
        log("CPop3Connection::ReadReturnResponse - error retrieving the RETR response", 1);
        return false;
    }
    if (!startsOk(reply, false)) {
        log("CPop3Connection::ReadReturnResponse - POP3 server did not respond correctly to the RETR response", 1);
        return false;
    }
    const std::size_t start = reply.find('\n');
    // Removes the status line. Without a line feed the reply was the status line alone, and the
    // mail is empty.
    reply.erase(0, start == std::string::npos ? reply.size() : start + 1);
    UnstuffDots(reply);
    text = std::move(reply);
    return true;
}

bool CPop3Connection::Delete(std::int64_t n)
{
    if (!listed_ && !List())
        return false;
    if (!send("DELE " + std::to_string(n) + "\r\n")) {
        log("CPop3Connection::Delete - Failed to send the DELE command to the POP3 server", 1);
        return false;
    }
    return readCommandResponse();
}

// Returns false in two ways: a negative reply leaves the stream open and the session usable, while
// timeout, cancellation, socket errors and oversized replies go through fail, which closes it. In
// both cases lastResponse_ receives what was read.
bool CPop3Connection::readResponse(std::string& reply, bool multiLine, std::size_t initial, std::size_t step)
{
    win::Clock& clock = clock_ ? *clock_ : win::ProgramClock();
    std::size_t size = std::max<std::size_t>(initial, 8);
    std::size_t length = 0;
    reply.assign(size, '\0');
    auto fail = [&](const std::string& line) {
        reply.resize(length);
        lastResponse_ = reply;
        log(line, 1);
        // The reply is not complete: what follows on the wire can no longer be told apart.
        closeSocket();
        return false;
    };
    if (!stream_)
        return fail("CPop3Connection::ReadResponse - socket not readabel");
    win::Clock::TimePoint lastData = clock.Now();
    std::size_t firstLineEnd = std::string_view::npos;
    for (;;) {
        if (cancelled())
            return fail("CPop3Connection::ReadResponse - cancelled");
        // One byte of the buffer stays unused, so a buffer of 100 takes 99 bytes before it grows
        // by step. The limit is tested just when the buffer is full, so a reply may pass maxReply
        // by the room left in the last step.
        if (size - length - 1 == 0) {
            if (length >= limits_.maxReply)
                return fail("CPop3Connection::ReadResponse - reply longer than " + std::to_string(limits_.maxReply) +
                            " bytes");
            size += step;
            reply.resize(size);
        }
        const std::size_t chunk = std::min(size - length - 1, limits_.chunk);
        std::size_t received = 0;
        std::string error;
        // Cleared so that the code logged below comes from this read and not from an earlier call.
        errno = 0;
        const net::ReadStatus status = stream_->Read(reply.data() + length, chunk, received, error);
        if (status == net::ReadStatus::Idle) {
            // Only a tick without data counts against the limit: what has arrived is read first.
            if (clock.Now() - lastData > limits_.inactivity)
                return fail("CPop3Connection::ReadResponse - timeout");
            continue;
        }
        if (status == net::ReadStatus::Cancelled)
            return fail("CPop3Connection::ReadResponse - cancelled");
        if (status != net::ReadStatus::Data) {
            const int code = status == net::ReadStatus::Closed ? 0 : errno;
            if (error.empty())
                error = "connection closed by the server";
            return fail("CPop3Connection::ReadResponse - socket error " + std::to_string(code) +
                        ", message from sytem: " + error);
        }
        const std::size_t before = length;
        length += received;
        // Data restarts the wait, so the limit applies to the gap between two arrivals and not to
        // the whole reply; a slow but steady transfer of a large mail does not time out.
        lastData = clock.Now();
        const std::string_view data(reply.data(), length);
        std::size_t end = std::string_view::npos;
        if (multiLine) {
            // Dot-stuffing sends a mail line of a single dot as two dots, so this sequence does
            // not occur inside a mail. Comparing the end of all data so far also finds a
            // terminator split over several reads.
            if (data.size() >= kMultiEnd.size() && data.substr(data.size() - kMultiEnd.size()) == kMultiEnd)
                end = data.size() - kMultiEnd.size();
            // A negative reply to a multi-line command is one line.
            if (firstLineEnd == std::string_view::npos)
                firstLineEnd = data.find(kSingleEnd, before > 0 ? before - 1 : 0);
            if (end == std::string_view::npos && firstLineEnd != std::string_view::npos && !startsOk(data, false))
                end = firstLineEnd;
        } else if (data.size() >= kSingleEnd.size() && data.substr(data.size() - kSingleEnd.size()) == kSingleEnd) {
            // Just the end of the data is examined, which relies on one command being outstanding
            // at a time.
            end = data.size() - kSingleEnd.size();
        }
        if (end == std::string_view::npos)
            continue;
        reply.resize(end);
        if (!startsOk(reply, false)) {
            lastResponse_ = reply;
            log("CPop3Connection::ReadResponse - protokol error", 1);
            return false;
        }
        return true;
    }
}

}  // namespace emailpop3
