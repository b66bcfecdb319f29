// Fixture of the follow-up window tests: a real address database with one address and its
// default person, the journalled stand-in of the main window with a login, the UI texts of the
// built message database, a manual clock at 31 January 2024 and a runner that drives the modal
// window from a script.
#pragma once

#include "history/followup/next_action.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "history/followup/tests/list_window_fixture.h"
#include "history/followup/tests/window_picture.h"

namespace followuptest {

// 2024-01-31 09:00 UTC; the tests run in UTC.
inline const wintest::ManualClock::WallTime kMorning{std::chrono::seconds(1706691600)};

class NextActionTest : public ListWindowTest {
protected:
    NextActionTest() : ListWindowTest(kMorning) {}

    void SetUp() override
    {
        ListWindowTest::SetUp();
        exec("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (100, 1, 1, 'Holzbau Fink GmbH');"
             "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, FIRSTNAME, SURNAME) "
             "VALUES (200, 100, 1, 'Martin', 'Fink');");
        loadTexts(7);
    }

    // Runs the window; `script` runs once it is shown and the posted events have been handled.
    void run(NextAction& window, std::function<void(NextAction&)> script)
    {
        bool ran = false;
        TestDriver::QueueDialogScript([&](WDialog*) {
            TestDriver::ContinueDialogScript([&](WDialog* dialog) {
                auto* open = static_cast<NextAction*>(dialog);
                addresstest::pump();
                script(*open);
                ran = true;
                open->EndDialog(0);
            });
        });
        window.Create(&host_);
        EXPECT_TRUE(ran);
    }

    // The window in the given font size, checked and saved as a picture.
    void screenshot(NextAction& window, const std::string& file, int pointSize)
    {
        if (pointSize != 8) {
            ASSERT_TRUE(window.SetFont(std::to_string(pointSize) + ".MS Sans Serif"));
        }
        addresstest::pump();
        ExpectWholeAndSave(window, file);
    }
};

}  // namespace followuptest
