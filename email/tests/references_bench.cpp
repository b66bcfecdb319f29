// The references wizard's address chooser on the generated database of 100,000 addresses (or
// the database given with --database=FILE): the first visit positioned on the last address
// (grid set-up from the probe, the query opened, the walk to its last row), the return visit's
// walk alone, and a type-ahead search that walks to the last rows. Beside them, the floor: the
// chooser's statement, written by hand in SQLite's dialect, read once on a raw SQLite
// connection, every column of every row read as text.
#include "bench/page_bench_main.h"
#include "bench/page_host.h"
#include "bench/raw_floor.h"
#include "base/ui/ui_text.h"
#include "email/references/references_chooser.h"
#include "platform/data/wquery.h"
#include "platform/forms/wgrid.h"
#include "platform/win/tests/manual_clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// The chooser's query, the id and company of its last row and how many rows it has.
struct LastRow {
    std::string sql;
    std::int64_t id = 0;
    std::string company;
    std::int64_t rows = 0;
};

const LastRow& lastRow()
{
    static const LastRow last = [] {
        pagebench::PageHost host;
        LastRow found;
        found.sql = GetUiText("emailref_p5_sql");
        WQuery query(host.services().GetTransaction());
        if (!query.Open(found.sql) || !query.MoveLast())
            pagebench::Fail("the chooser's query");
        found.id = query.GetLong(1);
        found.company = query.GetString(5);
        found.rows = query.GetRowCount();
        return found;
    }();
    return last;
}

std::unique_ptr<EmailArchiveReferencesPage5> makePage(pagebench::PageHost& host, win::Clock& clock)
{
    auto page = std::make_unique<EmailArchiveReferencesPage5>(host.services(), clock);
    if (!page->Create(&host.form()))
        pagebench::Fail("the page was not created");
    return page;
}

void referencesFirstVisitOnLastAddress(benchmark::State& state)
{
    const LastRow& last = lastRow();
    pagebench::PageHost host;
    for (auto _ : state) {
        auto page = makePage(host, win::ProgramClock());
        page->UpdateGrid(last.id);
        if (page->GetAddressId() != last.id)
            pagebench::Fail("not positioned on the last address");
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(last.rows);
}

void referencesReturnVisitOnLastAddress(benchmark::State& state)
{
    const LastRow& last = lastRow();
    pagebench::PageHost host;
    auto page = makePage(host, win::ProgramClock());
    page->UpdateGrid(0);
    for (auto _ : state) {
        page->UpdateGrid(last.id);
        if (page->GetAddressId() != last.id)
            pagebench::Fail("not positioned on the last address");
    }
    state.counters["rows"] = static_cast<double>(last.rows);
}

void referencesTypeAheadToTheEnd(benchmark::State& state)
{
    const LastRow& last = lastRow();
    pagebench::PageHost host;
    wintest::ManualClock clock;
    auto page = makePage(host, clock);
    page->UpdateGrid(0);
    std::int64_t walked = 0;
    for (auto _ : state) {
        page->grid_persons->SetCurrentRow(0);
        for (char c : last.company)
            page->TypeCharacter(std::string_view(&c, 1));
        clock.Advance(std::chrono::milliseconds(1000));
        page->SearchTimer_Timer();
        walked = page->query_persons.GetRowNumber();
        if (walked == 0)
            pagebench::Fail("the search found nothing");
    }
    state.counters["row_found"] = static_cast<double>(walked);
    state.counters["rows"] = static_cast<double>(last.rows);
}

void referencesFloorReadOnce(benchmark::State& state)
{
    const LastRow& last = lastRow();
    pagebench::RawStatement chooser(
        pagebench::DatabaseFile(),
        "SELECT address.addressid, person.personid, 1, 1, address.companyname AS Firma, person.surname AS Nachname, "
        "person.firstname AS Vorname, address.city AS Ort, address.street AS Strasse FROM address address JOIN person "
        "person ON person.addressid = address.addressid WHERE person.defaultperson != 0 AND NOT person.defaultperson IS "
        "NULL ORDER BY address.companyname, person.surname");
    int rows = 0;
    for (auto _ : state)
        rows = chooser.Run().rows;
    if (rows != last.rows)
        pagebench::Fail("the floor read another number of rows than the chooser's query");
    state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(referencesFirstVisitOnLastAddress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(referencesReturnVisitOnLastAddress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(referencesTypeAheadToTheEnd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(referencesFloorReadOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

// --database=FILE, --mails=N and --data=DIR choose the database (bench/page_host.h); the rest
// goes to the benchmark library.
int main(int argc, char** argv)
{
    return pagebench::RunPageBenchmarks(argc, argv);
}
