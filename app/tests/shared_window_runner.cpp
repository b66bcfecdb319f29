// An account's main window on the X server, worked by keys and clicks as a user works it: the
// program of the shared writer road test (shared_writer_road_test.cpp) that it starts as one
// account of a shared installation, in the installation its environment names, which holds no
// address yet. Logged on by clicks and keys (the user chosen from the list, the password typed,
// Enter), the address page's tab clicked and its question whether to make a new address answered
// Yes, the company name given in RUR_TYPED_COMPANY typed into the new address and the box left
// with Tab. The road test ends it wherever it chooses; without RUR_TYPED_COMPANY it does nothing.
#include "app/contact.h"
#include "app/login.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wform.h"

#include <QComboBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The user's clicks and keys of the window tests.
struct Window : testsupport::XvfbContactTest {
    using XvfbContactTest::clickInto;
    using XvfbContactTest::clickEntry;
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
    Window::onDialog<Login>([password](Login& login) {
        auto* names = qobject_cast<QComboBox*>(login.cb_login_username->GetWidget());
        ASSERT_NE(names, nullptr);
        const int administrator = names->findText("Administrator");
        ASSERT_GE(administrator, 0);
        ASSERT_NO_FATAL_FAILURE(Window::clickEntry(login.cb_login_username, administrator));
        ASSERT_NO_FATAL_FAILURE(Window::clickInto(login.tb_login_password));
        Window::type(password);
        Window::press(Qt::Key_Return);
    });
    ASSERT_TRUE(contact.Create());
    ASSERT_TRUE(contact.IsLoggedIn());
    contact.Show();
    QWidget* main = contact.GetWidget();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([main] { return testsupport::hasKeys(main); }, testsupport::kXvfbBoundMs));

    // No address is current in an installation without one: the address page's tab clicked, its
    // question whether to make a new address answered Yes with a click.
    ASSERT_EQ(contact.GetAddressId(), 0);
    {
        testsupport::ShownBoxes boxes;
        boxes.Answer(GetUiText("msgbox_yes"));
        ASSERT_NO_FATAL_FAILURE(Window::clickTab(contact.GetTabControl(), PAGE_ADDRESS));
        ASSERT_TRUE(QTest::qWaitFor([&contact] { return contact.GetAddressId() != 0; }, testsupport::kXvfbBoundMs));
        ASSERT_EQ(boxes.Shown().size(), 1u);
    }
    auto* page = dynamic_cast<WForm*>(contact.GetContactPage(PAGE_ADDRESS));
    ASSERT_NE(page, nullptr);
    WControl* companyBox = page->FindControl("tb_address_companyname");
    ASSERT_NE(companyBox, nullptr);
    ASSERT_NE(testsupport::keyWindow(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Window::clickInto(companyBox));
    Window::type(company);
    Window::press(Qt::Key_Tab);
}

}  // namespace
