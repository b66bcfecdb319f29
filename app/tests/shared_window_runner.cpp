// An account's main window on the X server, worked by keys and clicks as a user works it: the
// program of the shared writer road test (shared_writer_road_test.cpp) that it starts as one
// account of a shared installation, in the installation its environment names. Logged on by
// keys (the password typed, Enter), the address page's New clicked, the company name given in
// RUR_TYPED_COMPANY typed into the new address and the box left with Tab. The road test ends it
// wherever it chooses; without RUR_TYPED_COMPANY it does nothing.
#include "app/contact.h"
#include "app/login.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wform.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The user's clicks and keys of the window tests.
struct Window : testsupport::XvfbContactTest {
    using XvfbContactTest::clickInto;
    using XvfbContactTest::clickTab;
};

TEST(SharedWindowRunner, ANewAddressGetsTheTypedCompanyName)
{
    const char* company = std::getenv("RUR_TYPED_COMPANY");
    const char* password = std::getenv("RUR_TYPED_PASSWORD");
    if (!company || !password)
        GTEST_SKIP() << "started by the shared writer road test only";
    EnsureGuiApplication();
    TestDriver::Reset();
    Contact contact;
    Window::onDialog<Login>([password](Login&) {
        Window::type(password);
        Window::press(Qt::Key_Return);
    });
    ASSERT_TRUE(contact.Create());
    ASSERT_TRUE(contact.IsLoggedIn());
    contact.Show();
    QWidget* main = contact.GetWidget();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([main] { return testsupport::hasKeys(main); }, testsupport::kXvfbBoundMs));

    ASSERT_NO_FATAL_FAILURE(Window::clickTab(contact.GetTabControl(), PAGE_ADDRESS));
    auto* page = dynamic_cast<WForm*>(contact.GetContactPage(PAGE_ADDRESS));
    ASSERT_NE(page, nullptr);
    WControl* newButton = page->FindControl("btn_address_new");
    WControl* companyBox = page->FindControl("tb_address_companyname");
    ASSERT_NE(newButton, nullptr);
    ASSERT_NE(companyBox, nullptr);
    const int before = contact.GetAddressId();
    Window::click(newButton);
    ASSERT_TRUE(QTest::qWaitFor([&contact, before] { return contact.GetAddressId() != before; },
                                testsupport::kXvfbBoundMs));
    ASSERT_NO_FATAL_FAILURE(Window::clickInto(companyBox));
    Window::type(company);
    Window::press(Qt::Key_Tab);
}

}  // namespace
