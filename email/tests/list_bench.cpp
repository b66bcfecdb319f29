// The e-mail page's list on a generated archive (100,000 addresses; by default 100,000 mails,
// another number with --mails=N; kept for the next run in the folder given with --data=DIR):
// from GotSelected to the filled grid with its first row shown, for an address whose persons
// are on every mail and for one on 2,000 of them, with the longest stretch the GUI thread was
// busy without returning to its event loop, and the showing of the first mail (the longest
// GUI-thread stretch, and the time until its addresses are resolved to persons). The page is
// shown in a window of its own (offscreen), so its grid is laid out and painted as a user sees
// it. Beside them, the floors: the one mail statement alone, written by hand in SQLite's
// dialect, on a raw SQLite connection of its own; and the same statement filling a plain
// QTableView (bench/plain_grid.h) that is laid out and painted in a window of the same size.
#include "bench/page_bench_main.h"
#include "bench/page_host.h"
#include "email/email_form.h"
#include "bench/mail_data.h"
#include "bench/plain_grid.h"
#include "bench/raw_floor.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wgrid.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class BenchEmailPage : public EmailForm {
public:
    using EmailForm::EmailForm;
    void ShowHeaderLine() { timer_company_Timer(nullptr, nullptr); }
};

using HostedEmailPage = pagebench::HostedPage<BenchEmailPage>;

// The longest single turn of the event loop: each turn handles the events pending at its
// start without returning in between, so its length bounds any stretch the GUI thread was busy.
class BusyMeter {
public:
    void turn(const std::function<void()>& work)
    {
        const Clock::time_point start = Clock::now();
        work();
        longest_ = std::max(longest_, Clock::now() - start);
    }
    double longestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }

private:
    Clock::duration longest_{};
};

int gridRows(BenchEmailPage& page)
{
    auto* grid = dynamic_cast<WGrid*>(page.FindControl("grid_email"));
    return grid ? grid->GetRowCount() : -1;
}

// The size of the shown page's window and of the plain grid's.
constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 700;

// Selects the address on the page and runs the event loop until the load has ended, the grid
// holds all rows, its first row is current and the window has painted it.
void loadPage(benchmark::State& state, int addressId)
{
    HostedEmailPage hosted;
    hosted.host.form().SetRect({0, 0, kWindowWidth, kWindowHeight});
    hosted.page.SetRect(hosted.host.form().GetClientRect());
    hosted.host.form().Show();
    QCoreApplication::processEvents();
    hosted.host.services().SetAddressId(addressId);
    double longest = 0;
    int rows = 0;
    for (auto _ : state) {
        hosted.page.ClearEmailList();
        BusyMeter meter;
        meter.turn([&] { hosted.page.GotSelected(); });
        auto* grid = dynamic_cast<WGrid*>(hosted.page.FindControl("grid_email"));
        while (hosted.page.IsLoading() ||
               hosted.page.FindControl("lbl_email_emailcount")->GetText() !=
                   EmailForm::CountText(static_cast<std::size_t>(gridRows(hosted.page))) ||
               grid->GetCurrentRow() != 0) {
            meter.turn([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
            std::this_thread::yield();
        }
        // The paint of the filled grid, which the window asks for once the rows are there.
        meter.turn([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
        longest = std::max(longest, meter.longestMs());
        rows = gridRows(hosted.page);
    }
    // Showing the first mail alone: its text and its addresses at once on the GUI thread, then
    // the persons behind the addresses from the lookup thread, waited for in the event loop.
    BusyMeter shown;
    const Clock::time_point showStart = Clock::now();
    shown.turn([&] { hosted.page.Refresh(); });
    while (hosted.page.IsResolving()) {
        shown.turn([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
        std::this_thread::yield();
    }
    const double resolvedMs = std::chrono::duration<double, std::milli>(Clock::now() - showStart).count();
    // Sorting the whole list again by a click on the date title (it shows the mail again too).
    BusyMeter sorted;
    sorted.turn([&] {
        WMouseEventData click;
        click.row = -1;
        click.column = 0;
        hosted.page.FindControl("grid_email")->FireEvent(WEvent::Click, &click);
    });
    state.counters["mails"] = rows;
    state.counters["gui_busy_max_ms"] = longest;
    state.counters["title_click_ms"] = sorted.longestMs();
    state.counters["show_mail_ms"] = shown.longestMs();
    state.counters["show_mail_resolved_ms"] = resolvedMs;
}

// The mail statement of the address alone, every row stepped and every column read as text, on a
// raw connection: the mails on which one of the address's persons is named (their mail
// addresses looked up before), each with its sender, recipients and copy recipients joined into
// one text.
std::string floorSql(int addressId)
{
    std::string ids;
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* lookup = nullptr;
        if (sqlite3_open_v2(pagebench::DatabaseFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db,
                               "SELECT EmailAdrID FROM EmailAdr WHERE Adresse IN (SELECT lower(EMAIL) FROM PERSON "
                               "WHERE ADDRESSID = ?)",
                               -1, &lookup, nullptr) != SQLITE_OK)
            pagebench::Fail("the address lookup of the floor");
        sqlite3_bind_int(lookup, 1, addressId);
        while (sqlite3_step(lookup) == SQLITE_ROW)
            ids += (ids.empty() ? "" : ", ") + std::to_string(sqlite3_column_int64(lookup, 0));
        sqlite3_finalize(lookup);
        sqlite3_close(db);
    }
    const auto addressesOf = [](int field, const char* alias) {
        return "(select group_concat(adresse) from emailadr where emailadr.emailadrid in (select emailadrid from "
               "emailadrrel where emailadrrel.emailid = email.emailid and emailadrrel.emailheaderfieldid = " +
               std::to_string(field) + ")) " + alias;
    };
    return "SELECT EmailID, CreateDate, Subject, " + addressesOf(benchdata::kFromField, "FROM_Field") + ", " +
           addressesOf(benchdata::kToField, "TO_Field") + ", " + addressesOf(benchdata::kCcField, "CC_Field") +
           " FROM Email WHERE emailid in (select emailadrrel.emailid from emailadrrel where emailadrid in (" + ids +
           "))";
}

void floorStatement(benchmark::State& state, int addressId)
{
    pagebench::RawStatement mails(pagebench::DatabaseFile(), floorSql(addressId));
    int rows = 0;
    for (auto _ : state)
        rows = mails.Run().rows;
    state.counters["mails"] = rows;
}

// The same statement filling a plain grid, which is laid out and painted.
void floorGrid(benchmark::State& state, int addressId)
{
    const std::string sql = floorSql(addressId);
    EnsureGuiApplication();  // the plain grid's window needs the application the page has
    pagebench::PlainGrid grid(pagebench::DatabaseFile(), kWindowWidth, kWindowHeight);
    std::int64_t rows = 0;
    for (auto _ : state) {
        rows = grid.Fill(sql);
        state.PauseTiming();
        grid.Clear();
        state.ResumeTiming();
    }
    state.counters["mails"] = static_cast<double>(rows);
}

void emailPageAllMails(benchmark::State& state) { loadPage(state, pagebench::kCrowdedAddress); }
void emailFloorAllMails(benchmark::State& state) { floorStatement(state, pagebench::kCrowdedAddress); }
void emailPageSharedMails(benchmark::State& state) { loadPage(state, pagebench::kSharedMailAddress); }
void emailFloorSharedMails(benchmark::State& state) { floorStatement(state, pagebench::kSharedMailAddress); }
void emailGridFloorAllMails(benchmark::State& state) { floorGrid(state, pagebench::kCrowdedAddress); }
void emailGridFloorSharedMails(benchmark::State& state) { floorGrid(state, pagebench::kSharedMailAddress); }

BENCHMARK(emailPageAllMails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(emailFloorAllMails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(emailPageSharedMails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(emailFloorSharedMails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(emailGridFloorAllMails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(emailGridFloorSharedMails)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// --database=FILE, --mails=N and --data=DIR choose the database (bench/page_host.h); the rest
// goes to the benchmark library.
int main(int argc, char** argv)
{
    return pagebench::RunPageBenchmarks(argc, argv);
}
