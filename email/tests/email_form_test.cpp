// The e-mail page driven offscreen over a small real database: the listed mails of an address,
// the sort by title clicks, the shown mail with its resolved address lists and attachments,
// deleting a mail, the rights test, attachments and the print without a report runner.
#include "email/tests/email_page_fixture.h"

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
    EXPECT_EQ(text("lbl_email_emailcount"), "3 emails");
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

TEST_F(EmailPageTest, SelectedMailShowsTextResolvedListsAndAttachments)
{
    grid()->SetCurrentRow(0);
    pump();
    EXPECT_EQ(text("tb_email_textascii"), "Hallo Anna");
    EXPECT_EQ(items("lb_email_from"), std::vector<std::string>{"Holzbau Fink, Fink, Martin"});
    auto to = items("lb_email_to");
    std::sort(to.begin(), to.end());
    EXPECT_EQ(to, (std::vector<std::string>{"Holzbau Fink, Berger, Anna", "Holzbau Fink, Fink, Martin"}));
    auto* attachments = dynamic_cast<WListView*>(page_->FindControl("lv_attachments"));
    ASSERT_EQ(attachments->GetCount(), 2);
    list("lb_email_from")->PickEntry(0);
    EXPECT_EQ(text("lbl_email_emailadr"), "Von: Holzbau Fink, Martin Fink");

    grid()->SetCurrentRow(1);
    pump();
    EXPECT_EQ(items("lb_email_from"), std::vector<std::string>{"fremd@x.de"});
    EXPECT_EQ(attachments->GetCount(), 0);
}

TEST_F(EmailPageTest, DeleteAsksRemovesBothRowsAndTrashesTheFolder)
{
    grid()->SetCurrentRow(0);
    pump();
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
    grid()->SetCurrentRow(0);
    pump();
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

TEST_F(EmailPageTest, SelectingAnotherAddressShowsOnlyItsMails)
{
    selectAddress(101);
    ASSERT_EQ(grid()->GetRowCount(), 1);
    EXPECT_EQ(grid()->GetCell(0, 3), "Nachbar");
}

}  // namespace
