// The serial-letter export of the search result: the rows of the serial-letter statement for
// the found persons as a file of quoted, separated values with a header of column names, read
// forward and written a mebibyte at a time, and afterwards one history entry per exported
// person that the user may edit.
#pragma once

#include "search/export/export_progress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ContactServices;
class WForwardQuery;

namespace win {
class AtomicFileWriter;
}

namespace searchexport {

// The serial-letter statement restricted to the persons of the result's statement; nothing
// when that statement has no " from ".
std::optional<std::string> SerialLetterStatement(const std::string& serialSql, const std::string& searchStatement);

struct ExportedPerson {
    std::int64_t personId = 0;
    std::int64_t addressId = 0;
};

struct SerialLetterBody : ExportBody {
    std::vector<ExportedPerson> persons;  // columns 1 and 2 of each row written
};

// The header of column names and every row of the open query, values quoted, each row's ids
// kept. With a file, the text is handed on to it whenever it holds a mebibyte and kept short (a
// write that fails ends it with `unwritten`); the rest is left in the body. A row that cannot
// be read ends it with `failed`.
SerialLetterBody CollectSerialLetterBody(WForwardQuery& query, const std::string& separator,
                                         const ExportProgressHooks& hooks, win::AtomicFileWriter* file = nullptr);

// One whole export on a read-only connection of its own to the database file, so it may run on
// any thread: the rows of the statement read one after the other into the lines, which go to a
// temporary file renamed over the chosen one once they are all written. The chosen file is only
// replaced with the whole export; otherwise it stays as it was.
struct SerialLetterJob {
    std::string databaseFile;
    std::string statement;
    std::string separator;
    std::string path;
};

struct SerialLetterResult {
    ExportOutcome outcome = ExportOutcome::NotOpened;
    std::int64_t rows = 0;
    std::vector<ExportedPerson> persons;  // of the rows written, for the history entries
};

SerialLetterResult RunSerialLetterExport(const SerialLetterJob& job, const ExportProgressHooks& hooks);

// The history entry of one exported person, with the text whole.
std::string HistoryStatement(std::uint32_t reportId, std::int64_t addressId, std::int64_t userId,
                             std::int64_t personId, const std::string& text, std::int64_t typeId);

struct HistoryResult {
    std::int64_t written = 0;
    std::int64_t refused = 0;  // the user may not edit the person's address
    std::int64_t failed = 0;   // no id, or the insert failed
    bool cancelled = false;
    // The journal refused an entry or the raise of an id mark: the run stopped there, and this
    // is the text of the one box that tells it with the entries not written; empty otherwise.
    std::string journalRefusal;
    bool Succeeded() const { return failed == 0 && journalRefusal.empty(); }
};

// Writes one history entry per person whose address the logged-in user may edit. A refusal of
// the journal stops it (HistoryResult::journalRefusal), and no box is shown for it meanwhile.
HistoryResult RecordExportHistory(ContactServices& services, const std::vector<ExportedPerson>& persons,
                                  const std::string& text, std::int64_t typeId, const ExportProgressHooks& hooks);

}  // namespace searchexport
