// An edit typed into a box and not left before the user goes to a menu with the mouse, in a real
// window on an X server: a menu of the menu bar opened and closed with Escape before a click into
// another control, File > Exit, File > Log off, and a command of a popup menu, on the address,
// person and history pages and in the follow-up window; and the main window ended without a menu:
// its close box (as the window system closes it, also for Alt+F4) and SIGTERM (a desktop's log
// out or shut down). The text is stored before the command runs or the window ends, or by the
// leave that follows a menu closed without one; the database is read back once the program has
// ended. Runs under xvfb-run (app/CMakeLists.txt); the SIGTERM road runs as a test program of its
// own, since a signal stays received for the rest of the program.
#include "app/close_signals.h"
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "app/tests/stored_address.h"
#include "base/core/contact_page.h"
#include "history/followup/next_action.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "search/search_form.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

using testsupport::kXvfbBoundMs;
using testsupport::XvfbContactTest;

namespace {

enum class Road { MenuClosed, Exit, LogOff, PopupCommand, CloseBox, Sigterm };

const char* roadName(Road road)
{
    switch (road) {
    case Road::MenuClosed:
        return "menu opened and closed, then another box";
    case Road::Exit:
        return "File > Exit";
    case Road::LogOff:
        return "File > Log off";
    case Road::PopupCommand:
        return "a command of a popup menu";
    case Road::CloseBox:
        return "the window's close box";
    case Road::Sigterm:
        return "SIGTERM";
    }
    return "";
}

class MenuEditXvfbTest : public XvfbContactTest {
protected:
    // Alpha (address 1) of the two Berlin addresses is the current record.
    void start()
    {
        execute(testsupport::kTwoBerlinAddresses);
        startOnBerlin();
        ASSERT_EQ(contact_->GetAddressId(), 1);
    }

    // A popup menu of the form with one command, opened over the control as a context menu is;
    // the command records the column's stored value when it runs.
    void runPopupCommand(WForm* form, WControl* over, const std::string& column, std::string& storedAtCommand)
    {
        auto menu = std::make_unique<WPopupMenu>();
        ASSERT_TRUE(menu->Create({WMenuEntry::Item(1, 7001, "Kopieren")}));
        menu->SetOwnerForm(form);
        WMenuItem* item = menu->FindItem(7001);
        ASSERT_NE(item, nullptr);
        item->AddEventHandler(WEvent::Click, form, [this, column, &storedAtCommand](WObject*, WObject*, WEventData*) {
            storedAtCommand = value(column);
            return true;
        });
        const QPoint at = over->GetWidget()->mapToGlobal(QPoint(8, over->GetWidget()->height()));
        menu->Popup(at.x(), at.y());
        QMenu* open = openPopup();
        clickItem(open, item->GetAction());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kXvfbBoundMs));
        menu->SetOwnerForm(nullptr);
    }
    // A popup menu of the form opened over the control and closed with Escape.
    void openAndClosePopup(WForm* form, WControl* over)
    {
        auto menu = std::make_unique<WPopupMenu>();
        ASSERT_TRUE(menu->Create({WMenuEntry::Item(1, 7001, "Kopieren")}));
        menu->SetOwnerForm(form);
        const QPoint at = over->GetWidget()->mapToGlobal(QPoint(8, over->GetWidget()->height()));
        menu->Popup(at.x(), at.y());
        escape(openPopup());
        menu->SetOwnerForm(nullptr);
    }
};

// The record pages: the box, the text it shows, what is typed at its end, the control clicked
// after, and where the text is stored.
struct Page {
    const char* name;
    int page;
    const char* box;
    const char* other;  // clicked after a menu closed without a command
    const char* column;
    const char* shown;
};
const Page kPages[] = {
    {"address page, customer no.", PAGE_ADDRESS, "tb_address_customerno", "tb_address_companyname",
     "select customerno from address where addressid = 1", "K-100"},
    {"person page, telephone 1", PAGE_PERSON, "tb_person_phone1", "tb_person_surname",
     "select phone1 from person where personid = 11", "030 1"},
    {"history page, report text", PAGE_REPORT, "tb_report_info", "grid_report",
     "select reporttext from report where reportid = 5", "Anruf A"},
};

class MenuEditRoadTest : public MenuEditXvfbTest {
protected:
    // Types at the end of the page's box, takes the road and reads the column back once the
    // program has ended.
    void takeRoad(const Page& p, Road road)
    {
        SCOPED_TRACE(std::string(p.name) + ", " + roadName(road));
        if (!contact_)
            contact_ = std::make_unique<Contact>();
        start();
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(p.page));
        ProcessPendingEvents();
        WControl* box = control(p.page, p.box);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->GetText(), p.shown);
        typeAtEnd(box, "Z7");
        const std::string typed = std::string(p.shown) + "Z7";
        ASSERT_EQ(box->GetText(), typed);

        std::string storedAtCommand;
        const auto windowGone = [this] { return !contact_->GetWidget() || !contact_->GetWidget()->isVisible(); };
        switch (road) {
        case Road::MenuClosed:
            escape(openMenuOf(MenuCommand::LargeFont));
            ProcessPendingEvents();
            clickInto(control(p.page, p.other));
            break;
        case Road::Exit: {
            QMenu* menu = openMenuOf(MenuCommand::Exit);
            clickItem(menu, actionOf(MenuCommand::Exit));
            ASSERT_TRUE(QTest::qWaitFor(windowGone, kXvfbBoundMs));
            break;
        }
        case Road::LogOff: {
            QMenu* menu = openMenuOf(MenuCommand::LogOff);
            clickItem(menu, actionOf(MenuCommand::LogOff));
            ASSERT_TRUE(QTest::qWaitFor([this] { return !contact_->IsLoggedIn(); }, kXvfbBoundMs));
            break;
        }
        case Road::PopupCommand:
            runPopupCommand(dynamic_cast<WForm*>(contact_->GetContactPage(p.page)), box, p.column, storedAtCommand);
            EXPECT_EQ(storedAtCommand, typed) << "stored before the command ran";
            break;
        case Road::CloseBox:
            // The close request the window system sends for the close box and Alt+F4.
            contact_->GetWidget()->windowHandle()->close();
            ASSERT_TRUE(QTest::qWaitFor(windowGone, kXvfbBoundMs));
            EXPECT_EQ(value(p.column), typed) << "stored before the window ended";
            break;
        case Road::Sigterm:
            ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
            ASSERT_TRUE(QTest::qWaitFor(windowGone, kXvfbBoundMs));
            EXPECT_EQ(value(p.column), typed) << "stored before the window ended";
            break;
        }
        ProcessPendingEvents();
        contact_.reset();
        EXPECT_EQ(value(p.column), typed);
    }
};

TEST_F(MenuEditRoadTest, AnEditIsStoredWhenTheUserGoesThroughAMenuWithTheMouse)
{
    for (const Page& p : kPages)
        for (Road road : {Road::MenuClosed, Road::Exit, Road::LogOff, Road::PopupCommand})
            takeRoad(p, road);
}

// The administrator's close box ends the window without a question: the edit is stored first.
TEST_F(MenuEditRoadTest, AnEditIsStoredWhenTheWindowIsClosedByItsCloseBox)
{
    for (const Page& p : kPages)
        takeRoad(p, Road::CloseBox);
}

// Each page runs alone (its own entry in app/CMakeLists.txt): a signal stays received for the
// rest of a program. The signal handlers as the program installs them, then SIGTERM while the
// text is typed.
class SigtermRoadTest : public MenuEditRoadTest, public ::testing::WithParamInterface<int> {};

TEST_P(SigtermRoadTest, SigtermStoresTheEditBeforeTheProgramEnds)
{
    InstallCloseSignalHandlers();
    ListenForCloseSignals();
    DeliverCloseSignalsToMainWindow();
    takeRoad(kPages[GetParam()], Road::Sigterm);
}

INSTANTIATE_TEST_SUITE_P(Pages, SigtermRoadTest, ::testing::Values(0, 1, 2));

// The follow-up window has no menu bar: its popup menus are the roads.
TEST_F(MenuEditXvfbTest, AnEditInTheFollowUpWindowIsStoredThroughItsPopupMenus)
{
    for (Road road : {Road::MenuClosed, Road::PopupCommand}) {
        SCOPED_TRACE(roadName(road));
        if (!contact_)
            contact_ = std::make_unique<Contact>();
        start();
        std::string storedAtCommand = "<not run>";
        std::string shown;
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto* window = dynamic_cast<NextAction*>(dialog);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([dialog] { return testsupport::hasKeys(dialog->GetWidget()); }, kXvfbBoundMs));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->GetWidget(), kXvfbBoundMs));
            ProcessPendingEvents();
            ASSERT_EQ(window->ActionId, 1);
            shown = window->tb_nextaction_actiontext->GetText();
            typeAtEnd(window->tb_nextaction_actiontext, "Z7");
            if (road == Road::MenuClosed) {
                openAndClosePopup(window, window->tb_nextaction_actiontext);
                clickInto(window->tb_nextaction_dateaction);
            } else {
                runPopupCommand(window, window->tb_nextaction_actiontext,
                                "select actiontext from nextactions where actionid = 1", storedAtCommand);
            }
            ProcessPendingEvents();
            dialog->EndDialog(0);
        });
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::FollowUpList)));
        ProcessPendingEvents();
        ASSERT_EQ(shown, "anrufen");
        if (road == Road::PopupCommand) {
            EXPECT_EQ(storedAtCommand, "anrufenZ7") << "stored before the command ran";
        }
        contact_.reset();
        EXPECT_EQ(value("select actiontext from nextactions where actionid = 1"), "anrufenZ7");
    }
}

}  // namespace
