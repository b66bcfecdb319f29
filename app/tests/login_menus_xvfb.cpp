// The menus follow the user who is logged on, in a real window on an X server: with embedding
// kept for the administrator, the history page's attach menu (opened by a click on its arrow
// button) offers "Attach File" and "Configure" to the administrator only, and the menu bar its
// administrator commands, after File > Log on from the administrator to a user and from a user
// to the administrator, chosen with the mouse, in German and English. Runs under xvfb-run
// (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/login.h"
#include "app/menu_command.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "history/report_form.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/registry.h"
#include "tests/support/screenshot_folder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using testsupport::kXvfbBoundMs;
using testsupport::XvfbContactTest;

namespace {

constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";

// Bert (7), who may read every address, beside the administrator.
constexpr const char* kInsertBert =
    "insert into kontaktuser (userid, username, rightownread, rightallread, rightalledit) values (7, 'Bert', 1, 1, 0)";

struct User {
    const char* name;
    int id;
    bool administrator;
};
const User kAdministrator{"Administrator", 1, true};
const User kBertUser{"Bert", 7, false};

// The attach menu's lines that embed a file, link one and open the attachment settings.
struct AttachLines {
    const char* attach;
    const char* link;
    const char* configure;
};
const AttachLines kGermanLines{"Datei &anh\xc3\xa4ngen", "Datei &verkn\xc3\xbcpfen", "&Einstellungen"};
const AttachLines kEnglishLines{"Attach &File", "Attach &Shortcut", "&Configure"};

struct Road {
    const char* name;
    User first;   // logged on at the start
    User second;  // then by File > Log on, and then the first again
    int language;
    AttachLines lines;
};
const Road kRoads[] = {
    {"AdministratorToUserGerman", kAdministrator, kBertUser, 7, kGermanLines},
    {"UserToAdministratorGerman", kBertUser, kAdministrator, 7, kGermanLines},
    {"AdministratorToUserEnglish", kAdministrator, kBertUser, 9, kEnglishLines},
    {"UserToAdministratorEnglish", kBertUser, kAdministrator, 9, kEnglishLines},
};

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

class LoginMenusTest : public XvfbContactTest, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override
    {
        XvfbContactTest::SetUp();
        const win::RegistryKey product(win::Hive::LocalMachine, kProductKey);
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, product.path()), win::RegStatus::Ok);
        product.setNumber("Language", static_cast<std::uint32_t>(GetParam().language));
        // Files are embedded by the administrator only.
        product.setText("FileAttachAdminMode", "1");
        execute(testsupport::kTwoBerlinAddresses);
        execute(kInsertBert);
        for (const User& user : {kAdministrator, kBertUser})
            setPassword(user.id, "nav-pw");
    }

    // The user logs on at the start; the main window is shown, active.
    void startAs(const User& user)
    {
        createLoggedInAs(user.name, user.id);
        contact_->Show();
        QWidget* main = contact_->GetWidget();
        ASSERT_NE(main, nullptr);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([main] { return testsupport::hasKeys(main); }, kXvfbBoundMs));
    }

    // File > Log on with the mouse; in the login the user is chosen from the list with the
    // mouse and the keys, the password typed and Enter pressed.
    void logOnAs(const User& user) { logOnByMouse(user.name, user.id); }

    // The first address of Berlin made current and the history page shown by a click on its tab.
    ReportForm* historyPage()
    {
        if (!findFirstOfCity("Berlin") || contact_->GetAddressId() != 1)
            return nullptr;
        clickTab(PAGE_REPORT);
        return dynamic_cast<ReportForm*>(contact_->GetContactPage(PAGE_REPORT));
    }

    // Which lines of the attach menu are enabled, opened by a click on the page's arrow button;
    // the open menu is saved as a picture under `picture`.
    struct AttachMenu {
        bool attach = false;
        bool link = false;
        bool configure = false;
    };
    AttachMenu openAttachMenu(const std::string& picture)
    {
        AttachMenu shown;
        WControl* arrow = control(PAGE_REPORT, "btn_report_file_advanced");
        EXPECT_NE(arrow, nullptr);
        if (!arrow)
            return shown;
        click(arrow);
        QMenu* menu = openPopup();
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return shown;
        const auto enabled = [menu](const char* caption, bool& on) {
            for (QAction* action : menu->actions())
                if (action->text().toStdString() == caption) {
                    on = action->isEnabled();
                    return;
                }
            ADD_FAILURE() << "no line " << caption;
        };
        enabled(GetParam().lines.attach, shown.attach);
        enabled(GetParam().lines.link, shown.link);
        enabled(GetParam().lines.configure, shown.configure);
        menu->grab().save(QString::fromStdString(testsupport::screenshotFolder() + picture + ".png"));
        escape(menu);
        return shown;
    }

    // Whether the menu bar offers the administrator's Settings > User > Users, opened with the
    // mouse.
    bool usersOffered()
    {
        QMenu* menu = openMenuOf(MenuCommand::Users);
        EXPECT_NE(menu, nullptr);
        const bool on = actionOf(MenuCommand::Users)->isEnabled();
        if (menu)
            escape(menu);
        return on;
    }
};

TEST_P(LoginMenusTest, FollowTheUserLoggedOn)
{
    const Road& road = GetParam();
    ASSERT_NO_FATAL_FAILURE(startAs(road.first));
    ReportForm* page = historyPage();
    ASSERT_NE(page, nullptr);
    // The page made for the first user serves each user after; each time its menu and the
    // menu bar offer the administrator's lines exactly to the administrator.
    const User users[] = {road.first, road.second, road.first};
    for (int step = 0; step < 3; ++step) {
        const User& user = users[step];
        SCOPED_TRACE(user.name);
        if (step > 0) {
            ASSERT_NO_FATAL_FAILURE(logOnAs(user));
            ASSERT_EQ(historyPage(), page);
        }
        const AttachMenu menu = openAttachMenu("attach_menu_" + std::string(road.name) + "_" + std::to_string(step));
        EXPECT_EQ(menu.attach, user.administrator) << "embedding is kept for the administrator";
        EXPECT_TRUE(menu.link) << "linking is every user's";
        EXPECT_EQ(menu.configure, user.administrator) << "the settings are the administrator's";
        EXPECT_EQ(usersOffered(), user.administrator);
    }
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Roads, LoginMenusTest, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
