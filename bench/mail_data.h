// A generated mail archive for benchmarks: mails between the persons of two chosen addresses
// and strangers, with their EmailAdr rows and relations, as the mail store writes them. The
// data is the same for the same options on every run.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace benchdata {

struct MailArchiveOptions {
    int mails = 100000;
    // Every mail is sent by or to one of this address's persons (none when 0).
    int busyAddress = 0;
    // One of this address's persons is a copy recipient of the first sharedMails mails.
    int sharedAddress = 0;
    int sharedMails = 0;
    // Mail addresses of nobody in the database, the other side of each mail.
    int strangers = 500;
    std::uint32_t seed = 20240301;
};

// The header-field ids the archive uses (FROM, TO, CC).
inline constexpr int kFromField = 1;
inline constexpr int kToField = 2;
inline constexpr int kCcField = 3;

// Adds the header fields, mail addresses, mails and relations in one transaction over a
// database that holds the addresses and persons already; false with the reason (nothing is
// added then).
bool GenerateMailArchive(sqlite3* db, const MailArchiveOptions& options, std::string& error);

}  // namespace benchdata
