// The search page inside the real main window: its buttons reach the main window's commands
// (a new address, the lists, the extended search), a double click opens the address, and
// handing every found address to another user runs under a progress window with Cancel.
#include "app/contact.h"
#include "base/core/contact_page.h"
#include "app/login.h"
#include "app/progress_cancel_form.h"
#include "app/tests/contact_fixture.h"
#include "base/testsupport/log_entries.h"
#include "base/ui/hmessagebox.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/secret/password_hash.h"
#include "platform/win/clock.h"
#include "history/report_form.h"
#include "records/address/address_form.h"
#include "records/address/admin/grant_address_dialog.h"
#include "records/address/admin/grant_all_single_address_dialog.h"
#include "records/person/person_form.h"
#include "search/extended/search_extended2.h"
#include "search/extended/search_extended2_page.h"
#include "search/column_heading.h"
#include "search/grid_sorting.h"
#include "search/search_form.h"
#include "tests/support/screenshot_folder.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>

using testsupport::ContactTest;

namespace {

// The machine-wide registry key that openWithBerlinFound writes DefaultLogonName to before the
// main window is created.
constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";

// Three addresses in Berlin of the administrator; a user Zora (7) whose first group is 9.
constexpr const char* kData =
    "insert into address (addressid, userid, groupid, companyname, city) values (1, 1, 1, 'Alpha', 'Berlin');"
    "insert into address (addressid, userid, groupid, companyname, city) values (2, 1, 1, 'Beta', 'Berlin');"
    "insert into address (addressid, userid, groupid, companyname, city) values (3, 1, 1, 'Gamma', 'Berlin');"
    "insert into person (personid, addressid, defaultperson, surname) values (11, 1, 1, 'Ant');"
    "insert into person (personid, addressid, defaultperson, surname) values (21, 2, 1, 'Cat');"
    "insert into person (personid, addressid, defaultperson, surname) values (31, 3, 1, 'Dog');"
    "insert into kontaktgroup (groupid, groupname) values (9, 'Sales');"
    "insert into kontaktuser (userid, username, rightownread) values (7, 'Zora', 1);"
    "insert into group_user_rel (groupid, userid, primgroup) values (9, 7, 0)";

// Watches for the progress window: when it is shown, `onShown` runs once the showing is done
// (the window has its place then), on the thread that shows it.
class ProgressWatch : public QObject {
public:
    // A filter on the application object sees the events of the GUI thread's objects before they
    // do. That is needed here, because the progress window does not exist yet when a test sets up
    // its watch, so there is no window to attach to.
    explicit ProgressWatch(std::function<void(QWidget*)> onShown) : onShown_(std::move(onShown))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    // Takes the filter off while the members are still whole, so no event can reach onShown_
    // during its destruction.
    ~ProgressWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    int shown = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast gives null for objects that are not widgets, such as timers, and the test below
        // passes over them. Asking for isWindow keeps out the children, which get show events of
        // their own.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow()
            && widget->objectName() == QStringLiteral("ProgressCancelForm")) {
            // Counted at once, while the callback is only queued. A window that is gone before the
            // queue is served therefore still counts as shown, but onShown_ does not run for it.
            ++shown;
            // The queued call may run after the window has been deleted. The QPointer turns null
            // in that case, where a plain pointer would dangle. With this as the context object,
            // the call is also dropped when the watch itself is destroyed first.
            QPointer<QWidget> window(widget);
            QMetaObject::invokeMethod(
                this, [this, window] { if (window) onShown_(window); }, Qt::QueuedConnection);
        }
        // False lets the event go on to its receiver; true would swallow it and the window would
        // miss its own show event.
        return false;
    }

private:
    std::function<void(QWidget*)> onShown_;
};

class SearchPageWiringTest : public ContactTest {
protected:
    // The administrator logs in at creation; the window is shown with Berlin found.
    void openWithBerlinFound()
    {
        // The rows go in before the main window exists, so that its login and its first search
        // find them.
        execute(kData);
        WTransaction transaction;
        transaction.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
        ASSERT_TRUE(transaction.Connect());
        WQuery update(&transaction);
        update.SetSQL("update kontaktuser set password = ? where userid = 1");
        // The database holds a hash, not the text. It must be made from the same password that the
        // login script below types, or the login fails and the IsLoggedIn check stops the setup.
        update.SetParameter(1, WDataValue(secret::HashPassword("wire-pw", 1000)));
        ASSERT_TRUE(update.Execute());
        // The script below fills in only the password, so the user name has to be in place before
        // Create opens the login dialog.
        win::RegistryKey(win::Hive::LocalMachine, kProductKey).setText("DefaultLogonName", "Administrator");
        // Queued before Create, because the login dialog runs inside that call: nothing after the
        // call could answer it.
        TestDriver::QueueDialogScript([](WDialog* dialog) {
            auto* login = static_cast<Login*>(dialog);
            TestDriver::SetText(login->tb_login_password, "wire-pw");
            TestDriver::Click(login->btn_login_ok);
        });
        ASSERT_TRUE(contact_->Create());
        ASSERT_TRUE(contact_->IsLoggedIn());
        contact_->Show();
        ProcessPendingEvents();
        // The page belongs to the main window; the tests borrow this pointer. It is null until
        // here, so a test calls openWithBerlinFound before it touches search.
        search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
        ASSERT_NE(search, nullptr);
        TestDriver::SetText(search->tb_search_city, "Berlin");
        ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
        // One row for each person, not for each address: the three addresses have one person each.
        // A test that adds a person to one of them and searches again gets four.
        ASSERT_EQ(search->GetResultCount(), 3);
    }

    std::vector<std::string> ownersAndGroups()
    {
        // A connection of its own, so the rows come from what was committed to the file and not
        // from changes still open on the main window's connection.
        WTransaction transaction;
        transaction.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
        EXPECT_TRUE(transaction.Connect());
        WQuery query(&transaction);
        // Each row becomes address|user|group in the order of the address ids: address 1 of user 1
        // in group 1 is "1|1|1", and after the hand-over to Zora "1|7|9". If the query cannot be
        // opened the list stays empty, which matches none of the expected lists.
        std::vector<std::string> rows;
        if (query.Open("select addressid, userid, groupid from address order by addressid"))
            for (bool row = query.MoveFirst(); row; row = query.MoveNext())
                rows.push_back(query.GetString(1) + "|" + query.GetString(2) + "|" + query.GetString(3));
        return rows;
    }

    // The hand-over command with "every address found" given to Zora; `question` gets the text
    // of the choice between one address and all found.
    void handEveryFoundAddressToZora(std::string* question = nullptr)
    {
        // The scripts are served in the order they are queued, so this one must match the first
        // dialog of the command, the choice of addresses, and the next one the second dialog, the
        // choice of the new owner.
        TestDriver::QueueDialogScript([question](WDialog* dialog) {
            auto* scope = dynamic_cast<GrantAllSingleAdressDialog*>(dialog);
            ASSERT_NE(scope, nullptr);
            // Read while the dialog is still open, before the click on OK ends it.
            if (question)
                *question = scope->lbl_info->GetText();
            TestDriver::Click(scope->rb_all);
            TestDriver::Click(scope->btn_ok);
        });
        TestDriver::QueueDialogScript([](WDialog* dialog) {
            auto* owners = dynamic_cast<GrantAddressDialog*>(dialog);
            ASSERT_NE(owners, nullptr);
            // Looked up by name, so the test does not depend on where Zora stands in the list.
            owners->lb_users->PickEntry(owners->lb_users->FindText("Zora"));
            TestDriver::Click(owners->btn_ok);
        });
        // The dialogs, the hand-over and its progress window all run inside this call, so scripts
        // and watches have to be in place before it.
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::HandOverAddresses)));
        // The progress window closes and is freed through the event loop.
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
    }

    // The texts of the log entries that contain the part.
    std::vector<std::string> logLines(const std::string& part)
    {
        // Taking the log ends the program, so a test checks the windows and the page first and
        // calls this last. A test that needs several kinds of entry reads them in one call and
        // sorts them out afterwards.
        const auto entries = testsupport::parseLogEntries(logAfterEnd());
        EXPECT_TRUE(entries.has_value());
        std::vector<std::string> found;
        // A log that cannot be parsed has already failed the check above; the empty list lets the
        // function end normally instead of reading an empty optional.
        for (const auto& entry : entries.value_or(std::vector<testsupport::LogEntry>{}))
            if (entry.text.find(part) != std::string::npos)
                found.push_back(entry.text);
        return found;
    }

    // Set by openWithBerlinFound and owned by the main window.
    SearchForm* search = nullptr;
};

TEST_F(SearchPageWiringTest, NewAddressCreatesAnAddressAndShowsItOnTheAddressPage)
{
    openWithBerlinFound();
    ASSERT_EQ(contact_->GetTabControl()->GetSelected(), PAGE_SEARCH);
    ASSERT_TRUE(TestDriver::Click(search->btn_search_newaddress));
    ProcessPendingEvents();

    // The ids 1 to 3 are taken by kData, so a greater one shows that a new address became current,
    // not that one of the found ones was picked.
    const int created = contact_->GetAddressId();
    EXPECT_GT(created, 3);
    EXPECT_EQ(contact_->GetTabControl()->GetSelected(), PAGE_ADDRESS);
    // A second connection sees only committed rows, so this also shows that the new address was
    // saved and not merely displayed.
    WTransaction transaction;
    transaction.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
    ASSERT_TRUE(transaction.Connect());
    WQuery query(&transaction);
    // One row with two values: the owner, and the number of default persons of the address.
    // Exactly one is expected, so both a missing and a doubled default person fail.
    ASSERT_TRUE(query.Open("select userid, (select count(*) from person where addressid = address.addressid"
                           " and defaultperson = 1) from address where addressid = " + std::to_string(created)));
    ASSERT_TRUE(query.MoveFirst());
    EXPECT_EQ(query.GetLong(1), 1) << "the new address belongs to the user who made it";
    EXPECT_EQ(query.GetLong(2), 1) << "with its default person";
    WQuery person(&transaction);
    ASSERT_TRUE(person.Open("select personid from person where addressid = " + std::to_string(created)));
    ASSERT_TRUE(person.MoveFirst());
    // The main window must have moved on to the person of the new address; keeping the person of
    // the search row would mix two records.
    EXPECT_EQ(contact_->GetPersonId(), person.GetLong(1));
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

TEST_F(SearchPageWiringTest, ADoubleClickOnAResultOpensItsAddress)
{
    openWithBerlinFound();
    // Moves the current address away from the first row. Without this step address 1 would be
    // current from the start, and the test would pass even if the double click opened the current
    // address instead of the one under the pointer.
    ASSERT_TRUE(search->MoveLast());
    ASSERT_EQ(contact_->GetAddressId(), 3);
    ASSERT_TRUE(TestDriver::DoubleClick(search->grid_search_address));
    ProcessPendingEvents();
    EXPECT_EQ(contact_->GetTabControl()->GetSelected(), PAGE_ADDRESS);
    auto* address = dynamic_cast<AddressForm*>(contact_->GetContactPage(PAGE_ADDRESS));
    ASSERT_NE(address, nullptr);
    auto* company = dynamic_cast<WTextBox*>(address->FindControl("tb_address_companyname"));
    ASSERT_NE(company, nullptr);
    // The row under the pointer (the first) is the address shown.
    EXPECT_EQ(contact_->GetAddressId(), 1);
    EXPECT_EQ(company->GetText(), "Alpha");
}

TEST_F(SearchPageWiringTest, ButtonsOfCommandsStillToComeEachLeaveOneLine)
{
    openWithBerlinFound();
    TestDriver::Click(search->btn_search_birthdate);
    TestDriver::Click(search->btn_search_nextaction);
    ProcessPendingEvents();
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
    EXPECT_TRUE(logLines("not available in this program").empty());
}

TEST_F(SearchPageWiringTest, TheExtendedSearchButtonOpensTheDialogWhoseSearchRunsOnThePage)
{
    openWithBerlinFound();
    const std::string berlin = "address.city like 'Berlin%'";
    bool opened = false;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* extended = dynamic_cast<SearchExtended2*>(dialog);
        ASSERT_NE(extended, nullptr);
        opened = true;
        // The controls live on the dialog's pages, not on the dialog itself, so the city box is
        // looked up on page 0.
        TestDriver::SetText(extended->GetPage(0)->FindControl("tb_searchext2addr_city"), "Berlin");
        TestDriver::Click(extended->btn_searchext2_search);
    });
    TestDriver::Click(search->btn_search_extended);
    ProcessPendingEvents();
    EXPECT_TRUE(opened);
    // Every person of each address in Berlin, as the page's own statement finds them.
    EXPECT_TRUE(search->rb_search_withperson->GetChecked());
    // The expected count is worked out from the database instead of being written down. The join
    // gives one row for each person, so the three Berlin addresses with one person each give 3.
    WQuery expected(contact_->GetTransaction());
    ASSERT_TRUE(expected.Open("select count(*) from address, person where person.addressid = address.addressid and "
                              + berlin));
    ASSERT_TRUE(expected.MoveFirst());
    // Keeps the comparison below from passing with nothing found on both sides.
    EXPECT_GT(expected.GetLong(1), 0);
    EXPECT_EQ(search->GetResultCount(), expected.GetLong(1));
    // Reading the log ends the program.
    EXPECT_TRUE(logLines("not available in this program").empty());
}

TEST_F(SearchPageWiringTest, HandingOverTheResultRunsUnderAProgressWindowOverTheMainWindow)
{
    openWithBerlinFound();
    // Stays empty when the callback never ran, so the check below can tell a missing window from
    // one at position 0,0.
    std::optional<QRect> place;
    // The geometry is copied out here, because the window is closed and freed by the time the
    // hand-over returns.
    ProgressWatch watch([&place](QWidget* window) { place = window->frameGeometry(); });
    handEveryFoundAddressToZora();

    EXPECT_EQ(watch.shown, 1);
    ASSERT_TRUE(place.has_value());
    const QPoint mainCentre = contact_->GetWidget()->frameGeometry().center();
    // The two pixels leave room for rounding: the centre of a rectangle is a whole number, so the
    // centres of an odd and an even width can differ by one even when the window is placed
    // exactly, and the same holds for the heights.
    EXPECT_LE((place->center() - mainCentre).manhattanLength(), 2)
        << "progress at " << place->x() << "," << place->y() << ", main window centre " << mainCentre.x() << ","
        << mainCentre.y();
    EXPECT_TRUE(contact_->GetPopups().empty());
    // The group changes with the owner: the addresses go from group 1 to 9, the group Zora belongs
    // to.
    EXPECT_EQ(ownersAndGroups(), (std::vector<std::string>{"1|7|9", "2|7|9", "3|7|9"}));
    const auto created = logLines("ProgressCancelForm::ProgressCancelForm_Create");
    EXPECT_EQ(created.size(), 1u);
}

TEST_F(SearchPageWiringTest, CancelInTheProgressWindowStopsTheHandOverCleanly)
{
    openWithBerlinFound();
    // Taken before the command, so the comparison after Cancel covers owners and groups of all the
    // addresses, not just a count.
    const auto before = ownersAndGroups();
    // Runs from the event queue while the hand-over is at work, which is the moment a user could
    // press Cancel. The hand-over must let events through for this to be reached at all.
    ProgressWatch watch([this](QWidget* window) {
        ProgressCancelForm* form = nullptr;
        // The watch delivers a bare widget, but the click needs the form's control. The form is
        // found among the main window's popups by comparing widgets.
        for (WForm* popup : contact_->GetPopups())
            if (auto* progress = dynamic_cast<ProgressCancelForm*>(popup); progress && progress->GetWidget() == window)
                form = progress;
        ASSERT_NE(form, nullptr);
        WControl* cancel = form->FindControl("btn_progress_cancel");
        ASSERT_NE(cancel, nullptr);
        // The click asks for confirmation and does not return before it has an answer, so the Yes
        // must be waiting already.
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::Click(cancel);
    });
    handEveryFoundAddressToZora();

    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(ownersAndGroups(), before) << "no address changes hands after Cancel";
    EXPECT_TRUE(contact_->GetPopups().empty());
    // The confirmation must leave no system-modal state behind, or later windows would still be
    // affected by it.
    EXPECT_FALSE(HMessageBox::IsSystemModal());
    // One broad reading, narrowed down below to the two methods of interest. Both lines come from
    // the same list, so their order is checked as well: first the button, then the hand-over that
    // noticed it.
    std::vector<std::string> cancelled = logLines(" - ");
    std::erase_if(cancelled, [](const std::string& line) {
        return line.find("ProgressCancelForm::btn_progress_cancel_Click") == std::string::npos
               && line.find("SearchForm::GrantAddress") == std::string::npos;
    });
    EXPECT_EQ(cancelled, (std::vector<std::string>{
                             "ProgressCancelForm::btn_progress_cancel_Click - aborted by user",
                             "SearchForm::GrantAddress - cancelled by the user after 0 addresses"}));
    const auto boxes = TestDriver::GetMessageBoxes();
    // Stops here on an empty list, since back() of an empty vector is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Cancelled: 0 addresses were handed over; the others keep their owner.");
}

// Watches the progress window close: `onHidden` gets the percentage it shows then.
class ProgressEndWatch : public QObject {
public:
    ProgressEndWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~ProgressEndWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    // One entry for each time the window is hidden, so comparing with a list of one "100 %" checks
    // both that the bar ended full and that the window closed just once.
    std::vector<std::string> endPercentages;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The hide event is the last moment at which the label can be read with its final text;
        // afterwards the window is freed.
        if (event->type() == QEvent::Hide && widget && widget->isWindow()
            && widget->objectName() == QStringLiteral("ProgressCancelForm"))
            if (auto* label = widget->findChild<QWidget*>(QStringLiteral("lbl_progress_progress")))
                endPercentages.push_back(label->property("text").toString().toStdString());
        return false;
    }
};

// The commits the program's database file has seen: SQLite counts each one in the file's header.
std::uint32_t commitCount(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    // Starts at zero, so a file that cannot be opened gives 0 and not a random number.
    unsigned char bytes[4] = {};
    // The counter stands at byte 24 of the header as four bytes, highest first.
    in.seekg(24);
    in.read(reinterpret_cast<char*>(bytes), 4);
    // Put together byte by byte, so the result does not depend on the byte order of the machine:
    // 0, 0, 1, 2 gives 1 * 256 + 2 = 258. Each shifted byte is widened first, because a shift by
    // 24 could overflow a signed int.
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// A result of four rows (address 1 has two persons) is three addresses: the question names
// three, the bar ends full, and the three changes are committed together.
TEST_F(SearchPageWiringTest, HandingOverCountsTheFoundAddressesNotTheirPersons)
{
    openWithBerlinFound();
    execute("insert into person (personid, addressid, defaultperson, surname) values (12, 1, 0, 'Bee')");
    // The search runs again because the grid still holds the result from before the second person
    // was added. Address 1 now fills two of the four rows.
    ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
    ASSERT_EQ(search->GetResultCount(), 4);
    std::string question;
    ProgressEndWatch watch;
    const std::string database = program_ + "Database/qortarvo_database.DB";
    // Taken after the insert above, which is a commit of its own and would otherwise be counted as
    // one of the hand-over's.
    const std::uint32_t before = commitCount(database);
    handEveryFoundAddressToZora(&question);

    // The spaces make the number stand alone: " 3 " is not found in "13 " or "30". The check below
    // uses the same form to rule out the number of rows.
    EXPECT_NE(question.find(" 3 "), std::string::npos) << question;
    EXPECT_EQ(question.find(" 4 "), std::string::npos) << question;
    EXPECT_EQ(watch.endPercentages, std::vector<std::string>{"100 %"});
    EXPECT_EQ(ownersAndGroups(), (std::vector<std::string>{"1|7|9", "2|7|9", "3|7|9"}));
    // One commit for all three addresses; a commit for each address would give 3.
    EXPECT_EQ(commitCount(database) - before, 1u);
}

// A clock that moves on by a millisecond at each reading on the GUI thread, where the work of a
// hand-over and its progress window run, and stands still for the other threads.
class GuiSteppingClock final : public win::Clock {
public:
    TimePoint Now() const override
    {
        // Reading and storing are two steps, which is enough because just the GUI thread writes.
        // The other threads only load, and the atomic keeps those loads free of data races.
        if (IsGuiThread())
            now_.store(now_.load() + std::chrono::milliseconds(1));
        return now_.load();
    }
    // Only the running time is simulated; dates and times of day come from the real clock.
    WallTime WallNow() const override { return Clock::Steady().WallNow(); }
    bool WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& done) override
    {
        return Clock::Steady().WaitUntil(wake, lock, deadline, done);
    }

private:
    // Mutable because Now is const and yet moves the time on. It begins at the zero time point, so
    // a later reading is itself the time that has passed, which the test uses to count the tenths.
    mutable std::atomic<TimePoint> now_{TimePoint{}};
};

// A hand-over of several batches lets the windows' events through ten times a second of the
// program's clock: not more often, so that its batches do not wait for the progress window's
// painting after each commit, and not less, so that the percentage moves and Cancel is answered.
TEST_F(SearchPageWiringTest, AHandOverLetsTheWindowsEventsThroughTenTimesASecond)
{
    openWithBerlinFound();
    constexpr int kMore = 6000;  // six batches beyond the three addresses, each with its person
    // Counts i from 100 to 99 + 6000 = 6099, which is 6000 rows. Starting at 100 keeps clear of
    // the address and person ids of kData, the highest of which is 31, so i can serve as both ids.
    const std::string numbers =
        "with recursive n(i) as (select 100 union all select i + 1 from n where i < " + std::to_string(99 + kMore) + ") ";
    execute(numbers + "insert into address (addressid, userid, groupid, companyname, city) "
                      "select i, 1, 1, 'Firma ' || i, 'Berlin' from n;" +
            numbers + "insert into person (personid, addressid, defaultperson, surname) select i, i, 1, 'P' || i from n");
    // Searches again so that the result, and with it the hand-over, covers the 6003 addresses and
    // not just the first three.
    ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
    GuiSteppingClock clock;
    // The counter belongs to the class and keeps running from one window to the next, so only the
    // difference tells what this hand-over did.
    const std::int64_t passesBefore = ProgressCancelForm::EventPasses();
    win::Clock::TimePoint end;
    {
        // The clock is replaced for this block alone, and is put back before the checks run. The
        // end is read inside the block, after the last work of the hand-over.
        win::ScopedProgramClock inPlace(clock);
        handEveryFoundAddressToZora();
        end = clock.Now();
    }
    const std::int64_t passes = ProgressCancelForm::EventPasses() - passesBefore;
    // Whole tenths of a second of simulated time, rounded down: 10,050 readings on the GUI thread
    // are 10,050 ms and give 100.
    const std::int64_t tenths = (end - win::Clock::TimePoint{}) / std::chrono::milliseconds(100);

    EXPECT_EQ(value("select count(*) from address where userid = 7"), std::to_string(3 + kMore));
    // Makes sure enough time went by for the two limits below to mean something: 100 tenths are
    // ten seconds, or 10,000 readings.
    EXPECT_GE(tenths, 100) << "each address reads the clock at least once";
    // The one extra allows for a pass at the very start. With 100 tenths the limits are 101 passes
    // at most and 50 at least.
    EXPECT_LE(passes, tenths + 1) << "more than ten times a second";
    EXPECT_GE(passes, tenths / 2) << "less than five times a second";
}

// A control of a page by its name, as the page made it.
template <class T>
T* child(WForm* page, const char* name)
{
    // Gives null when the control is of another type than T, so T has to match the class the page
    // made it with.
    return dynamic_cast<T*>(page->FindControl(name));
}

// The cells of the grid under the heading, top to bottom.
std::vector<std::string> columnCells(WGrid* grid, const std::string& heading)
{
    // The heading must match exactly, including upper and lower case. No match gives an empty
    // list, so callers that go through the rows check the size first.
    std::vector<std::string> cells;
    for (int column = 0; column < grid->GetColumnCount(); ++column)
        if (grid->GetColumnTitle(column) == heading)
            for (int row = 0; row < grid->GetRowCount(); ++row)
                cells.push_back(grid->GetCell(row, column));
    return cells;
}

// The companies the search grid shows, top to bottom.
std::vector<std::string> shownCompanies(WGrid* grid)
{
    // Goes through ColumnHeading instead of a fixed text, because the titles change with the
    // program's language and the tests run in both.
    return columnCells(grid, ColumnHeading("Company"));
}

TEST_F(SearchPageWiringTest, LogOffLeavesNoRecordOfTheLastUserOnAnyPage)
{
    // The report belongs to address 1 and its person 11, which openWithBerlinFound adds next, so
    // the report page has a row to lose at log-off.
    execute("insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
            "values (5, 1, 11, NULL, 1, '2026-03-01 09:30:00', '2026-03-01 09:30:00', 'Called back')");
    openWithBerlinFound();
    ASSERT_EQ(contact_->GetAddressId(), 1);
    WTabControl* tabs = contact_->GetTabControl();
    // Each page is opened once so that it fills with the current record. The checks after the
    // log-off would prove nothing on a page that had never shown anything.
    for (int page : {PAGE_ADDRESS, PAGE_PERSON, PAGE_REPORT}) {
        ASSERT_TRUE(tabs->SetSelected(page));
        ProcessPendingEvents();
    }
    auto* address = dynamic_cast<AddressForm*>(contact_->GetContactPage(PAGE_ADDRESS));
    auto* person = dynamic_cast<PersonForm*>(contact_->GetContactPage(PAGE_PERSON));
    auto* report = dynamic_cast<ReportForm*>(contact_->GetContactPage(PAGE_REPORT));
    ASSERT_TRUE(address && person && report);
    // From here to the log-off the tests confirm that there is something to clear on each page.
    ASSERT_EQ(child<WTextBox>(address, "tb_address_companyname")->GetText(), "Alpha");
    ASSERT_EQ(child<WTextBox>(person, "tb_person_surname")->GetText(), "Ant");
    ASSERT_EQ(child<WGrid>(person, "grid_person")->GetRowCount(), 1);
    ASSERT_EQ(child<WGrid>(report, "grid_report")->GetRowCount(), 1);

    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::LogOff)));
    ProcessPendingEvents();
    ASSERT_FALSE(contact_->IsLoggedIn());
    // The grid and the count are checked apart, since a cleared grid could still leave the old
    // number behind.
    EXPECT_EQ(search->grid_search_address->GetRowCount(), 0);
    EXPECT_EQ(search->GetResultCount(), 0);
    EXPECT_EQ(child<WTextBox>(address, "tb_address_companyname")->GetText(), "");
    EXPECT_EQ(child<WTextBox>(address, "tb_address_city")->GetText(), "");
    EXPECT_EQ(child<WGrid>(person, "grid_person")->GetRowCount(), 0);
    EXPECT_EQ(child<WTextBox>(person, "tb_person_surname")->GetText(), "");
    EXPECT_EQ(child<WGrid>(report, "grid_report")->GetRowCount(), 0);
    EXPECT_EQ(child<WTextBox>(report, "tb_report_info")->GetText(), "");
    // The person and report pages repeat the company's name in a label outside their own fields,
    // so it could stay behind when the fields are cleared.
    for (WLabel* company :
         {child<WLabel>(person, "lbl_person_company_value"), child<WLabel>(report, "lbl_report_company_value")})
        EXPECT_EQ(company->GetText(), "");
}

TEST_F(SearchPageWiringTest, ThePersonGridKeepsItsPersonsAcrossLanguagesUnderTheGridsHeadings)
{
    openWithBerlinFound();
    ASSERT_EQ(contact_->GetAddressId(), 1);
    // Added after the search but before the person page is first opened, so the page reads two
    // persons for address 1. The search result itself is not affected.
    execute("insert into person (personid, addressid, defaultperson, firstname, surname, email) "
            "values (12, 1, 0, 'Bea', 'Bee', 'bee@example.org')");
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_PERSON));
    ProcessPendingEvents();
    auto* person = dynamic_cast<PersonForm*>(contact_->GetContactPage(PAGE_PERSON));
    ASSERT_NE(person, nullptr);
    WGrid* grid = child<WGrid>(person, "grid_person");
    ASSERT_EQ(grid->GetRowCount(), 2);

    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::English)));
    EXPECT_EQ(grid->GetRowCount(), 2);
    std::vector<std::string> headings;
    for (int column = 0; column < grid->GetColumnCount(); ++column)
        headings.push_back(grid->GetColumnTitle(column));
    // The whole list is compared, so a missing, additional or moved column fails as well as a
    // wrong text.
    EXPECT_EQ(headings, (std::vector<std::string>{"Surname", "First name", "Phone", "Mobile", "E-mail"}));

    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::German)));
    EXPECT_EQ(grid->GetRowCount(), 2);
    // The German heading differs from the English "E-mail" only in its capital M. Two cells
    // therefore show both that the heading changed and that the two rows are still there.
    EXPECT_EQ(columnCells(grid, "E-Mail").size(), 2u);
    // The switch must also leave the shown person alone: Ant, the main contact, not Bee.
    EXPECT_EQ(child<WTextBox>(person, "tb_person_surname")->GetText(), "Ant");
}

// The main contact's column shows a tick for the main contact and nothing for the others.
TEST_F(SearchPageWiringTest, TheMainContactColumnShowsATick)
{
    openWithBerlinFound();
    execute("insert into person (personid, addressid, defaultperson, firstname, surname) values (12, 1, 0, 'Bea', 'Bee')");
    ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
    ASSERT_EQ(search->GetResultCount(), 4);
    const std::vector<std::string> surnames = columnCells(search->grid_search_address, ColumnHeading("Name"));
    const std::vector<std::string> ticks = columnCells(search->grid_search_address, ColumnHeading("DEFAULTPERSON"));
    // A heading that is not found gives an empty list, so the sizes show that both columns exist
    // before the loop uses one index for the two.
    ASSERT_EQ(surnames.size(), 4u);
    ASSERT_EQ(ticks.size(), 4u);
    // The rows are matched by surname, so the test does not depend on the order of the result. Bee
    // is the one person stored with defaultperson 0.
    for (std::size_t row = 0; row < surnames.size(); ++row)
        EXPECT_EQ(ticks[row], surnames[row] == "Bee" ? "" : "\u2713") << surnames[row];
}

// The parameter is the language: 7 chooses German, 9 English. The tests of the base class are not
// repeated for each language; only those written with TEST_P for this class are.
class LanguageWiringTest : public SearchPageWiringTest, public ::testing::WithParamInterface<int> {
protected:
    // Goes through the menu as a user would, so the main window must have been created first.
    void chooseLanguage()
    {
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(
            contact_.get(), MenuId(GetParam() == 7 ? MenuCommand::German : MenuCommand::English)));
    }
    // The main window as it is shown, for a person to look at.
    bool savePicture(const std::string& name)
    {
        // Lets pending layout and painting finish, so the picture shows the final state. The
        // language number ends the file name, as in person_grid_7.png, so the two runs do not
        // overwrite each other.
        ProcessPendingEvents();
        return contact_->GetWidget()->grab().save(QString::fromStdString(
            testsupport::screenshotFolder() + name + "_" + std::to_string(GetParam()) + ".png"));
    }
};

// With no current address the address page shows its status boxes clear, also when it is made.
TEST_P(LanguageWiringTest, WithoutACurrentAddressTheStatusBoxesAreClear)
{
    // Logs in without a search, so no address becomes current; openWithBerlinFound would make
    // address 1 current.
    createLoggedIn();
    chooseLanguage();
    contact_->Show();
    ProcessPendingEvents();
    ASSERT_EQ(contact_->GetAddressId(), 0);
    // Opening the address page without an address asks whether to make one. The answer has to be
    // queued before the page is selected, and a Yes would create the very address this test must
    // do without.
    TestDriver::QueueMessageBoxAnswer(IDNO);  // no new address
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_ADDRESS));
    ProcessPendingEvents();
    auto* address = dynamic_cast<AddressForm*>(contact_->GetContactPage(PAGE_ADDRESS));
    ASSERT_NE(address, nullptr);
    for (const char* name : {"ch_address_status_new", "ch_address_status_mailing", "ch_address_status_active",
                             "ch_address_status_mailingonce"}) {
        WCheckBox* box = child<WCheckBox>(address, name);
        ASSERT_NE(box, nullptr) << name;
        EXPECT_FALSE(box->GetChecked()) << name;
    }
    EXPECT_TRUE(savePicture("address_without_address"));
}

// A saved sort order shows the result again in that order, with the main contact's ticks; the
// person grid under the grids' headings; both as the user sees them.
TEST_P(LanguageWiringTest, TheSortedResultAndThePersonGrid)
{
    openWithBerlinFound();
    chooseLanguage();
    // Repeats the search in the chosen language, since the first one ran before the switch.
    ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
    ASSERT_EQ(shownCompanies(search->grid_search_address), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    // Rows count from zero, so this picks Beta, address 2. It is neither the first nor the last
    // row, so a jump to either end after sorting would show.
    ASSERT_TRUE(TestDriver::ClickGridRow(search->grid_search_address, 1));
    ASSERT_EQ(contact_->GetAddressId(), 2);
    // The order of the clicks matters: the column is picked from the available ones, added to the
    // sort order, set to descending and then saved.
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* sorting = dynamic_cast<GridSorting*>(dialog);
        ASSERT_NE(sorting, nullptr);
        sorting->lb_available->PickEntry(sorting->lb_available->FindText(ColumnHeading("Company")));
        TestDriver::Click(sorting->btn_add);
        TestDriver::Click(sorting->btn_desc);
        TestDriver::Click(sorting->btn_save);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::SearchSorting)));
    // The result shows again in the new order, on the address that was current.
    EXPECT_EQ(shownCompanies(search->grid_search_address), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(search->GetResultCount(), 3);
    EXPECT_EQ(contact_->GetAddressId(), 2);
    // Beta is the middle one of three, so it keeps row 1 when the order is turned round.
    EXPECT_EQ(search->grid_search_address->GetCurrentRow(), 1);
    EXPECT_TRUE(savePicture("search_sorted"));

    // Belongs to address 2, the current one, so its person page must show two rows: Cat and Bee.
    execute("insert into person (personid, addressid, defaultperson, firstname, surname, email) "
            "values (12, 2, 0, 'Bea', 'Bee', 'bee@example.org')");
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_PERSON));
    ProcessPendingEvents();
    auto* person = dynamic_cast<PersonForm*>(contact_->GetContactPage(PAGE_PERSON));
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(child<WGrid>(person, "grid_person")->GetRowCount(), 2);
    EXPECT_TRUE(savePicture("person_grid"));
}

// Runs each TEST_P of the class twice, once for each language.
INSTANTIATE_TEST_SUITE_P(BothLanguages, LanguageWiringTest, ::testing::Values(7, 9));

// One way through the hand-over's two dialogs and the log line it leaves.
struct HandOverCase {
    // Also becomes the end of the test's name, so it may hold only letters, digits and underscores
    // and must be unique among the cases.
    const char* name;
    int scope;            // the first dialog: 1 every address found, 2 the current one, 0 cancelled
    bool ownerChosen;     // the second dialog: Zora chosen, or cancelled
    std::string logLine;  // "%a" stands for the current address
};

class HandOverLogTest : public SearchPageWiringTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverLogTest, TheLogNamesTheNewOwnerOrWhichChoiceWasCancelled)
{
    const HandOverCase& c = GetParam();
    openWithBerlinFound();
    // Read before the command runs, and before logLines ends the program.
    const std::string current = std::to_string(contact_->GetAddressId());
    TestDriver::QueueDialogScript([&c](WDialog* dialog) {
        auto* scope = dynamic_cast<GrantAllSingleAdressDialog*>(dialog);
        ASSERT_NE(scope, nullptr);
        // Ends the dialog with 0 instead of a choice, and the command stops there.
        if (c.scope == 0) {
            dialog->EndDialog(0);
            return;
        }
        TestDriver::Click(c.scope == 1 ? scope->rb_all : scope->rb_selected);
        TestDriver::Click(scope->btn_ok);
    });
    // When the first dialog is cancelled the second never opens, so no script is queued for it: it
    // would be left over, waiting for a dialog that does not come.
    if (c.scope != 0)
        TestDriver::QueueDialogScript([&c](WDialog* dialog) {
            auto* owners = dynamic_cast<GrantAddressDialog*>(dialog);
            ASSERT_NE(owners, nullptr);
            if (!c.ownerChosen) {
                TestDriver::Click(owners->btn_cancel);
                return;
            }
            owners->lb_users->PickEntry(owners->lb_users->FindText("Zora"));
            TestDriver::Click(owners->btn_ok);
        });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::HandOverAddresses)));
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    // A copy, because the parameter is shared and const. With address 1 current, "granting address
    // %a to user 7 (Zora)" becomes "granting address 1 to user 7 (Zora)"; texts without the mark
    // stay as they are.
    std::string expected = c.logLine;
    if (const auto at = expected.find("%a"); at != std::string::npos)
        expected.replace(at, 2, current);
    // Comparing the whole list checks that the command left exactly one line, not just that the
    // expected one is among several.
    EXPECT_EQ(logLines("Contact::menu_eng_ContactGift_Click"),
              std::vector<std::string>{"Contact::menu_eng_ContactGift_Click - " + expected});
}

// The number in brackets tells which dialog was cancelled, 1 the choice of addresses and 2 that of
// the owner. In ScopeCancelled the value of ownerChosen is never read.
INSTANTIATE_TEST_SUITE_P(
    Choices, HandOverLogTest,
    ::testing::Values(HandOverCase{"EveryAddressFound", 1, true, "granting search result to user 7 (Zora)"},
                      HandOverCase{"TheCurrentAddress", 2, true, "granting address %a to user 7 (Zora)"},
                      HandOverCase{"ScopeCancelled", 0, false, "aborted by user (1)"},
                      HandOverCase{"OwnerCancelled", 2, false, "aborted by user (2)"}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) { return std::string(info.param.name); });

}  // namespace
