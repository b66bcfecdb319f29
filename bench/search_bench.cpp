// The search benchmark: each simple search of the search page beside its floor, in one run over
// generated databases of 10,000 and 100,000 (with --million also 1,000,000) addresses with two
// persons each. The cases: company name or address line 2 starting with "Schm", surname "M*er"
// (a wildcard inside), city starting with "Berlin", each for a user who reads every record and
// for one who reads his own and his group's. A case builds the condition from the page's term,
// the statement with the reading filter and sort clause, and reads the whole result through
// WQuery under the read-only guard; its floor is the fastest of hand-written plain SQLite plans
// giving the same rows. Then the search page filled offscreen with a 20,000-row result, the
// page's own company search (a few hundred rows, for both kinds of reader), and the empty
// search (every address with its persons): the time until its first rows are painted, the
// time until the whole result is held with the longest stretch the event loop was blocked (and how
// long it was busy in all), and
// (each in a process of its own) the resident memory a row costs beside the bytes of its shown
// texts. The floor of the page figures is the page's statement on a raw SQLite connection of its
// own filling a minimal table model of QStrings in a plain QTableView. Prints tables of medians
// of paired runs, alternated round by round. With --sort=ENTRY the search cases are sorted as the
// sort chooser's entry says ("Company", "Name DESC"), each also beside the same sort in the
// columns' own order; the address picker's whole list in company order stands beside the same
// statement in the column's own order. With --log=DIR the page's services write the program's
// debug log (DIR/logs/DEBUG.LOG, every level), with the lines the main window writes when the
// current record changes, as the program runs; with QT_QPA_PLATFORM=xcb on an X server (Xvfb)
// the page and the plain grid are real windows. The goal of the page cases is 1.5 times their
// floor; their note gives the plain grid also with the page cache of the program's connections.
#include "base/debuglog/debug_log.h"
#include "base/debuglog/debug_log_line.h"
#include "bench/bench_timing.h"
#include "bench/search_cases.h"
#include "bench/search_data.h"
#include "data/tools/message_source.h"
#include "platform/data/dialect.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wtextbox.h"
#include "base/core/contact_services.h"
#include "base/rights/login_info.h"
#include "search/search_form.h"
#include "search/terms/grid_layout.h"
#include "search/terms/read_only_guard.h"
#include "search/terms/search_statement.h"
#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_textbox.h"
#include "search/terms/search_term_texts.h"
#include "bench/raw_floor.h"
#include "bench/search_floor.h"
#include "bench/plain_grid.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "benchmark setup failed: %s\n", what.c_str());
    std::exit(1);
}

// The English text of a tag in one of the UI-text sources ("search.txt").
std::string messageText(const std::string& file, const std::string& tag)
{
    dbsource::SourceErrors errors;
    for (const auto& text : dbsource::parseMessageSource(benchdata::ReadSource("data/messages/" + file), file, errors)) {
        if (text.tag == tag)
            return text.english;
    }
    fail(tag + " not found in data/messages/" + file);
}

std::string searchSql()
{
    static const std::string sql = messageText("search.txt", "search_sql");
    return sql;
}

// The sort of the search cases: the key order, or the clause the page builds from a sort entry
// chosen with --sort= ("Company", "Name DESC").
std::string& sortEntry()
{
    static std::string entry;
    return entry;
}

// The statement with the language's collation taken out of its ORDER BY: the same sort in the
// columns' own order (NOCASE), as texts sorted before they followed the language.
std::string withoutCollation(std::string sql)
{
    const std::string collate = " COLLATE LOCALE";
    for (std::size_t at = sql.find(collate); at != std::string::npos; at = sql.find(collate, at))
        sql.erase(at, collate.size());
    return sql;
}

// The page's statement as SQLite runs it, for the plain grid to read on its own connection:
// the named query's text in SQLite's dialect, with a sort in the language's order turned into
// the same sort in the columns' own order (the plain connection has no such collation).
std::string sqliteStatementOf(const std::string& queryName)
{
    const WQuery* query = WQuery::Find(queryName);
    if (!query || query->GetSQL().empty())
        fail("no statement of " + queryName);
    return withoutCollation(data::translateStatement(query->GetSQL()));
}

std::string searchOrder()
{
    if (sortEntry().empty())
        return " order by address.addressid";
    const std::string clause = search::SortClause({sortEntry()}, {search::SortEntryColumn(sortEntry())}, "bench", {});
    if (clause.empty())
        fail("the sort entry names no column: " + sortEntry());
    return clause;
}

// The folder of the generated databases: a temporary one removed when the program ends, or the
// one given with --data, where databases stay for the next run.
struct DataFolder {
    std::string path;
    bool kept = false;
    DataFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rur-search-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            fail("mkdtemp");
        path = pattern + "/";
    }
    explicit DataFolder(const std::string& given) : path(given + "/"), kept(true)
    {
        std::filesystem::create_directories(given);
    }
    ~DataFolder()
    {
        std::error_code ignored;
        if (!kept)
            std::filesystem::remove_all(path, ignored);
    }
};

std::unique_ptr<DataFolder>& dataFolder()
{
    static std::unique_ptr<DataFolder> folder;
    if (!folder)
        folder = std::make_unique<DataFolder>();
    return folder;
}

std::string databaseFileOf(int addresses)
{
    return dataFolder()->path + "addresses-" + std::to_string(addresses) + ".DB";
}

// One generated database per size, made at its first use (or found from an earlier run in the
// kept folder) and kept open. Says how long the generation took.
WTransaction& databaseOf(int addresses)
{
    static std::map<int, std::unique_ptr<WTransaction>> connections;
    auto& connection = connections[addresses];
    if (connection)
        return *connection;
    const std::string file = databaseFileOf(addresses);
    if (!dataFolder()->kept || !std::filesystem::exists(file)) {
        const auto started = std::chrono::steady_clock::now();
        std::string error;
        benchdata::GeneratorOptions options;
        options.addresses = addresses;
        if (!benchdata::MakeAddressDatabaseFile(file, options, error))
            fail(error);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        std::fprintf(stderr, "generated %d addresses in %.1f s\n", addresses, took.count());
    }
    connection = std::make_unique<WTransaction>();
    connection->SetName("Contact::transaction_" + std::to_string(addresses));
    connection->SetDatabaseFile(file);
    if (!connection->Connect())
        fail("connect " + file);
    return *connection;
}

// The program's debug log when --log=DIR is given; none otherwise.
std::unique_ptr<debuglog::DebugLog>& benchLog()
{
    static std::unique_ptr<debuglog::DebugLog> log;
    return log;
}

void startBenchLog(const std::string& directory)
{
    benchLog() = std::make_unique<debuglog::DebugLog>(
        [](const std::string& caption, const std::string& text) { fail(caption + ": " + text); });
    if (!benchLog()->Start(directory + "/"))
        fail("the debug log did not start in " + directory);
}

void writeBenchLog(std::string_view text, int level)
{
    if (benchLog())
        benchLog()->Write(text, level);
}

// The main window as far as the page needs it: the connection, the current record (changes
// logged as the main window logs them), a registry key in the benchmark's folder.
class BenchServices : public ContactServices {
public:
    explicit BenchServices(WTransaction& connection) : connection_(connection) {}
    bool UpdateDB(const std::string&) override { return false; }
    bool UpdateDBBatch(const std::vector<std::string>&) override { return false; }
    WTransaction* GetTransaction() override { return &connection_; }
    unsigned GetNextId(const std::string&, const std::string&) override { return 0; }
    bool CheckUserRight(int) override { return true; }
    bool IsLoggedIn() const override { return true; }
    int GetUserId() const override { return 3; }
    int GetDefaultGroupId() const override { return 0; }
    bool SetAddressId(int id) override
    {
        writeBenchLog("Contact::SetAddressId - newValue = " + std::to_string(id), debuglog::kTrace);
        addressId_ = id;
        return true;
    }
    int GetAddressId() const override { return addressId_; }
    bool SetPersonId(int id) override
    {
        writeBenchLog("Contact::SetPersonId - newValue = " + std::to_string(id), debuglog::kTrace);
        personId_ = id;
        return true;
    }
    int GetPersonId() const override { return personId_; }
    void SetOwner(int user, int group) override
    {
        writeBenchLog("Contact::SetOwner - UserId = " + std::to_string(user) + ", GroupId = " + std::to_string(group),
                      debuglog::kTrace);
    }
    int GetOwnerUserId() const override { return 0; }
    int GetOwnerGroupId() const override { return 0; }
    void WriteDebugLog(std::string_view text, int level) override { writeBenchLog(text, level); }
    void ResetIdleTimer() override {}
    bool ModalBusy(bool) override { return true; }
    void RegisterPopup(WForm*) override {}
    void UnregisterPopup(WForm*) override {}
    bool SetClipboardText(const std::string&) override { return true; }
    int GetPrimaryLanguage() const override { return 9; }
    win::Hive GetRegistryRoot() const override { return win::Hive::LocalMachine; }
    const std::string& GetProductKey() const override { return key_; }
    const std::string& GetSettingsKey() const override { return key_; }
    const std::string& GetProgramDirectory() const override { return key_; }
    int GetDatabaseVersion() const override { return 7; }
    const apprights::LoginInfo* GetCurrentLogin() const override { return login; }

    const apprights::LoginInfo* login = nullptr;

private:
    WTransaction& connection_;
    std::string key_ = "Software\\RUR\\rur.rorov";
    int addressId_ = 0, personId_ = 0;
};

// The page on a host form over the generated database of that size; its connection is renamed
// to the main connection's name, which the page's queries look up.
struct HostedPage {
    std::unique_ptr<BenchServices> services;
    std::unique_ptr<WForm> host;
    std::unique_ptr<SearchForm> page;
    apprights::LoginInfo login;

    explicit HostedPage(int addresses)
    {
        static DataFolder registry;
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("RUR_UNATTENDED", "1", 1);
        setenv("RUR_REGISTRY_DIR", registry.path.c_str(), 1);
        EnsureGuiApplication();
        SetUiTextLookup([](const std::string& tag) { return tag == "search_sql" ? searchSql() : "???: " + tag; });
        WTransaction& connection = databaseOf(addresses);
        connection.SetName("Contact::transaction_1");
        services = std::make_unique<BenchServices>(connection);
        services->login = &login;
        login.UserId = 3;
        login.Set(apprights::Right::AllRead, true);
        host = std::make_unique<WForm>();
        host->Create();
        page = std::make_unique<SearchForm>(*services);
        if (!page->Create(host.get()))
            fail("the search page was not created");
        page->UpdateLanguageText(9);
        page->tb_search_city->SetText("Berlin");
    }
    ~HostedPage()
    {
        page.reset();
        host.reset();
        databaseOf(addresses_).SetName("Contact::transaction_" + std::to_string(addresses_));
    }
    int addresses_ = 0;
};

std::unique_ptr<HostedPage> hostPage(int addresses)
{
    auto hosted = std::make_unique<HostedPage>(addresses);
    hosted->addresses_ = addresses;
    return hosted;
}

using benchtiming::Median;
using benchtiming::Milliseconds;

// Runs the figure and each floor in turn, round after round (at least five, then until about
// the time budget is spent), and gives the median of each. Each run says what it measured (in
// ms), so that it can leave out its own tidying up.
std::vector<double> pairedTimedMedians(const std::vector<std::function<double()>>& runs, double budgetMs)
{
    std::vector<std::vector<double>> times(runs.size());
    for (const auto& run : runs)
        run();  // warm the page cache and the statement cache
    double spent = 0;
    for (int round = 0; round < 5 || (spent < budgetMs && round < 41); ++round)
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const double ms = runs[k]();
            times[k].push_back(ms);
            spent += ms;
        }
    std::vector<double> medians;
    for (auto& t : times)
        medians.push_back(Median(std::move(t)));
    return medians;
}

std::vector<double> pairedMedians(const std::vector<std::function<void()>>& runs, double budgetMs)
{
    std::vector<std::function<double()>> timed;
    for (const auto& run : runs)
        timed.push_back([&run] { return Milliseconds(run); });
    return pairedTimedMedians(timed, budgetMs);
}

struct Line {
    int addresses = 0;
    std::string what;
    std::string rights;
    std::int64_t rows = 0;
    double ms = 0;
    double floorMs = 0;
    std::string floorName;
    double limit = 2;
    std::string note;
};

const char* caseName(benchdata::SearchField field)
{
    switch (field) {
    case benchdata::SearchField::CompanyPrefix: return "company or line 2 starts with \"Schm\"";
    case benchdata::SearchField::SurnameWildcard: return "surname is \"M*er\"";
    case benchdata::SearchField::City: return "city starts with \"Berlin\"";
    }
    return "";
}

std::string caseTitle(benchdata::SearchField field)
{
    return caseName(field) + (sortEntry().empty() ? std::string() : ", sorted by " + sortEntry());
}

// A search case as the page runs it: the condition from the page's term, the statement with the
// reading filter and sort clause, the whole result read through WQuery under the read-only
// guard; beside it the hand-written plans on a plain SQLite connection to the same file.
std::vector<Line> searchCase(int addresses, benchdata::SearchField field, bool ownAndGroup)
{
    WTransaction& connection = databaseOf(addresses);
    const search::ReadingRights rights = benchdata::SearchRights(ownAndGroup);
    PlainTextControl box;
    SearchTermCollection collection;
    collection.AddTerm(benchdata::SearchTermFor(field, box));
    std::int64_t rows = 0;
    auto search = [&](const std::string& order) {
        return [&, order] {
            const search::SearchStatement statement =
                search::BuildSearchStatement(searchSql(), collection.GetSQL(), rights, order);
            ReadOnlyStatementGuard guard(connection);
            WQuery query(&connection);
            if (!query.Open(statement.sql))
                fail("the search did not run: " + statement.sql);
            rows = query.GetRowCount();
        };
    };
    std::vector<std::function<void()>> runs = {search(searchOrder())};
    // A sorted search runs beside it in the columns' own order, as it sorted before.
    const bool sorted = !sortEntry().empty();
    if (sorted)
        runs.push_back(search(withoutCollation(searchOrder())));
    const std::size_t firstPlan = runs.size();
    // Each plan on a plain connection of its own.
    const std::vector<std::string> plans = benchdata::FloorStatements(field, rights, searchSql());
    std::vector<std::unique_ptr<pagebench::RawConnection>> raws;
    for (const std::string& plan : plans) {
        auto& raw = *raws.emplace_back(std::make_unique<pagebench::RawConnection>(databaseFileOf(addresses)));
        runs.push_back([&raw, &plan, &rows] {
            const int found = raw.Run(plan, {}).rows;
            if (found != rows)
                fail("the plan found " + std::to_string(found) + " rows, the search " + std::to_string(rows) +
                     ":\n" + plan);
        });
    }
    const std::vector<double> medians = pairedMedians(runs, 3000);
    const auto plansBegin = medians.begin() + static_cast<std::ptrdiff_t>(firstPlan);
    const auto best = std::min_element(plansBegin, medians.end());
    const std::string rightsName = ownAndGroup ? "own+group" : "all";
    std::vector<Line> lines = {{addresses, caseTitle(field), rightsName, rows, medians[0], *best,
                                "plan " + std::to_string(best - plansBegin + 1), 2, ""}};
    if (sorted)
        lines.push_back({addresses, caseTitle(field) + " in the language's order", rightsName, rows, medians[0],
                         medians[1], "column's order", 2, ""});
    return lines;
}

// The most page cache a connection of the program has (KiB), as the main connection has it.
constexpr int kProgramCacheKiB = 65536;

// Passes of the event loop at least this long (ms) did work; shorter ones found nothing to do.
constexpr double kBusyPassMs = 1;

// Handles the page's events until it holds its whole result; the longest single pass of the
// event loop (ms) goes to *longest, the time of the passes of kBusyPassMs or more to *busy.
// Without either it waits for each event as the program's event loop does, leaving the cores to
// the reading thread; with them it passes through the loop without pause, to time each pass.
void waitForWholeResult(SearchForm& page, double* longest = nullptr, double* busy = nullptr)
{
    if (!longest && !busy) {
        while (page.IsLoadingResult())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        return;
    }
    while (page.IsLoadingResult()) {
        const double ms = Milliseconds([] { QCoreApplication::processEvents(); });
        if (longest)
            *longest = std::max(*longest, ms);
        if (busy && ms >= kBusyPassMs)
            *busy += ms;
    }
    QCoreApplication::processEvents();
}

std::unique_ptr<HostedPage> shownPage(int addresses)
{
    auto hosted = hostPage(addresses);
    hosted->host->SetRect({0, 0, 1200, 800});
    hosted->page->SetRect(hosted->host->GetClientRect());
    hosted->host->Show();
    return hosted;
}

// The page's search with the condition (empty: the page's own terms) until its whole result is
// held, laid out and painted, beside the same statement filling the plain grid; the medians of
// both, in ms, and the rows.
struct PageBesideFloor {
    double pageMs = 0;
    double floorMs = 0;
    double cachedFloorMs = 0;  // the plain grid with the page cache of the program's connections
    std::int64_t rows = 0;
    double gridPaints = 0;  // paints of the page's grid per search
};

// Counts the paints of a widget (the rows of the page's grid); the caller counts the searches.
struct PaintCounter : QObject {
    QWidget* widget;
    int count = 0;
    int searches = 0;
    explicit PaintCounter(QWidget* painted) : widget(painted) { painted->installEventFilter(this); }
    ~PaintCounter() override { widget->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget && event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

PageBesideFloor pageBesidePlainGrid(HostedPage& hosted, int addresses, const std::string& condition)
{
    auto page = [&] {
        hosted.page->ExecuteSearch(condition);
        waitForWholeResult(*hosted.page);
    };
    page();
    const std::string statement = sqliteStatementOf("SearchForm::query_search");
    pagebench::PlainGrid plain(databaseFileOf(addresses), 1200, 800);
    // The same with the page cache the program's connections have at most (its reader's, for a
    // file of that size or larger).
    pagebench::PlainGrid cachedPlain(databaseFileOf(addresses), 1200, 800, kProgramCacheKiB);
    std::int64_t rows = 0;
    auto floor = [&] { rows = plain.Fill(statement); };
    auto cachedFloor = [&] {
        if (cachedPlain.Fill(statement) != rows)
            fail("the plain grids hold other results");
    };
    auto* view = qobject_cast<QAbstractScrollArea*>(hosted.page->grid_search_address->GetWidget());
    if (!view)
        fail("the page has no grid");
    PaintCounter paints(view->viewport());
    auto countedPage = [&] {
        ++paints.searches;
        page();
    };
    const std::vector<double> medians = pairedMedians({countedPage, floor, cachedFloor}, 3000);
    if (hosted.page->GetResultCount() != rows)
        fail("the page shows another result than its statement");
    return {medians[0], medians[1], medians[2], rows,
            static_cast<double>(paints.count) / static_cast<double>(paints.searches)};
}

std::string paintsNote(const PageBesideFloor& figures)
{
    char note[160];
    std::snprintf(note, sizeof note,
                  "grid painted %.2f times a search; plain grid with a page cache of %d KiB: %.2f ms (ratio %.2f)",
                  figures.gridPaints, kProgramCacheKiB, figures.cachedFloorMs, figures.pageMs / figures.cachedFloorMs);
    return note;
}

// The search page filled with the 20,000 rows of the first 10,000 addresses, laid out and
// painted offscreen, against the same statement filling the plain grid.
Line pageCase(int addresses)
{
    auto hosted = shownPage(addresses);
    const PageBesideFloor figures = pageBesidePlainGrid(*hosted, addresses, "address.addressid <= 10000");
    return {addresses, "search page filled", "all", figures.rows, figures.pageMs, figures.floorMs, "plain grid", 1.5,
            paintsNote(figures)};
}

// The page's own search for a company or address line 2 starting with "Schm" (a few hundred
// rows at 100,000 addresses), or with `city` its search for a city starting with "Berlin", from
// the search until the whole result is held, laid out and painted, for a user who reads every
// record or his own and his group's; against the same statement filling the plain grid.
Line smallPageCase(int addresses, bool ownAndGroup, bool city = false)
{
    auto hosted = shownPage(addresses);
    const search::ReadingRights rights = benchdata::SearchRights(ownAndGroup);
    hosted->login.Set(apprights::Right::AllRead, rights.allRead);
    hosted->login.Set(apprights::Right::OwnRead, rights.ownRead);
    hosted->login.Set(apprights::Right::GroupRead, rights.groupRead);
    hosted->login.GroupIds = {};
    for (std::size_t k = 0; k < rights.groupIds.size() && k < hosted->login.GroupIds.size(); ++k)
        hosted->login.GroupIds[k] = rights.groupIds[k];
    hosted->page->tb_search_city->SetText(city ? "Berlin" : "");
    hosted->page->tb_search_company->SetText(city ? "" : "Schm");
    const PageBesideFloor figures = pageBesidePlainGrid(*hosted, addresses, "");
    return {addresses, city ? "search page, city \"Berlin\"" : "search page, company \"Schm\"",
            ownAndGroup ? "own+group" : "all", figures.rows, figures.pageMs, figures.floorMs, "plain grid", 1.5,
            paintsNote(figures)};
}

// The empty search on a shown page, beside the plain grid reading the same statement. A run
// of the page times the search until `shown` returns and then stops the read; a run of the
// plain grid times reading maxRows rows (0: all) and then drops them.
struct EmptySearch {
    std::unique_ptr<HostedPage> hosted;
    std::unique_ptr<pagebench::PlainGrid> plain;
    std::string statement;  // in SQLite's dialect
    std::int64_t rows = 0;
    std::int64_t plainRows = 0;

    EmptySearch(int addresses, const std::function<void(SearchForm&)>& shown) : hosted(shownPage(addresses))
    {
        hosted->page->tb_search_city->SetText("");
        page = [this, shown] {
            const double ms = Milliseconds([&] {
                hosted->page->ExecuteSearch();
                shown(*hosted->page);
            });
            rows = hosted->page->GetResultCount();
            hosted->page->query_search.Close();
            return ms;
        };
        page();
        statement = sqliteStatementOf("SearchForm::query_search");
        plain = std::make_unique<pagebench::PlainGrid>(databaseFileOf(addresses), 1200, 800);
    }
    std::function<double()> page;
    std::function<double()> plainRun(std::int64_t maxRows)
    {
        return [this, maxRows] {
            const double ms = Milliseconds([&] { plainRows = plain->Fill(statement, maxRows); });
            plain->Clear();
            return ms;
        };
    }
};

// The empty search: the time until its first rows are painted (the page goes on reading the
// rest, which is stopped before the next round), against the plain grid painting the first
// 500 rows of the same statement.
Line firstRowsCase(int addresses)
{
    EmptySearch search(addresses, [](SearchForm&) { QCoreApplication::processEvents(); });
    const std::vector<double> medians = pairedTimedMedians({search.page, search.plainRun(500)}, 3000);
    return {addresses, "empty search, first rows painted", "all", search.rows, medians[0], medians[1],
            "plain grid, 500 rows", 2, ""};
}

// The empty search until the whole result is held and painted, with the longest pass of the
// event loop meanwhile, against the plain grid reading every row at once (which blocks its
// window the whole time).
Line wholeResultCase(int addresses)
{
    double longest = 0;
    std::vector<double> busyTimes;  // ms, one for each run
    EmptySearch search(addresses, [&longest, &busyTimes](SearchForm& page) {
        double busy = 0;
        waitForWholeResult(page, &longest, &busy);
        busyTimes.push_back(busy);
    });
    // The same statement read whole at once on the main connection, as the page read it before
    // it read in the background: the time its window was blocked then (without the painting).
    WTransaction& connection = databaseOf(addresses);
    const std::string pageStatement = search.hosted->page->query_search.GetSQL();
    auto atOnce = [&] {
        ReadOnlyStatementGuard guard(connection);
        WQuery query(&connection);
        return Milliseconds([&] {
            if (!query.Open(pageStatement))
                fail("the page's statement did not run: " + pageStatement);
        });
    };
    longest = 0;
    busyTimes.clear();
    const std::vector<double> medians =
        pairedTimedMedians({search.page, search.plainRun(0), atOnce}, addresses >= 1000000 ? 1 : 3000);
    if (search.plainRows != search.rows)
        fail("the plain grid holds another result than the page");
    char note[200];
    std::snprintf(note, sizeof note,
                  "event loop blocked at most %.0f ms, busy %.0f ms in all; read whole at once: %.0f ms", longest,
                  Median(busyTimes), medians[2]);
    return {addresses, "empty search, whole result held", "all", search.rows, medians[0], medians[1], "plain grid",
            1.5, note};
}

// Memory of the empty search, each measured in a process of its own: the growth of the
// resident memory per row, the page's own count of the bytes it stores per row, and the bytes
// of the texts a row shows (its fifth and later columns as text).
struct MemoryLine {
    int addresses = 0;
    std::int64_t rows = 0;
    double textBytes = 0;
    double pageResident = 0;
    double pageStored = 0;
    double plainResident = 0;
};

// The statement of the empty search as the page runs it, in SQLite's dialect.
std::string emptySearchStatement(int addresses)
{
    EmptySearch search(addresses, [](SearchForm&) {});
    return search.statement;
}

// In the measuring process: prints "rows residentGrowth storedBytes".
int measureMemory(const std::string& what, int addresses)
{
    std::size_t before = 0, stored = 0;
    std::int64_t rows = 0;
    if (what == "page") {
        auto hosted = shownPage(addresses);
        hosted->page->tb_search_city->SetText("");
        QCoreApplication::processEvents();
        before = pagebench::ResidentBytes();
        hosted->page->ExecuteSearch();
        waitForWholeResult(*hosted->page);
        rows = hosted->page->GetResultCount();
        stored = hosted->page->query_search.GetStoredBytes();
        std::printf("%lld %zu %zu\n", static_cast<long long>(rows), pagebench::ResidentBytes() - before, stored);
        return 0;
    }
    const std::string statement = emptySearchStatement(addresses);
    pagebench::PlainGrid plain(databaseFileOf(addresses), 1200, 800);
    QCoreApplication::processEvents();
    before = pagebench::ResidentBytes();
    rows = plain.Fill(statement);
    std::printf("%lld %zu 0\n", static_cast<long long>(rows), pagebench::ResidentBytes() - before);
    return 0;
}

// Runs this program again to measure one memory figure; gives its rows, growth and stored bytes.
std::vector<double> memoryOf(const std::string& what, int addresses)
{
    int out[2];
    if (pipe(out) != 0)
        fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {"/proc/self/exe", "--memory-of=" + what, "--sizes=" + std::to_string(addresses),
                                     "--data=" + dataFolder()->path};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0)
        fail("spawn");
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::istringstream fields(text);
    double rows = 0, growth = 0, stored = 0;
    if (!(fields >> rows >> growth >> stored) || rows <= 0)
        fail("no memory figure of " + what + ": " + text);
    return {rows, growth, stored};
}

MemoryLine memoryCase(int addresses)
{
    // The bytes of the shown texts, read on a raw connection.
    const std::string statement = emptySearchStatement(addresses);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databaseFileOf(addresses).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail("open for the text bytes");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, statement.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        fail("prepare for the text bytes");
    double textBytes = 0;
    std::int64_t rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 4; c < sqlite3_column_count(stmt); ++c) {
            sqlite3_column_text(stmt, c);
            textBytes += sqlite3_column_bytes(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    const std::vector<double> page = memoryOf("page", addresses);
    const std::vector<double> plain = memoryOf("plain", addresses);
    if (static_cast<std::int64_t>(page[0]) != rows || static_cast<std::int64_t>(plain[0]) != rows)
        fail("the memory runs held other results");
    return {addresses, rows, textBytes / rows, page[1] / rows, page[2] / rows, plain[1] / rows};
}

void printMemoryTable(const std::vector<MemoryLine>& lines)
{
    if (lines.empty())
        return;
    std::printf("\n| addresses | rows | shown text B/row (floor) | page resident B/row | page stored B/row | ratio "
                "resident/text | goal | plain grid resident B/row |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const MemoryLine& l : lines)
        std::printf("| %d | %lld | %.1f | %.1f | %.1f | %.2f | %s 2.0 | %.1f |\n", l.addresses,
                    static_cast<long long>(l.rows), l.textBytes, l.pageResident, l.pageStored,
                    l.pageResident / l.textBytes, l.pageResident <= 2 * l.textBytes ? "within" : "OVER",
                    l.plainResident);
    std::fflush(stdout);
}

// The address picker's whole list, every address in company order, through WQuery; its floor
// is the same statement on a plain connection, where the company index gives the order of the
// column's own collation without a sort.
Line pickerCase(int addresses)
{
    WTransaction& connection = databaseOf(addresses);
    const std::string statement = messageText("admin.txt", "seladr_sql");
    std::int64_t rows = 0;
    auto ours = [&] {
        WQuery query(&connection);
        if (!query.Open(statement))
            fail("the picker's statement did not run: " + statement);
        rows = query.GetRowCount();
    };
    const std::string plain = withoutCollation(statement);
    pagebench::RawConnection raw(databaseFileOf(addresses));
    raw.Run("PRAGMA cache_size = -" + std::to_string(kProgramCacheKiB), {});
    const std::vector<double> medians = pairedMedians({ours, [&] { raw.Run(plain, {}); }}, 3000);
    return {addresses, "address picker, all in company order", "all", rows, medians[0], medians[1],
            "column's order", 2, ""};
}

// The statement of each case and the plan SQLite makes for it on the database of that size.
void printPlans(int addresses)
{
    WTransaction& connection = databaseOf(addresses);
    for (benchdata::SearchField field : benchdata::kSearchFields)
        for (bool ownAndGroup : {false, true}) {
            PlainTextControl box;
            SearchTermCollection collection;
            collection.AddTerm(benchdata::SearchTermFor(field, box));
            const search::SearchStatement statement = search::BuildSearchStatement(
                searchSql(), collection.GetSQL(), benchdata::SearchRights(ownAndGroup), searchOrder());
            std::printf("%d addresses, %s, %s:\n%s\n", addresses, caseTitle(field).c_str(), ownAndGroup ? "own+group" : "all",
                        statement.sql.c_str());
            WQuery plan(&connection);
            if (!plan.Open("EXPLAIN QUERY PLAN " + statement.sql))
                fail("no plan: " + statement.sql);
            for (plan.MoveFirst(); !plan.IsEOF(); plan.MoveNext())
                std::printf("  %s\n", plan.GetString(4).c_str());
        }
}

void printTable(const std::vector<Line>& lines)
{
    std::printf("| addresses | case | rights | rows | ms | floor ms | floor | ratio | goal | note |\n");
    std::printf("|---:|---|---|---:|---:|---:|---|---:|---:|---|\n");
    for (const Line& l : lines)
        std::printf("| %d | %s | %s | %lld | %.2f | %.2f | %s | %.2f | %s %.1f | %s |\n", l.addresses, l.what.c_str(),
                    l.rights.c_str(), static_cast<long long>(l.rows), l.ms, l.floorMs, l.floorName.c_str(),
                    l.ms / l.floorMs, l.ms <= l.limit * l.floorMs ? "within" : "OVER", l.limit, l.note.c_str());
    std::fflush(stdout);
}

void usage()
{
    std::fprintf(stderr, "usage: rur_search_bench [--million] [--sizes=N,N,...] [--data=DIR] [--no-page] [--no-memory] "
                         "[--plans] [--only=WORD] [--sort=ENTRY] [--log=DIR]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {10000, 100000};
    bool withPage = true;
    bool plansOnly = false;
    bool withMemory = true;
    std::string measured;  // in a measuring process: what it measures
    std::string only;  // a word of the cases to run
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--million") {
            sizes.push_back(1000000);
        } else if (arg.rfind("--sizes=", 0) == 0) {
            sizes.clear();
            std::stringstream list(arg.substr(8));
            for (std::string item; std::getline(list, item, ',');)
                sizes.push_back(std::atoi(item.c_str()));
        } else if (arg.rfind("--data=", 0) == 0) {
            dataFolder() = std::make_unique<DataFolder>(arg.substr(7));
        } else if (arg == "--no-page") {
            withPage = false;
        } else if (arg.rfind("--only=", 0) == 0) {
            only = arg.substr(7);
        } else if (arg.rfind("--sort=", 0) == 0) {
            sortEntry() = arg.substr(7);
        } else if (arg == "--plans") {
            plansOnly = true;
        } else if (arg.rfind("--log=", 0) == 0) {
            startBenchLog(arg.substr(6));
        } else if (arg == "--no-memory") {
            withMemory = false;
        } else if (arg.rfind("--memory-of=", 0) == 0) {
            measured = arg.substr(12);
        } else {
            usage();
        }
    }
    if (!measured.empty())
        return sizes.size() == 1 ? measureMemory(measured, sizes.front()) : 2;
    std::vector<Line> lines;
    std::vector<MemoryLine> memory;
    auto wanted = [&only](const std::string& what) { return what.find(only) != std::string::npos; };
    for (int addresses : sizes) {
        if (addresses < 10000)
            usage();
        if (plansOnly) {
            printPlans(addresses);
            continue;
        }
        for (benchdata::SearchField field : benchdata::kSearchFields)
            for (bool ownAndGroup : {false, true})
                if (wanted(caseTitle(field)))
                    for (Line& line : searchCase(addresses, field, ownAndGroup))
                        lines.push_back(std::move(line));
        if (wanted("address picker, all in company order"))
            lines.push_back(pickerCase(addresses));
        if (withPage && wanted("search page filled"))
            lines.push_back(pageCase(addresses));
        for (bool ownAndGroup : {false, true})
            if (withPage && wanted("search page, company \"Schm\""))
                lines.push_back(smallPageCase(addresses, ownAndGroup));
        for (bool ownAndGroup : {false, true})
            if (withPage && wanted("search page, city \"Berlin\""))
                lines.push_back(smallPageCase(addresses, ownAndGroup, true));
        if (withPage && wanted("empty search, first rows painted"))
            lines.push_back(firstRowsCase(addresses));
        if (withPage && wanted("empty search, whole result held"))
            lines.push_back(wholeResultCase(addresses));
        if (withMemory && wanted("memory"))
            memory.push_back(memoryCase(addresses));
        std::fprintf(stderr, "%d addresses done\n", addresses);
    }
    printTable(lines);
    printMemoryTable(memory);
    return 0;
}
