// No record current, no record shown, in a real window on an X server. File > Log on chosen with
// the mouse while a record is shown on every page: after the log-on, as after a log-off, no page
// shows a record of the earlier login (the address, its persons and history entries, the search
// list); the address page then asks for a new address over empty boxes, pictured in German and
// English. A search that finds nothing leaves the address page as empty under its question.
// Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wgrid.h"
#include "platform/win/registry.h"
#include "tests/support/screenshot_folder.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using testsupport::kXvfbBoundMs;
using testsupport::ShownBoxes;
using testsupport::XvfbContactTest;

namespace {

// Bert (7), who may read every address, beside the administrator.
constexpr const char* kInsertBert =
    "insert into kontaktuser (userid, username, rightownread, rightallread, rightalledit) values (7, 'Bert', 1, 1, 0)";

class NoRecordPagesTest : public XvfbContactTest {
protected:
    // A click on the address page's tab with no record current: it asks for a new address (No)
    // over boxes that show no record.
    void showAddressPageWithNoRecord()
    {
        ShownBoxes boxes;
        boxes.Answer(GetUiText("msgbox_no"));
        ASSERT_NO_FATAL_FAILURE(clickTab(PAGE_ADDRESS));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Shown().empty(); }, kXvfbBoundMs));
        ProcessPendingEvents();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, GetUiText("address_asknew"));
        for (const char* box : {"tb_address_companyname", "tb_address_customerno", "tb_address_city"})
            EXPECT_EQ(control(PAGE_ADDRESS, box)->GetText(), "") << box;
    }

    WGrid* grid(int page, const char* name) { return dynamic_cast<WGrid*>(control(page, name)); }
};

TEST_F(NoRecordPagesTest, NoPageShowsARecordOfTheEarlierLogin)
{
    struct LogOnCase {
        const char* name;
        const char* user;
        int userId;
        int language;
    };
    const LogOnCase cases[] = {
        {"another user, German", "Bert", 7, 7},
        {"the same user again, English", "Administrator", 1, 9},
    };
    execute(kInsertBert);
    for (const LogOnCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!contact_)
            contact_ = std::make_unique<Contact>();
        const win::RegistryKey product(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, product.path()), win::RegStatus::Ok);
        product.setNumber("Language", static_cast<std::uint32_t>(c.language));
        ASSERT_NO_FATAL_FAILURE(startOnAlpha());
        // Alpha shown on every record page.
        for (int page : {PAGE_ADDRESS, PAGE_PERSON, PAGE_REPORT})
            ASSERT_NO_FATAL_FAILURE(clickTab(page));
        ASSERT_EQ(control(PAGE_ADDRESS, "tb_address_companyname")->GetText(), "Alpha");
        ASSERT_EQ(control(PAGE_PERSON, "tb_person_surname")->GetText(), "Ant");
        ASSERT_GT(grid(PAGE_REPORT, "grid_report")->GetRowCount(), 0);
        ASSERT_GT(grid(PAGE_SEARCH, "grid_search_address")->GetRowCount(), 0);

        setPassword(c.userId, "nav-pw");
        ASSERT_NO_FATAL_FAILURE(logOnByMouse(c.user, c.userId));
        EXPECT_EQ(contact_->GetAddressId(), 0);
        EXPECT_EQ(contact_->GetPersonId(), 0);
        EXPECT_EQ(grid(PAGE_SEARCH, "grid_search_address")->GetRowCount(), 0) << "the search list is gone";
        EXPECT_EQ(grid(PAGE_PERSON, "grid_person")->GetRowCount(), 0);
        EXPECT_EQ(control(PAGE_PERSON, "tb_person_surname")->GetText(), "");
        EXPECT_EQ(grid(PAGE_REPORT, "grid_report")->GetRowCount(), 0);
        ASSERT_NO_FATAL_FAILURE(showAddressPageWithNoRecord());
        std::filesystem::create_directories(testsupport::screenshotFolder());
        contact_->GetWidget()->grab().save(QString::fromStdString(
            testsupport::screenshotFolder() + "log_on_address_page_" + std::to_string(c.language) + ".png"));
        contact_.reset();
    }
}

// A search typed in its box that finds nothing makes no record current: the address page, shown
// next, asks for a new address over boxes that show none.
TEST_F(NoRecordPagesTest, AnEmptySearchLeavesNoAddressShown)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    ASSERT_NO_FATAL_FAILURE(clickTab(PAGE_ADDRESS));
    ASSERT_EQ(control(PAGE_ADDRESS, "tb_address_companyname")->GetText(), "Alpha");
    ASSERT_NO_FATAL_FAILURE(clickTab(PAGE_SEARCH));
    WControl* company = control(PAGE_SEARCH, "tb_search_company");
    clickInto(company);
    TestDriver::SetText(company, "");
    type("Zzz");
    press(Qt::Key_Return);
    ProcessPendingEvents();
    ASSERT_EQ(contact_->GetAddressId(), 0);
    ASSERT_NO_FATAL_FAILURE(showAddressPageWithNoRecord());
}

}  // namespace
