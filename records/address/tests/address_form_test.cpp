// The address page driven through its controls: immediate saving of text boxes, combo boxes and
// check boxes with the rights test, the new-address and delete commands, and the city lookup
// as a post code is typed.
#include "platform/win/tests/manual_clock.h"
#include "address_page_fixture.h"

#include "platform/data/dialect.h"
#include "platform/forms/wmessagebox.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

using namespace addresstest;

namespace {

// Gives back the whole content of each file in the directory whose name starts with "SQL", one
// string per file in name order. Other files are passed over, so a test can compare the result
// with exactly the statements it expects.
std::vector<std::string> journalTexts(const std::string& directory)
{
    std::vector<std::filesystem::path> files;
    // directory_iterator throws when the directory does not exist. The fixture's makeDatabase
    // creates the Sync folder up front, so a test that journals nothing gets an empty list here.
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().filename().string().rfind("SQL", 0) == 0)
            files.push_back(entry.path());
    // The file system hands out its entries in no promised order. Sorting by path makes the
    // position of each text in the result repeatable.
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const auto& file : files) {
        // Binary mode keeps the bytes as they were written. In text mode Windows would turn line
        // ends around, and the comparison would no longer be with the stored content.
        std::ifstream in(file, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

}  // namespace

// The expected texts come from the row seedSample writes, which SetUp shows through selectSample.
// The combo boxes prove the lookups as well: the row holds only ids, such as branch 7, and the
// page has to turn them into "Holzbau".
TEST_F(AddressPageTest, PageShowsTheStoredAddressAndItsDefaultPerson)
{
    EXPECT_EQ(control<WTextBox>("tb_address_companyname")->GetText(), "Holzbau Fink GmbH");
    EXPECT_EQ(control<WTextBox>("tb_address_surname")->GetText(), "Fink");
    EXPECT_EQ(control<WTextBox>("tb_address_owner")->GetText(), "Administrator");
    EXPECT_EQ(control<WTextBox>("tb_address_group")->GetText(), "Administratoren");
    EXPECT_EQ(control<WComboBox>("cb_address_LKZ")->GetText(), "A");
    EXPECT_EQ(control<WComboBox>("cb_address_branch")->GetText(), "Holzbau");
    EXPECT_TRUE(control<WCheckBox>("ch_address_status_new")->GetChecked());
    EXPECT_FALSE(control<WCheckBox>("ch_address_status_mailing")->GetChecked());
    // The head-office list always begins with the blank entry that stands for none.
    EXPECT_EQ(control<WComboBox>("cb_address_headquarter")->GetItemText(0), " ");
    // Pins the size of the layout. Whoever adds or removes a control on the page has to change
    // this number too.
    EXPECT_EQ(page_.GetControls().size(), 125u);
}

TEST_F(AddressPageTest, HeadOfficeListIsReadFromTheHeadOfficeTableInCompanyOrder)
{
    // The small table drives the join: the addresses are looked up by key, never read in
    // company order through their index (all of them, even with no head office at all).
    WQuery plan(&services_->transaction());
    // EXPLAIN QUERY PLAN makes SQLite describe how it would run the statement without running it,
    // so the test checks the access path itself and needs no large table or timing.
    ASSERT_TRUE(plan.Open(std::string("EXPLAIN QUERY PLAN ") + AddressForm::kHeadOfficeListSql));
    std::vector<std::string> steps;
    // SQLite gives each plan step as a row whose fourth column is the readable description.
    // GetString counts its columns from 1, hence the 4 here, as well as the 2 for the company name
    // further down.
    for (plan.MoveFirst(); !plan.IsEOF(); plan.MoveNext())
        steps.push_back(plan.GetString(4));
    ASSERT_FALSE(steps.empty());
    // rfind with position 0 tests whether the text starts with the pattern. The plan names the
    // table by its alias in the statement, without the underscores of ADDR_HEADQUARTER_REL, so
    // renaming the alias in kHeadOfficeListSql breaks this line.
    EXPECT_EQ(steps.front().rfind("SCAN ADDRHEADQUARTERREL", 0), 0u) << steps.front();
    // A step reading "SEARCH ADDRESS ..." is a lookup by key and passes. A "SCAN ADDRESS" at any
    // place in the plan would mean that the whole address table is walked.
    for (const std::string& step : steps)
        EXPECT_EQ(step.find("SCAN ADDRESS"), std::string::npos) << step;

    // The rows are chosen so that no other order gives the expected list by chance. By id it would
    // be Holzbau, Zimmerei, Bau, and in the order of insertion Zimmerei, Bau, Holzbau, while by
    // company it is Bau, Holzbau, Zimmerei.
    exec("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (101, 1, 1, 'Zimmerei Alt');"
         "INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (102, 1, 1, 'Bau Ost');"
         "INSERT INTO ADDR_HEADQUARTER_REL (ADDRESSID) VALUES (101);"
         "INSERT INTO ADDR_HEADQUARTER_REL (ADDRESSID) VALUES (102);"
         "INSERT INTO ADDR_HEADQUARTER_REL (ADDRESSID) VALUES (100);");
    WQuery list(&services_->transaction());
    ASSERT_TRUE(list.Open(AddressForm::kHeadOfficeListSql));
    std::vector<std::string> companies;
    for (list.MoveFirst(); !list.IsEOF(); list.MoveNext())
        companies.push_back(list.GetString(2));
    EXPECT_EQ(companies, (std::vector<std::string>{"Bau Ost", "Holzbau Fink GmbH", "Zimmerei Alt"}));
}

// Each case edits one box through typeInto, then compares both the statements handed to the
// services and the value that reached the database. A box may belong to the address or to its
// person, and the two are written differently.
TEST_F(AddressPageTest, LeavingAnEditedTextBoxWritesItsUpdate)
{
    struct Case {
        const char* control;
        std::string typed;
        std::vector<std::string> statements;
        std::string check;  // query of the stored value
        std::string stored;
    };
    // The first case covers two rules at once: trailing blanks are cut, and the apostrophe travels
    // as the escape \x27 but is stored as a plain apostrophe. The phone number belongs to the
    // person, so a second statement is needed to stamp the change on the address.
    const Case cases[] = {
        {"tb_address_companyname", "O'Neil Holz  ",
         {"update address set companyname = 'O\\x27Neil Holz', datechanged = now() where addressid = 100"},
         "select companyname from address where addressid = 100", "O'Neil Holz"},
        {"tb_address_phone1", "+43 5574 9999",
         {"update person set phone1 = '+43 5574 9999' where personid = 200",
          "update address set datechanged = now() where addressid = 100"},
         "select phone1 from person where personid = 200", "+43 5574 9999"},
        {"tb_address_ccard_valid", "1205",
         {"update address set ccardvalid = '1205', datechanged = now() where addressid = 100"},
         "select ccardvalid from address where addressid = 100", "1205"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // The list of statements grows over the whole test. Without clearing it, the second case
        // would also see the statement of the first.
        services_->written.clear();
        typeInto(c.control, c.typed);
        EXPECT_EQ(services_->written, c.statements);
        EXPECT_EQ(db(c.check), c.stored);
    }
    // The statements carry now(), so the exact time is not known here. It is enough that the time
    // seeded for the sample row is gone.
    EXPECT_NE(db("select datechanged from address where addressid = 100"), "2024-03-04 16:40:00.000");
    // The separator belongs to the mask and not to the value: "1205" is stored, "12/05" is shown.
    EXPECT_EQ(control<WMaskedTextBox>("tb_address_ccard_valid")->GetShownText(), "12/05");
}

// The card's "valid until" typed key by key (a digit types, '>' moves the caret one place right,
// so "1>99" leaves 1_/99): a month 01-12 and a year is stored, anything else is refused with one
// box, stores nothing and stays in the box with the focus, to be corrected.
TEST_F(AddressPageTest, TheCardsValidityTakesAMonthAndAYearAndRefusesTheRest)
{
    constexpr int kHome = 36, kRight = 39;
    struct Case {
        const char* keys;
        const char* shown;
        bool refused;
    };
    // The order matters. The refused entries come first because they expect the column to be still
    // empty, and "0527" comes last because it is the one that fills it. A refused case added after
    // it would fail on the stored value.
    const Case cases[] = {
        {"1399", "13/99", true}, {"0000", "00/00", true}, {"1", "1 /  ", true},
        {"1>99", "1 /99", true}, {"129", "12/9 ", true}, {"0527", "05/27", false},
    };
    auto* box = control<WMaskedTextBox>("tb_address_ccard_valid");
    ASSERT_NE(box, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TestDriver::Reset();
        services_->written.clear();
        TestDriver::FocusIn(box);
        TestDriver::SetText(box, "");
        // Home puts the caret on the first place of the mask, so the digits fill the month first
        // and then the year. "129" thus becomes month 12 and a year with one digit missing.
        TestDriver::PressKey(box, kHome);
        for (const char* key = c.keys; *key; ++key) {
            if (*key == '>')
                TestDriver::PressKey(box, kRight);
            else
                TestDriver::TypeText(box, std::string(1, *key));
        }
        TestDriver::FocusOut(box);
        pump();
        EXPECT_EQ(box->GetShownText(), c.shown) << "the typed entry stays in the box";
        if (c.refused) {
            // Comparing the whole list proves that there was one box and no second one, for
            // instance from the focus being put back into the text box.
            EXPECT_EQ(messageTexts(), std::vector<std::string>{GetUiText("address_ccard_valid_format")});
            EXPECT_TRUE(services_->written.empty());
            // ifnull lets a column that was never filled compare as an empty text, since db gives
            // NULL back as "<null>".
            EXPECT_EQ(db("select ifnull(ccardvalid, '') from address where addressid = 100"), "");
        } else {
            EXPECT_TRUE(messageTexts().empty());
            EXPECT_EQ(db("select ccardvalid from address where addressid = 100"), "0527");
        }
    }
    // Emptied, the box stores nothing as the card's validity.
    TestDriver::Reset();
    // The last case left "0527" stored, so emptying the box is a real change and has to be
    // written.
    typeInto("tb_address_ccard_valid", "");
    EXPECT_TRUE(messageTexts().empty());
    // There is no ifnull here on purpose of the check: NULL would read as "<null>", so an emptied
    // box has to store an empty text.
    EXPECT_EQ(db("select ccardvalid from address where addressid = 100"), "");
}

// An odd validity stored before ("1399", "1") is shown as it is and kept: neither the box left
// untouched nor a save of another box refuses or loses it.
TEST_F(AddressPageTest, AStoredOddCardValidityIsShownAndKept)
{
    for (const char* stored : {"1399", "1"}) {
        SCOPED_TRACE(stored);
        exec(std::string("update address set ccardvalid = '") + stored + "' where addressid = 100");
        // The row was changed by SQL behind the page's back. Selecting the sample again makes the
        // page read it, and also clears the statements noted so far.
        selectSample();
        TestDriver::Reset();
        auto* box = control<WMaskedTextBox>("tb_address_ccard_valid");
        EXPECT_EQ(box->GetText(), stored);
        TestDriver::FocusIn(box);
        TestDriver::FocusOut(box);
        // The city carries the stored value in its text so that it differs in each round. With the
        // same city twice, the second round would change nothing and so would not save at all.
        typeInto("tb_address_city", std::string("Dornbirn ") + stored);
        pump();
        EXPECT_TRUE(messageTexts().empty());
        EXPECT_EQ(db("select ccardvalid from address where addressid = 100"), stored);
        EXPECT_EQ(box->GetText(), stored);
    }
}

// One fixed moment, used both to set the program clock and to build the expected text, so it has
// to give the same value on each call. The 125 milliseconds make a loss of the fraction visible.
std::chrono::system_clock::time_point fixedChangeTime()
{
    return std::chrono::system_clock::from_time_t(1700000000) + std::chrono::milliseconds(125);
}

TEST_F(AddressPageTest, SavedChangesAreJournalledWhenSynchronisationIsOn)
{
    // Journalling is switched on before the edit, as only a statement written from then on can be
    // found in the Sync folder.
    services_->journal().setEnabled(true);
    {
        // The clock is declared before the scope object that uses it and is therefore destroyed
        // after it. The fixed time holds for the edit alone and ends with the block.
        wintest::ManualClock clock(fixedChangeTime());
        win::ScopedProgramClock atChangeTime(clock);
        typeInto("tb_address_street", "Seestraße 3");
    }
    // The journal holds the time of the change, which the local row holds as well.
    const std::string time = data::timestampText(fixedChangeTime());
    const std::vector<std::string> journal = journalTexts(folder_.programDirectory() + "Sync/");
    ASSERT_EQ(journal.size(), 1u);
    // The page hands over now(), but the journal has to hold the time itself. Run later on another
    // database, now() would give the time of that run and not of the change.
    EXPECT_EQ(journal[0], "update address set street = 'Seestraße 3', datechanged = '" + time + "' where addressid = 100");
    EXPECT_EQ(db("select datechanged from address where addressid = 100"), time);
}

// Two ways to leave a box unchanged: setting the very text it already shows, and passing through
// it without an edit. Neither may cost a statement, as each one would also move the address's
// change date.
TEST_F(AddressPageTest, UnchangedBoxWritesNothing)
{
    typeInto("tb_address_companyname", "Holzbau Fink GmbH");
    auto* city = control<WTextBox>("tb_address_city");
    TestDriver::FocusIn(city);
    TestDriver::FocusOut(city);
    pump();
    EXPECT_TRUE(services_->written.empty());
    EXPECT_TRUE(journalTexts(folder_.programDirectory() + "Sync/").empty());
}

TEST_F(AddressPageTest, ComboBoxWritesTheItemIdAndTheFirstEntryWritesNull)
{
    auto* area = control<WComboBox>("cb_address_area");
    TestDriver::FocusIn(area);
    // Picking the entry is enough to save. Unlike a text box, the combo box does not wait until it
    // loses the focus.
    ASSERT_TRUE(TestDriver::PickComboEntry(area, 0));
    pump();
    EXPECT_EQ(services_->written,
              (std::vector<std::string>{"update address set areaid = NULL, datechanged = now() where addressid = 100"}));
    EXPECT_EQ(db("select areaid from address where addressid = 100"), "<null>");

    services_->written.clear();
    auto* title = control<WComboBox>("cb_address_title");
    TestDriver::FocusIn(title);
    ASSERT_TRUE(TestDriver::PickComboEntry(title, 0));
    pump();
    // A title change recomputes the letter salutation, also when it becomes a different text.
    ASSERT_EQ(services_->written.size(), 3u);
    EXPECT_EQ(services_->written[0], "update person set titleid = NULL where personid = 200");
    // Just the start is compared, which leaves the wording of the salutation open.
    EXPECT_EQ(services_->written[1].rfind("update person set saluttext = '", 0), 0u);
    EXPECT_EQ(services_->written[2], "update address set datechanged = now() where addressid = 100");
    EXPECT_EQ(db("select titleid from person where personid = 200"), "<null>");
}

TEST_F(AddressPageTest, RefusedEditShowsTheDenialAndTheStoredValuesAgain)
{
    // The reader is neither the owner of the sample address nor in its group, and gets only the
    // rights whose index divides by five. That lets the page show the address but not change it.
    services_->LogInAs(kReaderUser, 0, false);
    typeInto("tb_address_companyname", "Fremde Firma");
    auto* area = control<WComboBox>("cb_address_area");
    TestDriver::FocusIn(area);
    TestDriver::PickComboEntry(area, 0);
    auto* status = control<WCheckBox>("ch_address_status_new");
    TestDriver::Click(status);
    pump();

    EXPECT_TRUE(services_->written.empty());
    EXPECT_EQ(control<WTextBox>("tb_address_companyname")->GetText(), "Holzbau Fink GmbH");
    EXPECT_EQ(area->GetText(), "Vorarlberg");
    EXPECT_TRUE(status->GetChecked());
    // Joining with || gives NULL as soon as one part is NULL. The single comparison therefore also
    // shows that picking the first entry did not clear the area.
    EXPECT_EQ(db("select companyname || '|' || areaid || '|' || statusnew from address where addressid = 100"),
              "Holzbau Fink GmbH|5|1");
    const std::vector<TestDriver::MessageBoxRecord> boxes = TestDriver::GetMessageBoxes();
    // Three edits were refused, one in each kind of control, and each must report itself exactly
    // once.
    ASSERT_EQ(boxes.size(), 3u);
    for (const TestDriver::MessageBoxRecord& box : boxes) {
        EXPECT_EQ(box.caption, "Adresse");
        EXPECT_EQ(box.text, messages_.GetMessage("address_accessdenied"));
        EXPECT_EQ(box.flags, MB_ICONSTOP);
    }
}

// The box got the focus while it still showed the address before; the page then showed the
// next one. A refused edit there brings back that address's stored value.
TEST_F(AddressPageTest, RefusedEditAfterAMoveShowsTheValueOfTheShownAddress)
{
    exec("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, CUSTOMERNO, COMPANYNAME) VALUES "
         "(101, 1, 1, 'K-2002', 'Bäckerei Größl');"
         "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME) VALUES (201, 101, 1, 'Größl');");
    services_->LogInAs(kReaderUser, 0, false);
    auto* customer = control<WTextBox>("tb_address_customerno");
    ASSERT_EQ(customer->GetText(), "K-1042");
    // The services now point to address 101 while the page still shows 100. The page learns of it
    // only at Reload, which leaves room for the focus to arrive in between.
    services_->SetAddressId(101);
    services_->SetPersonId(0);
    services_->SetOwner(1, 1);
    // The focus has to come before Reload. A page that restored the text remembered at this moment
    // would bring back "K-1042", the number of the other address.
    TestDriver::FocusIn(customer);
    page_.Reload();
    ASSERT_EQ(customer->GetText(), "K-2002");
    TestDriver::SetText(customer, "K-9999");
    TestDriver::FocusOut(customer);
    pump();

    EXPECT_TRUE(services_->written.empty());
    EXPECT_EQ(customer->GetText(), "K-2002");
    EXPECT_EQ(db("select group_concat(customerno, '|') from address order by addressid"), "K-1042|K-2002");
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{messages_.GetMessage("address_accessdenied")}));
}

// Two clicks before the events are run must give two statements, 1 and then 0. Merging them into
// the final state would leave fewer.
TEST_F(AddressPageTest, CheckBoxWritesEveryClick)
{
    auto* mailing = control<WCheckBox>("ch_address_status_mailing");
    TestDriver::Click(mailing);
    TestDriver::Click(mailing);
    pump();
    EXPECT_EQ(services_->written,
              (std::vector<std::string>{
                  "update address set STATUSMAILING = 1, datechanged = now() where addressid = 100",
                  "update address set STATUSMAILING = 0, datechanged = now() where addressid = 100"}));
    EXPECT_EQ(db("select statusmailing from address where addressid = 100"), "0");
}

TEST_F(AddressPageTest, NewAddressUnderClientThreeGetsTheFirstIdOfItsRange)
{
    services_->clientNumber = 3;
    TestDriver::Click(control<WCommandButton>("btn_address_new"));
    pump();
    // Each client has its own range of ids, 16777216 wide. Client 3 starts at 3 * 16777216 =
    // 50331648 and the first id is one more. The existing address 100 lies outside the range and
    // does not count.
    EXPECT_EQ(services_->GetAddressId(), 50331649);
    // Ids are drawn per table, so the person gets the same number as the address without a clash.
    EXPECT_EQ(services_->GetPersonId(), 50331649);
    EXPECT_EQ(services_->GetOwnerUserId(), 1);
    EXPECT_EQ(db("select addressid || '|' || userid || '|' || groupid || '|' || statusnew || '|' || "
                 "ifnull(ccodeid, 'NULL') from address where addressid = 50331649"),
              "50331649|1|1|1|NULL");
    EXPECT_EQ(db("select personid || '|' || defaultperson from person where addressid = 50331649"),
              "50331649|1");
    // The page shows the new, empty address with its owner.
    EXPECT_EQ(control<WTextBox>("tb_address_companyname")->GetText(), "");
    EXPECT_EQ(control<WTextBox>("tb_address_owner")->GetText(), "Administrator");
}

TEST_F(AddressPageTest, NewAddressTakesTheDefaultCountryOnlyAsAWholeNumber)
{
    const win::RegistryKey settings(win::Hive::CurrentUser, services_->GetSettingsKey());
    struct Case {
        const char* setting;
        const char* stored;
    };
    // The second setting starts with a valid number on purpose: reading just the leading digits
    // would give 2. The expected NULL shows that the whole text has to be a number, and that
    // nothing of it gets into the statement.
    for (const Case& c : {Case{"2", "2"}, Case{"2; drop table address", "NULL"}, Case{"", "NULL"}}) {
        SCOPED_TRACE(c.setting);
        settings.setText("DefaultCountryCode", c.setting);
        page_.UpdateLanguageText(7);
        TestDriver::Click(control<WCommandButton>("btn_address_new"));
        pump();
        // Each click makes a further address and moves the services to it, so the query looks at
        // the row of this round.
        EXPECT_EQ(db("select ifnull(ccodeid, 'NULL') from address where addressid = " +
                     std::to_string(services_->GetAddressId())),
                  c.stored);
    }
}

// A new address refused to a user without the create right, and to nobody logged in: the box
// says that a new address was refused, not a change of the one shown.
TEST_F(AddressPageTest, RefusedNewAddressKeepsTheCurrentRecord)
{
    for (const bool loggedIn : {true, false}) {
        SCOPED_TRACE(loggedIn ? "a reader" : "nobody logged in");
        services_->LogInAs(kReaderUser, 0, false);
        if (!loggedIn)
            services_->login.Clear();
        TestDriver::Reset();
        TestDriver::Click(control<WCommandButton>("btn_address_new"));
        pump();
        EXPECT_EQ(services_->GetAddressId(), kSampleAddress);
        EXPECT_EQ(services_->GetOwnerUserId(), 1);
        EXPECT_EQ(db("select count(*) from address"), "1");
        EXPECT_EQ(messageTexts(), (std::vector<std::string>{messages_.GetMessage("address_createdenied")}));
        // Were the two texts equal, the comparison above could not tell which of the refusals was
        // shown.
        EXPECT_NE(messages_.GetMessage("address_createdenied"), messages_.GetMessage("address_accessdenied"));
    }
}

TEST_F(AddressPageTest, DeleteWritesItsSixStatementsInOrderAndLeavesNoDependentRow)
{
    // Gives the address one row of each dependent kind. The branch office and the planned action
    // must survive and lose only their reference, while the report and the person go with the
    // address.
    exec("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, HEADQUARTERID) VALUES (101, 1, 1, 'Filiale', 100);"
         "INSERT INTO ADDR_HEADQUARTER_REL (ADDRESSID) VALUES (100);"
         "UPDATE ADDRESS SET ISHEADQUARTER = 1 WHERE ADDRESSID = 100;"
         "INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID, REPORTTEXT) VALUES (300, 100, 200, 'Besuch');"
         "INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, KONTAKTUSER, DATEACTION, ACTIONTEXT) "
         "VALUES (400, 100, 1, '2030-01-01', 'Anrufen');");
    // The answer has to wait in the queue before the click, because the question is asked while
    // the command runs.
    TestDriver::QueueMessageBoxAnswer(IDYES);
    TestDriver::Click(control<WCommandButton>("btn_address_delete"));
    pump();

    // What refers to the address is released or deleted first, and the address itself goes last.
    // In any other order rows would for a while point to an address that no longer exists.
    EXPECT_EQ(services_->written, (std::vector<std::string>{
                                      "update address set headquarterid = NULL where headquarterid = 100",
                                      "delete from addr_headquarter_rel where addressid = 100",
                                      "delete from report where addressid = 100",
                                      "delete from person where addressid = 100",
                                      "update nextactions set addressid = NULL where addressid = 100",
                                      "delete from address where addressid = 100",
                                  }));
    // Five counts joined to one text, so each of the five zeros stands for one kind of row that is
    // gone.
    EXPECT_EQ(db("select (select count(*) from address where addressid = 100) || (select count(*) from person "
                 "where addressid = 100) || (select count(*) from report where addressid = 100) || (select count(*) "
                 "from addr_headquarter_rel) || (select count(*) from address where headquarterid = 100)"),
              "00000");
    EXPECT_EQ(db("select ifnull(addressid, 'NULL') from nextactions where actionid = 400"), "NULL");
    EXPECT_EQ(services_->GetAddressId(), 0);
    // The main window takes it from the search result and shows what follows.
    EXPECT_EQ(deletedAddresses, std::vector<int>{100});
    EXPECT_TRUE(moves.empty());
    // The question names what goes with the address.
    const std::vector<TestDriver::MessageBoxRecord> boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The blanks around the number keep a 10 or a 100 in the text from matching.
    EXPECT_NE(boxes[0].text.find(" 1 "), std::string::npos);
    EXPECT_EQ(boxes[0].flags, MB_ICONQUESTION | MB_YESNO);
}

TEST_F(AddressPageTest, DeleteAnsweredNoWritesNothing)
{
    TestDriver::QueueMessageBoxAnswer(IDNO);
    TestDriver::Click(control<WCommandButton>("btn_address_delete"));
    pump();
    EXPECT_TRUE(services_->written.empty());
    EXPECT_EQ(services_->GetAddressId(), kSampleAddress);
    EXPECT_EQ(db("select count(*) from person where addressid = 100"), "1");
}

TEST_F(AddressPageTest, FailedDeleteUndoesEverythingAndKeepsTheRecord)
{
    // A trigger makes the last statement fail, after five have run.
    exec("CREATE TRIGGER keep_address BEFORE DELETE ON ADDRESS BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    TestDriver::QueueMessageBoxAnswer(IDYES);
    TestDriver::Click(control<WCommandButton>("btn_address_delete"));
    pump();
    // The list holds what was handed over, not what took effect, so the failed statement is
    // counted as well.
    EXPECT_EQ(services_->written.size(), 6u);
    EXPECT_EQ(db("select count(*) from person where addressid = 100"), "1");
    EXPECT_EQ(services_->GetAddressId(), kSampleAddress);
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(deletedAddresses.empty());
}

TEST_F(AddressPageTest, TypingAPostCodeFillsTheEmptyCityFromThePostCodeDatabase)
{
    const std::string zipcity = folder_.path() + "Zipcity.DB";
    {
        WTransaction create;
        create.SetDatabaseFile(zipcity);
        create.SetCreateIfMissing(true);
        ASSERT_TRUE(create.Connect());
        // Both places share the post code 6850, but only Dornbirn has the country A that the
        // sample address shows.
        ASSERT_EQ(runScript(create, "CREATE TABLE ORTE (ORT TEXT, PLZ TEXT, STAAT TEXT);"
                                    "INSERT INTO ORTE VALUES ('Dornbirn', '6850', 'A');"
                                    "INSERT INTO ORTE VALUES ('Dornbirn-Nord', '6850', 'D');"),
                  "");
    }
    page_.EnableLookupCity(true, addresscore::DatabaseLocation::OfFile(zipcity));
    ASSERT_TRUE(page_.IsLookupCityEnabled());

    // The sample address has a city, and the lookup fills only an empty box, so it has to be
    // emptied first.
    typeInto("tb_address_city", "");
    services_->written.clear();
    auto* zip = control<WTextBox>("tb_address_ZIP");
    auto* city = control<WTextBox>("tb_address_city");
    typeInto("tb_address_ZIP", "6850");
    // The answer does not come at once, so the events are run until the city appears. The time
    // limit only ends a wait that would otherwise hang.
    ASSERT_TRUE(pumpUntil([&] { return !city->GetText().empty(); }));
    EXPECT_EQ(city->GetText(), "Dornbirn");

    // The page moved the focus into the city box; the city is stored when it leaves it.
    TestDriver::FocusOut(city);
    pump();
    EXPECT_EQ(db("select zip_street || ' ' || city from address where addressid = 100"), "6850 Dornbirn");

    // A city already there is never overwritten.
    TestDriver::FocusIn(zip);
    TestDriver::SetText(zip, "6900");
    pump();
    QThread::msleep(200);
    pump();
    EXPECT_EQ(city->GetText(), "Dornbirn");
}

TEST_F(AddressPageTest, MailAndWebLinksGoToTheDesktopAsUrls)
{
    TestDriver::Click(control<WCommandButton>("btn_address_email"));
    TestDriver::DoubleClick(control<WTextBox>("tb_address_www"));
    // "ab" is no usable web address. The button must answer with the message, and the list of
    // opened links stays at the two from before.
    typeInto("tb_address_www", "ab");
    TestDriver::Click(control<WCommandButton>("btn_address_www"));
    pump();
    EXPECT_EQ(openedUrls, (std::vector<std::string>{"mailto:m.fink@holzbau-fink.at", "http://www.holzbau-fink.at"}));
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{messages_.GetMessage("address_www_nourl")}));
}

TEST_F(AddressPageTest, PrivateFlagOnlyForTheOwner)
{
    auto* privateBox = control<WCheckBox>("ch_address_private");
    TestDriver::Click(privateBox);
    pump();
    EXPECT_EQ(services_->written,
              (std::vector<std::string>{"update address set private = 1, datechanged = now() where addressid = 100"}));

    services_->written.clear();
    // The other user gets every right here, so the refusal can come only from not being the owner.
    services_->LogInAs(kReaderUser, 0, true);
    TestDriver::Click(privateBox);
    pump();
    EXPECT_TRUE(services_->written.empty());
    EXPECT_TRUE(privateBox->GetChecked());  // the stored value again
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{messages_.GetMessage("address_accessdenied")}));
}

TEST_F(AddressPageTest, HeadOfficeOnAndOffKeepsTheListInStep)
{
    auto* box = control<WCheckBox>("ch_address_headquarter");
    auto* list = control<WComboBox>("cb_address_headquarter");
    TestDriver::Click(box);
    pump();
    EXPECT_EQ(db("select count(*) from addr_headquarter_rel where addressid = 100"), "1");
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetItemText(1), "Holzbau Fink GmbH");

    // From now on another address names this one as its head office. Switching the flag off would
    // cut that link, so the page asks first.
    exec("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, HEADQUARTERID) VALUES (101, 1, 1, 'Filiale', 100);");
    TestDriver::QueueMessageBoxAnswer(IDNO);
    TestDriver::Click(box);
    pump();
    // After No, the click itself has to be taken back too: the check mark returns and the branch
    // keeps its head office.
    EXPECT_TRUE(box->GetChecked());
    EXPECT_EQ(db("select headquarterid from address where addressid = 101"), "100");

    TestDriver::QueueMessageBoxAnswer(IDYES);
    TestDriver::Click(box);
    pump();
    EXPECT_FALSE(box->GetChecked());
    EXPECT_EQ(db("select ifnull(headquarterid, 'NULL') from address where addressid = 101"), "NULL");
    // Only the blank entry is left, so the list has followed the table without the page being
    // selected again.
    EXPECT_EQ(list->GetCount(), 1);
}

TEST_F(AddressPageTest, BranchSortOrdersTheListStoresTheChoiceAndMovesTheCheckMark)
{
    const win::RegistryKey settings(win::Hive::CurrentUser, services_->GetSettingsKey());
    // The same order is asked for twice running, then the other one. This covers replacing a
    // clause with itself as well as with a different one.
    for (const bool byName : {true, true, false}) {
        SCOPED_TRACE(byName ? "by name" : "by number");
        page_.SortBranch(byName);
        const std::string sql = page_.BranchQuery().GetSQL();
        const std::string expected = byName ? "ORDER BY BRANCHE.BRANCHNAME COLLATE LOCALE" : "ORDER BY BRANCHE.BRANCHID";
        // Compares the end of the statement, so nothing may follow the ORDER BY clause.
        EXPECT_EQ(sql.substr(sql.size() - expected.size()), expected);
        // Sorting again never leaves two ORDER BY clauses.
        EXPECT_EQ(sql.find("ORDER BY"), sql.rfind("ORDER BY"));
        EXPECT_EQ(settings.text("SortBranch").value_or(""), byName ? "1" : "0");
        // The stored branch of the sample address is still shown.
        EXPECT_EQ(control<WComboBox>("cb_address_branch")->GetText(), "Holzbau");
    }
}

TEST_F(AddressPageTest, TakeOverIsOfferedAndWrittenOnlyForAnAddressOfAnotherUser)
{
    auto* takeOver = control<WCommandButton>("btn_address_setowner");
    // The sample address is the administrator's own: nothing to take over.
    EXPECT_FALSE(takeOver->IsEnabled());
    // A click on the disabled button must do nothing. The second click, after enabling it by hand,
    // reaches the command, which has to check the owner for itself.
    TestDriver::Click(takeOver);
    // Reached all the same (a stale button), the command writes nothing.
    takeOver->Enable(true);
    TestDriver::Click(takeOver);
    pump();
    EXPECT_TRUE(services_->written.empty());
    EXPECT_FALSE(takeOver->IsEnabled());

    // The owner is changed directly in the database, so the page has to be selected again before
    // the button can follow.
    exec("UPDATE ADDRESS SET USERID = 2, GROUPID = 0 WHERE ADDRESSID = 100");
    page_.GotSelected();
    EXPECT_TRUE(takeOver->IsEnabled());
    TestDriver::Click(takeOver);
    pump();
    ASSERT_EQ(services_->written.size(), 1u);
    // The comparison stops before the value of the change date and leaves its form open. The new
    // owner is the user logged in, together with that user's group.
    EXPECT_EQ(services_->written[0].rfind("update address set userid = 1, groupid = 1, datechanged = ", 0), 0u)
        << services_->written[0];
    EXPECT_EQ(db("select userid || '|' || groupid from address where addressid = 100"), "1|1");
    EXPECT_EQ(control<WTextBox>("tb_address_owner")->GetText(), "Administrator");
    // Now the user's own: the button goes off.
    EXPECT_FALSE(takeOver->IsEnabled());
}
