// The commit mark: which journalled change a database holds as its last committed one, so that
// a start after a killed run can tell a journal file whose change never reached the database.
//
// Every program run that journals changes opens a series of its own: a random name, recorded in
// the journal directory (".commit-series") together with the highest journal number there when
// the series began, and committed into the database as the mark (series, that number) before the
// series' first change. Each journalled change then sets the mark to (series, its journal number)
// in the transaction of the change. The mark lives in the one-row table rur_commit_mark of the
// address database.
//
// A journal file is taken back only when both records together positively show the change
// before it as the database's last committed one. A database that was replaced (a restore,
// another file chosen) holds another series' mark or none, so it never takes anything back; and
// since every run has its own series, numbers that start again at 1 after an upload can never
// match an older run's mark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class WTransaction;
struct WDataError;

namespace journal {

inline constexpr const char* kCommitMarkTable = "rur_commit_mark";
inline constexpr std::string_view kSeriesRecordName = ".commit-series";

struct CommitMark {
    std::string series;  // 32 hexadecimal digits
    std::uint64_t number = 0;
    bool operator==(const CommitMark&) const = default;
};

// The journal directory's record of the running series.
struct SeriesRecord {
    std::string series;
    std::uint64_t before = 0;  // highest journal number in the directory when the series began
};

// A new series name from the system's random source; empty when none could be had.
std::string newSeriesName();

// What a database holds: readable tells whether it could be read at all; mark is empty for a
// database that never had a change journalled under this scheme.
struct MarkReading {
    bool readable = false;
    std::optional<CommitMark> mark;
    std::string error;
};
MarkReading readCommitMark(WTransaction& connection);
// Opens the file read-write, so SQLite first rolls back a change a killed process left half-done.
MarkReading readCommitMark(const std::string& databaseFile);

// Sets the mark inside the caller's open transaction (the table is made when missing). False
// with the database's error in *error.
bool writeCommitMark(WTransaction& connection, const CommitMark& mark, WDataError* error);

// The record is written durably (temporary file, flush, rename, flush of the folder). directory
// ends in '/'.
bool writeSeriesRecord(const std::string& directory, const SeriesRecord& record);
std::optional<SeriesRecord> readSeriesRecord(const std::string& directory);

enum class NewestEntries {
    Keep,      // committed, or nothing proves the contrary
    Withdraw,  // positively never committed
    Unknown,   // the database or the journal directory could not be read; everything stays
};

// Decides for the newest journal files of the directory, from number first on (one change, or
// the files of one batch), against the database file: Withdraw only when the series record
// names the database's mark series and the mark is that of the change before first (the next
// lower journal file of the series, or the series' start). reason tells why, and is empty when
// the mark shows the files committed.
NewestEntries judgeNewestEntries(const std::string& directory, std::string_view prefix, std::uint64_t first,
                                 const std::string& databaseFile, std::string* reason);

}  // namespace journal
