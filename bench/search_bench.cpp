// The simple searches of the search page on generated data of 10,000 and 100,000 addresses
// with two persons each: by company prefix (company name or address line 2), by surname with
// a wildcard in the middle (the whole name) and by city, each for a user who may read all records and for one who reads his own and his
// group's. Each run builds the condition from the page's terms, the statement with the reading
// filter and sort clause, and reads the whole result through WQuery under the read-only guard.
// Then the page itself, offscreen: laying its grid out, a search by city that fills the grid,
// and the record cursor walking that result row by row.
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
#include "search/terms/read_only_guard.h"
#include "search/terms/search_statement.h"
#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_textbox.h"
#include "search/terms/search_term_texts.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

std::string readSource(const std::string& relative)
{
    std::ifstream in(std::string(RUR_SOURCE_DIR) + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "benchmark setup failed: %s\n", what.c_str());
    std::exit(1);
}

std::string searchSql()
{
    static const std::string sql = [] {
        dbsource::SourceErrors errors;
        for (const auto& text : dbsource::parseMessageSource(readSource("data/messages/search.txt"), "search.txt", errors)) {
            if (text.tag == "search_sql")
                return text.english;
        }
        fail("search_sql not found in data/messages/search.txt");
    }();
    return sql;
}

// The folder of the generated databases, removed when the program ends.
struct DataFolder {
    std::string path;
    DataFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rur-search-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            fail("mkdtemp");
        path = pattern + "/";
    }
    ~DataFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// One generated database per size, made at its first use and kept open.
WTransaction& databaseOf(int addresses)
{
    static DataFolder folder;
    static std::map<int, std::unique_ptr<WTransaction>> connections;
    auto& connection = connections[addresses];
    if (connection)
        return *connection;
    const std::string file = folder.path + "addresses-" + std::to_string(addresses) + ".DB";
    std::string error;
    if (!benchdata::CreateAddressDatabase(file, readSource("data/schema/address.sql"), readSource("data/schema/seed.sql"),
                                          error))
        fail(error);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        fail("open " + file);
    benchdata::GeneratorOptions options;
    options.addresses = addresses;
    const bool generated = benchdata::GenerateAddressData(db, options, error);
    // The statistics a database in use has: taken at its creation, renewed on closing.
    if (generated)
        sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (!generated)
        fail(error);
    connection = std::make_unique<WTransaction>();
    connection->SetName("Contact::transaction_" + std::to_string(addresses));
    connection->SetDatabaseFile(file);
    if (!connection->Connect())
        fail("connect " + file);
    return *connection;
}

// range(0): addresses; range(1): 0 = reads all records, 1 = reads own and group records.
void simpleSearch(benchmark::State& state, benchdata::SearchField field)
{
    WTransaction& connection = databaseOf(static_cast<int>(state.range(0)));
    const search::ReadingRights rights = benchdata::SearchRights(state.range(1) != 0);
    PlainTextControl box;
    SearchTermCollection collection;
    collection.AddTerm(benchdata::SearchTermFor(field, box));
    std::int64_t rows = 0;
    for (auto _ : state) {
        const search::SearchStatement statement =
            search::BuildSearchStatement(searchSql(), collection.GetSQL(), rights, " order by address.addressid");
        ReadOnlyStatementGuard guard(connection);
        WQuery query(&connection);
        if (!query.Open(statement.sql))
            fail("the search did not run: " + statement.sql);
        query.MoveFirst();
        rows = query.GetRowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int rights : {0, 1})
        for (int addresses : {10000, 100000})
            b->Args({addresses, rights});
    b->ArgNames({"addresses", "own_group"})->Unit(benchmark::kMillisecond);
}

// Each case is named by its condition.
BENCHMARK_CAPTURE(simpleSearch, company_or_line2_starts_Schm, benchdata::SearchField::CompanyPrefix)->Apply(sizes);
BENCHMARK_CAPTURE(simpleSearch, surname_is_M_any_er, benchdata::SearchField::SurnameWildcard)->Apply(sizes);
BENCHMARK_CAPTURE(simpleSearch, city_starts_Berlin, benchdata::SearchField::City)->Apply(sizes);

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

// Laying the grid out from the registry (an empty result with the grid's columns).
void pageUpdateGrid(benchmark::State& state)
{
    auto hosted = hostPage(static_cast<int>(state.range(0)));
    for (auto _ : state)
        hosted->page->UpdateGrid();
}

// A search by city on the page: the statement, the result and the filled grid.
void pageSearchFillsGrid(benchmark::State& state)
{
    auto hosted = hostPage(static_cast<int>(state.range(0)));
    for (auto _ : state)
        hosted->page->ExecuteSearch();
    state.counters["rows"] = hosted->page->GetResultCount();
}

// The record cursor from the first to the last row of a city search, as record navigation
// moves it; each step sets the current record.
void pageCursorWalk(benchmark::State& state)
{
    auto hosted = hostPage(static_cast<int>(state.range(0)));
    hosted->page->ExecuteSearch();
    for (auto _ : state) {
        hosted->page->MoveFirst();
        while (hosted->page->MoveNext()) {
        }
    }
    state.counters["rows"] = hosted->page->GetResultCount();
}

void pageSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->ArgName("addresses")->Unit(benchmark::kMillisecond);
}

BENCHMARK(pageUpdateGrid)->Apply(pageSizes);
BENCHMARK(pageSearchFillsGrid)->Apply(pageSizes);
BENCHMARK(pageCursorWalk)->Apply(pageSizes);

}  // namespace

BENCHMARK_MAIN();
