// The follow-up window and the birthday list on generated data of 10,000, 100,000 and 1,000,000
// addresses with two persons and one follow-up action each: opening the follow-up window on every action
// (show-all, completed ones too) and on one user's due actions, and opening the birthday list
// for the coming 30 days for an administrator and for a user who reads his own and his group's
// addresses. Beside each, its floor: the statements the window runs, written by hand in SQLite's
// dialect, each on a raw sqlite3 connection of its own.
#include "base/rights/login_info.h"
#include "bench/page_bench_main.h"
#include "bench/page_host.h"
#include "bench/raw_floor.h"
#include "history/birthday/birthdate_list.h"
#include "history/followup/next_action.h"
#include "history/pickers/core/picker_rules.h"
#include "platform/data/wquery.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wgrid.h"
#include "records/address/core/birthday_days.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <ctime>
#include <map>

namespace {

constexpr int kAdministrator = 1;
constexpr int kUser = 2;  // owns an eighth of the addresses, in group 4

// The database of this benchmark at that size: two persons and one follow-up action per address,
// the persons' relative birthdays computed for today as the main window does at start.
const std::string& Database(int addresses)
{
    static std::map<int, std::string> files;
    std::string& file = files[addresses];
    if (file.empty()) {
        benchdata::GeneratorOptions options;
        options.addresses = addresses;
        options.personsPerAddress = 2;
        options.historyPerAddress = 0;
        options.followUpsPerAddress = 1;
        const std::string path = pagebench::GeneratedDatabaseFile(options);
        sqlite3* db = nullptr;
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* write = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "SELECT PERSONID, BIRTHDATE FROM PERSON WHERE BIRTHDATE IS NOT NULL", -1, &read,
                               nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "UPDATE PERSON SET BIRTHDATE_DAY = ? WHERE PERSONID = ?", -1, &write, nullptr) !=
                SQLITE_OK)
            pagebench::Fail("birthdays: " + std::string(sqlite3_errmsg(db)));
        const win::SystemTime today = pickers::TodayLocal();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW) {
            const auto birthdate =
                addresscore::ParseBirthdate(reinterpret_cast<const char*>(sqlite3_column_text(read, 1)));
            const auto day = birthdate ? addresscore::RelativeBirthdayDay(birthdate->month, birthdate->day, today)
                                       : std::nullopt;
            if (!day)
                continue;
            sqlite3_bind_int(write, 1, *day);
            sqlite3_bind_int64(write, 2, sqlite3_column_int64(read, 0));
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        sqlite3_close(db);
        file = path;
    }
    return file;
}

int addressesOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// The host with a logged-in user: the administrator (group 1) or user 2 (group 4) with the
// rights to read and edit his own and his group's addresses.
struct Host {
    pagebench::PageHost host;
    apprights::LoginInfo login;

    Host(const benchmark::State& state, int user) : host(Database(addressesOf(state)))
    {
        login.UserId = user;
        login.UserName = user == kAdministrator ? "Administrator" : "Berger";
        login.GroupIds[0] = user == kAdministrator ? 1 : 4;
        for (std::size_t right = 0; right < apprights::kRightCount; ++right)
            login.Rights[right] = user == kAdministrator || right < 10 ? 1 : 0;
        host.services().login = &login;
        host.services().userId = user;
    }

    win::RegistryKey settings() { return {host.services().GetRegistryRoot(), host.services().GetSettingsKey()}; }
};

// Opens the window modally and closes it as soon as it is shown; the rows it listed.
template <class Window, class Base>
int OpenOnce(Window& window, WGrid* Base::*grid, WForm& owner)
{
    int rows = -1;
    TestDriver::QueueDialogScript([&](WDialog*) { rows = (window.*grid)->GetRowCount(); });
    window.Create(&owner);
    return rows;
}

void SetFollowUpFilters(Host& host, bool everything)
{
    host.settings().setText("NextActionShowToday", everything ? "0" : "1");
    host.settings().setText("NextActionShowDone", everything ? "1" : "0");
    host.settings().setText("NextActionShowAll", everything ? "1" : "0");
}

void FollowUpOpen(benchmark::State& state, int user, bool everything)
{
    Host host(state, user);
    SetFollowUpFilters(host, everything);
    int rows = 0;
    for (auto _ : state) {
        NextAction window(host.host.services());
        rows = OpenOnce(window, &NextAction::grid_nextaction, host.host.form());
    }
    state.counters["rows"] = rows;
}

// The list of follow-up actions with its lookups, in SQLite's dialect; `filter` narrows it.
std::string FollowUpListSql(const std::string& filter)
{
    return "SELECT nextactions.actionid, nextactions.addressid, 1, 1, nextactionrythm.text_e Actiontype, "
           "nextactionimport.text_e Importance, address.companyname Company, person.surname Name, "
           "date(nextactions.dateaction) Action_Date, (select username from kontaktuser where userid = "
           "nextactions.kontaktuser) User_Name, (select groupname from kontaktgroup where groupid = "
           "nextactions.kontaktgroup) User_Group, date(nextactions.datecreated) created, date(nextactions.datedone) done "
           "FROM nextactions LEFT JOIN nextactionrythm ON nextactionrythm.rythmid = nextactions.rythm LEFT JOIN "
           "nextactionimport ON nextactionimport.importance = nextactions.importance LEFT JOIN address ON "
           "address.addressid = nextactions.addressid LEFT JOIN person ON person.addressid = nextactions.addressid AND "
           "person.defaultperson <> 0 WHERE 1 = 1" +
           filter + " order by date(nextactions.dateaction) asc, nextactions.importance asc";
}

// The window's statements: its four lookup lists, the list of actions and the first one's fields.
void FollowUpFloor(benchmark::State& state, int user, bool everything)
{
    const std::string& file = Database(addressesOf(state));
    const std::string usersDue = " AND ( (nextactions.kontaktuser = " + std::to_string(user) +
                                 ") OR (nextactions.kontaktgroup = 4 and not nextactions.kontaktgroup is NULL) OR "
                                 "(nextactions.kontaktgroup is NULL AND nextactions.kontaktuser is NULL) ) AND datedone "
                                 "is NULL AND date(dateaction) <= date('now', 'localtime')";
    pagebench::RawStatement grid(file, FollowUpListSql(everything ? "" : usersDue));
    pagebench::RawStatement display(
        file,
        "SELECT NEXTACTIONS.actionid, NEXTACTIONS.rythm, NEXTACTIONS.kontaktuser, NEXTACTIONS.kontaktgroup, "
        "Date(NEXTACTIONS.dateaction) DateDateAction, Date(NEXTACTIONS.datecreated) DateDateCreated, "
        "Date(NEXTACTIONS.datedone) DateDateDone, (select username from kontaktuser where userid = "
        "NEXTACTIONS.donebyuser) donebyusername, NEXTACTIONS.importance, NEXTACTIONS.actiontext, (select COMPANYNAME "
        "from address where address.addressid = nextactions.addressid) companyname, (select FIRSTNAME from person "
        "person1 where person1.addressid = nextactions.addressid and person1.defaultperson <> 0) firstname, (select "
        "SURNAME from person person2 where person2.addressid = nextactions.addressid and person2.defaultperson <> 0) "
        "surname, addressid, (select groupid from address where address.addressid = nextactions.addressid) groupid, "
        "(select userid from address where address.addressid = nextactions.addressid) userid FROM NEXTACTIONS WHERE "
        "NEXTACTIONS.actionid = ?");
    pagebench::RawStatement lists[] = {
        {file, "SELECT NEXTACTIONRYTHM.rythmid, NEXTACTIONRYTHM.text_d, NEXTACTIONRYTHM.text_e FROM NEXTACTIONRYTHM"},
        {file, "SELECT NEXTACTIONIMPORT.importance, NEXTACTIONIMPORT.text_d, NEXTACTIONIMPORT.text_e FROM NEXTACTIONIMPORT"},
        {file, "SELECT KONTAKTUSER.USERID, KONTAKTUSER.USERNAME FROM KONTAKTUSER"},
        {file, "SELECT KONTAKTGROUP.GROUPID, KONTAKTGROUP.GROUPNAME FROM KONTAKTGROUP"}};
    int rows = 0;
    for (auto _ : state) {
        for (pagebench::RawStatement& list : lists)
            benchmark::DoNotOptimize(list.Run().textBytes);
        const pagebench::RawResult listed = grid.Run();
        rows = listed.rows;
        benchmark::DoNotOptimize(display.Run({listed.firstId}).textBytes);
    }
    state.counters["rows"] = rows;
}

// The data layer alone: the window's list statement opened on the main connection and every
// row read as text, without the grid.
void FollowUpDataLayer(benchmark::State& state, int user, bool everything)
{
    Host host(state, user);
    SetFollowUpFilters(host, everything);
    NextAction window(host.host.services());
    OpenOnce(window, &NextAction::grid_nextaction, host.host.form());
    const std::string statement = WQuery::Find("NextAction::query_nextaction_grid")->GetSQL();
    WQuery query(host.host.services().GetTransaction());
    int rows = 0;
    for (auto _ : state) {
        query.Close();
        if (!query.Open(statement))
            pagebench::Fail("the list statement did not open");
        rows = 0;
        std::size_t bytes = 0;
        for (bool on = query.MoveFirst(); on; on = query.MoveNext(), ++rows)
            for (int c = 1; c <= query.GetColumnCount(); ++c)
                bytes += query.GetString(c).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = rows;
}

void SetReminderDays(Host& host)
{
    host.settings().setText("Birthdate_Remind_Days", "30");
}

void BirthdayOpen(benchmark::State& state, int user)
{
    Host host(state, user);
    SetReminderDays(host);
    int rows = 0;
    for (auto _ : state) {
        Birthdate list(host.host.services());
        list.StartPeriod = 0;
        rows = OpenOnce(list, &Birthdate::grid_birthdate, host.host.form());
    }
    state.counters["rows"] = rows;
}

// The list's statement: the persons whose birthday comes within the next 30 days (the days counted
// from today's day of the year, 0 on the first of January), read by the user's rights.
void BirthdayFloor(benchmark::State& state, int user)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string rights = user == kAdministrator ? "" : " AND (USERID = 2 OR GROUPID = 4)";
    // The birthdays from yesterday to 31 days ahead by month and day, which the index on them finds
    // (a day more on each side than the 30 days, for a year with or without 29 February).
    const auto monthDay = [&local](int days) {
        std::tm shifted = local;
        shifted.tm_mday += days;
        shifted.tm_isdst = -1;
        std::mktime(&shifted);
        char text[16];
        std::strftime(text, sizeof text, "%m-%d", &shifted);
        return std::string(text);
    };
    const std::string from = monthDay(-1);
    const std::string to = monthDay(31);
    const std::string monthDays = from <= to ? " and substr(birthdate, 6, 5) >= '" + from +
                                                   "' and substr(birthdate, 6, 5) <= '" + to + "'"
                                             : " and (substr(birthdate, 6, 5) >= '" + from +
                                                   "' or substr(birthdate, 6, 5) <= '" + to + "')";
    pagebench::RawStatement grid(
        Database(addressesOf(state)), "SELECT address.addressid, person.personid, address.groupid GROUPID, address.userid USERID, "
                    "person.surname Surname, person.firstname Firstname, address.companyname Company, "
                    "date(person.birthdate) Birthdate FROM person, address WHERE person.addressid = address.addressid "
                    "and birthdate_day >= " + std::to_string(local.tm_yday) + " and birthdate_day <= " +
                        std::to_string(local.tm_yday + 30) + monthDays + rights +
                        " order by person.birthdate_day, person.personid");
    int rows = 0;
    for (auto _ : state)
        rows = grid.Run().rows;
    state.counters["rows"] = rows;
}

BENCHMARK_CAPTURE(FollowUpOpen, everything, kAdministrator, true)->Apply(pagebench::AtEverySize);
BENCHMARK_CAPTURE(FollowUpFloor, everything, kAdministrator, true)->Apply(pagebench::AtEverySize);
BENCHMARK_CAPTURE(FollowUpDataLayer, everything, kAdministrator, true)->Apply(pagebench::AtEverySize);
BENCHMARK_CAPTURE(FollowUpOpen, users_due, kUser, false)->Apply(pagebench::AtEverySize);
BENCHMARK_CAPTURE(FollowUpFloor, users_due, kUser, false)->Apply(pagebench::AtEverySize);
BENCHMARK_CAPTURE(BirthdayOpen, administrator_30_days, kAdministrator)->Apply(pagebench::AtEverySize);
BENCHMARK_CAPTURE(BirthdayFloor, administrator_30_days, kAdministrator)->Apply(pagebench::AtEverySize);
BENCHMARK_CAPTURE(BirthdayOpen, user_30_days, kUser)->Apply(pagebench::AtEverySize);
BENCHMARK_CAPTURE(BirthdayFloor, user_30_days, kUser)->Apply(pagebench::AtEverySize);

}  // namespace

int main(int argc, char** argv) { return pagebench::RunPageBenchmarks(argc, argv); }
