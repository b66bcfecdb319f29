// The e-mail page driven offscreen over a small real database: the listed mails of an address,
// the sort by title clicks, the shown mail with its resolved address lists and attachments,
// deleting a mail, the rights test, attachments and the print without a report runner.
#include "email/tests/email_page_fixture.h"
#include "tests/support/hang_bound.h"

#include <QLabel>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

using emailtest::EmailPageTest;
using emailtest::pump;
using emailtest::pumpUntil;

TEST_F(EmailPageTest, ListsTheAddressMailsOnceNewestFirstWithoutTheLookAlike)
{
    ASSERT_EQ(grid()->GetRowCount(), 3);
    EXPECT_EQ(grid()->GetCell(0, 3), "<b>Bestellung</b>");
    EXPECT_EQ(grid()->GetCell(0, 0), "01.03.2024 08:30");
    EXPECT_EQ(grid()->GetCell(1, 3), "Rechnung");
    EXPECT_EQ(grid()->GetCell(2, 3), "Angebot");
    EXPECT_EQ(grid()->GetColumnTitle(0), "Datum <<");
    EXPECT_EQ(text("lbl_email_emailcount"), "3 E-Mails");
}

// The count says its number in the page's language, one mail in the singular, and says it
// again in the other language when the language switches.
TEST_F(EmailPageTest, TheMailCountSpeaksThePageLanguageAlsoAfterASwitch)
{
    EXPECT_EQ(text("lbl_email_emailcount"), "3 E-Mails");
    loadTexts(9);
    page_->UpdateLanguageText(9);
    EXPECT_EQ(text("lbl_email_emailcount"), "3 emails");
    selectAddress(101);
    EXPECT_EQ(text("lbl_email_emailcount"), "1 email");
    loadTexts(7);
    page_->UpdateLanguageText(7);
    EXPECT_EQ(text("lbl_email_emailcount"), "1 E-Mail");
}

TEST_F(EmailPageTest, TitleClicksChooseTheSortCode)
{
    struct Case {
        int column;
        int code;
        const char* title;
    } cases[] = {{0, 2, "Datum >>"}, {0, 3, "Datum <<"}, {1, 4, "Von >>"}, {1, 5, "Von <<"}, {3, 8, "Betreff >>"}};
    for (const Case& c : cases) {
        WMouseEventData click;
        click.row = -1;
        click.column = c.column;
        grid()->FireEvent(WEvent::Click, &click);
        EXPECT_EQ(page_->GetSortCode(), c.code);
        EXPECT_EQ(grid()->GetColumnTitle(c.column), c.title);
    }
    EXPECT_EQ(grid()->GetCell(0, 3), "<b>Bestellung</b>");  // subject ascending: '<' sorts first
}

// The column the mails are sorted by keeps its mark when the titles change language, both ways.
TEST_F(EmailPageTest, TheSortMarkStaysOnItsColumnThroughALanguageSwitch)
{
    WMouseEventData click;
    click.row = -1;
    click.column = 1;
    grid()->FireEvent(WEvent::Click, &click);
    ASSERT_EQ(grid()->GetColumnTitle(1), "Von >>");
    const std::pair<int, std::vector<std::string>> steps[] = {{9, {"Date", "From >>", "To", "Subject"}},
                                                              {7, {"Datum", "Von >>", "An", "Betreff"}}};
    for (const auto& [language, titles] : steps) {
        loadTexts(language);
        page_->UpdateLanguageText(language);
        std::vector<std::string> shown;
        for (int c = 0; c < 4; ++c)
            shown.push_back(grid()->GetColumnTitle(c));
        EXPECT_EQ(shown, titles) << language;
        EXPECT_EQ(page_->GetSortCode(), 4);
    }
}

TEST_F(EmailPageTest, SelectedMailShowsTextResolvedListsAndAttachments)
{
    showRow(0);
    EXPECT_EQ(text("tb_email_textascii"), "Hallo Anna");
    EXPECT_EQ(items("lb_email_from"), std::vector<std::string>{"Holzbau Fink, Fink, Martin"});
    auto to = items("lb_email_to");
    std::sort(to.begin(), to.end());
    EXPECT_EQ(to, (std::vector<std::string>{"Holzbau Fink, Berger, Anna", "Holzbau Fink, Fink, Martin"}));
    auto* attachments = dynamic_cast<WListView*>(page_->FindControl("lv_attachments"));
    ASSERT_EQ(attachments->GetCount(), 2);
    list("lb_email_from")->PickEntry(0);
    EXPECT_EQ(text("lbl_email_emailadr"), "Von: Holzbau Fink, Martin Fink");

    showRow(1);
    EXPECT_EQ(items("lb_email_from"), std::vector<std::string>{"fremd@x.de"});
    EXPECT_EQ(attachments->GetCount(), 0);
}

// The persons are looked up on a thread of their own. A result that arrives after another mail
// was selected is dropped: mail 2's persons (Martin's EMAIL holds chef@fink.de) never resolve
// the copy recipient of mail 3 while mail 3's own lookup is still held; once it ends, they do.
// The watch counts only the lookups started after it: a lookup of the set-up may still log its
// end after its result was shown, and once mail 3's lookup starts no other one logs any more.
TEST_F(EmailPageTest, PersonsFoundForAMailNoLongerShownAreDropped)
{
    struct Watch {
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0, found = 0;
        bool held = false, released = false;
        void release()
        {
            {
                std::lock_guard lock(mutex);
                released = true;
            }
            changed.notify_all();
        }
    };
    auto watch = std::make_shared<Watch>();
    // However the test ends, the held lookup goes on, so the page's stop never waits for it.
    const std::shared_ptr<void> releaseAtEnd(nullptr, [watch](void*) { watch->release(); });
    services_->SetLogWatch([watch](std::string_view line) {
        std::unique_lock lock(watch->mutex);
        if (line == "EmailForm::ResolveEntries - start" && ++watch->started == 2) {
            watch->held = true;
            watch->changed.wait(lock, [&] { return watch->released; });
        } else if (watch->started == 1 && line.find("EmailForm::ResolveEntries - ") == 0 &&
                   line.find(" persons found") != std::string_view::npos) {
            ++watch->found;
            watch->changed.notify_all();
        }
    });
    ASSERT_EQ(page_->CurrentMailId(), 2u);
    page_->Refresh();  // mail 2 looked up once more; its result is posted, not yet handled
    {
        std::unique_lock lock(watch->mutex);
        ASSERT_TRUE(watch->changed.wait_for(lock, testsupport::kHangBound, [&] { return watch->found == 1; }));
    }
    grid()->SetCurrentRow(1);  // mail 3, copy to chef@fink.de; its lookup is held at its start
    ASSERT_TRUE(pumpUntil([&] {
        std::lock_guard lock(watch->mutex);
        return watch->held;
    }));
    pump();  // mail 2's result arrives now
    ASSERT_EQ(page_->CurrentMailId(), 3u);
    EXPECT_TRUE(page_->IsResolving());
    EXPECT_EQ(items("lb_email_cc"), std::vector<std::string>{"chef@fink.de"});
    const auto lines = services_->LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "4 EmailForm::ResolveEntries - result for a mail no longer shown dropped"),
              lines.end());
    watch->release();
    ASSERT_TRUE(pumpUntil([this] { return !page_->IsResolving(); }));
    EXPECT_EQ(items("lb_email_cc"), std::vector<std::string>{"Holzbau Fink, Fink, Martin"});
    EXPECT_EQ(items("lb_email_from"), std::vector<std::string>{"fremd@x.de"});
}

TEST_F(EmailPageTest, DeleteAsksRemovesBothRowsAndTrashesTheFolder)
{
    showRow(0);
    TestDriver::QueueMessageBoxAnswer(IDYES);
    TestDriver::PressKey(grid(), 46);
    pump();
    EXPECT_EQ(db("select count(*) from email where emailid = 2"), "0");
    EXPECT_EQ(db("select count(*) from emailadrrel where emailid = 2"), "0");
    EXPECT_EQ(trashed, std::vector<std::string>{attachments_ + "2"});
    EXPECT_EQ(grid()->GetRowCount(), 2);
}

TEST_F(EmailPageTest, DeleteWithoutTheEditRightIsRefusedThroughEvent113)
{
    services_->LogInAs(2, 2, false);
    services_->SetOwner(1, 1);
    grid()->SetCurrentRow(0);
    page_->FindControl("btn_email_delete")->FireEvent(WEvent::Click);
    pump();
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, messages_.GetMessage("email_accessdenied"));
    EXPECT_EQ(db("select count(*) from email"), "4");
}

TEST_F(EmailPageTest, AttachmentOpensThroughTheDesktopOncePerEnterPress)
{
    showRow(0);
    auto* attachments = dynamic_cast<WListView*>(page_->FindControl("lv_attachments"));
    for (int i = 0; i < attachments->GetCount(); ++i)
        if (attachments->GetItemText(i) == "offer.txt")
            attachments->SetSelected(i);
    TestDriver::HoldKey(attachments, 13, 5);
    EXPECT_EQ(opened, std::vector<std::string>{attachments_ + "2/offer.txt"});
}

TEST_F(EmailPageTest, PrintWithoutRunnerSaysNotAvailableAndWritesNothing)
{
    grid()->SetCurrentRow(0);
    page_->FindControl("btn_email_print")->FireEvent(WEvent::Click);
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, messages_.GetMessage("email_printnotavailable"));
    EXPECT_FALSE(std::filesystem::exists(folder_.programDirectory() + "files/PrintData.CSV"));
}

// Before the archive's tables the page only says so, at every selection: the header-field ids
// stay 0, no statement reads the database and no load starts.
TEST_F(EmailPageTest, DatabaseVersion6ShowsItsMessageAndRunsNoQuery)
{
    page_.reset();
    services_->databaseVersion = 6;
    std::vector<std::string> reads;
    ASSERT_TRUE(services_->transaction().SetAuthorizer([&reads](const WDataAccess& access) {
        if (access.kind == WDataAccess::Kind::Read)
            reads.push_back(std::string(access.first));
        return true;
    }));
    const std::size_t logged = services_->LogLines().size();
    page_ = std::make_unique<EmailForm>(*services_);
    ASSERT_TRUE(page_->Create(&host_));
    page_->SetRect(host_.GetClientRect());
    page_->UpdateGrid(7);
    for (int selection = 1; selection <= 2; ++selection) {
        page_->GotSelected();
        pump();
        const auto boxes = TestDriver::GetMessageBoxes();
        ASSERT_EQ(boxes.size(), static_cast<std::size_t>(selection));
        EXPECT_EQ(boxes.back().caption, messages_.GetMessage("contact_caption"));
        EXPECT_EQ(boxes.back().text, messages_.GetMessage("emailarchive_needdbver7"));
    }
    services_->transaction().SetAuthorizer({});
    EXPECT_EQ(reads, std::vector<std::string>{});
    for (int field = 0; field < 3; ++field)
        EXPECT_EQ(page_->HeaderFieldId(field), 0u) << field;
    EXPECT_FALSE(page_->IsLoading());
    EXPECT_EQ(grid()->GetRowCount(), 0);
    const auto lines = services_->LogLines();
    for (std::size_t i = logged; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find("LoadEmailThread"), std::string::npos) << lines[i];
}

// Markup in a subject or an address is text: the grid cells, the list entry and the selection
// label show it as typed, and the label does not render it.
TEST_F(EmailPageTest, MarkupInSubjectAndAddressShowsAsTyped)
{
    const std::string address = "<i>boss</i>@fink.de";
    exec("INSERT INTO EmailAdr VALUES (16, '" + address + "');"
         "INSERT INTO EmailAdrRel VALUES (2, 16, 2);");
    selectAddress(100);
    showRow(0);
    ASSERT_EQ(page_->CurrentMailId(), 2u);
    EXPECT_EQ(grid()->GetCell(0, 3), "<b>Bestellung</b>");
    EXPECT_NE(grid()->GetCell(0, 2).find(address), std::string::npos) << grid()->GetCell(0, 2);
    const auto entries = items("lb_email_to");
    const auto bare = std::find(entries.begin(), entries.end(), address);  // no person uses it
    ASSERT_NE(bare, entries.end());
    list("lb_email_to")->PickEntry(static_cast<int>(bare - entries.begin()));
    EXPECT_EQ(text("lbl_email_emailadr"), "An: " + address);
    auto* label = qobject_cast<QLabel*>(page_->FindControl("lbl_email_emailadr")->GetWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text().toStdString(), "An: " + address);
}

TEST_F(EmailPageTest, SelectingAnotherAddressShowsOnlyItsMails)
{
    selectAddress(101);
    ASSERT_EQ(grid()->GetRowCount(), 1);
    EXPECT_EQ(grid()->GetCell(0, 3), "Nachbar");
}

}  // namespace
