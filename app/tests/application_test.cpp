// The application object (start, run and end events, the exit code, the splash operations)
// and the splash window's message list.
#include "app/application.h"
#include "app/splash.h"
#include "base/testsupport/temp_dir.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the application object's run from start to end and the splash window, without a message
// loop. The application tests pass a factory for the main window and go through execute, whose
// handler runs their checks while splash and window can exist. The splash tests create a Splash
// directly and move its clock by hand, so the repaint limit is tested without waiting.
class ApplicationTest : public ::testing::Test {
protected:
    // The environment comes first: Qt reads QT_QPA_PLATFORM when its application object is
    // constructed, so setting it after EnsureGuiApplication would have no effect.
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("RUR_UNATTENDED", "1", 1);
        testsupport::useSystemFolders(dir_);
        EnsureGuiApplication();
    }

    // Runs the application; the run event is taken by a handler of the test, so no message
    // loop runs, and `duringRun` sees the application between start and end.
    int execute(ApplicationClass& application, std::function<void()> duringRun = {})
    {
        // The handler holds duringRun by reference, a parameter that lives until Execute has
        // returned.
        application.AddEventHandler(WEvent::AppRun, nullptr,
                                    [&](WObject*, WObject*, WEventData*) {
                                        ++runEvents_;
                                        if (duringRun)
                                            duringRun();
                                        return true;
                                    });
        char name[] = "rur.rorov";
        char* argv[] = {name, nullptr};
        return application.Execute(1, argv);
    }

    testsupport::TempDir dir_;
    // Starts at 0 for each test, since gtest builds a new fixture every time; 0 after execute
    // means the start never reached the run event.
    int runEvents_ = 0;
};

}  // namespace

TEST_F(ApplicationTest, MainWindowThatCannotBeCreatedEndsWithMinusOneAndNoRun)
{
    // Recorded inside the factory, because the splash is already gone when execute returns.
    bool splashUpWhenMainWindowMade = false;
    // The lambda refers to application within its own initializer, so the factory must not be
    // called before the constructor has finished.
    ApplicationClass application([&]() -> WForm* {
        Splash* splash = application.GetSplash();
        splashUpWhenMainWindowMade = splash && splash->IsCreated() && splash->IsVisible();
        return nullptr;
    });
    EXPECT_EQ(execute(application), -1);
    EXPECT_EQ(runEvents_, 0);
    EXPECT_TRUE(splashUpWhenMainWindowMade);
    EXPECT_EQ(application.GetSplash(), nullptr);  // the end event still ran
}

TEST_F(ApplicationTest, RunsWithTheMainWindowAndDeletesItAtTheEnd)
{
    bool windowDeleted = false;
    // Reports its destruction through a reference; the flag is declared before the application and
    // so outlives it.
    struct Window : WForm {
        explicit Window(bool& deleted) : deleted_(deleted) {}
        ~Window() override { deleted_ = true; }
        bool& deleted_;
    };
    ApplicationClass application([&]() -> WForm* {
        auto* window = new Window(windowDeleted);
        window->Create();
        return window;
    });
    const int code = execute(application, [&] {
        EXPECT_NE(application.GetMainWindow(), nullptr);
        EXPECT_TRUE(application.AddSplashMessage("loading texts"));
        EXPECT_TRUE(application.CloseSplash());
        EXPECT_TRUE(application.CloseSplash());  // none left: still true
        EXPECT_EQ(application.GetSplash(), nullptr);
        // Without a splash these calls must do no harm, and adding a message still reports
        // success.
        EXPECT_TRUE(application.AddSplashMessage("after the splash"));
        application.SetSplashCaption("ignored");
        application.HideSplash();
        application.ShowSplash();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(runEvents_, 1);
    // Checked while application is still in scope, so the window was deleted by the end of the run
    // and not by the application's destructor.
    EXPECT_TRUE(windowDeleted);
    EXPECT_EQ(application.GetMainWindow(), nullptr);
}

// The start-up's fixed lines and the caption speak the language stored for the program from the
// splash's first line on, whatever the system speaks; without a stored language the system's.
// Other lines are shown as given.
TEST_F(ApplicationTest, SplashSpeaksTheProgramsLanguage)
{
    struct Case {
        const char* system;
        int stored;  // 0: none
        const char* caption;
        std::vector<std::string> lines;
    };
    // "Texte geladen" stands in both lists: it is not one of the fixed lines, so it stays German
    // in the English splash too.
    const std::vector<std::string> german = {
        "Die Suchseite wird angelegt", "Synchronisation: ohne Abgleich, es wird mit der lokalen Datenbank gearbeitet",
        "Texte geladen"};
    const std::vector<std::string> english = {
        "Creating search page", "Synchronization: download skipped, working with the local database", "Texte geladen"};
    // The first two rows set system and stored language against each other, and the stored one
    // wins: 7 gives German, 9 English. The last two store nothing, so the system decides.
    const Case cases[] = {{"en_GB.UTF-8", 7, "rur.rorov - Start ...", german},
                          {"de_DE.UTF-8", 9, "rur.rorov - starting ...", english},
                          {"de_DE.UTF-8", 0, "rur.rorov - Start ...", german},
                          {"en_GB.UTF-8", 0, "rur.rorov - starting ...", english}};
    // The text is copied because setenv may invalidate the pointer getenv returned; afterwards the
    // pointer only tells whether the variable was set.
    const char* before = std::getenv("LC_ALL");
    const std::string kept = before ? before : "";
    const int toolkitBefore = ToolkitLanguage();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + ", stored " + std::to_string(c.stored));
        ::setenv("LC_ALL", c.system, 1);
        // The toolkit speaks the other language until the start chooses.
        SetToolkitLanguage(c.lines == german ? 9 : 7);
        const win::RegistryKey product(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
        product.create();
        if (c.stored)
            product.setNumber("Language", c.stored);
        else
            product.deleteValue("Language");
        ApplicationClass application([]() -> WForm* {
            auto* window = new WForm;
            window->Create();
            return window;
        });
        std::vector<std::string> lines;
        std::string caption;
        // Caption and lines are copied out during the run, while the splash exists. A failed
        // ASSERT leaves only this lambda, but lines then stays empty and the comparison below
        // fails as well.
        execute(application, [&] {
            ASSERT_NE(application.GetSplash(), nullptr);
            caption = application.GetSplash()->GetText();
            application.AddSplashMessage("Creating search page");
            application.AddSplashMessage("Synchronization: download skipped, working with the local database");
            application.AddSplashMessage("Texte geladen");
            auto* list = dynamic_cast<WListBox*>(application.GetSplash()->FindControl("lb_splash_messages"));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->GetCount(); ++i)
                lines.push_back(list->GetItemText(i));
        });
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(lines, c.lines);
    }
    if (before)
        ::setenv("LC_ALL", kept.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    // The toolkit language outlasts the application objects, so it is put back for the tests that
    // follow.
    SetToolkitLanguage(toolkitBefore);
}

TEST_F(ApplicationTest, SplashKeepsTheNewestLineSelectedAndRefusesEmptyOnes)
{
    Splash splash;
    ASSERT_TRUE(splash.Create(nullptr));
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    // The lambda reads now by reference, so advancing the variable advances the splash's time.
    splash.SetClock([&now] { return now; });
    EXPECT_EQ(splash.GetText(), "rur.rorov - starting ...");
    auto* list = dynamic_cast<WListBox*>(splash.FindControl("lb_splash_messages"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->IsEnabled());

    EXPECT_FALSE(splash.AddMessage(""));
    // Each line gets a frame of its own, so each may repaint and move the selection, which ends on
    // index 24, the last of 25.
    for (int i = 0; i < 25; ++i) {
        now += Splash::kFrame;
        ASSERT_TRUE(splash.AddMessage("line " + std::to_string(i)));
    }
    EXPECT_EQ(list->GetCount(), 25);
    EXPECT_EQ(list->GetItemText(0), "line 0");
    EXPECT_EQ(list->GetSelected(), 24);

    EXPECT_TRUE(splash.SetCaption("rur.rorov - Start"));
    EXPECT_EQ(splash.GetText(), "rur.rorov - Start");
    splash.Destroy();
    // A destroyed splash refuses messages and captions with false, unlike the application's
    // AddSplashMessage, which returns true without a splash.
    EXPECT_FALSE(splash.AddMessage("gone"));
    EXPECT_FALSE(splash.SetCaption("gone"));
}

TEST_F(ApplicationTest, SplashRepaintsAtMostOncePerFrameAndKeepsEveryLine)
{
    Splash splash;
    ASSERT_TRUE(splash.Create(nullptr));
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    splash.SetClock([&now] { return now; });
    auto* list = dynamic_cast<WListBox*>(splash.FindControl("lb_splash_messages"));
    ASSERT_NE(list, nullptr);

    ASSERT_TRUE(splash.AddMessage("first"));
    EXPECT_EQ(splash.RepaintCount(), 1);  // the first line paints at once
    // Lines within the same frame wait for the next repaint, but are in the list.
    for (int i = 0; i < 10; ++i) {
        // The ten steps add up to 10 ms, so this holds only while kFrame is longer than that.
        now += std::chrono::milliseconds(1);
        ASSERT_TRUE(splash.AddMessage("line " + std::to_string(i)));
    }
    EXPECT_EQ(splash.RepaintCount(), 1);
    EXPECT_EQ(list->GetCount(), 11);
    EXPECT_EQ(list->GetSelected(), 0);  // the line painted last
    now += Splash::kFrame;
    ASSERT_TRUE(splash.AddMessage("next frame"));
    EXPECT_EQ(splash.RepaintCount(), 2);
    // The list holds 1 + 10 + 1 lines now, so the newest has index 11.
    EXPECT_EQ(list->GetSelected(), 11);

    // Shown again (after the login): the show's own paint is the frame's repaint.
    now += Splash::kFrame;
    splash.Hide();
    splash.Show();
    // Time stands still from here to the next message, which therefore falls into the frame of the
    // show and leaves the count at 2.
    splash.Shown();
    ASSERT_TRUE(splash.AddMessage("after the show"));
    EXPECT_EQ(splash.RepaintCount(), 2);
    now += Splash::kFrame;
    ASSERT_TRUE(splash.AddMessage("a frame later"));
    EXPECT_EQ(splash.RepaintCount(), 3);
    // Two more lines make 14, so the selection also skips past the one that had to wait.
    EXPECT_EQ(list->GetSelected(), 13);
    splash.Destroy();
}
