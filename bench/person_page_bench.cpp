// The person page on generated data of 10,000, 100,000 and 1,000,000 addresses with three persons
// each and one address (the one in the middle) with 50: switching to the page on that address, and the record cursor moving through
// 1,000 addresses with the page reloading for each. Beside each, its floor: the statements the
// page runs for an address, written by hand in SQLite's dialect, each on a raw sqlite3
// connection of its own.
// The delayed header line (company or default person) counts as part of the page's work.
#include "bench/page_bench_main.h"
#include "bench/page_host.h"
#include "bench/raw_floor.h"
#include "platform/data/wquery.h"
#include "records/person/person_form.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kCursorAddresses = 1000;

// The page with its delayed header line callable at once.
class BenchPersonPage : public PersonForm {
public:
    using PersonForm::PersonForm;
    void ShowHeaderLine() { ShowCompany(nullptr, nullptr); }
};

using HostedPersonPage = pagebench::HostedPage<BenchPersonPage>;

// The statements the page runs for an address: the list, the default person, the person's
// fields and the header line (the default person's name when the address has no company).
struct PersonStatements {
    explicit PersonStatements(const std::string& databaseFile) : file(databaseFile) {}
    const std::string& file;
    pagebench::RawStatement grid{file,
                                 "SELECT PERSON.PERSONID, PERSON.ADDRESSID, PERSON.DEFAULTPERSON, PERSON.TITLEID, "
                                 "PERSON.SURNAME Name, PERSON.FIRSTNAME First_Name, PERSON.PHONE1 Phone, PERSON.MOBILE "
                                 "Mobile, PERSON.EMAIL EMail FROM PERSON PERSON WHERE PERSON.PERSONID > 0 and "
                                 "person.addressid = ? order by person.addressid"};
    pagebench::RawStatement mainPersonId{file,
                                         "SELECT PERSON.PERSONID FROM PERSON PERSON WHERE defaultperson = 1 AND "
                                         "PERSON.ADDRESSID = ?"};
    pagebench::RawStatement display{file,
                                    "SELECT PERSONID, RANGID, FUNCID, TITLEID, REFID, SURNAME, FIRSTNAME, DEFAULTPERSON, "
                                    "PHONE1, PHONE2, FAX, MOBILE, EMAIL, SALUTTEXT, INFO, DATE(BIRTHDATE), "
                                    "BIRTHDATE_REMIND, PERS_FREESELECTION1_ID, FREEFIELD1, ADDRESSLINE2 FROM PERSON "
                                    "WHERE PERSONID = ?"};
    pagebench::RawStatement company{file,
                                    "SELECT '  ' || ADDRESS.COMPANYNAME CNAME FROM ADDRESS ADDRESS WHERE addressid = ?"};
    pagebench::RawStatement mainPerson{file,
                                       "SELECT '  ' || PERSON.SURNAME || ', ' || PERSON.FIRSTNAME FROM PERSON PERSON "
                                       "WHERE defaultperson = 1 AND addressid = ?"};

    int run(int addressId)
    {
        const int rows = grid.Run({addressId}).rows;
        const std::int64_t personId = mainPersonId.Run({addressId}).firstId;
        benchmark::DoNotOptimize(display.Run({personId}).textBytes);
        const std::string name = company.Run({addressId}).firstText;
        if (name.find_first_not_of(' ') == std::string::npos)
            benchmark::DoNotOptimize(mainPerson.Run({addressId}).textBytes);
        return rows;
    }
};

int addressesOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void personPageSwitch(benchmark::State& state)
{
    HostedPersonPage hosted(pagebench::DatabaseFile(addressesOf(state)));
    const int crowded = pagebench::CrowdedAddress(addressesOf(state));
    for (auto _ : state)
        hosted.show(crowded);
    state.counters["persons"] = static_cast<double>(WQuery::Find("PersonForm::query_person_grid")->GetRowCount());
}

void personFloorSwitch(benchmark::State& state)
{
    PersonStatements statements(pagebench::DatabaseFile(addressesOf(state)));
    const int crowded = pagebench::CrowdedAddress(addressesOf(state));
    int rows = 0;
    for (auto _ : state)
        rows = statements.run(crowded);
    state.counters["persons"] = rows;
}

// Addresses 1 to 1,000, as the cursor steps through a search result sorted by number.
void personPageCursor(benchmark::State& state)
{
    HostedPersonPage hosted(pagebench::DatabaseFile(addressesOf(state)));
    for (auto _ : state)
        for (int a = 1; a <= kCursorAddresses; ++a)
            hosted.show(a);
    state.counters["addresses"] = kCursorAddresses;
    state.counters["per_address"] = benchmark::Counter(
        kCursorAddresses, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void personFloorCursor(benchmark::State& state)
{
    PersonStatements statements(pagebench::DatabaseFile(addressesOf(state)));
    for (auto _ : state)
        for (int a = 1; a <= kCursorAddresses; ++a)
            benchmark::DoNotOptimize(statements.run(a));
    state.counters["addresses"] = kCursorAddresses;
    state.counters["per_address"] = benchmark::Counter(
        kCursorAddresses, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(personPageSwitch)->Apply(pagebench::AtEverySize);
BENCHMARK(personFloorSwitch)->Apply(pagebench::AtEverySize);
BENCHMARK(personPageCursor)->Apply(pagebench::AtEverySize);
BENCHMARK(personFloorCursor)->Apply(pagebench::AtEverySize);

}  // namespace

int main(int argc, char** argv) { return pagebench::RunPageBenchmarks(argc, argv); }
