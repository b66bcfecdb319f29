// The search result's exports and hand-over over every address of a generated database, each
// beside its floor, paired in one process and printed as one table:
// - the file for the mail client (`RunOutlookExport`: the export statement on a read-only
//   connection of its own, the lines with their unique display names, the file written) beside
//   the same statement's rows written as plain separated text by raw SQLite;
// - the hand-over of every address (the page's update per address through the write path in
//   batches) and the history entries of a serial-letter export (`RecordExportHistory`) beside
//   the same statements run by raw SQLite in transactions of 1,000 rows;
// - the hand-over with the change journal on, as on an installation with a server (every
//   statement journalled as a file of its own in the journal's folder, Sync/), beside the same
//   statements by raw SQLite with a file per statement written by plain file calls as the journal
//   writes one (a temporary file, written, flushed with fdatasync, renamed to its name), a
//   transaction and its files per 1,000 rows; `--waiting=N` puts N journal files in the folder
//   first, as changes not yet uploaded; the journal's counter is set from the folder before the
//   hand-over is timed, as the program sets it at its start. `--batch=N` commits the program's hand-over every N rows
//   (the floors stay at 1,000), `--per-row` every row.
// - the serial-letter file (the rows of the serial-letter statement for the found persons as
//   quoted, separated values) beside the same statement stepped by raw SQLite, its lines written
//   through a buffer of a mebibyte.
// The write path is that of the main window with synchronisation off, as on an installation
// without a server. As the program runs, every line goes to its debug log (DEBUG.LOG below the
// data folder, trace lines kept, as in the main program), and each floor of the writes appends
// one time-stamped line per statement to a log file of its own through a buffered stream;
// `--no-log` runs both without a log. The hand-over and the history entries run as the page runs
// them, under its progress window: the window opened first, the rows written on the window's
// thread, the work reporting its position to the window and asking it for a Cancel before each
// row (those calls let the window's events through ten times a second); the time is that of the
// work, with the window open. `--no-window` writes them without a window. Before either side of
// these two is timed, the lines and writes the other side left behind are done (the debug log's
// writer has written them, the disk has been given them). Each line says whether it is within
// its goal of 1.5 times the floor.
#include "app/progress_cancel_form.h"
#include "base/debuglog/debug_log.h"
#include "base/journal/journal_names.h"
#include "base/journal/sql_journal.h"
#include "bench/bench_timing.h"
#include "bench/search_data.h"
#include "bench/sqlite_insert.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wapplication.h"
#include "search/export/batched_writes.h"
#include "search/export/export_file.h"
#include "search/export/outlook_export.h"
#include "search/export/serial_letter_export.h"
#include "search/export/tests/export_test_support.h"
#include "search/terms/result_grant.h"
#include "search/terms/search_statement.h"
#include "tests/support/floor_log.h"
#include "tools/csvimport/core/tests/import_services.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchtiming::Median;
using benchtiming::Milliseconds;

// Each case's goal: at most this many times its floor's time.
constexpr double kGoal = 1.5;

constexpr const char* kSearch =
    "select address.addressid from ADDRESS address, PERSON person LEFT JOIN COUNTRYCODE countrycode ON "
    "countrycode.ccodeid = address.ccodeid WHERE address.addressid = person.addressid";

bool Exec(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), message ? message : "?");
    sqlite3_free(message);
    return false;
}

// The floor of the mail-client export: the rows of the same statement, each column as text,
// joined with the separator into one buffer, written with one write.
std::int64_t PlainTextFloor(const std::string& file, const std::string& statement, const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, statement.c_str(), -1, &query, nullptr);
    std::string body = "header\r\n";
    std::int64_t rows = 0;
    const int columns = sqlite3_column_count(query);
    while (sqlite3_step(query) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const unsigned char* text = sqlite3_column_text(query, c);
            body += '"';
            if (text)
                body += reinterpret_cast<const char*>(text);
            body += c + 1 < columns ? "\";" : "\"\r\n";
        }
        ++rows;
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    std::ofstream(path, std::ios::binary).write(body.data(), static_cast<std::streamsize>(body.size()));
    return rows;
}

// The time from the end of one batch's commit to the start of the next batch, each pause kept.
class BatchPauses {
public:
    void Begin()
    {
        const auto now = std::chrono::steady_clock::now();
        if (ended_)
            pauses_.push_back(std::chrono::duration<double, std::milli>(now - *ended_).count());
        begun_ = now;
    }
    void End()
    {
        ended_ = std::chrono::steady_clock::now();
        batches_.push_back(std::chrono::duration<double, std::milli>(*ended_ - begun_).count());
    }
    // The run is over: the next batch belongs to another one.
    void Stop() { ended_.reset(); }
    const std::vector<double>& Pauses() const { return pauses_; }
    const std::vector<double>& Batches() const { return batches_; }

private:
    std::chrono::steady_clock::time_point begun_;
    std::optional<std::chrono::steady_clock::time_point> ended_;
    std::vector<double> pauses_;
    std::vector<double> batches_;  // each batch from its begin to the end of its commit
};

// The program's services, with the pauses between its batches kept.
class TimedServices : public importtest::RealServices {
public:
    using RealServices::RealServices;
    bool UpdateBuiltBatch(const std::vector<std::string>& statements, journal::Secrets secrets) override
    {
        pauses.Begin();
        const bool written = RealServices::UpdateBuiltBatch(statements, secrets);
        pauses.End();
        return written;
    }
    bool UpdateBoundBatch(const std::vector<std::string>& statements, const std::vector<journal::BoundChange>& bound,
                          journal::Secrets secrets) override
    {
        pauses.Begin();
        const bool written = RealServices::UpdateBoundBatch(statements, bound, secrets);
        pauses.End();
        return written;
    }
    // A batch written row by row into an open batch: from its begin to the end of its commit.
    bool BeginBatch() override
    {
        pauses.Begin();
        return RealServices::BeginBatch();
    }
    bool CommitBatch() override
    {
        const bool committed = RealServices::CommitBatch();
        pauses.End();
        return committed;
    }
    BatchPauses pauses;
};

// The journal floor's files: one per statement in `folder`, named as the journal names its
// files, numbered on from `first`.
struct JournalFloor {
    std::string folder;
    std::uint64_t first = 1;
};

// Writes one statement's file as the journal does, with plain file calls: a temporary file in
// the folder, the text written and flushed, renamed to its name.
void WriteFloorFile(const JournalFloor& journal, std::uint64_t number, const std::string& statement)
{
    std::string temporary = journal.folder + "/.floor-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0 || ::write(fd, statement.data(), statement.size()) != static_cast<ssize_t>(statement.size()) ||
        ::fdatasync(fd) != 0)
        std::fprintf(stderr, "floor: journal file not written\n");
    ::close(fd);
    char name[64];
    std::snprintf(name, sizeof name, "/SQL%05llX.TMP", static_cast<unsigned long long>(number));
    if (::rename(temporary.c_str(), (journal.folder + name).c_str()) != 0)
        std::fprintf(stderr, "floor: journal file not renamed\n");
}

// A floor that runs each row as one prepared statement with the row's values bound.
struct BoundFloor {
    const char* sql;
    std::function<void(benchdata::Insert&, std::size_t row)> bind;
};

// The floor of the writes: the statements run by raw SQLite (or, given `bound`, the prepared
// statement bound to each row's values), a transaction per batch, each with its line in the log
// when there is one; given `journal`, each batch's statements are written as files before its
// commit, as the journal writes them.
void StatementFloor(const std::string& file, const std::vector<std::string>& statements, const std::string& logFile,
                    BatchPauses& pauses, const BoundFloor* bound = nullptr, const JournalFloor* journal = nullptr)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    std::optional<benchdata::Insert> insert;
    if (bound)
        insert.emplace(db, bound->sql);
    std::string error;
    std::FILE* log = logFile.empty() ? nullptr : std::fopen(logFile.c_str(), "ab");
    for (std::size_t at = 0; at < statements.size(); at += searchexport::kRowsPerBatch) {
        pauses.Begin();
        Exec(db, "begin immediate");
        for (std::size_t i = at; i < std::min(statements.size(), at + searchexport::kRowsPerBatch); ++i) {
            if (log)
                testsupport::AppendFloorLogLine(log, "Contact::UpdateDB - executing SQL statement: '" + statements[i] + "'");
            if (!insert) {
                Exec(db, statements[i]);
                continue;
            }
            bound->bind(*insert, i);
            if (!insert->run(error))
                std::fprintf(stderr, "floor: %s\n", error.c_str());
        }
        if (journal)
            for (std::size_t i = at; i < std::min(statements.size(), at + searchexport::kRowsPerBatch); ++i)
                WriteFloorFile(*journal, journal->first + i, statements[i]);
        Exec(db, "commit");
        pauses.End();
    }
    pauses.Stop();
    if (log)
        std::fclose(log);
    sqlite3_close(db);
}

// The floor of the serial-letter file: the statement stepped by raw SQLite, the header of
// column names and every value quoted (a double quote made an apostrophe) and joined, the lines
// written through a buffer of a mebibyte.
std::int64_t SerialLetterFloor(const std::string& file, const std::string& statement, const std::string& path)
{
    constexpr std::size_t kBuffer = std::size_t{1} << 20;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, statement.c_str(), -1, &query, nullptr);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string buffer;
    buffer.reserve(kBuffer + kBuffer / 4);
    const auto flush = [&] {
        if (::write(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size()))
            std::fprintf(stderr, "floor: write failed\n");
        buffer.clear();
    };
    const int columns = sqlite3_column_count(query);
    for (int c = 0; c < columns; ++c)
        buffer.append(sqlite3_column_name(query, c)).append(c + 1 < columns ? ";" : "\r\n");
    std::int64_t rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(query, c));
            buffer += '"';
            const std::size_t at = buffer.size();
            if (text)
                buffer.append(text, static_cast<std::size_t>(sqlite3_column_bytes(query, c)));
            std::replace(buffer.begin() + static_cast<std::ptrdiff_t>(at), buffer.end(), '"', '\'');
            buffer += c + 1 < columns ? "\";" : "\"\r\n";
        }
        ++rows;
        if (buffer.size() >= kBuffer)
            flush();
    }
    flush();
    ::close(fd);
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

// The serial-letter statement of the message database's English text over the search.
const std::string& SerialStatement()
{
    static const std::string statement =
        *searchexport::SerialLetterStatement(searchexport::kEnglishSerialLetterSql, kSearch);
    return statement;
}

// The serial-letter export as the search page runs it (on a thread's read-only connection of
// its own), into `path`; the rows written.
std::int64_t SerialLetterExport(const std::string& file, const std::string& path)
{
    const searchexport::SerialLetterResult result =
        searchexport::RunSerialLetterExport({file, SerialStatement(), ";", path}, {});
    return result.outcome == searchexport::ExportOutcome::Written ? result.rows : -1;
}

std::vector<std::int64_t> Ids(WTransaction& connection, const std::string& sql)
{
    std::vector<std::int64_t> ids;
    WQuery query(&connection);
    query.Open(sql);
    for (bool row = query.MoveFirst(); row; row = query.MoveNext())
        ids.push_back(query.GetLong(1));
    return ids;
}

// Where the writes of the hand-over and the history entries run.
enum class WindowMode {
    Window,  // as the page runs them: on the window's thread, under the open progress window
    None,    // without a window
};

// Runs one write case's work as the page does: the progress window opened (its events handled
// before the work begins), its range set, the work given the window, the window ended and freed.
// The time returned is that of the work alone, with the window open.
double WithProgressWindow(WindowMode mode, std::int64_t rows, const std::function<void(ProgressCancelForm*)>& work)
{
    if (mode == WindowMode::None)
        return Milliseconds([&] { work(nullptr); });
    ProgressCancelForm* form = ProgressCancelForm::Start();
    ProcessPendingEvents();
    form->SetCaptionText("Search");
    form->SetInfoText("Writing");
    form->RangeMinimum = 0;
    form->RangeMaximum = static_cast<std::int32_t>(rows + 10);
    const double ms = Milliseconds([&] { work(form); });
    form->End();
    for (int i = 0; i < 3; ++i)
        ProcessPendingEvents();
    return ms;
}

struct Line {
    std::string name;
    std::int64_t rows = 0;
    double ms = 0, floorMs = 0;
};

std::string Fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void Print(int addresses, const Line& line)
{
    const double ratio = line.ms / line.floorMs;
    std::printf("| %d | %s | %lld | %.0f | %.0f | %.2f | %s |\n", addresses, line.name.c_str(),
                static_cast<long long>(line.rows), line.ms, line.floorMs, ratio, ratio <= kGoal ? "yes" : "no");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {10000, 100000};
    std::string folder = (fs::temp_directory_path() / "rur-export-bench").string();
    int runs = 3;
    std::size_t programBatch = searchexport::kRowsPerBatch;  // the hand-over's rows per commit
    bool exportOnly = false;  // the mail-client file alone
    bool withLog = true;
    std::string cases = "mail,grant,history,serial";
    WindowMode window = WindowMode::Window;
    std::size_t personLimit = 0;  // 0: every person of the database gets a history entry
    std::uint64_t waiting = 0;    // journal files in the folder before the journalled hand-over
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--million")
            sizes.push_back(1000000);
        else if (arg.rfind("--sizes=", 0) == 0)
            sizes = {std::atoi(arg.c_str() + 8)};
        else if (arg.rfind("--data=", 0) == 0)
            folder = arg.substr(7);
        else if (arg.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(arg.c_str() + 7));
        else if (arg == "--per-row")
            programBatch = 1;
        else if (arg.rfind("--batch=", 0) == 0)
            programBatch = static_cast<std::size_t>(std::max(1, std::atoi(arg.c_str() + 8)));
        else if (arg == "--export-only")
            cases = "mail";
        else if (arg == "--no-log")
            withLog = false;
        else if (arg.rfind("--cases=", 0) == 0)
            cases = arg.substr(8);
        else if (arg == "--no-window")
            window = WindowMode::None;
        else if (arg.rfind("--waiting=", 0) == 0)
            waiting = static_cast<std::uint64_t>(std::atoll(arg.c_str() + 10));
        else if (arg.rfind("--persons=", 0) == 0)
            personLimit = static_cast<std::size_t>(std::atoll(arg.c_str() + 10));
    }
    const auto runs_ = [&cases](const char* name) { return cases.find(name) != std::string::npos; };
    exportOnly = !runs_("grant") && !runs_("history") && !runs_("journal");
    fs::create_directories(folder);
    // The registries, beside the data: the machine hive, which keeps the id marks of the
    // history entries, lies in the program folder. Each run of the benchmark starts without marks.
    fs::remove_all(folder + "/registry");
    fs::remove_all(folder + "/program/Registry");
    ::setenv("RUR_REGISTRY_DIR", (folder + "/registry/").c_str(), 1);
    // The program's debug log, on the data folder's disk.
    const std::string programDirectory = folder + "/program/";
    ::setenv("RUR_PROGRAM_DIR", programDirectory.c_str(), 1);
    const std::string floorLog = withLog ? folder + "/floor.log" : std::string();
    auto debugLog = std::make_unique<debuglog::DebugLog>(debuglog::DebugLog::MessageFunction{});
    if (withLog) {
        fs::remove(programDirectory + "logs/DEBUG.LOG");
        fs::create_directories(programDirectory);
        if (!debugLog->Start(programDirectory)) {
            std::fprintf(stderr, "cannot start the debug log in %s\n", programDirectory.c_str());
            return 1;
        }
    }
    // Before each side of a pair is timed, the other's writes are done: the debug log's writer
    // has put every line into the file (it is stopped, and a new log started on the same file)
    // and the disk has been given everything written. Otherwise the side that goes second pays
    // for the writes the first one left to the log's thread and to the disk.
    // The journal's folder holds only the files waiting before each side runs.
    const std::string journal = folder + "/Sync";
    const auto clearJournal = [&] {
        for (const auto& entry : fs::directory_iterator(journal)) {
            const std::string name = entry.path().filename().string();
            const std::optional<std::uint64_t> number = journal::counterValueOfName(name, journal::kJournalPrefix);
            if (!number || *number > waiting)
                fs::remove(entry.path());
        }
    };
    const auto settle = [&] {
        if (fs::exists(journal))
            clearJournal();
        if (withLog) {
            debugLog->Stop();
            debugLog = std::make_unique<debuglog::DebugLog>(debuglog::DebugLog::MessageFunction{});
            debugLog->Start(programDirectory);
        }
        ::sync();
    };
    std::printf("| addresses | case | rows | ms | floor ms | ratio | within %.1f |\n|---:|---|---:|---:|---:|---:|---|\n",
                kGoal);
    std::vector<std::string> pauseLines;
    for (const int addresses : sizes) {
        const std::string generated = folder + "/export-" + std::to_string(addresses) + ".DB";
        if (!fs::exists(generated)) {
            benchdata::GeneratorOptions options;
            options.addresses = addresses;
            options.historyPerAddress = 0;
            options.followUpsPerAddress = 0;
            std::string error;
            if (!benchdata::MakeAddressDatabaseFile(generated, options, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
        }
        const std::string file = folder + "/work.DB";
        fs::remove_all(journal);
        fs::create_directories(journal);
        if (runs_("journal"))
            for (std::uint64_t number = 1; number <= waiting; ++number)
                std::ofstream(journal::journalFilePath(journal, journal::kJournalPrefix, number), std::ios::binary)
                    << "update address set userid = 1 where addressid = " << number;
        const std::string statement = *searchexport::OutlookExportStatement(kSearch);

        Line outlook{"mail-client file", 0, 0, 0};
        Line grant{"hand-over of every address", 0, 0, 0};
        Line history{"history entries of the serial letter", 0, 0, 0};
        Line serial{"serial-letter file", 0, 0, 0};
        Line journalled{"hand-over, journalled, " + std::to_string(waiting) + " files waiting", 0, 0, 0};
        std::vector<double> ms[5], floorMs[5];
        std::vector<double> pauses[5];        // of the program's writes, from one commit to the next batch
        std::vector<double> batches[5];       // of the program's writes, each batch with its commit
        BatchPauses floorPauses[5];           // of the floor's
        for (int run = 0; run < runs; ++run) {
            fs::copy_file(generated, file, fs::copy_options::overwrite_existing);
            if (runs_("serial")) {
                std::int64_t written = 0;
                const auto exportRun = [&] { written = SerialLetterExport(file, folder + "/serial.csv"); };
                const auto floorRun = [&] {
                    serial.rows = SerialLetterFloor(file, SerialStatement(), folder + "/serial-floor.csv");
                };
                if (run % 2) {
                    floorMs[3].push_back(Milliseconds(floorRun));
                    ms[3].push_back(Milliseconds(exportRun));
                } else {
                    ms[3].push_back(Milliseconds(exportRun));
                    floorMs[3].push_back(Milliseconds(floorRun));
                }
                if (written != serial.rows)
                    std::fprintf(stderr, "serial-letter rows differ: %lld against %lld\n",
                                 static_cast<long long>(written), static_cast<long long>(serial.rows));
            }
            searchexport::OutlookExportResult result;
            if (runs_("mail")) {
                // Export and its floor, in turns.
                const searchexport::OutlookExportJob job{file, statement, "header", ";", folder + "/export.csv"};
                const auto exportRun = [&] { result = searchexport::RunOutlookExport(job, {}, {}); };
                const auto floorRun = [&] { outlook.rows = PlainTextFloor(file, statement, folder + "/floor.csv"); };
                if (run % 2) {
                    floorMs[0].push_back(Milliseconds(floorRun));
                    ms[0].push_back(Milliseconds(exportRun));
                } else {
                    ms[0].push_back(Milliseconds(exportRun));
                    floorMs[0].push_back(Milliseconds(floorRun));
                }
            }
            if (exportOnly)
                continue;
            WTransaction connection;
            connection.SetDatabaseFile(file);
            connection.Connect();
            const auto made = withLog ? std::make_unique<TimedServices>(
                                            connection, journal,
                                            [&debugLog](std::string_view text, int level) { debugLog->Write(text, level); },
                                            [&debugLog](int level) { return debugLog->Admits(level); })
                                      : std::make_unique<TimedServices>(connection, journal);
            TimedServices& services = *made;
            services.SetJournal(false);
            services.login.UserId = 1;
            for (apprights::Right right : {apprights::Right::OwnEdit, apprights::Right::AllEdit})
                services.login.Set(right, true);
            const std::vector<std::int64_t> addressIds =
                Ids(connection, *search::AddressIdListStatement(kSearch));
            std::vector<searchexport::ExportedPerson> persons;
            {
                WQuery query(&connection);
                query.Open("select personid, addressid from person order by addressid");
                for (bool row = query.MoveFirst(); row; row = query.MoveNext())
                    persons.push_back({query.GetLong(1), query.GetLong(2)});
            }
            if (personLimit != 0 && persons.size() > personLimit)
                persons.resize(personLimit);

            // The hand-over: the page's loop, a statement per address through the batches.
            std::vector<std::string> grants;
            std::vector<std::string> floorGrants;
            for (const std::int64_t id : runs_("grant") || runs_("journal") ? addressIds : std::vector<std::int64_t>{}) {
                grants.push_back(search::GrantFoundAddressStatement(7, id, 9));
                floorGrants.push_back(search::GrantFoundAddressStatement(8, id, 9));
            }
            // Program and floor take turns in which goes first, run by run; the program's time
            // is that of its work under the progress window.
            const auto paired = [&](int which, std::int64_t rows, const std::function<void(ProgressCancelForm*)>& program,
                                    const std::function<void()>& floor) {
                const auto programRun = [&] {
                    ms[which].push_back(WithProgressWindow(window, rows, program));
                    services.pauses.Stop();
                    pauses[which].insert(pauses[which].end(), services.pauses.Pauses().begin(),
                                         services.pauses.Pauses().end());
                    batches[which].insert(batches[which].end(), services.pauses.Batches().begin(),
                                          services.pauses.Batches().end());
                    services.pauses = {};
                };
                const auto floorRun = [&] {
                    settle();
                    floorMs[which].push_back(Milliseconds(floor));
                };
                if (run % 2) {
                    floorRun();
                    settle();
                    programRun();
                } else {
                    settle();
                    programRun();
                    floorRun();
                }
            };
            // The page's loop: Cancel asked before each address, the position (the addresses
            // written) given after it.
            const auto handOver = [&](ProgressCancelForm* progress) {
                searchexport::BatchedWrites writes(services, programBatch, journal::Secrets::None);
                for (const std::string& update : grants) {
                    if (progress && progress->IsCancelled())
                        break;
                    writes.Add(update);
                    if (progress)
                        progress->SetPosition(static_cast<std::int32_t>(10 + writes.Done()));
                }
                writes.Flush();
            };
            if (runs_("grant"))
                paired(1, static_cast<std::int64_t>(grants.size()), handOver,
                       [&] { StatementFloor(file, floorGrants, floorLog, floorPauses[1]); });
            if (runs_("journal")) {
                // As at the program's start with synchronisation on: the journal's counter is set
                // from the folder (its one listing of the run) before any change, not in the
                // first change of the timed hand-over.
                settle();
                services.SetJournal(true);
                services.Journal().InitializeTempFileName();
                const JournalFloor files{journal, waiting + 1};
                paired(4, static_cast<std::int64_t>(grants.size()), handOver,
                       [&] { StatementFloor(file, floorGrants, floorLog, floorPauses[4], nullptr, &files); });
                services.SetJournal(false);
                journalled.rows = static_cast<std::int64_t>(grants.size());
            }
            grant.rows = static_cast<std::int64_t>(grants.size());

            // The history entries: the export's own loop, beside the same inserts (their ids in
            // another installation's range, above those the program draws, so either may go
            // first), run as one prepared insert bound to each row's values, as the program runs
            // them; their log lines carry the literal statements.
            searchexport::HistoryResult recorded;
            std::vector<std::string> inserts;
            const std::int64_t firstFloorId = 2 * (std::int64_t{1} << 24) + 1;
            std::int64_t next = firstFloorId;
            const BoundFloor boundHistory{
                "insert into report (reportid, addressid, userid, personid, datecreated, datechanged, reporttext, "
                "typeid) values (?, ?, ?, ?, ?, ?, ?, NULL)",
                [&](benchdata::Insert& insert, std::size_t row) {
                    static const std::string time = "2026-12-16 01:00:00.000", text = "Rundbrief";
                    insert.bind(1, firstFloorId + static_cast<std::int64_t>(row))
                        .bind(2, persons[row].addressId)
                        .bind(3, std::int64_t{1})
                        .bind(4, persons[row].personId)
                        .bind(5, time)
                        .bind(6, time)
                        .bind(7, text);
                }};
            for (const searchexport::ExportedPerson& person : persons) {
                std::string insert = searchexport::HistoryStatement(static_cast<std::uint32_t>(next++),
                                                                    person.addressId, 1, person.personId, "Rundbrief", 0);
                for (std::size_t at = insert.find("now()"); at != std::string::npos; at = insert.find("now()"))
                    insert.replace(at, 5, "'2026-12-16 01:00:00.000'");
                inserts.push_back(std::move(insert));
            }
            if (runs_("history")) {
                paired(
                    2, static_cast<std::int64_t>(persons.size()),
                    [&](ProgressCancelForm* progress) {
                        searchexport::ExportProgressHooks hooks;
                        if (progress)
                            hooks = {[progress] { return progress->IsCancelled(); },
                                     [progress](std::int64_t done) { progress->SetPosition(static_cast<std::int32_t>(done)); }};
                        recorded = searchexport::RecordExportHistory(services, persons, "Rundbrief", 0, hooks);
                    },
                    [&] { StatementFloor(file, inserts, floorLog, floorPauses[2], &boundHistory); });
            }
            connection.Disconnect();
            history.rows = recorded.written;
            if ((runs_("history") && recorded.written != static_cast<std::int64_t>(persons.size())) ||
                result.rows != outlook.rows)
                std::fprintf(stderr, "rows differ: %lld history of %zu, %lld exported of %lld\n",
                             static_cast<long long>(recorded.written), persons.size(),
                             static_cast<long long>(result.rows), static_cast<long long>(outlook.rows));
        }
        Line* lines[] = {&outlook, &grant, &history, &serial, &journalled};
        for (int i = 0; i < 5; ++i) {
            if (ms[i].empty())
                continue;
            lines[i]->ms = Median(ms[i]);
            lines[i]->floorMs = Median(floorMs[i]);
            Print(addresses, *lines[i]);
            if (!pauses[i].empty())
                pauseLines.push_back("| " + std::to_string(addresses) + " | " + lines[i]->name + " | " +
                                     std::to_string(pauses[i].size()) + " | " + Fixed(Median(pauses[i])) + " | " +
                                     Fixed(Median(floorPauses[i].Pauses())) + " | " + Fixed(Median(batches[i])) +
                                     " | " + Fixed(Median(floorPauses[i].Batches())) + " |");
        }
    }
    if (!pauseLines.empty()) {
        std::printf("\nThe pause from the end of a batch's commit to the start of the next batch, and a batch\n"
                    "with its commit, medians:\n\n"
                    "| addresses | case | pauses | pause ms | floor ms | batch ms | floor ms |\n"
                    "|---:|---|---:|---:|---:|---:|---:|\n");
        for (const std::string& line : pauseLines)
            std::printf("%s\n", line.c_str());
    }
    return 0;
}
