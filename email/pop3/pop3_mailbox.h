// The mailbox side of one download: the POP3 session's login, mail count, retrieval and
// deletion, with each retrieved mail handed to the decoder (emailmime::HPOP3), whose getters
// the mail store reads.
#pragma once

#include "email/mime/hpop3.h"
#include "email/pop3/pop3_connection.h"

#include <cstdint>
#include <string>

namespace emailpop3 {

enum class Retrieval { Decoded, NotRetrieved, NotDecoded };

class Pop3Mailbox {
public:
    explicit Pop3Mailbox(apptext::LogSink log = {}, win::Clock* clock = nullptr,
                         const net::CancelToken* cancel = nullptr);
    ~Pop3Mailbox();
    Pop3Mailbox(const Pop3Mailbox&) = delete;
    Pop3Mailbox& operator=(const Pop3Mailbox&) = delete;

    void SetUserName(const std::string& name);
    void SetServer(const std::string& server) { server_ = server; }
    void SetPort(int port) { port_ = port; }
    void SetPassword(const std::string& password) { password_ = password; }
    bool SetDownloadPath(const std::string& folder) { return mail_.SetDownloadPath(folder); }

    // Logs in; on failure errorText is the server's reply or the reason.
    bool Connect(std::string& errorText);
    bool Disconnect();
    // The number of mails (STAT), -1 when it cannot be read.
    std::int64_t GetMailCount();
    // RETR n and decoding; with deleteOnServer DELE n follows the retrieval at once.
    Retrieval RetrieveMessage(std::int64_t n, bool deleteOnServer);
    bool DeleteMessage(std::int64_t n) { return connection_.Delete(n); }
    // True when the server lists mail n (LIST) as larger than a reply may grow, with that
    // size; such a mail is never retrieved. False too when the server gives no size for it.
    bool TooLarge(std::int64_t n, std::int64_t& size);

    const emailmime::HPOP3& Mail() const { return mail_; }
    // The raw text of the last retrieved mail.
    const std::string& RawText() const { return mail_.Message().Text(); }
    CPop3Connection& Connection() { return connection_; }

private:
    void log(std::string_view text, int level) const { apptext::writeLog(log_, text, level); }

    apptext::LogSink log_;
    CPop3Connection connection_;
    emailmime::HPOP3 mail_;
    std::string user_, server_, password_;
    int port_ = kDefaultPort;
};

}  // namespace emailpop3
