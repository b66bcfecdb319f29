// The follow-up window closed with a change typed and not left, in a real window on an X server:
// a text added in "Aktion" or the date of "Fällig am" emptied with the Delete key, then the
// window closed by its close box (Alt+F4 is the same request of the window system), by Escape or
// by Tab and "Schließen". Each change is written once: one journal file with one statement, and
// the database holds it once the program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/journal/tests/journal_test_support.h"
#include "history/followup/next_action.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wtextbox.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

using testsupport::JournalRefusalXvfbTest;

namespace {

// The statements of the journal files that are not among `before`.
std::vector<std::string> newStatements(const std::string& folder, const std::set<std::string>& before)
{
    std::vector<std::string> texts;
    for (const std::string& name : journaltest::journalFolderEntries(folder))
        if (!before.contains(name) && name.starts_with("SQL"))
            texts.push_back(testsupport::readFile(folder + name));
    return texts;
}

enum class Close { CloseBox, Escape, TabThenButton };

struct Change {
    const char* name;
    bool dueDate;  // else the action text
    Close close;
};

const Change kChanges[] = {
    {"text, close box", false, Close::CloseBox},
    {"text, Escape", false, Close::Escape},
    {"text, Tab and Schließen", false, Close::TabThenButton},
    {"due date, close box", true, Close::CloseBox},
    {"due date, Escape", true, Close::Escape},
};

TEST_F(JournalRefusalXvfbTest, AChangeLeftByClosingTheFollowUpWindowIsWrittenOnce)
{
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        ASSERT_NO_FATAL_FAILURE(begin(PAGE_ADDRESS));
        const std::string folder = journalFolder();
        const std::vector<std::string> entries = journaltest::journalFolderEntries(folder);
        const std::set<std::string> before(entries.begin(), entries.end());
        bool closed = false;
        onDialog<NextAction>([&](NextAction& window) {
            ProcessPendingEvents();
            ASSERT_EQ(window.ActionId, 1);
            if (change.dueDate) {
                ASSERT_NO_FATAL_FAILURE(clickInto(window.tb_nextaction_dateaction));
                press(Qt::Key_Delete);
                ASSERT_EQ(window.tb_nextaction_dateaction->GetText(), "");
            } else {
                ASSERT_NO_FATAL_FAILURE(typeAtEnd(window.tb_nextaction_actiontext, "Z7"));
            }
            switch (change.close) {
            case Close::CloseBox:
                clickCloseBox(window);
                break;
            case Close::Escape:
                press(Qt::Key_Escape);
                break;
            case Close::TabThenButton:
                press(Qt::Key_Tab);
                click(window.btn_nextaction_cancel);
                break;
            }
            QWidget* widget = window.GetWidget();
            closed = QTest::qWaitFor([widget] { return !widget || !widget->isVisible(); }, testsupport::kXvfbBoundMs);
        });
        ASSERT_TRUE(choose(MenuCommand::FollowUpList));  // Kontakte > Wiedervorlage
        ProcessPendingEvents();
        EXPECT_TRUE(closed);
        const std::vector<std::string> written = newStatements(folder, before);
        ASSERT_EQ(written.size(), 1u) << "one journal file";
        std::string statement = written.front();
        std::transform(statement.begin(), statement.end(), statement.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string column = change.dueDate ? "dateaction" : "actiontext";
        EXPECT_EQ(statement.find("update nextactions set " + column), 0u) << statement;
        EXPECT_EQ(statement.find("update", 1), std::string::npos) << "one statement: " << statement;
        contact_.reset();
        EXPECT_EQ(value("select coalesce(" + column + ", '') from nextactions where actionid = 1"),
                  change.dueDate ? "" : "anrufenZ7");
    }
}

}  // namespace
