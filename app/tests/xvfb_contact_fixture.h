// Test support for road tests in real windows on an X server (run under xvfb-run): the key-test
// fixture with the main window shown active and the first address of Berlin current, and a
// user's clicks into boxes and typing at their end.
#pragma once

#include "app/tests/xvfb_keys_fixture.h"
#include "platform/forms/wtabcontrol.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace testsupport {

// A bound for the window system to show a window or a menu that a loaded machine cannot reach.
inline constexpr int kXvfbBoundMs = kActivationBoundMs;

class XvfbContactTest : public XvfbKeysTest {
protected:
    // Logs in, shows the main window active and makes the first address of Berlin current.
    void startOnBerlin()
    {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
    }

    WControl* control(int page, const char* name)
    {
        auto* form = dynamic_cast<WForm*>(contact_->GetContactPage(page));
        return form ? form->FindControl(name) : nullptr;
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
