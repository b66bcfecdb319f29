// The person page on generated data of 100,000 addresses with three persons each and one
// address with 50: switching to the page on that address, and the record cursor moving through
// 1,000 addresses with the page reloading for each. Beside each, its floor: the statements the
// page ran for it, taken from the page's own queries, through raw sqlite3 prepare and step.
// The delayed header line (company or default person) counts as part of the page's work.
#include "bench/page_host.h"
#include "bench/raw_floor.h"
#include "platform/data/wquery.h"
#include "records/person/person_form.h"

#include <benchmark/benchmark.h>

namespace {

using pagebench::kCrowdedAddress;

constexpr int kCursorAddresses = 1000;

// The page with its delayed header line callable at once.
class BenchPersonPage : public PersonForm {
public:
    using PersonForm::PersonForm;
    void ShowHeaderLine() { ShowCompany(nullptr, nullptr); }
};

using HostedPersonPage = pagebench::HostedPage<BenchPersonPage>;

// The statements the page runs for an address, in SQLite's dialect, read from the page's
// queries after it showed one.
struct PersonStatements {
    std::string grid, mainPersonId, display, company, mainPerson;

    explicit PersonStatements(HostedPersonPage& hosted)
    {
        hosted.show(kCrowdedAddress);
        grid = pagebench::SqliteStatementOf("PersonForm::query_person_grid");
        mainPersonId = pagebench::SqliteStatementOf("PersonForm::query_person_mainpersonid");
        display = pagebench::SqliteStatementOf("PersonForm::query_person_display");
        company = pagebench::SqliteStatementOf("PersonForm::query_person_company");
        mainPerson = pagebench::SqliteStatementOf("PersonForm::query_person_mainperson");
    }

    // One address as the page loads it: the list, the default person, the person's fields and
    // the header line (the default person's name when the address has no company).
    int run(pagebench::RawConnection& raw, int addressId) const
    {
        const int rows = raw.Run(grid, {addressId}).rows;
        const std::int64_t personId = raw.Run(mainPersonId, {addressId}).firstId;
        benchmark::DoNotOptimize(raw.Run(display, {personId}).textBytes);
        const std::string name = raw.Run(company, {addressId}).firstText;
        if (name.find_first_not_of(' ') == std::string::npos)
            benchmark::DoNotOptimize(raw.Run(mainPerson, {addressId}).textBytes);
        return rows;
    }
};

void personPageSwitch(benchmark::State& state)
{
    HostedPersonPage hosted;
    for (auto _ : state)
        hosted.show(kCrowdedAddress);
    state.counters["persons"] = static_cast<double>(WQuery::Find("PersonForm::query_person_grid")->GetRowCount());
}

void personFloorSwitch(benchmark::State& state)
{
    HostedPersonPage hosted;
    const PersonStatements statements(hosted);
    pagebench::RawConnection raw(pagebench::DatabaseFile());
    int rows = 0;
    for (auto _ : state)
        rows = statements.run(raw, kCrowdedAddress);
    state.counters["persons"] = rows;
}

// Addresses 1 to 1,000, as the cursor steps through a search result sorted by number.
void personPageCursor(benchmark::State& state)
{
    HostedPersonPage hosted;
    for (auto _ : state)
        for (int a = 1; a <= kCursorAddresses; ++a)
            hosted.show(a);
    state.counters["addresses"] = kCursorAddresses;
    state.counters["per_address"] = benchmark::Counter(
        kCursorAddresses, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void personFloorCursor(benchmark::State& state)
{
    HostedPersonPage hosted;
    const PersonStatements statements(hosted);
    pagebench::RawConnection raw(pagebench::DatabaseFile());
    for (auto _ : state)
        for (int a = 1; a <= kCursorAddresses; ++a)
            benchmark::DoNotOptimize(statements.run(raw, a));
    state.counters["addresses"] = kCursorAddresses;
    state.counters["per_address"] = benchmark::Counter(
        kCursorAddresses, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(personPageSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(personFloorSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(personPageCursor)->Unit(benchmark::kMillisecond);
BENCHMARK(personFloorCursor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
