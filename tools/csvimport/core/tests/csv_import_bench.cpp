// The CSV import of 20,000, 200,000 and 1,000,000 new records on a copy of the built address
// database, with the synchronisation journal off and on, against its floor: the same checks,
// lookups, ids and rows by hand on raw SQLite, committed as often (see Floor). The cases
// "logged" run as the program runs: the import's lines go to a debug log that keeps trace lines
// (logs/DEBUG.LOG in the copy's folder), and the floor appends one line per insert to a log file
// of its own through a buffered stream. The cases "known_groups" start from a database that holds
// the file's interest groups already, so the run adds no lookup value.
// Run: test-bin/tools_csvimport_core_csv_import_bench
#include "tools/csvimport/core/csv_import.h"
#include "tools/csvimport/core/import_fields.h"
#include "tools/csvimport/core/tests/import_services.h"

#include "base/debuglog/debug_log.h"
#include "base/ui/ui_text.h"
#include "platform/data/wtransaction.h"
#include "tests/support/floor_log.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The rate of the first and of the last tenth of a run's records, rows per second: a check whose
// cost grows with the tables shows as a last tenth slower than the first.
class Rates {
public:
    explicit Rates(std::int64_t rows) : rows_(rows), tenth_(std::max<std::int64_t>(rows / 10, 1)) {}
    void Start() { start_ = Clock::now(); }
    void Done(std::int64_t done)
    {
        if (done == tenth_)
            firstTenth_ = Clock::now();
        if (done == rows_ - tenth_)
            lastTenth_ = Clock::now();
        if (done == rows_)
            end_ = Clock::now();
    }
    void Report(benchmark::State& state) const
    {
        const auto perSecond = [this](Clock::time_point from, Clock::time_point to) {
            const double seconds = std::chrono::duration<double>(to - from).count();
            return seconds > 0 ? static_cast<double>(tenth_) / seconds : 0.0;
        };
        state.counters["first_tenth_rows_per_s"] = perSecond(start_, firstTenth_);
        state.counters["last_tenth_rows_per_s"] = perSecond(lastTenth_, end_);
    }

private:
    std::int64_t rows_, tenth_;
    Clock::time_point start_, firstTenth_, lastTenth_, end_;
};

struct Row {
    std::string company, street, city, surname, firstname, group, phone;
};

// Names as an office's address files have them: a fifth of the persons bear one of ten common
// surnames, the rest one of 20,000 others; 200 first names. Companies, and streets with their
// house numbers in 100 cities, are each one of a kind, so every record is new.
Row MakeRow(int i)
{
    static const char* const kCommon[] = {"M\xC3\xBCller", "Schmidt", "Schneider", "Fischer", "Weber",
                                          "Meyer",          "Wagner",  "Becker",    "Schulz",  "Hoffmann"};
    const unsigned mix = static_cast<unsigned>(i) * 2654435761u;  // spreads the names over the file
    const std::string surname = mix % 5 == 0 ? std::string(kCommon[(mix / 5) % 10])
                                             : "Name " + std::to_string((mix / 5) % 20000);
    return {"Firma " + std::to_string(i),
            "Weg " + std::to_string(i / 100 % 1000) + " " + std::to_string(i / 100000 + 1),
            "Stadt " + std::to_string(i % 100),
            surname,
            "Vorname " + std::to_string((mix / 7) % 200),
            "Gruppe " + std::to_string(i % 3),
            "0221 " + std::to_string(i)};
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

// The interest groups of the file's records (MakeRow).
constexpr int kGroups = 3;

// A fresh copy of the built database in a new folder; with knownGroups it holds the file's
// interest groups already.
struct Workspace {
    testsupport::TempDir dir;
    std::string database = dir.path() + "address.DB";
    std::string csv = dir.path() + "import.csv";
    Workspace(const std::string& content, bool knownGroups = false)
    {
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/qortarvo_database.DB", database);
        std::filesystem::create_directories(dir.path() + "journal");
        std::ofstream(csv, std::ios::binary) << content;
        if (knownGroups)
            AddGroups();
    }
    void AddGroups() const
    {
        sqlite3* db = nullptr;
        std::string sql = "insert into interestgroup (interestgroupid, interestname) values ";
        for (int g = 0; g < kGroups; ++g)
            sql += (g ? ", (" : "(") + std::to_string(9000 + g) + ", 'Gruppe " + std::to_string(g) + "')";
        if (sqlite3_open(database.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "the interest groups were not added: %s\n", db ? sqlite3_errmsg(db) : "no database");
            std::exit(1);
        }
        sqlite3_close(db);
    }
};

void ImportRun(benchmark::State& state, bool journal, bool logged, bool knownGroups = false)
{
    const int rows = static_cast<int>(state.range(0));
    const std::string content = CsvFile(rows);
    const csvimport::ImportMapping mapping = Mapping();
    SetUiTextLookup([](const std::string& tag) { return tag; });
    for (auto _ : state) {
        state.PauseTiming();
        auto workspace = std::make_unique<Workspace>(content, knownGroups);
        WTransaction connection;
        connection.SetName("Contact::transaction_1");
        connection.SetDatabaseFile(workspace->database);
        if (!connection.Connect()) {
            state.SkipWithError("the database copy does not open");
            return;
        }
        debuglog::DebugLog log({});
        if (logged && !log.Start(workspace->dir.path())) {
            state.SkipWithError("the debug log does not open");
            return;
        }
        const auto made = logged ? std::make_unique<importtest::RealServices>(
                                       connection, workspace->dir.path() + "journal",
                                       [&log](std::string_view text, int level) { log.Write(text, level); },
                                       [&log](int level) { return log.Admits(level); })
                                 : std::make_unique<importtest::RealServices>(connection, workspace->dir.path() + "journal");
        importtest::RealServices& services = *made;
        services.SetJournal(journal);
        importtest::LogIn(services.login, 1, 1, true);
        Rates rates(rows);
        csvimport::ImportHooks hooks;
        hooks.started = [&rates](std::int64_t) { rates.Start(); };
        hooks.progress = [&rates](std::int64_t done) { rates.Done(done); };
        state.ResumeTiming();
        const csvimport::ImportResult result = csvimport::RunImport(services, workspace->csv, ";", mapping, hooks);
        log.Stop();  // every line in the file
        state.PauseTiming();
        rates.Report(state);
        connection.Disconnect();
        workspace.reset();
        state.ResumeTiming();
        // Reported once the timing is no longer touched.
        if (result.personsInserted != rows) {
            state.SkipWithError("not every record was imported");
            break;
        }
    }
    SetUiTextLookup({});
    state.SetItemsProcessed(state.iterations() * rows);
}

// A prepared statement of the floor, reset after each run; values are bound, never spliced in.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ready() const { return stmt_ != nullptr; }
    Statement& Text(int index, const std::string& value)
    {
        sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Int(int index, sqlite3_int64 value)
    {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // Runs the statement: SQLITE_ROW with the first row's first column in `first`, or
    // SQLITE_DONE; the statement is reset afterwards.
    int Run(sqlite3_int64* first = nullptr)
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW && first)
            *first = sqlite3_column_int64(stmt_, 0);
        sqlite3_reset(stmt_);
        return rc;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string LocalTime()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return text;
}

// The floor: what any program must do for the same rows, written by hand on raw SQLite with
// statements prepared once and reused with bound values. For every record: the company check
// (company by its index, street and city compared on its rows) and the person check (surname and
// first name by their index, street and city compared on the candidates' addresses) as SELECTs
// that find nothing; the interest group looked up by name, once per distinct name, and inserted with the
// next id when missing; the address and the person inserted with the next ids and the time of
// the record. The rows go in transactions of 200 records (BEGIN IMMEDIATE ... COMMIT), and a new
// interest group first commits the open one, as the import commits; the next address and
// person ids are read (highest id + 1) once at the start of each transaction, which holds the
// write lock. No journal.
void FloorRun(benchmark::State& state, bool logged, bool knownGroups = false)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto workspace = std::make_unique<Workspace>(std::string(), knownGroups);
        sqlite3* db = nullptr;
        if (sqlite3_open(workspace->database.c_str(), &db) != SQLITE_OK) {
            state.SkipWithError("the database copy does not open");
            return;
        }
        Rates rates(rows);
        std::string error;
        std::FILE* log = nullptr;
        state.ResumeTiming();
        rates.Start();
        if (logged)
            log = std::fopen((workspace->dir.path() + "floor.log").c_str(), "ab");
        {
            Statement company(db, "select addressid, userid, groupid from address where companyname = ? and "
                                  "+street = ? and +city = ? order by addressid");
            Statement person(db, "select person.personid, person.addressid, address.userid, address.groupid from "
                                 "person indexed by PERSON_SURNAME_FIRSTNAME join address on address.addressid = "
                                 "person.addressid where person.surname = ? and person.firstname = ? and "
                                 "+address.street = ? and +address.city = ? order by person.personid");
            Statement group(db, "select interestgroupid from interestgroup where interestname = ? order by "
                                "interestgroupid");
            Statement maxGroup(db, "select max(interestgroupid) from interestgroup where interestgroupid <= 16777215");
            Statement maxAddress(db, "select max(addressid) from address where addressid <= 16777215");
            Statement maxPerson(db, "select max(personid) from person where personid <= 16777215");
            Statement newGroup(db, "insert into interestgroup (interestgroupid, interestname) values (?, ?)");
            Statement newAddress(db, "insert into address (addressid, userid, groupid, datecreated, datechanged, "
                                     "statusnew, companyname, street, city, interestgroupid1) values (?, 1, 1, ?, ?, "
                                     "1, ?, ?, ?, ?)");
            Statement newPerson(db, "insert into person (personid, addressid, defaultperson, surname, firstname, "
                                    "phone1) values (?, ?, 1, ?, ?, ?)");
            Statement begin(db, "begin immediate");
            Statement commit(db, "commit");
            for (const Statement* s : {&company, &person, &group, &maxGroup, &maxAddress, &maxPerson, &newGroup,
                                       &newAddress, &newPerson, &begin, &commit})
                if (!s->Ready() && error.empty())
                    error = sqlite3_errmsg(db);
            std::map<std::string, sqlite3_int64> groups;
            bool open = false;
            int inGroup = 0;
            sqlite3_int64 nextAddress = 0, nextPerson = 0;
            auto next = [](Statement& highest) {
                sqlite3_int64 id = 0;
                highest.Run(&id);
                return id + 1;
            };
            auto startGroup = [&] {
                begin.Run();
                open = true;
                inGroup = 0;
                nextAddress = next(maxAddress);
                nextPerson = next(maxPerson);
            };
            bool ok = error.empty();
            for (int i = 0; i < rows && ok; ++i) {
                const Row r = MakeRow(i);
                ok = company.Text(1, r.company).Text(2, r.street).Text(3, r.city).Run() == SQLITE_DONE &&
                     person.Text(1, r.surname).Text(2, r.firstname).Text(3, r.street).Text(4, r.city).Run() ==
                         SQLITE_DONE;
                auto known = groups.find(r.group);
                if (ok && known == groups.end()) {
                    sqlite3_int64 id = 0;
                    if (group.Text(1, r.group).Run(&id) != SQLITE_ROW) {
                        if (open)
                            commit.Run();
                        startGroup();
                        id = next(maxGroup);
                        ok = newGroup.Int(1, id).Text(2, r.group).Run() == SQLITE_DONE;
                    }
                    known = groups.emplace(r.group, id).first;
                }
                if (!open)
                    startGroup();
                const std::string now = LocalTime();
                if (log) {
                    testsupport::AppendFloorLogLine(
                        log, "Contact::UpdateDB - executing SQL statement: 'insert into address (addressid, userid, "
                             "groupid, datecreated, datechanged, statusnew, companyname, street, city, "
                             "interestgroupid1) values (" + std::to_string(nextAddress) + ", 1, 1, '" + now + "', '" +
                             now + "', 1, '" + r.company + "', '" + r.street + "', '" + r.city + "', " +
                             std::to_string(known->second) + ")'");
                    testsupport::AppendFloorLogLine(
                        log, "Contact::UpdateDB - executing SQL statement: 'insert into person (personid, addressid, "
                             "defaultperson, surname, firstname, phone1) values (" + std::to_string(nextPerson) +
                             ", " + std::to_string(nextAddress) + ", 1, '" + r.surname + "', '" + r.firstname +
                             "', '" + r.phone + "')'");
                }
                ok = ok &&
                     newAddress.Int(1, nextAddress).Text(2, now).Text(3, now).Text(4, r.company).Text(5, r.street)
                             .Text(6, r.city).Int(7, known->second).Run() == SQLITE_DONE &&
                     newPerson.Int(1, nextPerson).Int(2, nextAddress).Text(3, r.surname).Text(4, r.firstname)
                             .Text(5, r.phone).Run() == SQLITE_DONE;
                ++nextAddress;
                ++nextPerson;
                rates.Done(i + 1);
                if (++inGroup == 200) {
                    commit.Run();
                    open = false;
                }
            }
            if (open)
                commit.Run();
            if (!ok && error.empty())
                error = sqlite3_errmsg(db);
        }
        if (log)
            std::fclose(log);
        state.PauseTiming();
        rates.Report(state);
        sqlite3_close(db);
        workspace.reset();
        state.ResumeTiming();
        // Reported once the timing is no longer touched.
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// One run per size: records imported.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("records")->Arg(20000)->Arg(200000)->Arg(1000000);
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void SmallSize(benchmark::internal::Benchmark* b)
{
    b->ArgName("records")->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK_CAPTURE(ImportRun, journal_off, false, false)->Apply(Sizes);
BENCHMARK_CAPTURE(ImportRun, journal_on, true, false)->Apply(SmallSize);
BENCHMARK_CAPTURE(FloorRun, plain, false)->Name("Floor")->Apply(Sizes);
BENCHMARK_CAPTURE(ImportRun, logged, false, true)->Apply(Sizes);
BENCHMARK_CAPTURE(FloorRun, logged, true)->Apply(Sizes);
BENCHMARK_CAPTURE(ImportRun, logged_known_groups, false, true, true)->Apply(Sizes);
BENCHMARK_CAPTURE(FloorRun, logged_known_groups, true, true)->Apply(Sizes);

BENCHMARK_MAIN();
