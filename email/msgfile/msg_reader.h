// The reader of Outlook message files: the message's properties (sender address, display
// lists, subject, plain and HTML body, Message-ID, creation time) and its attachments, read
// read-only from the compound file with every text turned into UTF-8.
#pragma once

#include "base/text/log_sink.h"
#include "email/store/email_date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emailmsg {

struct MsgAttachment {
    std::uint32_t number = 0;
    std::string longName;   // empty when the attachment has none
    std::string shortName;  // empty when the attachment has none
    std::vector<unsigned char> data;
};

struct MsgMessage {
    std::string senderAddress, displayCc, displayTo, subject, body, bodyHtml, messageId;
    // Local time; nullopt when the message holds no creation time.
    std::optional<emailstore::MailDateTime> creationTime;
    std::vector<MsgAttachment> attachments;
};

enum class MsgReadResult {
    Ok,
    CannotOpen,    // missing, unreadable or not a compound file
    NotAMessage,   // a compound file that holds no readable message
};

// Reads the message of the file. Attachments that cannot be read, and embedded messages, are
// skipped with a level-2 line.
MsgReadResult ReadMsgFile(const std::string& path, MsgMessage& message, const apptext::LogSink& log = {});

// The text of an 8-bit string property in the code page as UTF-8; code page 0 or one that
// cannot be converted is read as 1252.
std::string CodePageToUtf8(const std::string& bytes, std::uint32_t codePage);

}  // namespace emailmsg
