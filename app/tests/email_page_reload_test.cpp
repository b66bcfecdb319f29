// The e-mail page inside the real main window: the end of a mail download (user event 119)
// reloads the page while it is the current tab, so newly archived mails appear, and leaves it
// alone while another tab is current.
#include "app/contact.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/mail_of_fink.h"
#include "base/core/contact_page.h"
#include "email/email_form.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wtabcontrol.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using testsupport::ContactTest;

namespace {

// One address whose person is the sender of one archived mail.
constexpr const char* kData = testsupport::kMailOfFink;

// A mail the download archived after the page was loaded.
std::string archivedMail(int id, const std::string& subject)
{
    const std::string number = std::to_string(id);
    return "insert into email (emailid, createdate, text_ascii, subject) values (" + number +
           ", '2024-02-0" + number + " 10:00:00', '', '" + subject + "');" + "insert into EmailAdrRel values (" +
           number + ", 1, 1)";
}

class EmailPageReloadTest : public ContactTest {
protected:
    void SetUp() override
    {
        ContactTest::SetUp();
        execute(kData);
        createLoggedIn();
        pump();  // the start's own choice of tab is made before the test chooses one
        contact_->SetAddressId(1, 11, 1, 1);
    }

    EmailForm* page() { return dynamic_cast<EmailForm*>(contact_->GetContactPage(PAGE_EMAIL)); }
    WGrid* grid() { return dynamic_cast<WGrid*>(page()->FindControl("grid_email")); }

    std::vector<std::string> subjects()
    {
        std::vector<std::string> texts;
        for (int row = 0; row < grid()->GetRowCount(); ++row)
            texts.push_back(grid()->GetCell(row, 3));
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    // Runs the posted events until the page's load has ended with the count shown; false when
    // that does not happen in a generous time (a guard against a hanging test, not a measure).
    bool waitForLoad(std::size_t rows)
    {
        const std::string count = EmailForm::CountText(rows);
        QElapsedTimer timer;
        timer.start();
        while (page()->IsLoading() || page()->FindControl("lbl_email_emailcount")->GetText() != count ||
               grid()->GetRowCount() != static_cast<int>(rows)) {
            if (timer.elapsed() > 30000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    static void pump()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }
};

TEST_F(EmailPageReloadTest, DownloadEndReloadsThePageWhileItIsCurrent)
{
    ASSERT_NE(page(), nullptr);
    WTabControl* tabs = contact_->GetTabControl();
    ASSERT_TRUE(tabs->SetSelected(PAGE_EMAIL));
    ASSERT_TRUE(waitForLoad(1));
    EXPECT_EQ(subjects(), std::vector<std::string>{"Erste"});

    ASSERT_EQ(tabs->GetSelected(), PAGE_EMAIL);
    execute(archivedMail(2, "Zweite"));
    ASSERT_TRUE(PostUserEvent(contact_.get(), UE_EMAILDOWNLOAD_DONE, 0));
    ASSERT_TRUE(waitForLoad(2));
    EXPECT_EQ(subjects(), (std::vector<std::string>{"Erste", "Zweite"}));
}

TEST_F(EmailPageReloadTest, DownloadEndLeavesThePageAloneOnAnotherTab)
{
    WTabControl* tabs = contact_->GetTabControl();
    ASSERT_TRUE(tabs->SetSelected(PAGE_EMAIL));
    ASSERT_TRUE(waitForLoad(1));
    ASSERT_TRUE(tabs->SetSelected(PAGE_ADDRESS));
    pump();

    execute(archivedMail(3, "Dritte"));
    ASSERT_TRUE(PostUserEvent(contact_.get(), UE_EMAILDOWNLOAD_DONE, 0));
    pump();
    EXPECT_FALSE(page()->IsLoading());
    EXPECT_EQ(subjects(), std::vector<std::string>{"Erste"});

    // Coming back to the tab loads the page anew, with the archived mail.
    ASSERT_TRUE(tabs->SetSelected(PAGE_EMAIL));
    ASSERT_TRUE(waitForLoad(2));
    EXPECT_EQ(subjects(), (std::vector<std::string>{"Dritte", "Erste"}));
}

}  // namespace
