// The floor of the mail store's benchmarks: the rows of one mail written by hand on a raw SQLite
// connection and its attachments as plain files, none of the program's layers. The same tables
// and columns as the store fills, one transaction per mail as the store commits, with the
// lookups any writer needs (the mail not archived yet, an address row found or made); the
// attachments written with open/write/close into a folder per mail before the commit. With a
// change folder, each mail's change is also kept durable as one plain file (open, write,
// fsync, close) before its commit, the least a peer's synchronisation asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace mailfloor {

// One mail as the floor stores it; addresses in lower case.
struct MailRow {
    std::string createDate;  // "YYYY-MM-DD HH:MM:SS.000"
    std::string text, html, messageId, subject;
    std::vector<std::string> from, to, cc;
    struct Attachment {
        std::string name;
        std::string bytes;
    };
    std::vector<Attachment> attachments;
};

// Makes an empty address database at the path from the schema files of the source tree
// (sqlite3_exec of their text); ends the program when that fails.
void CreateDatabase(const std::string& path, const std::string& sourceDirectory);

class RawMailStore {
public:
    // Opens the database and makes the header-field rows; ends the program when that fails.
    RawMailStore(const std::string& databaseFile, std::string attachmentFolder, std::string changeFolder = {});
    ~RawMailStore();
    RawMailStore(const RawMailStore&) = delete;
    RawMailStore& operator=(const RawMailStore&) = delete;

    // Stores the mail in one transaction; false when it was archived before or failed.
    bool Store(const MailRow& mail);
    int MailCount();

private:
    std::int64_t addressId(const std::string& address);
    bool writeAttachments(std::int64_t mailId, const MailRow& mail);
    bool writeChange(std::int64_t mailId, const MailRow& mail);

    sqlite3* db_ = nullptr;
    std::string attachmentFolder_, changeFolder_;
    std::int64_t fieldIds_[3] = {0, 0, 0};
    sqlite3_stmt* findMail_ = nullptr;
    sqlite3_stmt* findAddress_ = nullptr;
    sqlite3_stmt* insertAddress_ = nullptr;
    sqlite3_stmt* insertMail_ = nullptr;
    sqlite3_stmt* insertRelation_ = nullptr;
};

}  // namespace mailfloor
