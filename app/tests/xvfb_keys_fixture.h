// Test support for the key tests on an X server: the main window logged in and active, scripts
// for the next modal dialog once it is active, and keys and clicks delivered as the window system
// delivers them. Used by the tests that run under xvfb-run (app/CMakeLists.txt).
#pragma once

#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "tests/support/hang_bound.h"

#include <QApplication>
#include <QGuiApplication>
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testsupport {

// Users beside the administrator, in the order of their names: Bert (7), Carl (8), Dora (9).
inline constexpr const char* kThreeUsers =
    "insert into kontaktuser (userid, username, rightownread, rightalledit) values (7, 'Bert', 1, 0);"
    "insert into kontaktuser (userid, username, rightownread, rightalledit) values (8, 'Carl', 1, 0);"
    "insert into kontaktuser (userid, username, rightownread, rightalledit) values (9, 'Dora', 1, 0)";

// A bound for the window system to activate a window, against a hang only.
inline constexpr int kActivationBoundMs = kHangBoundMs;

// Whether the window system has given `window` the focus, so that the keys go to it. Qt counts a
// dialog active as soon as its owner is (QWindow::isActive asks the transient parent), before the
// window system has moved the focus to it; keys sent then go to the owner, which the modal
// dialog blocks, and are lost.
inline bool hasKeys(QWidget* window)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle && handle->isVisible() && QGuiApplication::focusWindow() == handle &&
           QApplication::activeWindow() == window;
}

// The one window shown that a user could click into to give it the keys: no modal dialog nor
// popup is up and exactly one window is shown; null otherwise.
inline QWidget* onlyWindowShown()
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return nullptr;
    QWidget* shown = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->windowType() == Qt::ToolTip)
            continue;
        if (shown)
            return nullptr;
        shown = widget;
    }
    return shown;
}

// The window the keys go to, once there is one that takes them: an open popup menu, else the
// window that is shown, has the focus and is not blocked by a modal dialog. A dialog that ended
// stays the focus window until the window system has given the focus back to its owner; keys
// sent meanwhile would go to the hidden dialog. An X server without a window manager, loaded,
// may now and then not give the focus back after a dialog ended: with one window shown and no
// dialog up, the keys then go to it once it is activated, as a user's click into it would.
inline QWidget* keyWindow()
{
    const auto ready = [] {
        QWidget* window = QApplication::activeWindow();
        QWidget* modal = QApplication::activeModalWidget();
        return QApplication::activePopupWidget() || (hasKeys(window) && (!modal || modal == window));
    };
    constexpr int kFocusBackMs = 10000;
    if (!QTest::qWaitFor(ready, kFocusBackMs)) {
        if (QWidget* only = onlyWindowShown())
            only->activateWindow();
        if (!QTest::qWaitFor(ready, kActivationBoundMs))
            return nullptr;
    }
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? popup : QApplication::activeWindow();
}

// The helpers are public, so that tables of roads outside the fixture can use them.
class XvfbKeysTest : public ContactTest {
public:
    void SetUp() override
    {
        // The application is made for the X server the test runs under, before the fixture
        // would choose the offscreen one.
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        EnsureGuiApplication();
        ContactTest::SetUp();
    }

    // Logs in and shows the main window, active.
    void start()
    {
        createLoggedIn();
        contact_->Show();
        QWidget* main = contact_->GetWidget();
        ASSERT_NE(main, nullptr);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([main] { return hasKeys(main); }, kActivationBoundMs));
    }

    // Runs `script` in the next modal dialog once it is the active window.
    template <class Dialog>
    static void onDialog(std::function<void(Dialog&)> script)
    {
        TestDriver::QueueDialogScript([script](WDialog* dialog) {
            auto* typed = dynamic_cast<Dialog*>(dialog);
            ASSERT_NE(typed, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([dialog] { return hasKeys(dialog->GetWidget()); }, kActivationBoundMs));
            // Its controls have their places once it is exposed; a click before may miss them.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->GetWidget(), kActivationBoundMs));
            script(*typed);
            // A dialog the keys ended keeps the value they ended it with.
            if (dialog->GetWidget() && dialog->GetWidget()->isVisible())
                dialog->EndDialog(0);
        });
    }

    // A key pressed as the window system hands it to the active window.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* window = keyWindow();
        ASSERT_NE(window, nullptr) << "no window takes the keys";
        QTest::keyClick(window->windowHandle(), key, modifiers);
        ProcessPendingEvents();
    }
    static void type(const std::string& text)
    {
        for (char c : text) {
            QWidget* window = keyWindow();
            ASSERT_NE(window, nullptr) << "no window takes the keys";
            QTest::keyClick(window->windowHandle(), c);
        }
        ProcessPendingEvents();
    }
    // The close box of the window, as the window system reports its click (or Alt+F4, which the
    // window system turns into the same request).
    static void clickCloseBox(WForm& form)
    {
        form.GetWidget()->windowHandle()->close();
        ProcessPendingEvents();
    }
    static void click(QWidget* widget, QPoint at)
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        ProcessPendingEvents();
    }
    static void click(WControl* control) { click(control->GetWidget(), control->GetWidget()->rect().center()); }
    static void clickRow(WListBox* list, const std::string& text)
    {
        auto* widget = qobject_cast<QListWidget*>(list->GetWidget());
        QListWidgetItem* item = widget->item(list->FindText(text));
        ASSERT_NE(item, nullptr) << text;
        widget->scrollToItem(item);
        ProcessPendingEvents();
        click(widget->viewport(), widget->visualItemRect(item).center());
        // The window system hands the click over in its own time on a loaded machine.
        ASSERT_TRUE(QTest::qWaitFor(
            [widget, item] { return QApplication::focusWidget() == widget && widget->currentItem() == item; },
            kActivationBoundMs))
            << text;
    }
    // Presses Tab until the control has the focus; false when it is not reached.
    static bool tabTo(WControl* control)
    {
        for (int i = 0; i < 100 && QApplication::focusWidget() != control->GetWidget(); ++i)
            press(Qt::Key_Tab);
        return QApplication::focusWidget() == control->GetWidget();
    }
    static bool hasFocus(const WControl* control) { return QApplication::focusWidget() == control->GetWidget(); }
    bool choose(MenuCommand command) { return TestDriver::ChooseMenuCommand(contact_.get(), MenuId(command)); }
    static QMenu* openPopup()
    {
        QMenu* menu = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&menu] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu && menu->isVisible();
            },
            kActivationBoundMs));
        if (menu) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu, kActivationBoundMs));
        }
        return menu;
    }
    // A click on the item's line in the open menu.
    static void clickItem(QMenu* menu, QAction* action)
    {
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(action, nullptr);
        click(menu, menu->actionGeometry(action).center());
    }
    static void escape(QMenu* menu)
    {
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_Escape);
        ProcessPendingEvents();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kActivationBoundMs));
    }

    // Opens, with a click on the menu bar, the menu holding the command; the open menu.
    QMenu* openMenuOf(MenuCommand command)
    {
        WMenu* bar = contact_->GetMenu();
        if (!bar || !bar->GetMenuBar())
            return nullptr;
        for (int i = 0; i < bar->GetItemCount(); ++i) {
            WMenuItem* popup = bar->GetItem(i);
            if (!popup || !popup->FindItem(MenuId(command)))
                continue;
            QMenuBar* widget = bar->GetMenuBar();
            click(widget, widget->actionGeometry(popup->GetAction()).center());
            return openPopup();
        }
        return nullptr;
    }
    QAction* actionOf(MenuCommand command)
    {
        WMenuItem* item = contact_->GetMenu()->FindItem(MenuId(command));
        return item ? item->GetAction() : nullptr;
    }

    // The command chosen as a user does: a click on the menu bar, then on the command's line.
    // False when no menu of the bar holds the command as a line of its own.
    bool chooseByMouse(MenuCommand command)
    {
        QMenu* menu = openMenuOf(command);
        QAction* action = actionOf(command);
        if (!menu || !action || !menu->actions().contains(action))
            return false;
        clickItem(menu, action);
        return true;
    }
};

}  // namespace testsupport
