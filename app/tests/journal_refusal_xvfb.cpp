// A change refused because its journal file cannot be written, on each record page in a real
// window on an X server: a click into a box, keys typed, a click into another control while the
// Sync folder takes no file. One box tells why and what to do, the typed text stays in its box and
// nothing is stored; with the right given back, the text is stored by the next leave of the box or,
// before the next record is shown, by the record key. The database is read back once the program
// has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "app/tests/stored_address.h"
#include "app/tests/sync_installation.h"
#include "base/core/contact_page.h"
#include "base/journal/tests/journal_test_support.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

using testsupport::XvfbContactTest;

namespace {

class JournalRefusalXvfbTest : public XvfbContactTest {
protected:
    void layOutProgramFolder() override
    {
        execute(testsupport::kTwoBerlinAddresses);
        testsupport::LayOutSyncInstallation(program_, dir_.sub("server"));
    }

    // Alpha (address 1) is the current record, on the page.
    void start(int page)
    {
        startOnBerlin();
        ASSERT_TRUE(contact_->IsSyncEnabled());
        ASSERT_EQ(contact_->GetAddressId(), 1);
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(page));
        ProcessPendingEvents();
    }

    std::string journalFolder() const
    {
        const std::string sync = contact_->GetJournalDirectory();
        return sync.back() == '/' ? sync : sync + "/";
    }
};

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
        if (!contact_)
            contact_ = std::make_unique<Contact>();
        execute(testsupport::kTwoBerlinAddresses);
        start(c.page);
        const std::string folder = journalFolder();
        WControl* box = control(c.page, c.box);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->GetText(), c.shown);
        const std::string typed = std::string(c.shown) + "Z7";
        TestDriver::Reset();

        typeAtEnd(box, "Z7");
        ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
        {
            journaltest::ObeyFilePermissions obey;
            clickInto(control(c.page, c.other));
        }
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        EXPECT_EQ(value(c.column), c.shown) << "nothing is stored";
        const std::vector<TestDriver::MessageBoxRecord> boxes = TestDriver::GetMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u) << "one box for one refused edit";
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, win::formatMessage(GetUiText("contact_journalfailed"),
                                                        {folder, GetUiText("journal_nowrite"),
                                                         GetUiText("journal_nowrite_advice")}));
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

}  // namespace
