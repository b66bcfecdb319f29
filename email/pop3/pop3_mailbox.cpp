// Login, count, retrieval and deletion of the archive mailbox.
#include "email/pop3/pop3_mailbox.h"

#include <openssl/crypto.h>

namespace emailpop3 {

Pop3Mailbox::Pop3Mailbox(apptext::LogSink log, win::Clock* clock, const net::CancelToken* cancel)
    : log_(log), connection_(log, clock, cancel), mail_(log)
{
}

Pop3Mailbox::~Pop3Mailbox()
{
    // A plain overwrite right before destruction may be removed by the optimizer as a dead store;
    // OPENSSL_cleanse is made not to be. This covers the member's own buffer.
    if (!password_.empty())
        OPENSSL_cleanse(password_.data(), password_.size());
}

void Pop3Mailbox::SetUserName(const std::string& name)
{
    user_ = name;
    mail_.SetUserName(name);
}

bool Pop3Mailbox::Connect(std::string& errorText)
{
    if (connection_.Connect(server_, user_, password_, port_)) {
        errorText.clear();
        log("HPOP3::Connect - connected to " + server_ + " User = " + user_, 4);
        return true;
    }
    log("HPOP3::Connect - Connect failed", 2);
    errorText = connection_.LastResponse();
    if (connection_.Connected())
        connection_.Disconnect();
    return false;
}

bool Pop3Mailbox::Disconnect()
{
    const bool done = connection_.Disconnect();
    if (!done)
        log("HPOP3::Disconnect - Disconnect failed", 1);
    return done;
}

// Sends STAT on each call. An empty mailbox gives 0, so callers have to tell it apart from the -1
// of a failure.
std::int64_t Pop3Mailbox::GetMailCount()
{
    std::int64_t count = 0, size = 0;
    if (!connection_.Statistics(count, size)) {
        log("HPOP3::GetMailCount - failed", 1);
        return -1;
    }
    log("HPOP3::GetMailCount - " + std::to_string(count) + " mails, total size: " + std::to_string(size), 4);
    return count;
}

Retrieval Pop3Mailbox::RetrieveMessage(std::int64_t n, bool deleteOnServer)
{
    std::string text;
    mail_.LoadFromText(std::string());  // forgets the previous mail and its attachment files
    if (!connection_.Retrieve(n, text))
        return Retrieval::NotRetrieved;
    // Runs before decoding, so a mail that turns out as NotDecoded is marked for deletion too. A
    // failed DELE does not show in the return value.
    if (deleteOnServer)
        connection_.Delete(n);
    return mail_.LoadFromText(std::move(text)) ? Retrieval::Decoded : Retrieval::NotDecoded;
}

bool Pop3Mailbox::TooLarge(std::int64_t n, std::int64_t& size)
{
    // Fetches the listing on first use; if that fails the answer is false and size is not written.
    if (!connection_.Listed() && !connection_.List())
        return false;
    const std::vector<std::int64_t>& sizes = connection_.MessageSizes();
    if (n < 1 || n > static_cast<std::int64_t>(sizes.size()))
        return false;
    size = sizes[n - 1];
    // The reply holds more than the mail: its first line and the doubled dots of the transfer.
    constexpr std::int64_t kReplyReserve = 4096;
    const auto limit = static_cast<std::int64_t>(connection_.Limits().maxReply);
    // With the default maxReply of 104857600 the limit is 104853504: a mail of exactly that size
    // passes, one byte more is too large. size is set in both cases.
    return size > limit - kReplyReserve;
}

}  // namespace emailpop3
