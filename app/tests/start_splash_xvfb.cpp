// The splash window of a start in real windows on an X server, the password typed at the login:
// every fixed line of the start speaks the language stored for the program from the first line
// on, also where the system speaks the other one. Pictured in German and English. Runs under
// xvfb-run (app/CMakeLists.txt).
#include "app/application.h"
#include "app/login.h"
#include "app/splash.h"
#include "app/tests/xvfb_keys_fixture.h"
#include "base/startup/splash_lines.h"
#include "base/startup/startup_texts.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/registry.h"
#include "tests/support/screenshot_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using testsupport::XvfbKeysTest;

namespace {

// The lines the start writes before the program's texts are loaded, as it writes them.
const std::vector<std::string> kFixedLines = {startup::kSplashStarting,
                                              startup::kSplashCheckingFiles,
                                              startup::kSplashCheckingOptionalFiles,
                                              startup::kSplashCheckingDataSources,
                                              "Creating search page",
                                              "Checking windows registry security settings"};

class StartSplashXvfbTest : public XvfbKeysTest {};

TEST_F(StartSplashXvfbTest, EveryLineOfTheStartSpeaksTheProgramsLanguage)
{
    struct Case {
        const char* system;
        int language;
        const char* picture;
    };
    const Case cases[] = {{"de_DE.UTF-8", 9, "start_splash_en"}, {"en_GB.UTF-8", 7, "start_splash_de"}};
    const char* before = std::getenv("LC_ALL");
    const std::string kept = before ? before : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        contact_.reset();  // one main window at a time
        TestDriver::Reset();
        ::setenv("LC_ALL", c.system, 1);
        // The program's texts and toolkit left in the other language by what ran before.
        SetToolkitLanguage(c.language == 7 ? 9 : 7);
        win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setNumber("Language", c.language);
        win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("DefaultLogonName", "Administrator");
        setPassword(1, "splash-pw");
        onDialog<Login>([](Login&) {
            type("splash-pw");
            press(Qt::Key_Return);
        });
        ApplicationClass application([] {
            auto* window = new Contact;
            window->Create();
            return window;
        });
        std::vector<std::string> lines;
        application.AddEventHandler(WEvent::AppRun, nullptr, [&](WObject*, WObject*, WEventData*) {
            auto* contact = dynamic_cast<Contact*>(application.GetMainWindow());
            EXPECT_TRUE(contact && contact->IsLoggedIn());
            Splash* splash = application.GetSplash();
            EXPECT_NE(splash, nullptr);
            if (!splash)
                return true;
            auto* list = dynamic_cast<WListBox*>(splash->FindControl("lb_splash_messages"));
            EXPECT_NE(list, nullptr);
            for (int i = 0; list && i < list->GetCount(); ++i)
                lines.push_back(list->GetItemText(i));
            std::filesystem::create_directories(testsupport::screenshotFolder());
            splash->GetWidget()->grab().save(QString::fromStdString(testsupport::screenshotFolder() + c.picture + ".png"));
            return true;  // no message loop: the start is what is looked at
        });
        char name[] = "rur.rorov";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(application.Execute(1, argv), 0);
        const int other = c.language == 7 ? 9 : 7;
        for (const std::string& line : kFixedLines) {
            const std::string said = startup::SplashLine(line, c.language);
            EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end()) << "missing: " << said;
            const std::string otherLanguage = startup::SplashLine(line, other);
            EXPECT_EQ(std::find(lines.begin(), lines.end(), otherLanguage), lines.end()) << "shown: " << otherLanguage;
        }
    }
    if (before)
        ::setenv("LC_ALL", kept.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

}  // namespace
