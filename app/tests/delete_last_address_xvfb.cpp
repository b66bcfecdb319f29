// The only address of the search result deleted on the address page, as a user deletes it in a
// real window on an X server (the Delete button clicked, or reached with Tab and pressed with the
// space bar; the question answered Yes), then Enter: the focus is where Enter makes no record, so
// no empty address is made and none is journalled. The database and the journal folder are read
// back once the program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "base/core/contact_page.h"
#include "base/journal/tests/journal_test_support.h"
#include "base/ui/ui_text.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::JournalRefusalXvfbTest;
using testsupport::ShownBoxes;

namespace {

// Beta in Hamburg: the search of Berlin finds Alpha alone.
constexpr const char* kBetaInHamburg = "update address set city = 'Hamburg' where addressid = 2";

TEST_F(JournalRefusalXvfbTest, EnterAfterTheLastAddressOfTheResultWasDeletedMakesNoAddress)
{
    for (const bool byKeys : {false, true}) {
        SCOPED_TRACE(byKeys ? "Tab and space" : "click");
        begin(PAGE_ADDRESS, kBetaInHamburg);
        const std::string folder = journalFolder();
        WControl* deleteButton = control(PAGE_ADDRESS, "btn_address_delete");
        ASSERT_NE(deleteButton, nullptr);
        {
            ShownBoxes boxes;
            boxes.Answer(GetUiText("msgbox_yes"));
            if (byKeys) {
                clickInto(control(PAGE_ADDRESS, "tb_address_companyname"));
                ASSERT_TRUE(tabTo(deleteButton));
                press(Qt::Key_Space);
            } else {
                click(deleteButton);
            }
            ASSERT_TRUE(QTest::qWaitFor([this] { return contact_->GetAddressId() == 0; }, testsupport::kXvfbBoundMs));
            ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
        }
        const std::vector<std::string> journalled = journaltest::journalFolderEntries(folder);
        {
            ShownBoxes boxes;
            press(Qt::Key_Return);
            ProcessPendingEvents();
            EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        }
        EXPECT_EQ(contact_->GetAddressId(), 0) << "no record is current";
        EXPECT_EQ(journaltest::journalFolderEntries(folder), journalled) << "nothing more is journalled";
        contact_.reset();
        EXPECT_EQ(value("select group_concat(addressid) from address"), "2") << "Alpha deleted, nothing made";
    }
}

}  // namespace
