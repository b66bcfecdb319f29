// The mail store's floor: prepared sqlite3 statements and POSIX file calls.
#include "email/tests/floor/raw_mail_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mailfloor {

namespace {

// Writes mails into an address database directly through sqlite3 and keeps their attachments as
// plain files. CreateDatabase runs the schema scripts first; the constructor then opens that
// existing file, settles the three header-field ids and prepares the statements that Store reuses
// for each mail. Store wraps the mail row, its addresses, the relations and the files in one write
// transaction and commits last, so a failed step rolls the rows back. Setup errors end the process
// through fail, while errors during a mail come back as false.
[[noreturn]] void fail(const std::string& what, sqlite3* db = nullptr)
{
    std::fprintf(stderr, "mail store floor: %s%s%s\n", what.c_str(), db ? ": " : "", db ? sqlite3_errmsg(db) : "");
    std::exit(1);
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        fail(sql, db);
    return stmt;
}

// SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the text must stay alive and
// unchanged until the statement has been stepped. An empty string is bound as empty text, not as
// NULL.
void bindText(sqlite3_stmt* stmt, int index, const std::string& text)
{
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Steps a statement once and resets it; the first column of a row, 0 when none, -1 on error.
std::int64_t stepOnce(sqlite3_stmt* stmt)
{
    const int rc = sqlite3_step(stmt);
    // A SELECT that finds id 17 gives 17, one without a row gives 0, and so does a finished
    // INSERT; a constraint error or a lock gives -1. Inserts are therefore tested with < 0 and
    // lookups with 0.
    const std::int64_t value = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : rc == SQLITE_DONE ? 0 : -1;
    // The column has to be read before the reset, and the reset has to come before the next bind,
    // which SQLite refuses on a statement still in progress.
    sqlite3_reset(stmt);
    return value;
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    // A write may take only part: of 16384 bytes the first call may take 10000, and the next
    // starts there with 6384 left. Empty input succeeds without a call.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero progress counts as failure too, otherwise the loop could repeat forever.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string readSource(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in)
        fail("cannot read " + path);
    return text.str();
}

}  // namespace

void CreateDatabase(const std::string& path, const std::string& sourceDirectory)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        fail("open " + path, db);
    // The directory is joined without a separator, so it must end in a slash.
    for (const char* source : {"data/schema/address.sql", "data/schema/seed.sql"})
        if (sqlite3_exec(db, readSource(sourceDirectory + source).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(source, db);
    sqlite3_close(db);
}

RawMailStore::RawMailStore(const std::string& databaseFile, std::string attachmentFolder, std::string changeFolder)
    : attachmentFolder_(std::move(attachmentFolder)), changeFolder_(std::move(changeFolder))
{
    // Without SQLITE_OPEN_CREATE a missing file is an error, so the database must have been made
    // beforehand.
    if (sqlite3_open_v2(databaseFile.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("open " + databaseFile, db_);
    // Waits up to five seconds for another connection's lock before a statement reports busy.
    sqlite3_busy_timeout(db_, 5000);
    ::mkdir(attachmentFolder_.c_str(), 0700);
    if (!changeFolder_.empty())
        ::mkdir(changeFolder_.c_str(), 0700);
    sqlite3_stmt* findField = prepare(db_, "SELECT EmailHeaderFieldID FROM EmailHeaderField WHERE HeaderField = ?");
    sqlite3_stmt* insertField = prepare(db_, "INSERT INTO EmailHeaderField (HeaderField) VALUES (?)");
    // This order must match the lists array in Store, which uses the same index into fieldIds_.
    const char* fields[3] = {"FROM", "TO", "CC"};
    for (int i = 0; i < 3; ++i) {
        sqlite3_bind_text(findField, 1, fields[i], -1, SQLITE_STATIC);
        fieldIds_[i] = stepOnce(findField);
        if (fieldIds_[i] == 0) {
            sqlite3_bind_text(insertField, 1, fields[i], -1, SQLITE_STATIC);
            if (stepOnce(insertField) < 0)
                fail("header field", db_);
            fieldIds_[i] = sqlite3_last_insert_rowid(db_);
        }
    }
    sqlite3_finalize(findField);
    sqlite3_finalize(insertField);
    findMail_ = prepare(db_, "SELECT emailid FROM email WHERE messageid = ?");
    findAddress_ = prepare(db_, "SELECT EmailAdrID FROM EmailAdr WHERE Adresse = ?");
    insertAddress_ = prepare(db_, "INSERT INTO EmailAdr (Adresse) VALUES (?)");
    insertMail_ = prepare(db_, "INSERT INTO email (createdate, text_ascii, text_html, messageid, subject) "
                               "VALUES (?, ?, ?, ?, ?)");
    insertRelation_ = prepare(db_, "INSERT INTO EmailAdrRel (EmailID, EmailAdrID, EmailHeaderFieldID) VALUES (?, ?, ?)");
}

RawMailStore::~RawMailStore()
{
    // sqlite3_close refuses to close while prepared statements remain, so they go first.
    for (sqlite3_stmt* stmt : {findMail_, findAddress_, insertAddress_, insertMail_, insertRelation_})
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

// A failed lookup returns its -1 as well, so the caller sees every failure as a negative id. A new
// address is inserted inside the open transaction: a repeat in the same mail finds it, and a
// rollback removes it.
std::int64_t RawMailStore::addressId(const std::string& address)
{
    bindText(findAddress_, 1, address);
    const std::int64_t found = stepOnce(findAddress_);
    if (found != 0)
        return found;
    bindText(insertAddress_, 1, address);
    if (stepOnce(insertAddress_) < 0)
        return -1;
    return sqlite3_last_insert_rowid(db_);
}

bool RawMailStore::writeAttachments(std::int64_t mailId, const MailRow& mail)
{
    if (mail.attachments.empty())
        return true;
    const std::string folder = attachmentFolder_ + "/" + std::to_string(mailId) + "/";
    // A folder of this id may already exist, which is no failure.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    for (const MailRow::Attachment& attachment : mail.attachments) {
        const int fd = ::open((folder + attachment.name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool written = writeAll(fd, attachment.bytes);
        // close stands first in the condition so that the descriptor is released even after a
        // failed write.
        if (::close(fd) != 0 || !written)
            return false;
    }
    return true;
}

bool RawMailStore::writeChange(std::int64_t mailId, const MailRow& mail)
{
    if (changeFolder_.empty())
        return true;
    std::string change = std::to_string(mailId) + "\n" + mail.createDate + "\n" + mail.messageId + "\n" +
                         mail.subject + "\n" + mail.text + "\n" + mail.html + "\n";
    for (const auto* list : {&mail.from, &mail.to, &mail.cc})
        for (const std::string& address : *list)
            change += address + "\n";
    const int fd = ::open((changeFolder_ + "/" + std::to_string(mailId)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return false;
    // fsync follows only a complete write and runs before Store commits.
    const bool written = writeAll(fd, change) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}

bool RawMailStore::Store(const MailRow& mail)
{
    // Takes the write lock at once, so no other writer can add the same message id between the
    // lookup and the insert.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const auto rollback = [this] {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    bindText(findMail_, 1, mail.messageId);
    // A mail without a message id skips the duplicate check. Any nonzero result, a found id or -1,
    // ends the attempt.
    if (!mail.messageId.empty() && stepOnce(findMail_) != 0)
        return rollback();
    bindText(insertMail_, 1, mail.createDate);
    bindText(insertMail_, 2, mail.text);
    bindText(insertMail_, 3, mail.html);
    bindText(insertMail_, 4, mail.messageId);
    bindText(insertMail_, 5, mail.subject);
    if (stepOnce(insertMail_) < 0)
        return rollback();
    // Read before the address loop, whose own inserts change the last row id.
    const std::int64_t mailId = sqlite3_last_insert_rowid(db_);
    const std::vector<std::string>* lists[3] = {&mail.from, &mail.to, &mail.cc};
    for (int field = 0; field < 3; ++field) {
        for (const std::string& address : *lists[field]) {
            const std::int64_t id = addressId(address);
            if (id < 0)
                return rollback();
            sqlite3_bind_int64(insertRelation_, 1, mailId);
            sqlite3_bind_int64(insertRelation_, 2, id);
            sqlite3_bind_int64(insertRelation_, 3, fieldIds_[field]);
            if (stepOnce(insertRelation_) < 0)
                return rollback();
        }
    }
    if (!writeAttachments(mailId, mail) || !writeChange(mailId, mail))
        return rollback();
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK || rollback();
}

int RawMailStore::MailCount()
{
    sqlite3_stmt* count = prepare(db_, "SELECT count(*) FROM email");
    const int n = static_cast<int>(stepOnce(count));
    sqlite3_finalize(count);
    return n;
}

}  // namespace mailfloor
