// Birthdays on a fresh installation, through the main window on a program clock set by the
// test: the first start gives the settings the shipped reminder days; a birthdate typed on the
// person page three days ahead is in the birthday list's coming days at once; and with
// "remind" ticked the next start brings up the birthday list by itself.
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/process_until.h"
#include "history/birthday/birthdate_list.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/registry.h"
#include "platform/win/tests/manual_clock.h"
#include "records/person/person_form.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <ctime>

using testsupport::ContactTest;
using testsupport::processUntil;

namespace {

// Noon of the day in local time.
std::tm localNoon(int year, int month, int day)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    std::mktime(&tm);
    return tm;
}

class BirthdayReminderRoadTest : public ContactTest {
protected:
    win::RegistryKey product() const { return win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov"); }


    // The rows of the birthday list that show the person's surname.
    static std::vector<std::string> listed(Birthdate& list)
    {
        std::vector<std::string> rows;
        for (int row = 0; row < list.grid_birthdate->GetRowCount(); ++row)
            for (int column = 0; column < list.grid_birthdate->GetColumnCount(); ++column)
                if (list.grid_birthdate->GetCell(row, column) == "Fink")
                    rows.push_back("Fink");
        return rows;
    }
};

TEST_F(BirthdayReminderRoadTest, ABirthdayThreeDaysAheadIsListedAtOnceAndRemindedAtTheNextStart)
{
    // Today is 10 June 2026; the birthday is on 13 June.
    std::tm today = localNoon(2026, 6, 10);
    wintest::ManualClock clock(std::chrono::system_clock::from_time_t(std::mktime(&today)));
    win::ScopedProgramClock scoped(clock);
    const int birthdayOfYear = localNoon(2026, 6, 13).tm_yday;
    execute("insert into address (addressid, userid, groupid, companyname) values (1, 1, 1, 'Holzbau Fink');"
            "insert into person (personid, addressid, defaultperson, surname) values (11, 1, 1, 'Fink')");
    ASSERT_FALSE(product().value("Birthdate_Remind_Days").has_value());
    createLoggedIn();
    EXPECT_EQ(product().text("Birthdate_Remind_Days"), std::optional<std::string>("14"));

    // The birthdate typed on the person page, and "remind" ticked.
    contact_->SetAddressId(1, 11, 1, 1);
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_PERSON));
    QCoreApplication::processEvents();
    auto* page = dynamic_cast<PersonForm*>(contact_->GetPageForm(PAGE_PERSON));
    ASSERT_NE(page, nullptr);
    auto* birthdate = dynamic_cast<WMaskedTextBox*>(page->FindControl("tb_person_birthdate"));
    auto* remind = dynamic_cast<WCheckBox*>(page->FindControl("ch_person_birthdate_remind"));
    ASSERT_NE(birthdate, nullptr);
    ASSERT_NE(remind, nullptr);
    ASSERT_TRUE(processUntil([birthdate] { return birthdate->IsEnabled(); }));
    TestDriver::FocusIn(birthdate);
    TestDriver::SetText(birthdate, "13061975");
    TestDriver::FocusOut(birthdate);
    TestDriver::Click(remind);
    EXPECT_EQ(value("select birthdate from person where personid = 11"), "1975-06-13");
    EXPECT_EQ(value("select birthdate_remind from person where personid = 11"), "1");
    EXPECT_EQ(value("select birthdate_day from person where personid = 11"), std::to_string(birthdayOfYear));

    // The birthday list's coming days show the person at once.
    std::vector<std::string> shown;
    int period = -1;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* list = dynamic_cast<Birthdate*>(dialog);
        ASSERT_NE(list, nullptr);
        period = list->cb_daterange->GetSelected();
        shown = listed(*list);
        list->EndDialog(0);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::BirthdayList)));
    EXPECT_EQ(period, 0);
    EXPECT_EQ(shown, std::vector<std::string>{"Fink"});

    // The next start brings the list up by itself, on the coming days.
    contact_.reset();
    contact_ = std::make_unique<Contact>();
    createLoggedIn();
    bool reminded = false;
    shown.clear();
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* list = dynamic_cast<Birthdate*>(dialog);
        ASSERT_NE(list, nullptr);
        reminded = true;
        period = list->cb_daterange->GetSelected();
        shown = listed(*list);
        list->EndDialog(0);
    });
    contact_->Show();
    EXPECT_TRUE(processUntil([&] { return reminded; }));
    EXPECT_EQ(period, 0);
    EXPECT_EQ(shown, std::vector<std::string>{"Fink"});
    contact_.reset();  // its threads wait on the test's clock
}

}  // namespace
