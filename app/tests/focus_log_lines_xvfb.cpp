// The trace lines of a box or a drop-down list taking the focus, on the address page and in the
// follow-up window, clicked into as a user does in a real window on an X server; the log is read
// once the program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/testsupport/log_entries.h"
#include "history/followup/next_action.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtabcontrol.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class FocusLogLinesTest : public testsupport::XvfbContactTest {
protected:
    // A click on the drop-down list, which then has the focus, and Escape closes the list it
    // opened: nothing is chosen.
    static void clickIntoList(WComboBox* combo)
    {
        auto* box = qobject_cast<QComboBox*>(combo->GetWidget());
        ASSERT_NE(box, nullptr);
        click(box, box->rect().center());
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, testsupport::kXvfbBoundMs));
        QTest::keyClick(list, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, testsupport::kXvfbBoundMs));
        ProcessPendingEvents();
    }
};

TEST_F(FocusLogLinesTest, ABoxOrListTakingTheFocusIsLoggedAtTraceLevel)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_ADDRESS));
    ProcessPendingEvents();
    clickInto(control(PAGE_ADDRESS, "tb_address_street"));
    clickIntoList(dynamic_cast<WComboBox*>(control(PAGE_ADDRESS, "cb_address_type")));
    onDialog<NextAction>([](NextAction& window) {
        clickInto(window.tb_nextaction_actiontext);
        clickIntoList(window.cb_nextaction_importance);
        click(window.btn_nextaction_cancel);
    });
    ASSERT_TRUE(choose(MenuCommand::FollowUpList));
    ProcessPendingEvents();

    const auto entries = testsupport::parseLogEntries(logAfterEnd());
    ASSERT_TRUE(entries.has_value());
    for (const char* line :
         {"AddressForm::TextBoxGotFocus, control: street", "AddressForm::ComboBoxGotFocus - control: typeid",
          "NextAction::TextBoxGotFocus, control: actiontext", "NextAction::ComboBoxGotFocus - control: importance"}) {
        const bool logged = std::any_of(entries->begin(), entries->end(), [line](const testsupport::LogEntry& entry) {
            return entry.level == 4 && entry.text == line;
        });
        EXPECT_TRUE(logged) << line;
    }
}

}  // namespace
