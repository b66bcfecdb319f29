// The birthday list driven offscreen: the coming days across the year end in birthday order
// for a reader of his own addresses, the row that becomes the current record and the period
// returned at closing; the reminder-days dialog writing 1000 for "off" and storing its days also
// where the settings key does not exist yet; pictures in German and English, in the normal and
// the large font.
#include "history/birthday/birthdate_list.h"
#include "history/birthday/birthdate_remind_days.h"

#include "history/followup/tests/list_window_fixture.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "records/address/core/birthday_days.h"
#include "history/followup/tests/window_picture.h"

namespace {

// 2023-12-28 09:00 UTC; the tests run in UTC.
const wintest::ManualClock::WallTime kMorning{std::chrono::seconds(1703754000)};

// Gives each test the same small database and a clock standing at 28 December, so that a look a
// few days ahead crosses the year end. User 2 owns address 100 with three persons; user 3 owns
// address 101 with one, which shows whether the read rights are applied.
class BirthdateListTest : public followuptest::ListWindowTest {
protected:
    BirthdateListTest() : ListWindowTest(kMorning) {}

    void SetUp() override
    {
        ListWindowTest::SetUp();
        key().setText("Birthdate_Remind_Days", "7");
        exec("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (100, 2, 1, 'Holzbau Fink GmbH'), "
             "(101, 3, 1, 'Fremd AG');");
        // Repeats the date of kMorning by hand. BIRTHDATE_DAY is computed from it, so both have to
        // be changed together.
        win::SystemTime today;
        today.year = 2023;
        today.month = 12;
        today.day = 28;
        // Seen from 28 December, Berger's birthday is today, Fremd's is in 2 days, Fink's in 6 and
        // Alt's months away. With 7 reminder days only Alt falls outside by date.
        const std::tuple<int, int, const char*, const char*> persons[] = {
            {200, 100, "Fink", "1970-01-03"}, {201, 100, "Berger", "1980-12-28"},
            {202, 101, "Fremd", "1975-12-30"}, {203, 100, "Alt", "1960-06-01"}};
        for (const auto& [id, address, name, birthdate] : persons) {
            const auto parsed = addresscore::ParseBirthdate(birthdate);
            // Both results are dereferenced without a check, so each birthdate in the table has to
            // be a valid date.
            const int day = *addresscore::RelativeBirthdayDay(parsed->month, parsed->day, today);
            exec("INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, FIRSTNAME, SURNAME, BIRTHDATE, BIRTHDATE_DAY) "
                 "VALUES (" + std::to_string(id) + ", " + std::to_string(address) + ", 1, 'Anna', '" + name + "', '" +
                 birthdate + "', " + std::to_string(day) + ");");
        }
    }

    win::RegistryKey key() const { return settings(); }

    // Reads column 0 from the top row down, so comparing the result checks the order of the rows
    // as well as their presence.
    std::vector<std::string> names(Birthdate& list)
    {
        std::vector<std::string> shown;
        for (int row = 0; row < list.grid_birthdate->GetRowCount(); ++row)
            shown.push_back(list.grid_birthdate->GetCell(row, 0));
        return shown;
    }
};

}  // namespace

TEST_F(BirthdateListTest, ComingDaysOfTheReadersAddressesAndTheRowBecomesCurrent)
{
    loadTexts(7);
    services_->LogInAs(2, 5, false);
    services_->login.Set(apprights::Right::GroupRead, false);
    services_->login.Set(apprights::Right::AllRead, false);  // reads his own addresses only
    Birthdate list(*services_);
    // The script is queued before Create because Create runs the dialog modally and returns only
    // when the script has closed it.
    TestDriver::QueueDialogScript([&](WDialog*) {
        EXPECT_EQ(list.ReminderDays(), 7);
        // 28 December is day 362 of 2023 counted from 1, so the expected 361 shows that the count
        // starts at 0.
        EXPECT_EQ(list.DayOfYear(), 361);
        // Berger comes before Fink although January precedes December in the calendar. Fremd's 30
        // December lies between them but is missing, because that address belongs to user 3.
        EXPECT_EQ(names(list), (std::vector<std::string>{"Berger", "Fink"}));
        // Row 1 is Fink, so the current record must become person 200 at address 100, owned by
        // user 2.
        list.grid_birthdate->SetCurrentRow(1);
        EXPECT_EQ(services_->GetAddressId(), 100);
        EXPECT_EQ(services_->GetPersonId(), 200);
        EXPECT_EQ(services_->GetOwnerUserId(), 2);
        list.SelectPeriod(6);
        EXPECT_EQ(names(list), (std::vector<std::string>{"Alt"}));
        TestDriver::Click(list.btn_close);
    });
    // The result is the period chosen last in the script, not the one the list opened with.
    EXPECT_EQ(list.Create(&host_), 6);
}

TEST_F(BirthdateListTest, ReminderDialogSwitchesOffWithThousand)
{
    loadTexts(9);
    BirthdateRemindDays dialog(*services_);
    TestDriver::QueueDialogScript([&](WDialog*) {
        EXPECT_EQ(dialog.tb_days->GetText(), "7");
        EXPECT_TRUE(dialog.tb_days->IsEnabled());
        // Ticking disables the box but leaves the 7 in it, so the stored 1000 proves that OK goes
        // by the tick.
        dialog.ch_noreminder->Click();
        EXPECT_FALSE(dialog.tb_days->IsEnabled());
        TestDriver::Click(dialog.btn_OK);
    });
    dialog.Create(&host_);
    EXPECT_EQ(key().text("Birthdate_Remind_Days").value_or(""), "1000");
}

// A user with settings of his own has no settings key before his first setting: OK makes it.
TEST_F(BirthdateListTest, ReminderDaysAreStoredAlsoWithoutASettingsKeySoFar)
{
    loadTexts(9);
    // SetUp has already created the key by storing 7, so it is deleted here. The two ASSERT checks
    // stop the test if the key is still there, since the rest would then prove nothing.
    ASSERT_EQ(win::regDeleteKey(win::Hive::CurrentUser, services_->GetSettingsKey()), win::RegStatus::Ok);
    ASSERT_FALSE(key().exists());
    BirthdateRemindDays dialog(*services_);
    TestDriver::QueueDialogScript([&](WDialog*) {
        // Nothing stored yet: no reminder.
        EXPECT_TRUE(dialog.ch_noreminder->GetChecked());
        // Removes the tick first: while it is set, OK would store 1000 whatever the box holds.
        dialog.ch_noreminder->Click();
        TestDriver::SetText(dialog.tb_days, "5");
        TestDriver::Click(dialog.btn_OK);
    });
    dialog.Create(&host_);
    EXPECT_EQ(key().text("Birthdate_Remind_Days").value_or(""), "5");
    // A failed write would have shown a message box, so an empty list confirms that the key was
    // created without complaint.
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

TEST_F(BirthdateListTest, ListWithRowsInBothLanguages)
{
    const struct {
        int language;
        int pointSize;
        const char* file;
    } views[] = {{7, 8, "birthdate_de.png"},
                 {9, 8, "birthdate_en.png"},
                 {7, followuptest::kLargePointSize, "birthdate_de_large.png"},
                 {9, followuptest::kLargePointSize, "birthdate_en_large.png"}};
    for (const auto& view : views) {
        SCOPED_TRACE(view.file);
        loadTexts(view.language);
        Birthdate list(*services_);
        list.StartPeriod = 13;
        TestDriver::QueueDialogScript([&](WDialog*) {
            // The login is not narrowed in this test and period 13 takes in all four persons,
            // Fremd included.
            EXPECT_EQ(list.grid_birthdate->GetRowCount(), 4);
            // The 8 point views keep the form's own font; only the large ones set another.
            if (view.pointSize != 8) {
                ASSERT_TRUE(list.SetFont(std::to_string(view.pointSize) + ".MS Sans Serif"));
            }
            addresstest::pump();
            followuptest::ExpectWholeAndSave(list, view.file);
            TestDriver::Click(list.btn_close);
        });
        EXPECT_EQ(list.Create(&host_), 13);
    }
}

// A user without any read right gets an empty list, not a failing statement.
TEST_F(BirthdateListTest, UserWithoutReadRightSeesNobody)
{
    loadTexts(9);
    services_->LogInAs(2, 5, false);
    // Takes away all three read rights, so that no person can match.
    for (apprights::Right right : {apprights::Right::OwnRead, apprights::Right::GroupRead, apprights::Right::AllRead})
        services_->login.Set(right, false);
    Birthdate list(*services_);
    list.StartPeriod = 13;
    TestDriver::QueueDialogScript([&](WDialog*) {
        EXPECT_EQ(list.grid_birthdate->GetRowCount(), 0);
        // The columns must be there even when there are no rows.
        EXPECT_EQ(list.grid_birthdate->GetColumnCount(), 4);
        TestDriver::Click(list.btn_close);
    });
    EXPECT_EQ(list.Create(&host_), 13);
    for (const std::string& line : services_->LogLines())
        EXPECT_EQ(line.rfind("1 ", 0), std::string::npos) << line;
}
