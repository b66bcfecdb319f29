// The command buttons of the record pages clicked while a text typed into one of the page's
// boxes, not left, cannot be stored because its journal file cannot be written: New on the
// address, person and history pages, and the copy button of the address and person pages, in
// real windows on an X server. The click is made as a person makes it: the window system hands
// the press over, the program handles what the press set off (the box left, its change refused),
// and then the release that completes the click. The message boxes are shown for real and counted
// as they appear: every click shows one box, the question about the text (try again, discard,
// stay). Staying stops the command and puts the focus back into the box, at every click alike;
// discarding drops the text and goes on with the command. The database is read back once the
// program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;

namespace {

// A command button of a page, the box a text is typed into first, the value stored in it, and
// what shows that the command ran: the count of records it makes, or for a copy the clipboard.
struct PageCommand {
    const char* name;
    int page;
    const char* box;
    const char* column;  // select of the value stored for the box's column
    const char* stored;
    const char* button;
    const char* made;  // count of the records a New makes; null for a copy
};

const PageCommand kCommands[] = {
    {"address page, New", PAGE_ADDRESS, "tb_address_companyname", "select companyname from address where addressid = 1",
     "Alpha", "btn_address_new", "select count(*) from address"},
    {"address page, copy", PAGE_ADDRESS, "tb_address_companyname",
     "select companyname from address where addressid = 1", "Alpha", "btn_address_clipboard", nullptr},
    {"person page, New", PAGE_PERSON, "tb_person_surname", "select surname from person where personid = 11", "Ant",
     "btn_person_new", "select count(*) from person"},
    {"person page, copy", PAGE_PERSON, "tb_person_surname", "select surname from person where personid = 11", "Ant",
     "btn_person_clipboard", nullptr},
    {"history page, New", PAGE_REPORT, "tb_report_info", "select reporttext from report where reportid = 5", "Anruf A",
     "btn_report_new", "select count(*) from report"},
};

constexpr const char* kClipboardBefore = "-- before the copy --";

class PageCommandsTest : public JournalRefusalXvfbTest {
protected:
    // A click as a person makes it: the press, the events it set off handled, then the release.
    static void clickAsAPerson(WControl* control)
    {
        QWidget* widget = control->GetWidget();
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        ProcessPendingEvents();
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        ProcessPendingEvents();
    }

    static std::string clipboard() { return QApplication::clipboard()->text().toStdString(); }

    // What a test of a command starts from: the journal folder, the count of records the command
    // makes (empty for a copy), the box and the command's button.
    struct OnPage {
        std::string folder;
        std::string records;
        WControl* box = nullptr;
        WControl* button = nullptr;
    };

    // The command's page shown, the clipboard holding what was there before the copy.
    void beginOn(const PageCommand& c, OnPage& on)
    {
        begin(c.page);
        on.folder = journalFolder();
        on.records = c.made ? value(c.made) : "";
        on.box = control(c.page, c.box);
        on.button = control(c.page, c.button);
        ASSERT_NE(on.box, nullptr);
        ASSERT_NE(on.button, nullptr);
        QApplication::clipboard()->setText(kClipboardBefore);
    }
};

// Staying, at three clicks in a row: each shows the question alone, the command does nothing,
// and the focus is back in the box with the text. With the right to write given back, the next
// click stores the text and runs the command without a box.
TEST_F(PageCommandsTest, EveryClickAsksOnceAndStayingStopsTheCommand)
{
    for (const PageCommand& c : kCommands) {
        SCOPED_TRACE(c.name);
        OnPage on;
        ASSERT_NO_FATAL_FAILURE(beginOn(c, on));
        const auto& [folder, records, box, button] = on;
        ASSERT_EQ(box->GetText(), c.stored);
        {
            const RefusedJournal refused(folder);
            typeAtEnd(box, "Z7");
            for (int click = 1; click <= 3; ++click) {
                SCOPED_TRACE("click " + std::to_string(click));
                ShownBoxes boxes;
                boxes.Answer(GetUiText("contact_leave_stay"));
                clickAsAPerson(button);
                ASSERT_EQ(boxes.Shown().size(), 1u) << "one box, the question:\n" << listed(boxes.Shown());
                EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
                // The main window is activated again by the window system in its own time.
                EXPECT_TRUE(QTest::qWaitFor([box] { return hasFocus(box); }, testsupport::kActivationBoundMs))
                    << "the focus is back in the box";
                EXPECT_EQ(box->GetText(), std::string(c.stored) + "Z7");
                EXPECT_EQ(contact_->GetAddressId(), 1);
                EXPECT_EQ(contact_->GetPersonId(), 11);
                if (c.made) {
                    EXPECT_EQ(value(c.made), records) << "nothing is made";
                } else {
                    EXPECT_EQ(clipboard(), kClipboardBefore) << "nothing is copied";
                }
            }
        }
        ShownBoxes boxes;
        clickAsAPerson(button);
        EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        if (c.made) {
            EXPECT_EQ(value(c.made), std::to_string(std::stoi(records) + 1)) << "the command ran";
        } else {
            EXPECT_NE(clipboard().find(std::string(c.stored) + "Z7"), std::string::npos) << clipboard();
        }
        contact_.reset();
        EXPECT_EQ(value(c.column), std::string(c.stored) + "Z7");
    }
}

// Discarding drops the text and goes on with the command: with the right to write given back
// while the question is open, the command makes its record, or copies the record as stored.
TEST_F(PageCommandsTest, DiscardingGoesOnWithTheCommand)
{
    for (const PageCommand& c : kCommands) {
        SCOPED_TRACE(c.name);
        OnPage on;
        ASSERT_NO_FATAL_FAILURE(beginOn(c, on));
        const auto& [folder, records, box, button] = on;
        {
            const RefusedJournal refused(folder);
            typeAtEnd(box, "Z7");
            ShownBoxes boxes;
            boxes.Answer(GetUiText("contact_leave_discard"));
            boxes.TypeIntoNext([&folder](QWindow*) { ASSERT_EQ(::chmod(folder.c_str(), 0700), 0); },
                               [](QWindow*) { return false; });
            clickAsAPerson(button);
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one box, the question:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
        }
        if (c.made) {
            EXPECT_EQ(value(c.made), std::to_string(std::stoi(records) + 1)) << "the command went on";
            EXPECT_FALSE(hasFocus(button)) << "the new record has the focus, not the button";
        } else {
            EXPECT_NE(clipboard().find(c.stored), std::string::npos) << clipboard();
            EXPECT_EQ(clipboard().find("Z7"), std::string::npos) << clipboard();
        }
        contact_.reset();
        EXPECT_EQ(value(c.column), c.stored) << "the text was dropped";
    }
}

}  // namespace
