// The CSV import of 1,000, 10,000 and 100,000 new records on a copy of the built address
// database, with the synchronisation journal off and on, against its floor: the same rows
// inserted straight into SQLite in one transaction. Run: test-bin/tools_csvimport_core_csv_import_bench
#include "tools/csvimport/core/csv_import.h"
#include "tools/csvimport/core/import_fields.h"
#include "tools/csvimport/core/tests/import_services.h"

#include "base/ui/ui_text.h"
#include "platform/data/wtransaction.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct Row {
    std::string company, street, city, surname, firstname, group, phone;
};

Row MakeRow(int i)
{
    return {"Firma " + std::to_string(i), "Weg " + std::to_string(i % 500), "K\xC3\xB6ln", "M\xC3\xBCller " + std::to_string(i),
            "Anna", "Gruppe " + std::to_string(i % 3), "0221 " + std::to_string(i)};
}

std::string CsvFile(int rows)
{
    std::string text = "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\r\n";
    for (int i = 0; i < rows; ++i) {
        const Row r = MakeRow(i);
        text += r.company + ";" + r.street + ";" + r.city + ";" + r.surname + ";" + r.firstname + ";" + r.group + ";" +
                r.phone + "\r\n";
    }
    return text;
}

csvimport::ImportMapping Mapping()
{
    csvimport::ImportMapping mapping(csvimport::TargetTable());
    mapping.SetColumns({"Firma", "Strasse", "Ort", "Name", "Vorname", "Gruppe", "Telefon"});
    const std::pair<const char*, const char*> fields[] = {
        {"Firma", "companyname"}, {"Strasse", "street"},     {"Ort", "city"},        {"Name", "surname"},
        {"Vorname", "firstname"}, {"Gruppe", "interestgroupid1"}, {"Telefon", "phone1"}};
    for (const auto& [column, field] : fields) {
        const std::string name = field;
        const bool person = name == "surname" || name == "firstname" || name == "phone1";
        mapping.AssignField(column, field, person ? "person" : "address", csvimport::kDetailInsert);
    }
    return mapping;
}

// A fresh copy of the built database in a new folder.
struct Workspace {
    testsupport::TempDir dir;
    std::string database = dir.path() + "address.DB";
    std::string csv = dir.path() + "import.csv";
    Workspace(const std::string& content)
    {
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/qortarvo_database.DB", database);
        std::filesystem::create_directories(dir.path() + "journal");
        std::ofstream(csv, std::ios::binary) << content;
    }
};

void ImportRun(benchmark::State& state, bool journal)
{
    const int rows = static_cast<int>(state.range(0));
    const std::string content = CsvFile(rows);
    const csvimport::ImportMapping mapping = Mapping();
    SetUiTextLookup([](const std::string& tag) { return tag; });
    for (auto _ : state) {
        state.PauseTiming();
        auto workspace = std::make_unique<Workspace>(content);
        WTransaction connection;
        connection.SetName("Contact::transaction_1");
        connection.SetDatabaseFile(workspace->database);
        if (!connection.Connect()) {
            state.SkipWithError("the database copy does not open");
            return;
        }
        importtest::RealServices services(connection, workspace->dir.path() + "journal");
        services.SetJournal(journal);
        importtest::LogIn(services.login, 1, 1, true);
        state.ResumeTiming();
        const csvimport::ImportResult result = csvimport::RunImport(services, workspace->csv, ";", mapping, {});
        state.PauseTiming();
        if (result.personsInserted != rows)
            state.SkipWithError("not every record was imported");
        connection.Disconnect();
        workspace.reset();
        state.ResumeTiming();
    }
    SetUiTextLookup({});
    state.SetItemsProcessed(state.iterations() * rows);
}

std::string Sql(const std::string& value)
{
    std::string quoted = "'";
    for (char c : value)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// The floor: the rows the import makes, inserted in one transaction with no check, lookup or
// journal.
void Floor(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto workspace = std::make_unique<Workspace>(std::string());
        sqlite3* db = nullptr;
        if (sqlite3_open(workspace->database.c_str(), &db) != SQLITE_OK) {
            state.SkipWithError("the database copy does not open");
            return;
        }
        state.ResumeTiming();
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        for (int i = 0; i < rows; ++i) {
            const Row r = MakeRow(i);
            const std::string address = std::to_string(1000000 + i);
            const std::string sql =
                "insert into address (addressid, userid, groupid, datecreated, datechanged, statusnew, companyname, "
                "street, city, interestgroupid1) values (" + address + ", 1, 1, datetime('now'), datetime('now'), 1, " +
                Sql(r.company) + ", " + Sql(r.street) + ", " + Sql(r.city) + ", " + std::to_string(1 + i % 3) +
                "); insert into person (personid, addressid, defaultperson, surname, firstname, phone1) values (" +
                std::to_string(1000000 + i) + ", " + address + ", 1, " + Sql(r.surname) + ", " + Sql(r.firstname) +
                ", " + Sql(r.phone) + ")";
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
        }
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        workspace.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// One run per size: records imported.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("records")->Arg(1000)->Arg(10000)->Arg(100000);
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK_CAPTURE(ImportRun, journal_off, false)->Apply(Sizes);
BENCHMARK_CAPTURE(ImportRun, journal_on, true)->Apply(Sizes);
BENCHMARK(Floor)->Apply(Sizes);

BENCHMARK_MAIN();
