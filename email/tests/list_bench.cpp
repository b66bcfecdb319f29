// The e-mail page's list on a generated archive of 100,000 mails: from GotSelected to the filled
// grid with its first row shown, for an address whose persons are on every mail and for one on
// 2,000 of them, with the longest stretch the GUI thread was busy without returning to its
// event loop, and the showing of the first mail (the longest GUI-thread stretch, and the time
// until its addresses are resolved to persons). Beside them, the floor: the one mail statement
// alone through the data layer.
#include "bench/page_host.h"
#include "email/email_form.h"
#include "email/page/core/email_page_statements.h"
#include "bench/mail_data.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wgrid.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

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

// Selects the address on the page and runs the event loop until the load has ended, the grid
// holds all rows and its first row is current.
void loadPage(benchmark::State& state, int addressId)
{
    HostedEmailPage hosted;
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

// The mail statement of the address alone, every row stepped and every column read, on a
// connection of the data layer.
void floorStatement(benchmark::State& state, int addressId)
{
    WTransaction connection;
    connection.SetDatabaseFile(pagebench::DatabaseFile());
    connection.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    if (!connection.Connect())
        pagebench::Fail("connect for the floor");
    std::vector<std::uint32_t> ids;
    WQuery lookup(&connection);
    if (!lookup.Open("SELECT EmailAdrID FROM EmailAdr WHERE Adresse IN (SELECT lower(EMAIL) FROM PERSON WHERE ADDRESSID = " +
                     std::to_string(addressId) + ")"))
        pagebench::Fail("the address lookup of the floor");
    for (bool row = lookup.MoveFirst(); row && !lookup.IsEOF(); row = lookup.MoveNext())
        ids.push_back(static_cast<std::uint32_t>(lookup.GetLong(1)));
    lookup.Close();
    const std::string sql = emailpage::MailListSql(benchdata::kFromField, benchdata::kToField, benchdata::kCcField, ids);
    int rows = 0;
    for (auto _ : state) {
        WQuery mails(&connection);
        if (!mails.Open(sql))
            pagebench::Fail("the mail statement of the floor");
        rows = 0;
        std::size_t bytes = 0;
        for (bool row = mails.MoveFirst(); row && !mails.IsEOF(); row = mails.MoveNext(), ++rows) {
            benchmark::DoNotOptimize(mails.GetLong(1));
            for (int column = 2; column <= 6; ++column)
                bytes += mails.GetString(column).size();
        }
        benchmark::DoNotOptimize(bytes);
        mails.Close();
    }
    state.counters["mails"] = rows;
}

void emailPageAllMails(benchmark::State& state) { loadPage(state, pagebench::kCrowdedAddress); }
void emailFloorAllMails(benchmark::State& state) { floorStatement(state, pagebench::kCrowdedAddress); }
void emailPageSharedMails(benchmark::State& state) { loadPage(state, pagebench::kSharedMailAddress); }
void emailFloorSharedMails(benchmark::State& state) { floorStatement(state, pagebench::kSharedMailAddress); }

BENCHMARK(emailPageAllMails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(emailFloorAllMails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(emailPageSharedMails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(emailFloorSharedMails)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
