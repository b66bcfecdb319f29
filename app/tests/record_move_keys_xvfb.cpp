// The record keys in a real window on an X server: a click into a box of the address page (or
// of the history page), keys typed there, F8 and F7 (F9 and F6) pressed as the window system
// delivers them, then a click into another control. The database read back holds each typed
// text at the address it was typed for, and nothing else changed. Runs under xvfb-run (see
// app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/stored_address.h"
#include "base/core/contact_page.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "search/search_form.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

using testsupport::ContactTest;

namespace {

class RecordMoveKeysTest : public ContactTest {
protected:
    void SetUp() override
    {
        // The application is made for the X server the test runs under, before the fixture
        // would choose the offscreen one.
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        EnsureGuiApplication();
        ContactTest::SetUp();
    }

    std::string storedRecord(int addressId)
    {
        return testsupport::StoredAddress(program_ + "Database/qortarvo_database.DB", addressId);
    }

    QWidget* box(const char* name, int pageIndex = PAGE_ADDRESS)
    {
        auto* page = dynamic_cast<WForm*>(contact_->GetContactPage(pageIndex));
        WControl* control = page ? page->FindControl(name) : nullptr;
        return control ? control->GetWidget() : nullptr;
    }

    // A key as the window system hands it to the active window.
    void press(Qt::Key key) { QTest::keyClick(window_, key); }
    void type(const std::string& text)
    {
        for (char c : text)
            QTest::keyClick(window_, c);
    }
    void clickInto(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, widget->height() / 2));
        ProcessPendingEvents();
    }

    QWindow* window_ = nullptr;
};

TEST_F(RecordMoveKeysTest, KeysInARealWindowWriteEachEditToItsAddress)
{
    struct Case {
        const char* name;
        int page;
        Qt::Key next;  // to the second address, then `back` to the first
        Qt::Key back;
        const char* box;
        const char* typedBefore;  // typed into the box before F8, or nothing
        const char* typedAfter;   // typed after F8 into the box that then has the focus, or nothing
        const char* column;       // where the box saves
        const char* expectedFirst;
        const char* expectedSecond;
    };
    const Case cases[] = {
        {"customer no. untouched", PAGE_ADDRESS, Qt::Key_F8, Qt::Key_F7, "tb_address_customerno", nullptr, nullptr,
         "select customerno from address where addressid = ", "K-100", "K-200"},
        {"info typed before F8", PAGE_ADDRESS, Qt::Key_F8, Qt::Key_F7, "tb_address_info", " neu", nullptr, "select info from address where addressid = ",
         "Info A neu", "Info B"},
        {"customer no. typed after F8", PAGE_ADDRESS, Qt::Key_F8, Qt::Key_F7, "tb_address_customerno", nullptr, "-7",
         "select customerno from address where addressid = ", "K-100", "K-200-7"},
        {"surname untouched", PAGE_ADDRESS, Qt::Key_F8, Qt::Key_F7, "tb_address_surname", nullptr, nullptr,
         "select surname || '|' || saluttext from person where addressid = ", "Ant|Sehr geehrter Herr Ant,",
         "Cat|Sehr geehrte Frau Cat,"},
        // The history page shows the next address's entries with the focus in their list.
        {"history text typed before F9", PAGE_REPORT, Qt::Key_F9, Qt::Key_F6, "tb_report_info", " neu", nullptr,
         "select reporttext from report where addressid = ", "Anruf A neu", "Anruf B"},
        {"history text untouched", PAGE_REPORT, Qt::Key_F9, Qt::Key_F6, "tb_report_info", nullptr, nullptr,
         "select reporttext from report where addressid = ", "Anruf A", "Anruf B"},
    };
    execute(testsupport::kTwoBerlinAddresses);
    createLoggedIn();
    contact_->Show();
    QWidget* main = contact_->GetWidget();
    ASSERT_NE(main, nullptr);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    window_ = main->windowHandle();
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execute(testsupport::kTwoBerlinAddresses);
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_SEARCH));
        TestDriver::SetText(search->tb_search_city, "Berlin");
        ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
        search->MoveFirst();
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(c.page));
        ProcessPendingEvents();
        ASSERT_EQ(contact_->GetAddressId(), 1);
        const std::string first = storedRecord(1);
        const std::string second = storedRecord(2);

        QWidget* edited = box(c.box, c.page);
        ASSERT_NE(edited, nullptr);
        clickInto(edited);
        ASSERT_EQ(QApplication::focusWidget(), edited);
        if (c.typedBefore) {
            press(Qt::Key_End);
            type(c.typedBefore);
        }
        press(c.next);
        ProcessPendingEvents();
        ASSERT_EQ(contact_->GetAddressId(), 2);
        if (c.typedAfter) {
            press(Qt::Key_End);
            type(c.typedAfter);
        }
        const bool address = c.page == PAGE_ADDRESS;
        clickInto(address ? box("tb_address_companyname") : box("grid_report", c.page));
        // Back to the first address and into another control: nothing more is written.
        press(c.back);
        ProcessPendingEvents();
        ASSERT_EQ(contact_->GetAddressId(), 1);
        clickInto(address ? box("tb_address_street") : box("grid_report", c.page));

        EXPECT_EQ(value(c.column + std::to_string(1)), c.expectedFirst);
        EXPECT_EQ(value(c.column + std::to_string(2)), c.expectedSecond);
        if (!c.typedBefore) {
            EXPECT_EQ(storedRecord(1), first);
        }
        if (!c.typedAfter) {
            EXPECT_EQ(storedRecord(2), second);
        }
    }
}

}  // namespace
