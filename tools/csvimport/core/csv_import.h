// The CSV import run: every record of the file becomes a company and a contact person, found by
// the duplicate checks or newly made, with the assigned values written. Each record is one
// write batch through the main window's write path, so a rejected record leaves nothing behind
// and its journal files appear only when it commits. Rejected records go to "error.csv" beside
// the file, with one line each in "comment.txt"; a value longer than a text column takes is
// written cut to that limit and named there too.
#pragma once

#include "platform/win/file_read.h"
#include "tools/csvimport/core/import_fields.h"

#include <cstdint>
#include <functional>
#include <string>

class ContactServices;

namespace csvimport {

struct ImportHooks {
    // Asked for a lookup value its table lacks when the column's mode says ask; true adds it.
    std::function<bool(const std::string& columnName, const std::string& value)> askDetail;
    // The user may not add lookup values; called for every value refused so.
    std::function<void()> needAdmin;
    // The number of records, once counted.
    std::function<void(std::int64_t records)> started;
    // After each record: how many are done. Cancel is read before each record.
    std::function<void(std::int64_t done)> progress;
    std::function<bool()> cancelled;
};

struct ImportResult {
    // JournalRefused: a change or id was refused because its journal file cannot be written; the
    // run stopped there without a box (journalRefusal is the text of the one box that tells it).
    enum class Status { Completed, Cancelled, OpenError, NoCreateRight, NoLogin, JournalRefused };
    Status status = Status::Completed;
    std::int64_t records = 0;   // records handled, rejected ones included
    std::int64_t rejected = 0;
    std::int64_t addressesInserted = 0;
    std::int64_t personsInserted = 0;
    std::int64_t recordsUpdatingOnly = 0;  // records that found their company and person
    std::int64_t lookupValuesInserted = 0;
    std::int64_t recordsWithCutValues = 0;  // written with a value cut to the column's limit
    std::int64_t unwritten = 0;             // records not written for the journal's refusal
    std::string journalRefusal;
    bool lookupChanged = false;
    bool wasWindows1252 = false;
    std::string errorPath;
    std::string commentPath;
    bool outputsWritten = false;
    win::FileRead fileProblem;  // why the file could not be read (OpenError); no content
};

// Runs the import of the file with the mapping's columns (values belong to columns by position)
// and the separator. Texts of the comment lines come from the UI-text lookup.
ImportResult RunImport(ContactServices& services, const std::string& csvPath, const std::string& separator,
                       const ImportMapping& mapping, const ImportHooks& hooks);

// The statement that looks for an address of the company at the street and city (either may be
// empty) before a record adds one: found by the company's index, whatever the city.
std::string CompanyDuplicateSql(const std::string& company, const std::string& street, const std::string& city);

// The statement that looks for the person anywhere when no company was found (street, city and
// first name may be empty), on a database with the checks' indexes: found by the surname and
// first name, whatever the street and city.
std::string PersonDuplicateSql(const std::string& surname, const std::string& street, const std::string& city,
                               const std::string& firstname);

}  // namespace csvimport
