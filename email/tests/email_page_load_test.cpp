// Loading the mails of an address on the page: the person's mail addresses split at blanks but
// the free field not at semicolons, a load stopped by another address never shows its rows, a
// load that finds nothing shows the count 0, a reload whose list lacks the shown mail moves no
// row, a jump to a person's address from an address list, and the references wizard opened
// from an entry with the mail's own address.
#include "email/tests/email_page_fixture.h"

#include "email/references/references_wizard.h"
#include "platform/forms/testdriver.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

using emailtest::EmailPageTest;
using emailtest::pump;
using emailtest::pumpUntil;

std::vector<std::string> subjects(WGrid* grid)
{
    std::vector<std::string> texts;
    for (int row = 0; row < grid->GetRowCount(); ++row)
        texts.push_back(grid->GetCell(row, 3));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Mails 100 to last, all from martin@fink.de, so that address 100's load reports progress.
std::string manyMailsSql(int last)
{
    const std::string numbers =
        "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(last) + ") ";
    return numbers + "INSERT INTO email (emailid, createdate, text_ascii, subject) "
                     "SELECT i, '2023-06-01 10:00:00', '', 'Viele' FROM n;" +
           numbers + "INSERT INTO EmailAdrRel SELECT i, 10, 1 FROM n;";
}

// Records the subject of every row the grid gains, in order.
bool recordInsertedRows(WGrid* grid, std::vector<std::string>& inserted)
{
    auto* view = qobject_cast<QTableView*>(grid->GetWidget());
    if (!view)
        return false;
    QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, view,
                     [grid, &inserted](const QModelIndex&, int first, int last) {
                         for (int row = first; row <= last; ++row)
                             inserted.push_back(grid->GetCell(row, 3));
                     });
    return true;
}

TEST_F(EmailPageTest, EmailSplitsAtBlanksButTheFreeFieldNotAtItsSemicolon)
{
    exec("UPDATE PERSON SET EMAIL = EMAIL || ' boss@fink.de' WHERE PERSONID = 200;"
         "INSERT INTO EmailAdr VALUES (16, 'boss@fink.de'), (17, 'a@fink.de'), (18, 'a@fink.de;b@fink.de');"
         "INSERT INTO email (emailid, createdate, text_ascii, subject) VALUES (5, '2024-05-01 10:00:00', '', 'Blank'),"
         " (6, '2024-05-02 10:00:00', '', 'Semicolon'), (7, '2024-05-03 10:00:00', '', 'Whole field');"
         "INSERT INTO EmailAdrRel VALUES (5, 16, 1), (6, 17, 2), (7, 18, 3);");
    selectAddress(100);
    EXPECT_EQ(subjects(grid()), (std::vector<std::string>{"<b>Bestellung</b>", "Angebot", "Blank", "Rechnung",
                                                          "Whole field"}));
}

// The first load's events are still queued when the next address is selected: the stop joins
// its thread, and none of its rows ever reaches the grid.
TEST_F(EmailPageTest, LoadStoppedByAnotherAddressNeverShowsItsRows)
{
    exec(manyMailsSql(3099));
    page_->ClearEmailList();
    std::vector<std::string> inserted;
    ASSERT_TRUE(recordInsertedRows(grid(), inserted));
    services_->SetAddressId(100);
    page_->GotSelected();
    pump();  // whatever of the first load arrived is shown
    const std::size_t before = inserted.size();
    services_->LogLines();
    selectAddress(101);
    ASSERT_EQ(grid()->GetRowCount(), 1);
    EXPECT_EQ(grid()->GetCell(0, 3), "Nachbar");
    for (std::size_t i = before; i < inserted.size(); ++i)
        EXPECT_EQ(inserted[i], "Nachbar") << "row " << i << " of the stopped load was shown";
    for (const std::string& line : services_->LogLines())
        EXPECT_EQ(line.find("did not end in time"), std::string::npos) << line;
}

// The first load is held, mid-way and with rows shown, in its log line after the mail
// statement until the page starts to wait for it: the stop of the next selection finds it
// running and joins it at once (its end is logged before the next load starts, no time-out),
// and none of its rows reaches the grid after the switch. The test waits on events only.
TEST_F(EmailPageTest, LoadStoppedMidWayIsJoinedByTheStopAndShowsNoneOfItsRows)
{
    exec(manyMailsSql(1099));
    page_->ClearEmailList();
    std::vector<std::string> inserted;
    ASSERT_TRUE(recordInsertedRows(grid(), inserted));
    struct Watch {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false, waiting = false;
    };
    auto watch = std::make_shared<Watch>();
    services_->SetLogWatch([watch](std::string_view line) {
        std::unique_lock lock(watch->mutex);
        if (line.find("EmailForm::BuildEmailList - ") != std::string_view::npos &&
            line.find(" emails found") != std::string_view::npos) {
            watch->held = true;
            watch->changed.wait(lock, [&] { return watch->waiting; });
        } else if (line == "EmailForm::TerminateLoadEmails - waiting for thread") {
            watch->waiting = true;
            watch->changed.notify_all();
        }
    });
    services_->SetAddressId(100);
    page_->GotSelected();
    ASSERT_TRUE(pumpUntil([&] {
        std::lock_guard lock(watch->mutex);
        return watch->held && !inserted.empty();
    }));
    ASSERT_TRUE(page_->IsLoading());
    const std::size_t before = inserted.size();
    const std::size_t logged = services_->LogLines().size();
    selectAddress(101);
    services_->SetLogWatch(nullptr);
    ASSERT_EQ(grid()->GetRowCount(), 1);
    EXPECT_EQ(grid()->GetCell(0, 3), "Nachbar");
    for (std::size_t i = before; i < inserted.size(); ++i)
        EXPECT_EQ(inserted[i], "Nachbar") << "row " << i << " of the stopped load was shown";
    std::vector<std::string> lines = services_->LogLines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(logged));
    // The held thread ends inside the stop, before the next load starts: aborted, or ended just
    // before its stop flag was set (then its events are stale and dropped, as checked above).
    const auto wait = std::find(lines.begin(), lines.end(), "4 EmailForm::TerminateLoadEmails - waiting for thread");
    const auto ended = std::find_if(wait, lines.end(), [](const std::string& line) {
        return line.rfind("4 EmailForm::LoadEmailThread - thread ended, ", 0) == 0;
    });
    const auto next = std::find(wait, lines.end(), "4 EmailForm::LoadEmailThread - thread started");
    ASSERT_NE(next, lines.end());
    EXPECT_LT(ended, next);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("did not end in time"), std::string::npos) << line;
}

TEST_F(EmailPageTest, LoadFindingNothingShowsTheCountZero)
{
    exec("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (102, 1, 1, 'Stille GmbH');"
         "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, FIRSTNAME, SURNAME, EMAIL) VALUES "
         "(400, 102, 1, 'Stefan', 'Still', 'still@stille.de');");
    selectAddress(102);
    EXPECT_EQ(grid()->GetRowCount(), 0);
    EXPECT_EQ(text("lbl_email_emailcount"), "0 E-Mails");
    EXPECT_EQ(text("tb_email_textascii"), "");
}

// The shown mail is gone when the page loads again: the end of the load moves no row, so no
// row is current and no mail is shown (none is marked without being shown).
TEST_F(EmailPageTest, ReloadWithoutTheShownMailMovesNoRow)
{
    showRow(2);
    ASSERT_EQ(page_->CurrentMailId(), 1u);
    exec("DELETE FROM EmailAdrRel WHERE EmailID = 1; DELETE FROM email WHERE emailid = 1;");
    selectAddress(100);
    EXPECT_EQ(grid()->GetRowCount(), 2);
    EXPECT_EQ(grid()->GetCurrentRow(), -1);
    EXPECT_EQ(page_->CurrentMailId(), 0u);
    EXPECT_EQ(text("tb_email_textascii"), "");

    showRow(1);  // the mail that stays is shown again after a reload
    const std::uint32_t shown = page_->CurrentMailId();
    selectAddress(100);
    EXPECT_EQ(page_->CurrentMailId(), shown);
}

TEST_F(EmailPageTest, DoubleClickOnAPersonEntryMakesItsAddressCurrentAndReloads)
{
    exec("INSERT INTO EmailAdrRel VALUES (2, 12, 3);");  // the neighbour's person in copy
    selectAddress(100);
    showRow(0);
    ASSERT_EQ(page_->CurrentMailId(), 2u);
    ASSERT_EQ(items("lb_email_cc"), std::vector<std::string>{"Nachbar AG, Muster, Max"});
    list("lb_email_cc")->PickEntry(0);
    list("lb_email_cc")->FireEvent(WEvent::DoubleClick);
    ASSERT_TRUE(pumpUntil([this] { return !page_->IsLoading() && text("lbl_email_emailcount") == "2 E-Mails"; }));
    EXPECT_EQ(services_->GetAddressId(), 101);
    EXPECT_EQ(services_->GetPersonId(), 300);
    EXPECT_EQ(subjects(grid()), (std::vector<std::string>{"<b>Bestellung</b>", "Nachbar"}));
    EXPECT_EQ(page_->CurrentMailId(), 2u);  // the mail stays shown

    showRow(0);
    ASSERT_EQ(items("lb_email_to"), std::vector<std::string>{"fremd@x.de"});
    list("lb_email_to")->PickEntry(0);
    list("lb_email_to")->FireEvent(WEvent::DoubleClick);
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, messages_.GetMessage("email_noperson"));
    EXPECT_EQ(services_->GetAddressId(), 101);
}

TEST_F(EmailPageTest, RightClickHandsTheWizardTheMailAddressAndReloadsAfterARemoval)
{
    page_->SetHooks({});  // the page runs the references wizard itself
    showRow(0);
    ASSERT_EQ(page_->CurrentMailId(), 2u);
    ASSERT_EQ(items("lb_email_from"), std::vector<std::string>{"Holzbau Fink, Fink, Martin"});
    list("lb_email_from")->PickEntry(0);
    std::string address, field;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* wizard = dynamic_cast<EmailArchiveReferencesWizard*>(dialog);
        ASSERT_NE(wizard, nullptr);
        ProcessPendingEvents();
        address = wizard->emailAddress;
        field = wizard->headerField;
        TestDriver::Click(wizard->page1.rb_removeaddress);
        TestDriver::PressWizardButton(wizard, WWizardButton::Next);
        ProcessPendingEvents();
        TestDriver::PressWizardButton(wizard, WWizardButton::Finish);
    });
    ASSERT_TRUE(TestDriver::RightClick(list("lb_email_from")));
    // The entry shows the person; the wizard gets the mail's own address and field.
    EXPECT_EQ(address, "martin@fink.de");
    EXPECT_EQ(field, "from");
    EXPECT_EQ(db("SELECT COUNT(*) FROM EmailAdrRel WHERE EmailID = 2 AND EmailHeaderFieldID = 1"), "0");
    EXPECT_EQ(db("SELECT COUNT(*) FROM EmailAdrRel WHERE EmailAdrID = 10"), "1");  // mail 1's link stays
    ASSERT_TRUE(pumpUntil([this] { return !page_->IsLoading() && page_->CurrentMailId() == 2u; }));
    pump();
    EXPECT_EQ(items("lb_email_from"), std::vector<std::string>{});
    EXPECT_EQ(text("tb_email_textascii"), "Hallo Anna");
}

}  // namespace
