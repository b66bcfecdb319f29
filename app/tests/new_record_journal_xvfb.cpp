// New records and the journal, in real windows on an X server. With a server set and no client
// number the program works without synchronisation for that run: a new address made with a click
// on New is neither journalled nor uploaded at the next start, so no id of the server's own range
// reaches the server. With the Sync folder taking no file, New on the address and history pages
// and the history page's follow-up button show one box, the journal's refusal, counted as real
// windows, and create nothing, also when the click leaves a text typed into a box, whose refusal
// is that one box; the database is read back once the program has ended. Runs under xvfb-run
// (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/stored_address.h"
#include "app/tests/sync_installation.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "history/followup/next_action.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/win/registry.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;
using testsupport::XvfbContactTest;
using testsupport::kXvfbBoundMs;

namespace {

// The journal files waiting in a Sync folder.
std::vector<std::string> journalFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("SQL", 0) == 0)
            names.push_back(name);
    }
    return names;
}

// An installation with a server copy and no client number; its upload program records each
// start instead of uploading.
class UnsetClientNumberTest : public XvfbContactTest {
protected:
    void layOutProgramFolder() override
    {
        execute(testsupport::kTwoBerlinAddresses);
        testsupport::LayOutSyncInstallation(program_, dir_.sub("server"));
        win::regDeleteValue(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov", "SyncClientId");
        testsupport::writeFile(program_ + "rur.sync", "#!/bin/sh\necho \"run:$*\" >> \"" + uploads() + "\"\n");
        std::filesystem::permissions(program_ + "rur.sync", std::filesystem::perms::owner_all);
    }

    std::string uploads() const { return dir_.path() + "rur.sync.runs"; }
    std::string server() const { return dir_.path() + "server/server.DB"; }
};

TEST_F(UnsetClientNumberTest, ChangesOfTheRunAreNeitherJournalledNorUploaded)
{
    ASSERT_NO_FATAL_FAILURE(startOnBerlin());
    EXPECT_FALSE(contact_->IsSyncEnabled());
    ASSERT_NO_FATAL_FAILURE(clickTab(PAGE_ADDRESS));
    const int before = contact_->GetAddressId();
    WControl* newButton = control(PAGE_ADDRESS, "btn_address_new");
    ASSERT_NE(newButton, nullptr);
    click(newButton);
    ASSERT_TRUE(QTest::qWaitFor([this, before] { return contact_->GetAddressId() != before; }, kXvfbBoundMs));
    const std::string made = std::to_string(contact_->GetAddressId());
    contact_.reset();
    EXPECT_EQ(value("select count(*) from address where addressid = " + made), "1") << "the change is made locally";
    EXPECT_EQ(journalFiles(program_ + "Sync"), std::vector<std::string>{}) << "nothing is journalled";

    // The next start uploads nothing and fetches the server copy.
    contact_ = std::make_unique<Contact>();
    EXPECT_FALSE(std::filesystem::exists(uploads())) << testsupport::readFile(uploads());
    contact_.reset();
    WTransaction connection;
    connection.SetDatabaseFile(server());
    ASSERT_TRUE(connection.Connect());
    WQuery query(&connection);
    ASSERT_TRUE(query.Open("select count(*) from address where addressid = " + made) && query.MoveFirst());
    EXPECT_EQ(query.GetLong(1), 0);
    query.Close();
    EXPECT_EQ(value("select count(*) from address where addressid = " + made), "0") << "the server copy came";
}

// One command that makes a new record, clicked with the Sync folder taking no file: where its
// control is, the box a text is typed into before the click and left unstored (none: nothing
// typed), how many records of its table there are, the question it asks before it makes the
// record, if any, and whether it opens the follow-up window for the new action.
struct NewCommand {
    const char* name;
    int page;
    const char* typedInto;
    const char* button;
    const char* count;
    const char* question;
    bool followUpWindow;
    bool leaveQuestion = false;  // the text typed is asked about before the new record is made
};

// The click shows one box, the journal's refusal, and creates nothing. Without a text typed the
// follow-up buttons (the history page's asks its question first) open the follow-up window for
// the new action; it tells the refusal and, with no other action to list, goes by itself, so no
// window is left open empty. With a text typed and not left, the refusal is that of the text, no
// second box follows for the record it would make, no window opens, and the text stays in its box;
// a new address or history entry asks the leave question, which tells that refusal.
TEST_F(JournalRefusalXvfbTest, NewRecordRefusedByTheJournalIsToldInOneBox)
{
    const NewCommand commands[] = {
        {"address page, New", PAGE_ADDRESS, nullptr, "btn_address_new", "select count(*) from address", nullptr,
         false},
        {"address page, follow-up", PAGE_ADDRESS, nullptr, "btn_address_newnextaction",
         "select count(*) from nextactions", nullptr, true},
        {"history page, New", PAGE_REPORT, nullptr, "btn_report_new", "select count(*) from report", nullptr, false},
        {"history page, follow-up", PAGE_REPORT, nullptr, "btn_report_newnextaction",
         "select count(*) from nextactions", "report_querynextaction", true},
        {"address page, text typed, New", PAGE_ADDRESS, "tb_address_customerno", "btn_address_new",
         "select count(*) from address", nullptr, false, true},
        {"history page, text typed, New", PAGE_REPORT, "tb_report_info", "btn_report_new",
         "select count(*) from report", nullptr, false, true},
        {"history page, text typed, follow-up", PAGE_REPORT, "tb_report_info", "btn_report_newnextaction",
         "select count(*) from nextactions", nullptr, false},
    };
    for (const NewCommand& command : commands) {
        SCOPED_TRACE(command.name);
        // No follow-up is due: the window opened for the new action has nothing else to list.
        ASSERT_NO_FATAL_FAILURE(begin(PAGE_SEARCH, "delete from nextactions"));
        const std::string records = value(command.count);
        ASSERT_NO_FATAL_FAILURE(clickTab(command.page));
        const std::string folder = journalFolder();
        WControl* button = control(command.page, command.button);
        ASSERT_NE(button, nullptr);
        WControl* box = command.typedInto ? control(command.page, command.typedInto) : nullptr;
        std::string typed;
        if (command.typedInto) {
            ASSERT_NE(box, nullptr);
            typed = box->GetText() + "Z7";
            typeAtEnd(box, "Z7");
        }

        std::vector<ShownBoxes::Box> shown;
        bool windowOpened = false;
        bool stayedOpen = false;
        // Once the boxes are answered, a follow-up window still open is closed by its button.
        std::function<void(WDialog*)> closeWhenLeftOpen = [&](WDialog* dialog) {
            if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                TestDriver::ContinueDialogScript(closeWhenLeftOpen);
                return;
            }
            stayedOpen = true;
            click(dynamic_cast<NextAction&>(*dialog).btn_nextaction_cancel);
        };
        {
            ShownBoxes boxes;
            if (command.question)
                boxes.Answer(GetUiText("msgbox_no"));
            if (command.followUpWindow) {
                // The follow-up window opens; the refusal is told in it, and it goes by itself.
                TestDriver::QueueDialogScript([&](WDialog* dialog) {
                    ASSERT_NE(dynamic_cast<NextAction*>(dialog), nullptr);
                    windowOpened = true;
                    TestDriver::ContinueDialogScript(closeWhenLeftOpen);
                });
            } else {
                // A window the click opens is closed at once.
                TestDriver::QueueDialogScript([&windowOpened](WDialog* dialog) {
                    windowOpened = true;
                    dialog->EndDialog(0);
                });
            }
            {
                const RefusedJournal refused(folder);
                click(button);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Shown().empty(); }, kXvfbBoundMs));
                ProcessPendingEvents();
            }
            shown = boxes.Shown();
        }
        TestDriver::Reset();
        if (!command.followUpWindow) {
            EXPECT_FALSE(windowOpened) << "only the follow-up asked for opens its window";
        }
        EXPECT_FALSE(stayedOpen) << "the window opened for the action goes with its refusal";
        std::vector<std::string> told;
        for (const ShownBoxes::Box& shownBox : shown)
            if (!command.question || shownBox.text != GetUiText(command.question))
                told.push_back(shownBox.text);
        // A new record is another current record: the text typed is asked about first, in the
        // one question that tells its refusal (staying, the default, keeps it).
        const std::string expected =
            command.leaveQuestion ? refusalText() + "\r\n\r\n" + GetUiText("contact_leave_question") : refusalText();
        EXPECT_EQ(told, std::vector<std::string>{expected}) << "one box, the journal's refusal";
        if (box) {
            EXPECT_EQ(box->GetText(), typed) << "the text stays in its box";
        }
        contact_.reset();
        EXPECT_EQ(value(command.count), records) << "nothing is created";
    }
}

// New on the person page with the Sync folder taking no file, after a first new person made while
// it took files: that one reserved the ids that follow, so the next id needs no file of its own,
// and the new person's own insert is refused. Nothing typed, the click shows one box, the
// journal's refusal, and makes no person; the id drawn for it is used up. With a text typed and
// not left, the first box is the leave question that tells the refusal, at the first click, as on
// the address page: staying keeps the text and stops the command, which draws no id; discarding
// drops the text and goes on with the command, whose new person is refused in the journal's box
// of its own, its id used up. Once the folder takes files again the next new person gets the next
// id not drawn before.
TEST_F(JournalRefusalXvfbTest, NewPersonRefusedByTheJournalIsToldInOneBox)
{
    struct NewPersonCase {
        const char* name;
        bool typed;
        bool discard;  // the answer to the question: discard, or stay (the default)
        int usedUp;    // ids drawn for the refused click
    };
    const NewPersonCase cases[] = {
        {"nothing typed", false, false, 1},
        {"text typed, stay", true, false, 0},
        {"text typed, discard", true, true, 1},
    };
    for (const NewPersonCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(begin(PAGE_PERSON));
        const std::string folder = journalFolder();
        WControl* button = control(PAGE_PERSON, "btn_person_new");
        ASSERT_NE(button, nullptr);
        {
            ShownBoxes boxes;
            click(button);
            ProcessPendingEvents();
            EXPECT_TRUE(boxes.Shown().empty());
        }
        const std::string persons = value("select count(*) from person");
        const int newest = std::stoi(value("select max(personid) from person"));
        ASSERT_EQ(value("select count(*) from person where addressid = 1"), "2") << "the first new person";
        WControl* box = control(PAGE_PERSON, "tb_person_phone1");
        if (c.typed)
            typeAtEnd(box, "Z7");
        std::vector<ShownBoxes::Box> shown;
        {
            ShownBoxes boxes;
            if (c.discard)
                boxes.Answer(GetUiText("contact_leave_discard"));
            {
                const RefusedJournal refused(folder);
                click(button);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Shown().empty(); }, kXvfbBoundMs));
                ProcessPendingEvents();
            }
            shown = boxes.Shown();
        }
        std::vector<std::string> told;
        for (const ShownBoxes::Box& shownBox : shown)
            told.push_back(shownBox.text);
        std::vector<std::string> expected = {
            c.typed ? refusalText() + "\r\n\r\n" + GetUiText("contact_leave_question") : refusalText()};
        if (c.discard)
            expected.push_back(refusalText());  // the new person's own insert, after the question
        EXPECT_EQ(told, expected) << "one box at the first click, the question first";
        EXPECT_EQ(contact_->GetPersonId(), newest) << "the person shown stays current";
        EXPECT_EQ(value("select count(*) from person"), persons) << "nothing is created";
        if (c.typed) {
            EXPECT_EQ(box->GetText(), c.discard ? "" : "Z7") << "the text stays in its box, unless dropped";
        }
        // With files taken again, the next new person gets the next id not drawn before.
        ShownBoxes boxes;
        click(button);
        ProcessPendingEvents();
        EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        EXPECT_EQ(contact_->GetPersonId(), newest + 1 + c.usedUp);
        contact_.reset();
        EXPECT_EQ(value("select count(*) from person"), std::to_string(std::stoi(persons) + 1));
        EXPECT_EQ(value("select coalesce(phone1, '') from person where personid = " + std::to_string(newest)),
                  c.typed && !c.discard ? "Z7" : "");
    }
}

}  // namespace
