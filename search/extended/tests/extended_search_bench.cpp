// The extended search at 10,000, 100,000 and 1,000,000 addresses (two persons each): a condition
// of three terms from three pages (city prefix, a person with an e-mail address, a history entry
// written by one user, the last as the has-report sub-select) built by the pages' terms, run with
// the search page's statement under the read-only guard and read whole. Beside it the floor: the
// same question as the shortest hand-written statement in its best plan (the numbers of the
// city's addresses from its index, the addresses read in number order, their persons by address,
// each looked up in the set of the writer's persons made once), stepped through SQLite directly on
// a connection of its own. Run with
// --benchmark_min_warmup_time=2 for warm caches; --data=DIR keeps the generated databases in DIR
// for the next run (files named as the search benchmark names its own, so its folder serves both).
#include "bench/search_data.h"
#include "data/tools/message_source.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "search/extended/core/extended_page_terms.h"
#include "search/terms/read_only_guard.h"
#include "search/terms/search_statement.h"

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
    dbsource::SourceErrors errors;
    for (const auto& text : dbsource::parseMessageSource(readSource("data/messages/search.txt"), "search.txt", errors))
        if (text.tag == "search_sql")
            return text.english;
    fail("search_sql not found");
}

// The folder given with --data, where generated databases stay; empty for a temporary one.
std::string& keptFolder()
{
    static std::string folder;
    return folder;
}

struct Database {
    std::string folder;
    std::string file;
    WTransaction connection;
    sqlite3* raw = nullptr;
    explicit Database(int addresses)
    {
        if (keptFolder().empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "rur-extsearch-bench-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                fail("mkdtemp");
            folder = pattern;
        } else {
            std::filesystem::create_directories(keptFolder());
        }
        file = (folder.empty() ? keptFolder() : folder) + "/addresses-" + std::to_string(addresses) + ".DB";
        if (!std::filesystem::exists(file)) {
            std::string error;
            benchdata::GeneratorOptions options;
            options.addresses = addresses;
            if (!benchdata::MakeAddressDatabaseFile(file, options, error))
                fail(error);
        }
        // The floor's connection, open as long as the program's, so both keep their page caches
        // from one run of a case to the next; with the page cache the program's connections have.
        if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            fail("open " + file);
        sqlite3_exec(raw, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        connection.SetDatabaseFile(file);
        connection.SetAccessMode(WTransaction::AccessMode::ReadOnly);
        if (!connection.Connect())
            fail("connect " + file);
    }
    ~Database()
    {
        connection.Disconnect();
        sqlite3_close(raw);
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
};

Database& databaseOf(int addresses)
{
    static std::map<int, std::unique_ptr<Database>> databases;
    auto& database = databases[addresses];
    if (!database)
        database = std::make_unique<Database>(addresses);
    return *database;
}

constexpr std::int64_t kWriter = 3;

// The three pages' terms over controls in memory, three of them filled in.
struct ThreePageSearch {
    std::vector<std::unique_ptr<TermControl>> owned;
    extsearch::PageControls controls;
    SearchTermCollection collection;

    ThreePageSearch()
    {
        for (extsearch::Page page : {extsearch::Page::Address, extsearch::Page::Person, extsearch::Page::Report}) {
            for (const extsearch::TermControlSpec& spec : extsearch::TermControlsOf(page)) {
                std::unique_ptr<TermControl> control;
                if (spec.kind == extsearch::ControlKind::List)
                    control = std::make_unique<PlainListControl>(std::vector<PlainListControl::Item>{{kWriter, "user"}});
                else if (spec.kind == extsearch::ControlKind::Check)
                    control = std::make_unique<PlainCheckControl>();
                else
                    control = std::make_unique<PlainTextControl>();
                controls.Add(spec.name, control.get());
                owned.push_back(std::move(control));
            }
            extsearch::AddPageTerms(page, collection, controls);
        }
        controls.Text("tb_searchext2addr_city")->SetText("Berlin");
        controls.Check("ch_searchext2pers_has_email")->SetChecked(true);
        controls.List("cb_searchext2rep_user")->SetSelectedIndex(0);  // the first user counts
    }
};

void extendedSearch(benchmark::State& state)
{
    WTransaction& connection = databaseOf(static_cast<int>(state.range(0))).connection;
    search::ReadingRights rights;
    rights.userId = 1;
    rights.allRead = true;
    ThreePageSearch terms;
    const std::string sql = searchSql();
    std::int64_t rows = 0;
    for (auto _ : state) {
        const search::SearchStatement statement =
            search::BuildSearchStatement(sql, terms.collection.GetSQL(), rights, " order by address.addressid");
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

void rawFloor(benchmark::State& state)
{
    sqlite3* db = databaseOf(static_cast<int>(state.range(0))).raw;
    const char* question =
        "select a.addressid, p.personid, a.companyname, p.surname from address a cross join person p on "
        "p.addressid = a.addressid where a.addressid in (select addressid from address where city >= 'berlin' and "
        "city < 'berlio') and p.email <> '' and +p.personid in (select personid from report where userid = 3) "
        "order by a.addressid";
    std::int64_t rows = 0;
    for (auto _ : state) {
        // Prepared for each search, as a search's statement is made from its terms each time.
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, question, -1, &statement, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(db));
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 2));
            ++rows;
        }
        sqlite3_finalize(statement);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->ArgName("addresses")->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(extendedSearch)->Apply(sizes);
BENCHMARK(rawFloor)->Apply(sizes);

int main(int argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--data=", 0) == 0)
            keptFolder() = arg.substr(7);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
