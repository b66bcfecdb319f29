// Account B's long write in the road of a shared installation (shared_writer_road_test.cpp): a
// program that imports a CSV file as the main program's File > Import does, through the import
// run of tools/csvimport/core over the real write path, into the address database and journal
// of the program folder given; or, given "handover:USERID" for the file, hands every address
// over to that user as the search page's hand-over does (its batches of rows, its run named). It starts its journal as the main program's start does
// (journal::startJournalWriting: the take-back, then the installation's writers' lock held to
// its end).
//
// Usage: app_shared_import_runner PROGRAM_FOLDER/ FILE.csv|handover:USERID FIRST_HELD_BATCH EVERY
// From the FIRST_HELD_BATCH-th batch on, every EVERY-th batch of records stops as it writes its commit
// mark (its journal files and its record written, the database not yet committed and readable
// by others: the change in progress a take-back could hurt), says "held N" on standard output
// and goes on when a line comes on standard input (or the input ends). It stops in the SQL
// function rur_test_hold, which the test's trigger on the commit-mark table calls and which
// only this program's connection knows. The end says "done STATUS RECORDS REJECTED ADDRESSES
// PERSONS". The log lines of the write path go to standard error.
#include "base/core/contact_services.h"
#include "base/journal/write_path.h"
#include "base/ui/ui_text.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "search/export/batched_writes.h"
#include "search/terms/result_grant.h"
#include "tools/csvimport/core/csv_import.h"
#include "tools/csvimport/core/import_fields.h"
#include "tools/csvimport/core/tests/import_services.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

void say(const std::string& line)
{
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// Waits for one line on standard input; true when one came.
bool awaitLine()
{
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
    }
}

// Whether a batch's record lies in the journal folder (its name, not a temporary of it).
bool batchRecordIn(const std::string& folder)
{
    bool found = false;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* item = ::readdir(dir)) {
            const std::string name = item->d_name;
            found = found || (name.rfind(".batch-", 0) == 0 && name.find(".tmp") == std::string::npos);
        }
        ::closedir(dir);
    }
    return found;
}

csvimport::ImportMapping mapping()
{
    csvimport::ImportMapping result(csvimport::TargetTable());
    result.SetColumns({"Firma", "Strasse", "Ort", "Name", "Vorname"});
    const std::pair<const char*, const char*> fields[] = {
        {"Firma", "companyname"}, {"Strasse", "street"}, {"Ort", "city"}, {"Name", "surname"}, {"Vorname", "firstname"}};
    for (const auto& [column, field] : fields) {
        const std::string name = field;
        const bool person = name == "surname" || name == "firstname";
        result.AssignField(column, field, person ? "person" : "address", csvimport::kDetailInsert);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER/ FILE.csv FIRST_HELD_BATCH EVERY\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1];
    const std::string csv = argv[2];
    const int firstHeld = std::atoi(argv[3]);
    const int every = std::max(std::atoi(argv[4]), 1);
    const std::string database = program + "Database/qortarvo_database.DB";
    const journal::LogSink log = [](std::string_view text, int level) {
        std::fprintf(stderr, "%d %.*s\n", level, static_cast<int>(text.size()), text.data());
    };
    SetUiTextLookup([](const std::string& tag) { return tag; });

    WTransaction connection;
    connection.SetName("Contact::transaction_1");
    connection.SetDatabaseFile(database);
    if (!connection.Connect()) {
        say("done connect-failed 0 0 0 0");
        return 1;
    }
    importtest::RealServices services(connection, program + "Sync", log, [](int level) { return level <= 3; });
    services.SetJournal(true);
    importtest::LogIn(services.login, 1, 1, true);
    journal::startJournalWriting(services.Journal(), database, log);

    // The batch record lies in the folder only while a batch commits.
    int batches = 0;
    connection.AddFunction("rur_test_hold", 1, [&](const std::vector<WDataValue>&) {
        if (batchRecordIn(program + "Sync/") && ++batches >= firstHeld && (batches - firstHeld) % every == 0) {
            say("held " + std::to_string(batches));
            awaitLine();
        }
        return WDataValue(0LL);
    });
    say("begin");
    if (csv.rfind("handover:", 0) == 0) {
        const int receiver = std::atoi(csv.c_str() + 9);
        std::vector<std::int64_t> addresses;
        {
            WQuery query(&connection);
            if (query.Open("select addressid from address order by addressid"))
                for (bool row = query.MoveFirst(); row; row = query.MoveNext())
                    addresses.push_back(query.GetLong(1));
        }
        JournalRefusalHold held(services, journal::runkind::kHandOver);
        searchexport::BatchedWrites writes(services, searchexport::kRowsPerBatch, journal::Secrets::None);
        for (const std::int64_t address : addresses)
            writes.Add(search::GrantFoundAddressStatement(receiver, address, std::nullopt));
        writes.Flush();
        say("done handover " + std::to_string(writes.Written()));
        connection.Disconnect();
        return 0;
    }
    const csvimport::ImportResult result = csvimport::RunImport(services, csv, ";", mapping(), {});
    say("done " + std::to_string(static_cast<int>(result.status)) + " " + std::to_string(result.records) + " " +
        std::to_string(result.rejected) + " " + std::to_string(result.addressesInserted) + " " +
        std::to_string(result.personsInserted));
    for (const std::string& line : services.log)
        std::fprintf(stderr, "%s\n", line.c_str());
    connection.Disconnect();
    return result.status == csvimport::ImportResult::Status::Completed ? 0 : 1;
}
