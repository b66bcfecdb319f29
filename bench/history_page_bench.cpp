// The history page on generated data of 10,000, 100,000 and 1,000,000 addresses with five history
// entries each: switching to the page on the address with 1,000 entries (the one in the middle), which lists them, fills the person
// list and shows the selected entry. Beside it, its floor: the statements the page runs, written
// by hand in SQLite's dialect, each on a raw sqlite3 connection of its own. The delayed header line
// (company or default person) counts as part of the page's work.
#include "bench/page_bench_main.h"
#include "bench/page_host.h"
#include "bench/raw_floor.h"
#include "history/report_form.h"
#include "platform/data/wquery.h"

#include <benchmark/benchmark.h>

namespace {

// The page with its delayed header line callable at once.
class BenchReportPage : public ReportForm {
public:
    using ReportForm::ReportForm;
    void ShowHeaderLine() { timer_company_Timer(nullptr, nullptr); }
};

using HostedReportPage = pagebench::HostedPage<BenchReportPage>;

int addressesOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void historyPageLoad(benchmark::State& state)
{
    HostedReportPage hosted(pagebench::DatabaseFile(addressesOf(state)));
    const int crowded = pagebench::CrowdedAddress(addressesOf(state));
    for (auto _ : state)
        hosted.show(crowded);
    state.counters["entries"] = static_cast<double>(WQuery::Find("ReportForm::query_report_grid")->GetRowCount());
}

const char* const kGridSql =
    "SELECT REPORT.REPORTID, 1, 1, 1, reporttype.typename Type, report.datecreated created, report.datechanged changed, "
    "person.surname || ', ' || person.firstname Contact, kontaktuser.username Owner, report.nextactiontext Action, "
    "report.nextactiondate ActionDate FROM REPORT REPORT, REPORTTYPE REPORTTYPE, PERSON PERSON, KONTAKTUSER "
    "KONTAKTUSER WHERE REPORT.PERSONID = PERSON.PERSONID AND REPORT.USERID = KONTAKTUSER.USERID AND (REPORT.TYPEID = "
    "REPORTTYPE.TYPEID or (report.typeid is NULL and reporttype.typeid = 0)) and report.addressid = ? order by "
    "report.datechanged DESC";

// The page's statements: the list, the person list, the first (newest) entry's fields and the
// header line (the default person's name when the address has no company).
void historyFloorLoad(benchmark::State& state)
{
    const std::string& file = pagebench::DatabaseFile(addressesOf(state));
    const int crowded = pagebench::CrowdedAddress(addressesOf(state));
    pagebench::RawStatement grid(file, kGridSql);
    pagebench::RawStatement persons(
        file, "SELECT PERSON.PERSONID, PERSON.SURNAME||', '||PERSON.FIRSTNAME NAME FROM PERSON PERSON WHERE ADDRESSID = ?");
    pagebench::RawStatement display(file,
                                    "SELECT REPORT.REPORTID, REPORT.ADDRESSID, REPORT.PERSONID, REPORT.TYPEID, "
                                    "REPORT.DATECREATED, REPORT.DATECHANGED, REPORT.REPORTTEXT, KONTAKTUSER.USERNAME, "
                                    "REPORT.FILENAME FROM REPORT REPORT, KONTAKTUSER KONTAKTUSER WHERE reportid = ? AND "
                                    "REPORT.USERID = KONTAKTUSER.USERID");
    pagebench::RawStatement company(file, "SELECT '  '||ADDRESS.COMPANYNAME CNAME FROM ADDRESS ADDRESS WHERE addressid = ?");
    pagebench::RawStatement mainPerson(file,
                                       "SELECT '  ' || PERSON.SURNAME || ', ' || PERSON.FIRSTNAME FROM PERSON PERSON "
                                       "WHERE defaultperson = 1 AND addressid = ?");
    int entries = 0;
    for (auto _ : state) {
        const pagebench::RawResult listed = grid.Run({crowded});
        entries = listed.rows;
        benchmark::DoNotOptimize(persons.Run({crowded}).textBytes);
        benchmark::DoNotOptimize(display.Run({listed.firstId}).textBytes);
        if (company.Run({crowded}).firstText.find_first_not_of(' ') == std::string::npos)
            benchmark::DoNotOptimize(mainPerson.Run({crowded}).textBytes);
    }
    state.counters["entries"] = entries;
}

// The list alone: the one statement that grows with the history.
void historyFloorGridOnly(benchmark::State& state)
{
    pagebench::RawStatement grid(pagebench::DatabaseFile(addressesOf(state)), kGridSql);
    const int crowded = pagebench::CrowdedAddress(addressesOf(state));
    int entries = 0;
    for (auto _ : state)
        entries = grid.Run({crowded}).rows;
    state.counters["entries"] = entries;
}

BENCHMARK(historyPageLoad)->Apply(pagebench::AtEverySize);
BENCHMARK(historyFloorLoad)->Apply(pagebench::AtEverySize);
BENCHMARK(historyFloorGridOnly)->Apply(pagebench::AtEverySize);

}  // namespace

int main(int argc, char** argv) { return pagebench::RunPageBenchmarks(argc, argv); }
