// The connection a mail is stored on: the main window's write path on the GUI thread, the
// worker connection with a write path of its own on any other thread. Both journal into the
// main window's journal, so its numbers follow the commit order of both threads.
#pragma once

#include "base/core/contact_services.h"
#include "base/journal/sql_journal.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContactServices;
class WTransaction;

namespace apprights {
class IdMarks;
}

namespace journal {
class WritePath;
}

namespace emailstore {

class MailWriter {
public:
    virtual ~MailWriter() = default;
    // The connection the lookups read on.
    virtual WTransaction* Connection() = 0;
    // The next free id of table.column in this copy's range; 0 on failure.
    virtual unsigned NextId(const std::string& table, const std::string& column) = 0;
    // All statements as one unit, journalled with synchronisation on; false leaves nothing.
    virtual bool WriteBatch(const std::vector<std::string>& statements) = 0;
    // After a NextId or WriteBatch that failed: why, when the journal refused the change (the
    // main window's write path gives it while a run holds its refusals, and tells it itself
    // otherwise). Taken once; nullopt for any other failure.
    virtual std::optional<JournalRefusalCause> TakeJournalRefusal() = 0;
};

// The main window's write path (GUI thread).
std::unique_ptr<MailWriter> MakeServicesWriter(ContactServices& services);

// A connection of its own on the database file with a write path named "Email::UpdateDB" over
// the given journal; ids drawn in the range of the client number, above the installation's id
// marks, which the main window's ids share. Null when it cannot connect. activity runs before
// and after each statement (the idle watchdog).
std::unique_ptr<MailWriter> MakeWorkerWriter(const std::string& databaseFile, journal::SqlJournal& journal,
                                             int clientNumber, apprights::IdMarks& marks, journal::LogSink log,
                                             std::function<void(bool)> activity = {});

}  // namespace emailstore
