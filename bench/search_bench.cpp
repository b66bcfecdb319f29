// The search benchmark: each simple search of the search page beside its floor, in one run over
// generated databases of 10,000 and 100,000 (with --million also 1,000,000) addresses with two
// persons each. The cases: company name or address line 2 starting with "Schm", surname "M*er"
// (a wildcard inside), city starting with "Berlin", each for a user who reads every record and
// for one who reads his own and his group's. A case builds the condition from the page's term,
// the statement with the reading filter and sort clause, and reads the whole result through
// WQuery under the read-only guard; its floor is the fastest of hand-written plain SQLite plans
// giving the same rows. Then the search page filled offscreen with a 20,000-row result, beside
// the same statement through WQuery alone; and the address picker's whole list in company
// order beside the same statement in the column's own order. With --sort=ENTRY the search cases
// are sorted as the sort chooser's entry says ("Company", "Name DESC"), each also beside the
// same sort in the columns' own order. Prints a table of medians of paired runs.
#include "bench/search_cases.h"
#include "bench/search_data.h"
#include "data/tools/message_source.h"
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

#include <QCoreApplication>
#include <sqlite3.h>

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

// The main window as far as the page needs it: the connection, the current record, a registry
// key in the benchmark's folder.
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
    void SetAddressId(int id) override { addressId_ = id; }
    int GetAddressId() const override { return addressId_; }
    void SetPersonId(int id) override { personId_ = id; }
    int GetPersonId() const override { return personId_; }
    void SetOwner(int, int) override {}
    int GetOwnerUserId() const override { return 0; }
    int GetOwnerGroupId() const override { return 0; }
    void WriteDebugLog(std::string_view, int) override {}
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

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::function<void()>& run)
{
    const auto started = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the figure and each floor in turn, round after round (at least five, then until about
// the time budget is spent), and gives the median of each.
std::vector<double> pairedMedians(const std::vector<std::function<void()>>& runs, double budgetMs)
{
    std::vector<std::vector<double>> times(runs.size());
    for (const auto& run : runs)
        run();  // warm the page cache and the statement cache
    double spent = 0;
    for (int round = 0; round < 5 || (spent < budgetMs && round < 41); ++round)
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const double ms = millisecondsOf(runs[k]);
            times[k].push_back(ms);
            spent += ms;
        }
    std::vector<double> medians;
    for (auto& t : times)
        medians.push_back(median(std::move(t)));
    return medians;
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
                                "plan " + std::to_string(best - plansBegin + 1), 2}};
    if (sorted)
        lines.push_back({addresses, caseTitle(field) + " in the language's order", rightsName, rows, medians[0],
                         medians[1], "column's order", 2});
    return lines;
}

// The search page filled with the 20,000 rows of the first 10,000 addresses, laid out and
// painted offscreen, against the same statement through WQuery alone.
Line pageCase(int addresses)
{
    auto hosted = hostPage(addresses);
    hosted->host->SetRect({0, 0, 1200, 800});
    hosted->page->SetRect(hosted->host->GetClientRect());
    hosted->host->Show();
    const std::string condition = "address.addressid <= 10000";
    auto page = [&] {
        hosted->page->ExecuteSearch(condition);
        QCoreApplication::processEvents();
    };
    page();
    const std::string statement = hosted->page->query_search.GetSQL();
    WTransaction& connection = databaseOf(addresses);
    std::int64_t rows = 0;
    auto alone = [&] {
        ReadOnlyStatementGuard guard(connection);
        WQuery query(&connection);
        if (!query.Open(statement))
            fail("the page's statement did not run: " + statement);
        rows = query.GetRowCount();
    };
    const std::vector<double> medians = pairedMedians({page, alone}, 3000);
    if (hosted->page->GetResultCount() != rows)
        fail("the page shows another result than its statement");
    return {addresses, "search page filled", "all", rows, medians[0], medians[1], "query alone", 1.5};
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
    raw.Run("PRAGMA cache_size = -65536", {});
    const std::vector<double> medians = pairedMedians({ours, [&] { raw.Run(plain, {}); }}, 3000);
    return {addresses, "address picker, all in company order", "all", rows, medians[0], medians[1],
            "column's order", 2};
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
    std::printf("| addresses | case | rights | rows | ms | floor ms | floor | ratio | goal |\n");
    std::printf("|---:|---|---|---:|---:|---:|---|---:|---:|\n");
    for (const Line& l : lines)
        std::printf("| %d | %s | %s | %lld | %.2f | %.2f | %s | %.2f | %s %.1f |\n", l.addresses, l.what.c_str(),
                    l.rights.c_str(), static_cast<long long>(l.rows), l.ms, l.floorMs, l.floorName.c_str(),
                    l.ms / l.floorMs, l.ms <= l.limit * l.floorMs ? "within" : "OVER", l.limit);
    std::fflush(stdout);
}

void usage()
{
    std::fprintf(stderr, "usage: rur_search_bench [--million] [--sizes=N,N,...] [--data=DIR] [--no-page] [--plans] [--only=WORD] [--sort=ENTRY]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {10000, 100000};
    bool withPage = true;
    bool plansOnly = false;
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
        } else {
            usage();
        }
    }
    std::vector<Line> lines;
    for (int addresses : sizes) {
        if (addresses < 10000)
            usage();
        if (plansOnly) {
            printPlans(addresses);
            continue;
        }
        for (benchdata::SearchField field : benchdata::kSearchFields)
            for (bool ownAndGroup : {false, true})
                if (caseTitle(field).find(only) != std::string::npos)
                    for (Line& line : searchCase(addresses, field, ownAndGroup))
                        lines.push_back(std::move(line));
        if (std::string("address picker, all in company order").find(only) != std::string::npos)
            lines.push_back(pickerCase(addresses));
        if (withPage && std::string("search page filled").find(only) != std::string::npos)
            lines.push_back(pageCase(addresses));
        std::fprintf(stderr, "%d addresses done\n", addresses);
    }
    printTable(lines);
    return 0;
}
