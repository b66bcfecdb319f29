// The commit mark in the database, the series record in the journal directory, and the decision
// taken from both at start-up.
#include "base/journal/commit_mark.h"

#include "base/journal/journal_names.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/files.h"

#include <cerrno>
#include <cstdio>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace journal {
namespace {

// Each byte becomes two hex digits, so 16 bytes give a name of 32 characters.
constexpr std::size_t kSeriesBytes = 16;

// Accepts exactly the form newSeriesName produces, lower case only: a record with "AB" in its name
// counts as no record, and judgeNewestEntries then keeps the files.
bool isSeriesName(std::string_view text)
{
    if (text.size() != kSeriesBytes * 2)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The highest journal number below first, or nothing; false when the folder cannot be read.
bool journalNumberBefore(const std::string& directory, std::string_view prefix, std::uint64_t first,
                         std::optional<std::uint64_t>* before)
{
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return false;
    // The folder is listed in no particular order, so every entry is looked at and the highest
    // number below first is kept. With 7, 12 and 9 present and first = 12 the result is 9; with no
    // lower number *before stays empty, which is still a success.
    while (const dirent* item = ::readdir(dir)) {
        const auto number = journalNumberOf(item->d_name, prefix);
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
        // The call may be interrupted or deliver fewer bytes than asked for, so the loop goes on
        // from the bytes already filled.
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
        // Two digits and the terminating null fill the three characters; the padding turns byte 10
        // into "0a", without which the name would come out too short for isSeriesName.
        std::snprintf(hex, sizeof hex, "%02x", byte);
        name += hex;
    }
    return name;
}

MarkReading readCommitMark(WTransaction& connection)
{
    MarkReading reading;
    WQuery query(&connection);
    // This fails for a missing table as well as for a database that cannot be read; the probe
    // below tells the two apart.
    if (!query.Open(std::string("SELECT series, number FROM ") + kCommitMarkTable + " WHERE slot = 1")) {
        const std::string error = FirstErrorMessage(query.GetErrors());
        // A database without the table has never had a mark: that is no failure.
        WQuery probe(&connection);
        probe.SetSQL("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
        probe.SetParameter(1, WDataValue(kCommitMarkTable));
        // Only a count of 0 proves the table is missing. If the table exists although the first
        // query failed, the reading stays unreadable and carries the first query's error, as the
        // probe has none.
        const bool probed = probe.Open() && probe.GetRowCount() > 0 && probe.GetLong(1) == 0;
        reading.readable = probed;
        if (!probed)
            reading.error = probe.GetErrors().empty() ? error : FirstErrorMessage(probe.GetErrors());
        return reading;
    }
    reading.readable = true;
    if (query.GetRowCount() > 0)
        reading.mark = CommitMark{query.GetString(1), static_cast<std::uint64_t>(query.GetLong(2))};
    return reading;
}

MarkReading readCommitMark(const std::string& databaseFile)
{
    WTransaction connection;
    connection.SetDatabaseFile(databaseFile);
    MarkReading reading;
    if (connection.Connect())
        reading = readCommitMark(connection);
    else
        reading.error = FirstErrorMessage(connection.GetErrors());
    return reading;
}

bool writeCommitMark(WTransaction& connection, const CommitMark& mark, WDataError* error)
{
    // The key restricted to slot 1 holds the table to one row, so the INSERT OR REPLACE below
    // overwrites the previous mark instead of adding to it.
    const std::string create = std::string("CREATE TABLE IF NOT EXISTS ") + kCommitMarkTable +
                               " (slot INTEGER PRIMARY KEY CHECK (slot = 1), series TEXT NOT NULL, "
                               "number INTEGER NOT NULL)";
    WQuery query(&connection);
    query.SetSQL(create);
    bool ok = query.Execute();
    if (ok) {
        query.SetSQL(std::string("INSERT OR REPLACE INTO ") + kCommitMarkTable +
                     " (slot, series, number) VALUES (1, ?, ?)");
        query.SetParameter(1, WDataValue(mark.series));
        query.SetParameter(2, WDataValue(static_cast<long long>(mark.number)));
        ok = query.Execute();
    }
    if (!ok && error) {
        *error = query.GetErrors().empty() ? WDataError{} : query.GetErrors().front();
        // Reported as the statement run directly on the connection it is part of.
        error->FunctionCode = static_cast<int>(WDataFunction::ExecDirect);
    }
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
    // The text must be exactly a series name and a number: a missing number or a third word
    // rejects the whole record.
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
    // Numbers up to record->before were there when the series began, so its mark says nothing
    // about them.
    if (first <= record->before) {
        *reason = "the newest journal file is older than the journal's series";
        return NewestEntries::Keep;
    }
    // Journal numbers may have gaps, so the mark is compared with the next lower file present, not
    // with first - 1. With a series begun at 40, files 41 and 43 and first = 43, the change before
    // is 41; without file 41 it is 40.
    std::optional<std::uint64_t> previous;
    if (!journalNumberBefore(directory, prefix, first, &previous)) {
        *reason = "cannot read " + directory;
        return NewestEntries::Unknown;
    }
    // The change before: the next lower file of the series, or the series' start.
    const std::uint64_t before = previous && *previous > record->before ? *previous : record->before;
    // For a batch the mark may be above first: files 41 to 43 with the mark at 43 are committed.
    if (reading.mark->number >= first) {
        reason->clear();  // committed
        return NewestEntries::Keep;
    }
    // Only an exact match proves that nothing was committed after the change before; with 41
    // expected, a mark of 42 or 40 proves nothing and the files stay.
    if (reading.mark->number != before) {
        *reason = "the database holds the commit mark of another change";
        return NewestEntries::Keep;
    }
    return NewestEntries::Withdraw;
}

}  // namespace journal
