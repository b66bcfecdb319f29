// A change refused because its journal file cannot be written, on each record page in a real
// window on an X server: a click into a box, keys typed, a click into another control while the
// Sync folder takes no file. One box tells why and what to do, the typed text stays in its box and
// nothing is stored; with the right given back, the text is stored by the next leave of the box or,
// before the next record is shown, by the record key. Every way out of the record while the text is
// still refused (a record key, the window's close box, File > Exit, File > Log off, a language
// switch, the follow-up window's "Schließen") tries it once more and asks once: try again, discard
// or stay; staying keeps the user on the record with the text in its box. The database is read
// back once the program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "app/tests/sync_installation.h"
#include "base/core/contact_page.h"
#include "base/journal/tests/journal_test_support.h"
#include "base/ui/ui_text.h"
#include "history/followup/next_action.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;

namespace {

// A box of each record page with the text it shows, the control clicked to leave it, where the
// text is stored, and the record keys to the second address and back.
struct Page {
    const char* name;
    int page;
    const char* box;
    const char* other;
    const char* column;
    const char* shown;
    Qt::Key next;
    Qt::Key back;
};
const Page kPages[] = {
    {"address page", PAGE_ADDRESS, "tb_address_customerno", "tb_address_companyname",
     "select customerno from address where addressid = 1", "K-100", Qt::Key_F8, Qt::Key_F6},
    {"person page", PAGE_PERSON, "tb_person_phone1", "tb_person_surname",
     "select phone1 from person where personid = 11", "030 1", Qt::Key_F8, Qt::Key_F6},
    {"history page", PAGE_REPORT, "tb_report_info", "grid_report",
     "select reporttext from report where reportid = 5", "Anruf A", Qt::Key_F9, Qt::Key_F6},
};

using testsupport::Way;

const char* wayName(Way way)
{
    switch (way) {
    case Way::RecordKey:
        return "record key";
    case Way::CloseBox:
        return "close box";
    case Way::Exit:
        return "File > Exit";
    case Way::LogOff:
        return "File > Log off";
    case Way::Language:
        return "language switch";
    case Way::OtherPerson:
        return "another person";
    }
    return "";
}

TEST_F(JournalRefusalXvfbTest, ARefusedEditStaysInItsBoxAndIsStoredByTheNextLeaveOrBeforeTheRecordChanges)
{
    enum class Then { LeaveAgain, NextRecord };
    struct Case {
        const char* name;
        int page;
        const char* box;
        const char* other;  // clicked to leave the box
        const char* column;
        const char* shown;
        Then then;
        Qt::Key next;  // the record key to the second address
    };
    const Case cases[] = {
        {"address page, customer no., left again", PAGE_ADDRESS, "tb_address_customerno", "tb_address_companyname",
         "select customerno from address where addressid = 1", "K-100", Then::LeaveAgain, Qt::Key_F8},
        {"address page, customer no., next address", PAGE_ADDRESS, "tb_address_customerno", "tb_address_companyname",
         "select customerno from address where addressid = 1", "K-100", Then::NextRecord, Qt::Key_F8},
        {"person page, telephone 1, left again", PAGE_PERSON, "tb_person_phone1", "tb_person_surname",
         "select phone1 from person where personid = 11", "030 1", Then::LeaveAgain, Qt::Key_F8},
        {"person page, telephone 1, next address", PAGE_PERSON, "tb_person_phone1", "tb_person_surname",
         "select phone1 from person where personid = 11", "030 1", Then::NextRecord, Qt::Key_F8},
        {"history page, report text, left again", PAGE_REPORT, "tb_report_info", "grid_report",
         "select reporttext from report where reportid = 5", "Anruf A", Then::LeaveAgain, Qt::Key_F9},
        {"history page, report text, next address", PAGE_REPORT, "tb_report_info", "grid_report",
         "select reporttext from report where reportid = 5", "Anruf A", Then::NextRecord, Qt::Key_F9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin(c.page);
        const std::string folder = journalFolder();
        WControl* box = control(c.page, c.box);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->GetText(), c.shown);
        const std::string typed = std::string(c.shown) + "Z7";
        TestDriver::Reset();

        typeAtEnd(box, "Z7");
        {
            const RefusedJournal refused(folder);
            clickInto(control(c.page, c.other));
        }
        EXPECT_EQ(value(c.column), c.shown) << "nothing is stored";
        const std::vector<TestDriver::MessageBoxRecord> boxes = TestDriver::GetMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u) << "one box for one refused edit";
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, win::formatMessage(GetUiText("contact_journalfailed"),
                                                        {folder, GetUiText("journal_nowrite"),
                                                         testsupport::noWriteAdvice()}));
        }
        EXPECT_EQ(box->GetText(), typed) << "the typed text stays in its box";

        if (c.then == Then::LeaveAgain) {
            clickInto(box);
            clickInto(control(c.page, c.other));
        } else {
            press(c.next);
            ASSERT_EQ(contact_->GetAddressId(), 2);
        }
        EXPECT_EQ(value(c.column), typed);
        EXPECT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
        contact_.reset();
        EXPECT_EQ(value(c.column), typed);
    }
}

// A text refused once stays in its box; each way out of the record, while the Sync folder still
// takes no file, tries it once more and asks once per attempt (try again: one more attempt and
// one more question; stay: nothing changes). With the right given back the same way stores the
// text and goes on. The database is read back after the program ended.
TEST_F(JournalRefusalXvfbTest, EveryWayOutOfTheRecordTriesAKeptTextAgainAndAsksBeforeItIsDropped)
{
    for (const Page& p : kPages) {
        for (Way way : {Way::RecordKey, Way::CloseBox, Way::Exit, Way::LogOff, Way::Language}) {
            SCOPED_TRACE(std::string(p.name) + ", " + wayName(way));
            begin(p.page);
            const std::string folder = journalFolder();
            const int language = contact_->GetPrimaryLanguage();
            WControl* box = control(p.page, p.box);
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(box->GetText(), p.shown);
            const std::string typed = std::string(p.shown) + "Z7";
            const auto takeWay = [&] {
                switch (way) {
                case Way::RecordKey:
                    press(p.next);
                    break;
                case Way::CloseBox:
                    contact_->GetWidget()->windowHandle()->close();
                    break;
                case Way::Exit:
                    ASSERT_TRUE(choose(MenuCommand::Exit));
                    break;
                case Way::LogOff:
                    ASSERT_TRUE(choose(MenuCommand::LogOff));
                    break;
                case Way::Language:
                    ASSERT_TRUE(choose(language == 7 ? MenuCommand::English : MenuCommand::German));
                    break;
                case Way::OtherPerson:
                    break;  // not a way of this table
                }
                ProcessPendingEvents();
            };
            const auto gone = [&] { return wayTaken(way, language); };

            // The first refusal: one box, the text stays in its box.
            typeAtEnd(box, "Z7");
            ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
            {
                journaltest::ObeyFilePermissions obey;
                TestDriver::Reset();
                clickInto(control(p.page, p.other));
                EXPECT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
                ASSERT_EQ(box->GetText(), typed);

                // Still refused: try again once, then stay.
                TestDriver::Reset();
                TestDriver::QueueMessageBoxAnswer(IDYES);
                TestDriver::QueueMessageBoxAnswer(IDCANCEL);
                takeWay();
            }
            const std::vector<TestDriver::MessageBoxRecord> asked = TestDriver::GetMessageBoxes();
            ASSERT_EQ(asked.size(), 2u) << "one question for each attempt, nothing else";
            for (const TestDriver::MessageBoxRecord& question : asked)
                EXPECT_TRUE(isLeaveQuestion(question, refusalText())) << question.text;
            EXPECT_FALSE(gone()) << "the user stays";
            EXPECT_TRUE(contact_->IsLoggedIn());
            EXPECT_EQ(contact_->GetAddressId(), 1);
            EXPECT_EQ(box->GetText(), typed) << "the text stays in its box";
            EXPECT_EQ(value(p.column), p.shown);

            // The right given back: the same way stores the text and goes on, without a box.
            ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
            TestDriver::Reset();
            takeWay();
            EXPECT_TRUE(QTest::qWaitFor(gone, testsupport::kXvfbBoundMs));
            EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
            EXPECT_EQ(value(p.column), typed);
            contact_.reset();
            EXPECT_EQ(value(p.column), typed);
        }
    }
}

// Discard drops the kept text: the record changes, its box shows the stored value, and the text
// is not stored later when the user comes back to that record.
TEST_F(JournalRefusalXvfbTest, DiscardDropsTheKeptTextForGood)
{
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.name);
        begin(p.page);
        const std::string folder = journalFolder();
        WControl* box = control(p.page, p.box);
        ASSERT_NE(box, nullptr);
        typeAtEnd(box, "Z7");
        {
            const RefusedJournal refused(folder);
            clickInto(control(p.page, p.other));
            TestDriver::Reset();
            TestDriver::QueueMessageBoxAnswer(IDNO);
            press(p.next);
        }
        const std::vector<TestDriver::MessageBoxRecord> asked = TestDriver::GetMessageBoxes();
        ASSERT_EQ(asked.size(), 1u) << "one question, nothing else";
        EXPECT_TRUE(isLeaveQuestion(asked[0], refusalText())) << asked[0].text;
        EXPECT_EQ(contact_->GetAddressId(), 2);
        press(p.back);
        ASSERT_EQ(contact_->GetAddressId(), 1);
        EXPECT_EQ(box->GetText(), p.shown) << "the stored value";
        press(p.next);
        contact_.reset();
        EXPECT_EQ(value(p.column), p.shown);
    }
}

// The follow-up window: a refused action text stays in its box after the box told of it (the list
// is not loaded anew over it); "Schließen" tries it again and asks; staying keeps the window open
// with the text, and with the right given back "Schließen" stores it.
TEST_F(JournalRefusalXvfbTest, TheFollowUpWindowKeepsARefusedTextAndAsksBeforeItCloses)
{
    begin(PAGE_ADDRESS);
    const std::string folder = journalFolder();
    bool stayed = false;
    std::string kept;
    std::size_t boxes = 0;
    bool asked = false;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* window = dynamic_cast<NextAction*>(dialog);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->GetWidget(), testsupport::kXvfbBoundMs));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->GetWidget(), testsupport::kXvfbBoundMs));
        ProcessPendingEvents();
        ASSERT_EQ(window->ActionId, 1);
        typeAtEnd(window->tb_nextaction_actiontext, "Z7");
        {
            const RefusedJournal refused(folder);
            TestDriver::Reset();
            clickInto(window->tb_nextaction_dateaction);
            ProcessPendingEvents();
            kept = window->tb_nextaction_actiontext->GetText();
            TestDriver::QueueMessageBoxAnswer(IDCANCEL);
            click(window->btn_nextaction_cancel);
        }
        const std::vector<TestDriver::MessageBoxRecord> shown = TestDriver::GetMessageBoxes();
        boxes = shown.size();
        asked = shown.size() == 2 && isLeaveQuestion(shown[1], refusalText());
        stayed = dialog->GetWidget() && dialog->GetWidget()->isVisible() &&
                 window->tb_nextaction_actiontext->GetText() == "anrufenZ7";
        click(window->btn_nextaction_cancel);
    });
    ASSERT_TRUE(choose(MenuCommand::FollowUpList));
    ProcessPendingEvents();
    EXPECT_EQ(kept, "anrufenZ7") << "the refused text stays after its box";
    EXPECT_EQ(boxes, 2u) << "the refusal, then the question";
    EXPECT_TRUE(asked);
    EXPECT_TRUE(stayed);
    contact_.reset();
    EXPECT_EQ(value("select actiontext from nextactions where actionid = 1"), "anrufenZ7");
}

}  // namespace
