// Test support for road tests in real windows on an X server (run under xvfb-run): the main
// window made for the X server, shown active with the first address of Berlin current, and a
// user's keys and clicks as the window system delivers them.
#pragma once

#include "app/contact.h"
#include "app/tests/contact_fixture.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wtabcontrol.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace testsupport {

// A bound for the window system to show a window or a menu that a loaded machine cannot reach.
inline constexpr int kXvfbBoundMs = 120000;

class XvfbContactTest : public ContactTest {
protected:
    void SetUp() override
    {
        // The application is made for the X server the test runs under, before the fixture
        // would choose the offscreen one.
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        EnsureGuiApplication();
        ContactTest::SetUp();
    }

    // Logs in, shows the main window active and makes the first address of Berlin current.
    void startOnBerlin()
    {
        createLoggedIn();
        contact_->Show();
        QWidget* main = contact_->GetWidget();
        ASSERT_NE(main, nullptr);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, kXvfbBoundMs));
        ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
    }

    WControl* control(int page, const char* name)
    {
        auto* form = dynamic_cast<WForm*>(contact_->GetContactPage(page));
        return form ? form->FindControl(name) : nullptr;
    }

    // Keys as the window system hands them to the active window.
    static void press(Qt::Key key)
    {
        QTest::keyClick(QApplication::activeWindow()->windowHandle(), key);
        ProcessPendingEvents();
    }
    static void type(const std::string& text)
    {
        for (char c : text)
            QTest::keyClick(QApplication::activeWindow()->windowHandle(), c);
        ProcessPendingEvents();
    }
    static void click(QWidget* widget, QPoint at)
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        ProcessPendingEvents();
    }
    // A click into the control where a user clicks into a box, near its left end; it then has
    // the focus.
    static void clickInto(WControl* control)
    {
        QWidget* widget = control->GetWidget();
        click(widget, QPoint(4, std::min(widget->height() / 2, 10)));
        ASSERT_TRUE(QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }, kXvfbBoundMs));
    }
    // Clicks into the box and types at its end; the box keeps the focus.
    static void typeAtEnd(WControl* box, const std::string& text)
    {
        clickInto(box);
        press(Qt::Key_End);
        type(text);
    }
};

}  // namespace testsupport
