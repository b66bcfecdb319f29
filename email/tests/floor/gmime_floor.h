// The decoding floor of the mail benchmarks: GMime alone parses a mail from memory and gives
// what the store keeps of it: the decoded subject, the mail addresses of From, To and CC in
// lower case, the date, the text and HTML parts converted to UTF-8, and the attachments'
// bytes, either in memory or written each to a plain file (open, write, close) of a folder.
#pragma once

#include "email/tests/floor/raw_mail_store.h"

#include <string>

namespace mailfloor {

// Starts GMime once per process.
void StartGMime();

// Parses the mail; false when GMime finds no message in it. With an attachment folder each
// attachment goes into a file there (removed again before the next mail of the same folder)
// and not into the row.
bool ParseMail(const std::string& raw, MailRow& row, const std::string& attachmentFolder = {});

}  // namespace mailfloor
