// The commit mark in the database, the series record in the journal directory, and the decision
// taken from both at start-up.
#include "app/journal/commit_mark.h"

#include "app/journal/journal_names.h"
#include "platform/win/files.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace journal {
namespace {

// Decides whether the database committed the change of the newest journal file. The database keeps
// one row with a series and a change number; the journal directory keeps a text record with a
// series and the number before its start. judgeNewestEntries reads both and answers Withdraw only
// if the series agree and the mark stands exactly at the preceding change. An unreadable mark or
// directory gives Unknown, the other outcomes Keep.
constexpr std::size_t kSeriesBytes = 16;

// Accepts just the form newSeriesName produces: 16 bytes as 32 lower-case hex digits. Upper-case
// digits are refused.
bool isSeriesName(std::string_view text)
{
    if (text.size() != kSeriesBytes * 2)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string errorOf(sqlite3* db)
{
    // SQLite leaves the handle null when it has no memory for it, and then there is no connection
    // to ask.
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// The highest journal number below first, or nothing; false when the folder cannot be read.
bool journalNumberBefore(const std::string& directory, std::string_view prefix, std::uint64_t first,
                         std::optional<std::uint64_t>* before)
{
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return false;
    while (const dirent* item = ::readdir(dir)) {
        const auto number = journalNumberOf(item->d_name, prefix);
        // readdir promises no order, so every entry is compared: with files 3, 5 and 8 and first
        // at 8, the result is 5. Names that are not journal names yield no number and are passed
        // over.
        if (number && *number < first && (!*before || *number > **before))
            *before = number;
    }
    ::closedir(dir);
    return true;
}

}  // namespace

std::string newSeriesName()
{
    unsigned char bytes[kSeriesBytes];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on until the buffer is full. Another error gives an empty name, which the caller
        // has to check for.
        const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        filled += static_cast<std::size_t>(got);
    }
    std::string name;
    for (unsigned char byte : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        name += hex;
    }
    return name;
}

// Has three outcomes: readable with a mark, readable without one (no table or no row), and not
// readable, with the error text set.
MarkReading readCommitMark(sqlite3* db)
{
    MarkReading reading;
    sqlite3_stmt* stmt = nullptr;
    const std::string query = std::string("SELECT series, number FROM ") + kCommitMarkTable + " WHERE slot = 1";
    const int prepared = sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(stmt);
        // A database without the table has never had a mark: that is no failure.
        sqlite3_stmt* probe = nullptr;
        // Preparing fails for a missing table but also for real errors. Only a count of 0 in
        // sqlite_master proves the table missing; if it exists, the failure stands and the reading
        // is unreadable.
        const bool probed =
            sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", -1,
                               &probe, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(probe, 1, kCommitMarkTable, -1, SQLITE_STATIC) == SQLITE_OK &&
            sqlite3_step(probe) == SQLITE_ROW && sqlite3_column_int(probe, 0) == 0;
        sqlite3_finalize(probe);
        reading.readable = probed;
        if (!probed)
            reading.error = errorOf(db);
        return reading;
    }
    const int step = sqlite3_step(stmt);
    if (step == SQLITE_ROW) {
        const auto* series = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // The text pointer is valid only until the statement is finalized, so the mark is filled
        // first. A null text becomes an empty series, which can match no valid series record.
        reading.mark = CommitMark{series ? series : "", static_cast<std::uint64_t>(sqlite3_column_int64(stmt, 1))};
        reading.readable = true;
    } else if (step == SQLITE_DONE) {
        reading.readable = true;
    } else {
        reading.error = errorOf(db);
    }
    sqlite3_finalize(stmt);
    return reading;
}

MarkReading readCommitMark(const std::string& databaseFile)
{
    sqlite3* db = nullptr;
    MarkReading reading;
    // Without the create flag a missing file is an error; creating it would give an empty database
    // that reads as one without a mark.
    if (sqlite3_open_v2(databaseFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // Waits up to five seconds for another connection's lock before the read fails.
        sqlite3_busy_timeout(db, 5000);
        reading = readCommitMark(db);
    } else {
        reading.error = errorOf(db);
    }
    // Needed after a failed open too, since SQLite usually hands out a handle even then; closing
    // null does nothing.
    sqlite3_close_v2(db);
    return reading;
}

// Opens no transaction of its own. Called inside the caller's transaction, the mark is committed
// or rolled back together with the changes it stands for.
bool writeCommitMark(sqlite3* db, const CommitMark& mark)
{
    const std::string create = std::string("CREATE TABLE IF NOT EXISTS ") + kCommitMarkTable +
                               " (slot INTEGER PRIMARY KEY CHECK (slot = 1), series TEXT NOT NULL, "
                               "number INTEGER NOT NULL)";
    if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // The fixed slot 1 makes each write replace the previous mark, so the table never has more
    // than one row.
    const std::string insert =
        std::string("INSERT OR REPLACE INTO ") + kCommitMarkTable + " (slot, series, number) VALUES (1, ?, ?)";
    sqlite3_stmt* stmt = nullptr;
    const bool ok = sqlite3_prepare_v2(db, insert.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
                    sqlite3_bind_text(stmt, 1, mark.series.data(), static_cast<int>(mark.series.size()),
                                      SQLITE_TRANSIENT) == SQLITE_OK &&
                    sqlite3_bind_int64(stmt, 2, static_cast<sqlite3_int64>(mark.number)) == SQLITE_OK &&
                    sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return ok;
}

bool writeSeriesRecord(const std::string& directory, const SeriesRecord& record)
{
    return win::writeFileAtomically(directory + std::string(kSeriesRecordName),
                                    record.series + " " + std::to_string(record.before) + "\n");
}

std::optional<SeriesRecord> readSeriesRecord(const std::string& directory)
{
    const auto text = win::readWholeFile(directory + std::string(kSeriesRecordName));
    if (!text)
        return std::nullopt;
    std::istringstream in(*text);
    SeriesRecord record;
    std::string rest;
    // Exactly two fields are accepted; a missing number, a third word or a malformed series makes
    // the record count as absent.
    if (!(in >> record.series >> record.before) || (in >> rest) || !isSeriesName(record.series))
        return std::nullopt;
    return record;
}

NewestEntries judgeNewestEntries(const std::string& directory, std::string_view prefix, std::uint64_t first,
                                 const std::string& databaseFile, std::string* reason)
{
    const MarkReading reading = readCommitMark(databaseFile);
    if (!reading.readable) {
        *reason = "cannot read the commit mark of " + databaseFile + ": " + reading.error;
        return NewestEntries::Unknown;
    }
    const std::optional<SeriesRecord> record = readSeriesRecord(directory);
    if (!record || !reading.mark || reading.mark->series != record->series) {
        *reason = "the database holds no commit mark of the journal's series";
        return NewestEntries::Keep;
    }
    // Files numbered up to the record's value precede the series, so its marks say nothing about
    // them.
    if (first <= record->before) {
        *reason = "the newest journal file is older than the journal's series";
        return NewestEntries::Keep;
    }
    std::optional<std::uint64_t> previous;
    if (!journalNumberBefore(directory, prefix, first, &previous)) {
        *reason = "cannot read " + directory;
        return NewestEntries::Unknown;
    }
    // The change before: the next lower file of the series, or the series' start.
    const std::uint64_t before = previous && *previous > record->before ? *previous : record->before;
    // Example with the record at 4, files 5, 6 and 7, and first at 7: the change before is 6. A
    // mark of 7 means committed, 6 leads to Withdraw, and 5 belongs to another change and keeps
    // the entries. With first at 5 there is no earlier file in the series, so the change before is
    // 4.
    if (reading.mark->number >= first) {
        reason->clear();  // committed
        return NewestEntries::Keep;
    }
    if (reading.mark->number != before) {
        *reason = "the database holds the commit mark of another change";
        return NewestEntries::Keep;
    }
    // The reason is left untouched on this path.
    return NewestEntries::Withdraw;
}

}  // namespace journal
