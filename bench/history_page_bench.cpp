// The history page on generated data of 100,000 addresses and about 500,000 history entries:
// switching to the page on the address with 1,000 entries, which lists them, fills the person
// list and shows the selected entry. Beside it, its floor: the statements the page ran, taken
// from the page's own queries, through raw sqlite3 prepare and step. The delayed header line
// (company or default person) counts as part of the page's work.
#include "bench/page_host.h"
#include "bench/raw_floor.h"
#include "history/report_form.h"
#include "platform/data/wquery.h"

#include <benchmark/benchmark.h>

namespace {

using pagebench::kCrowdedAddress;

// The page with its delayed header line callable at once.
class BenchReportPage : public ReportForm {
public:
    using ReportForm::ReportForm;
    void ShowHeaderLine() { timer_company_Timer(nullptr, nullptr); }
};

using HostedReportPage = pagebench::HostedPage<BenchReportPage>;

void historyPageLoad(benchmark::State& state)
{
    HostedReportPage hosted;
    for (auto _ : state)
        hosted.show(kCrowdedAddress);
    state.counters["entries"] = static_cast<double>(WQuery::Find("ReportForm::query_report_grid")->GetRowCount());
}

void historyFloorLoad(benchmark::State& state)
{
    HostedReportPage hosted;
    hosted.show(kCrowdedAddress);
    // The entry the page selects on arrival is shown in its fields.
    const std::int64_t shownEntry = hosted.page.GetCurrentReportId();
    if (shownEntry == 0)
        pagebench::Fail("the history page shows no entry");
    const std::string grid = pagebench::SqliteStatementOf("ReportForm::query_report_grid");
    const std::string persons = pagebench::SqliteStatementOf("ReportForm::query_report_person");
    const std::string display = pagebench::SqliteStatementOf("ReportForm::query_report_display");
    const std::string company = pagebench::SqliteStatementOf("ReportForm::query_report_company");
    const std::string mainPerson = pagebench::SqliteStatementOf("ReportForm::query_report_mainperson");
    pagebench::RawConnection raw(pagebench::DatabaseFile());
    int entries = 0;
    for (auto _ : state) {
        entries = raw.Run(grid, {kCrowdedAddress}).rows;
        benchmark::DoNotOptimize(raw.Run(persons, {kCrowdedAddress}).textBytes);
        benchmark::DoNotOptimize(raw.Run(display, {shownEntry}).textBytes);
        if (raw.Run(company, {kCrowdedAddress}).firstText.find_first_not_of(' ') == std::string::npos)
            benchmark::DoNotOptimize(raw.Run(mainPerson, {kCrowdedAddress}).textBytes);
    }
    state.counters["entries"] = entries;
}

// The list alone: the one statement that grows with the history.
void historyFloorGridOnly(benchmark::State& state)
{
    HostedReportPage hosted;
    hosted.show(kCrowdedAddress);
    const std::string grid = pagebench::SqliteStatementOf("ReportForm::query_report_grid");
    pagebench::RawConnection raw(pagebench::DatabaseFile());
    int entries = 0;
    for (auto _ : state)
        entries = raw.Run(grid, {kCrowdedAddress}).rows;
    state.counters["entries"] = entries;
}

BENCHMARK(historyPageLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(historyFloorLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(historyFloorGridOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
