// The person page driven through its controls: the person list, immediate saving with the
// letter salutation, the first list entry as NULL, the birthdate check, the default person,
// delete with the hand-over of history entries, move to another address, the rights test, the
// copy menu's check mark, and an edit that survives a move of the record cursor.
#include "platform/win/tests/manual_clock.h"
#include "person_page_fixture.h"

#include "platform/data/dialect.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/win/format_message.h"
#include "records/address/admin/select_address_dialog.h"
#include "records/person/person_report_delete.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace persontest;

namespace {

// Drives the person page through its controls and checks three things after each action: the
// statements sent, the rows in the database and the texts of the message boxes. The fixture starts
// each test with person 201 of address 100 shown, and select() moves the record cursor and clears
// the recorded statements. Modal dialogs and message boxes block the click that opens them, so
// their answers are queued before that click. Several tests loop over cases on one database, so a
// case either restores its rows by SQL or builds on what the case before it stored.
std::vector<std::string> journalTexts(const std::string& directory)
{
    // The prefix "SQL" picks the journal files. A directory iterator gives no fixed order, so the
    // paths are sorted before reading; callers index the result by the order of writing, which
    // therefore has to match the order of the names.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().filename().string().rfind("SQL", 0) == 0)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const auto& file : files) {
        // Binary mode keeps line ends as they were written, so the texts compare byte for byte.
        std::ifstream in(file, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

std::chrono::system_clock::time_point fixedChangeTime()
{
    // 1700000000 seconds after the epoch is 2023-11-14 22:13:20 UTC; the extra 125 ms give the
    // timestamp a fraction other than zero.
    return std::chrono::system_clock::from_time_t(1700000000) + std::chrono::milliseconds(125);
}

}  // namespace

TEST_F(PersonPageTest, ListShowsThePersonsOfTheAddressAndTheCurrentOne)
{
    auto* grid = control<WGrid>("grid_person");
    // Persons 200 and 201 belong to address 100. The fixture selected 201, who is not the default
    // person, so the expectations below also show that a valid current person takes precedence
    // over the default one.
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetColumnTitle(0), "Nachname");  // headed as the other grids head the column
    EXPECT_EQ(services_->GetPersonId(), 201);
    EXPECT_EQ(grid->GetCell(grid->GetCurrentRow(), 0), "Berger") << "the grid marks the person shown";
    EXPECT_EQ(control<WTextBox>("tb_person_surname")->GetText(), "Berger");
    EXPECT_EQ(control<WComboBox>("cb_person_rang")->GetText(), "Geschäftsführung");
    EXPECT_EQ(control<WMaskedTextBox>("tb_person_birthdate")->GetShownText(), "17/05/1980");
    EXPECT_FALSE(control<WCheckBox>("ch_person_default")->GetChecked());

    // Without a current person the default person is shown; a person not in the list falls
    // back to the first row.
    for (int person : {0, 999}) {
        // Person 210 is the single person of this address, both its default person and its first
        // row, so 0 and 999 lead to the same result by different routes.
        select(kOtherCompany, person);
        EXPECT_EQ(services_->GetPersonId(), 210) << person;
        EXPECT_EQ(grid->GetCell(grid->GetCurrentRow(), 0), "See") << person;
        EXPECT_EQ(control<WTextBox>("tb_person_surname")->GetText(), "See");
    }
    // Pins the number of controls on the page; adding or removing one means changing this figure.
    EXPECT_EQ(page_->GetControls().size(), 55u);
}

TEST_F(PersonPageTest, SurnameChangeWritesTheSalutationAndTheChangeDateAndIsJournalled)
{
    services_->journal().setEnabled(true);
    {
        // The manual clock replaces the program clock just for this block. typeInto() pumps the
        // events before it returns, so the change date is taken while the fixed time still holds.
        wintest::ManualClock clock(fixedChangeTime());
        win::ScopedProgramClock atThatTime(clock);
        // The typed text tests two things at once: the trailing blank is dropped, and the
        // apostrophe travels in the statement as \x27 but arrives in the table as a plain
        // apostrophe.
        typeInto("tb_person_surname", "O'Brien ");
    }
    EXPECT_EQ(services_->written,
              (std::vector<std::string>{"update person set SURNAME = 'O\\x27Brien' where personid = 201",
                                        "update person set saluttext = 'Sehr geehrter Herr Dr. O\\x27Brien' where "
                                        "personid = 201",
                                        "update address set datechanged = now() where addressid = 100"}));
    EXPECT_EQ(db("select surname || '|' || saluttext from person where personid = 201"),
              "O'Brien|Sehr geehrter Herr Dr. O'Brien");
    const std::string time = data::timestampText(fixedChangeTime());
    EXPECT_EQ(db("select datechanged from address where addressid = 100"), time);
    // One file per statement is expected. The recorded statement says now(), while the journal
    // holds the fixed time as a literal, so a later replay would set the same change date.
    const std::vector<std::string> journal = journalTexts(folder_.programDirectory() + "Sync/");
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0], "update person set SURNAME = 'O\\x27Brien' where personid = 201");
    EXPECT_EQ(journal[2], "update address set datechanged = '" + time + "' where addressid = 100");
    EXPECT_EQ(control<WTextBox>("tb_person_saluttext")->GetText(), "Sehr geehrter Herr Dr. O'Brien");
}

TEST_F(PersonPageTest, FirstListEntryWritesNullAndALongInfoIsStoredWhole)
{
    auto* rank = control<WComboBox>("cb_person_rang");
    TestDriver::FocusIn(rank);
    // Person 201 starts with RANGID 3, so choosing entry 0 is a real change and has to reach the
    // database as NULL, not as an id.
    ASSERT_TRUE(TestDriver::PickComboEntry(rank, 0));
    pump();
    EXPECT_EQ(services_->written,
              (std::vector<std::string>{"update person set RANGID = NULL where personid = 201",
                                        "update address set datechanged = now() where addressid = 100"}));
    // ifnull turns a stored NULL into the word NULL, which makes it distinguishable from an empty
    // text.
    EXPECT_EQ(db("select ifnull(rangid, 'NULL') from person where personid = 201"), "NULL");

    // 20000 apostrophes plus the four letters of "Ende" make 20004 characters. The length shows
    // that escaping added or lost nothing, and the last four characters show that the end was not
    // cut off.
    const std::string info = std::string(20000, '\'') + "Ende";
    typeInto("tb_person_info", info);
    EXPECT_EQ(db("select length(info) || '|' || substr(info, -4) from person where personid = 201"), "20004|Ende");
}

TEST_F(PersonPageTest, BirthdateIsStoredOnlyAsARealCalendarDate)
{
    struct Case {
        const char* typed;
        std::string stored;  // "<null>" for NULL
        bool refused;
    };
    // The order of the cases matters. The first stores 1975-12-24, and the four refusals after it
    // expect that date unchanged: seven digits, 31 February, day and month zero, and month 13. The
    // empty text then clears the column to NULL, and 29 February passes because 2024 is a leap
    // year.
    const Case cases[] = {
        {"24121975", "1975-12-24", false}, {"2412197", "1975-12-24", true}, {"31022023", "1975-12-24", true},
        {"00001975", "1975-12-24", true},  {"24131975", "1975-12-24", true}, {"", "<null>", false},
        {"29022024", "2024-02-29", false},
    };
    auto* box = control<WMaskedTextBox>("tb_person_birthdate");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears the message boxes of the previous case, since a refused case expects exactly one
        // text.
        TestDriver::Reset();
        services_->written.clear();
        select(kCompany, 201);
        TestDriver::FocusIn(box);
        TestDriver::SetText(box, c.typed);
        TestDriver::FocusOut(box);
        pump();
        EXPECT_EQ(db("select birthdate from person where personid = 201"), c.stored);
        if (c.refused) {
            EXPECT_TRUE(services_->written.empty());
            EXPECT_EQ(messageTexts(), (std::vector<std::string>{messages_.GetMessage("person_birthdate_dateformat")}));
            // The typed text stays in the box to be corrected; typed back to the stored date, it
            // writes nothing.
            EXPECT_EQ(box->GetText(), c.typed);
            // This retyping relies on 1975-12-24 being the stored date, which holds for all
            // refused cases because they stand between the first case and the empty one. A refused
            // case placed elsewhere would fail here.
            TestDriver::SetText(box, "24121975");
            TestDriver::FocusOut(box);
            pump();
            EXPECT_TRUE(services_->written.empty());
        } else {
            // The first statement is the birthdate update; the second is the change date of the
            // address.
            ASSERT_EQ(services_->written.size(), 2u);
            EXPECT_EQ(services_->written[1], "update address set datechanged = now() where addressid = 100");
        }
    }
}

TEST_F(PersonPageTest, TickingTheDefaultBoxLeavesExactlyOneDefaultPerson)
{
    TestDriver::Click(control<WCheckBox>("ch_person_default"));
    pump();
    // Person 200 was the default person before, so a single row with 201 shows that the old mark
    // was removed along with setting the new one.
    EXPECT_EQ(dbRows("select personid from person where addressid = 100 and defaultperson = 1"),
              (std::vector<std::string>{"201"}));
    EXPECT_NE(db("select datechanged from address where addressid = 100"), "2024-03-04 16:40:00.000");
    EXPECT_TRUE(control<WCheckBox>("ch_person_default")->GetChecked());

    // Unticking the default person writes nothing and shows the box ticked again.
    services_->written.clear();
    TestDriver::Click(control<WCheckBox>("ch_person_default"));
    pump();
    EXPECT_TRUE(services_->written.empty());
    EXPECT_TRUE(control<WCheckBox>("ch_person_default")->GetChecked());
    EXPECT_EQ(messageTexts().back(), messages_.GetMessage("person_defaultperson"));
}

TEST_F(PersonPageTest, DeleteHandsTheEntriesOverOrDeletesThem)
{
    struct Case {
        bool deleteEntries;
        std::vector<std::string> entries;
    };
    const Case cases[] = {{false, {"1|200", "2|200"}}, {true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleteEntries);
        // Each case rebuilds person 201 and her entries 1 and 2, because the case before it
        // deleted the person and handed over or deleted the entries. Emptying REPORT also removes
        // the seeded entry 3, so the later query can list the whole table.
        exec("DELETE FROM PERSON WHERE PERSONID = 201; DELETE FROM REPORT;"
             "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME) VALUES (201, 100, 0, 'Berger');"
             "INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID) VALUES (1, 100, 201), (2, 100, 201);");
        select(kCompany, 201);
        bool handOverPreset = false;
        std::string shownCount;
        // The script runs while the question is open, inside the click below. It copies what it
        // sees into locals, because the dialog's controls can no longer be asked once the dialog
        // has ended.
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto* question = static_cast<PersonReportDelete*>(dialog);
            handOverPreset = question->rb_perrepdel_update->GetChecked() && !question->rb_perrepdel_delete->GetChecked();
            shownCount = question->lbl_perrepdel_countrep_db->GetText();
            if (c.deleteEntries)
                TestDriver::Click(question->rb_perrepdel_delete);
            TestDriver::Click(question->btn_perrepdel_ok);
        });
        TestDriver::Click(control<WCommandButton>("btn_person_delete"));
        pump();
        EXPECT_TRUE(handOverPreset);
        EXPECT_EQ(shownCount, "2");
        EXPECT_EQ(db("select count(*) from person where personid = 201"), "0");
        EXPECT_EQ(dbRows("select reportid || '|' || personid from report order by reportid"), c.entries);
        // Person 200 is the default person of the address and becomes current in both cases; with
        // the hand-over she also receives both entries.
        EXPECT_EQ(services_->GetPersonId(), 200);
        EXPECT_EQ(control<WTextBox>("tb_person_surname")->GetText(), "Fink") << "the page shows the current person";
    }
}

TEST_F(PersonPageTest, HandOverIsRefusedOnAnAddressWithTwoDefaultPersons)
{
    select(kTwoDefaults, 222);
    // The script presses OK without touching the options, so the preselected hand-over applies.
    // Persons 220 and 221 are both marked as default here, which leaves no single person to
    // receive entry 3; the deletion must stop before the first statement.
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        TestDriver::Click(static_cast<PersonReportDelete*>(dialog)->btn_perrepdel_ok);
    });
    TestDriver::Click(control<WCommandButton>("btn_person_delete"));
    pump();
    EXPECT_TRUE(services_->written.empty());
    EXPECT_EQ(db("select count(*) from person where personid = 222"), "1");
    EXPECT_EQ(db("select personid from report where reportid = 3"), "222");
    EXPECT_EQ(messageTexts().back(), messages_.GetMessage("person_handover_nodefault"));
}

// The copy menu checks the layout the plain copy command uses: the stored one, or the street
// layout for a missing or unknown number.
TEST_F(PersonPageTest, ClipboardMenuChecksTheDefaultLayout)
{
    const win::RegistryKey settings(services_->GetRegistryRoot(), services_->GetSettingsKey());
    ASSERT_EQ(settings.create(), win::RegStatus::Ok);
    WPopupMenu* popup = page_->GetPopupMenu("ID_PersonForm_menu_person_copyclipboard");
    ASSERT_NE(popup, nullptr);
    // Pairs of stored text and checked menu id; nullptr stands for a missing value. The stored "7"
    // matches no layout and falls back to 10000, while "2" gives 10001 and "3" gives 10002.
    const std::pair<const char*, int> cases[] = {{nullptr, 10000}, {"7", 10000}, {"2", 10001}, {"3", 10002}};
    for (const auto& [stored, checked] : cases) {
        SCOPED_TRACE(stored ? stored : "missing");
        if (stored)
            settings.setText("CopyClipboardDefault", stored);
        else
            settings.deleteValue("CopyClipboardDefault");
        // The menu is opened anew for each case, after the setting has changed, and closed again
        // before the next one.
        ASSERT_TRUE(control<WCommandButton>("btn_person_clipboard")->OpenContextMenu());
        // Looks at all three items, so a check mark left over from the case before would show up
        // as well.
        for (int id : {10000, 10001, 10002})
            EXPECT_EQ(popup->FindItem(id)->GetChecked(), id == checked) << id;
        popup->Close();
    }
}

// Runs "Reassign Person" of the delete button's menu with the address the picker returns.
static void reassign(PersonForm& page, int chosenAddress)
{
    // The fixture leaves the pickAddress hook empty, so the page opens its own picker. Ending that
    // dialog with an address id stands for choosing that address.
    TestDriver::QueueDialogScript([chosenAddress](WDialog* dialog) {
        EXPECT_NE(dynamic_cast<SelectAddress*>(dialog), nullptr);
        dialog->EndDialog(chosenAddress);
    });
    WMenuItem* item = page.GetPopupMenu("ID_PersonForm_GerDeletePerson")->FindItem(10001);
    // A failed ASSERT leaves just this helper; the calling test goes on with its own expectations.
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(TestDriver::ChooseMenuItem(item));
    pump();
}

TEST_F(PersonPageTest, MoveTakesTheEntriesAlongOrLeavesThemWithTheOldDefaultPerson)
{
    struct Case {
        int answer;
        std::vector<std::string> entries;  // reportid|addressid|personid
    };
    // Yes moves both entries with the person to address 101. No leaves them on address 100 and
    // assigns them to its default person, 200.
    const Case cases[] = {{IDYES, {"1|101|201", "2|101|201"}}, {IDNO, {"1|100|200", "2|100|200"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Brings the person and both entries back to address 100, since the case before has moved
        // them.
        exec("UPDATE PERSON SET ADDRESSID = 100 WHERE PERSONID = 201;"
             "UPDATE REPORT SET ADDRESSID = 100, PERSONID = 201 WHERE REPORTID IN (1, 2);");
        select(kCompany, 201);
        TestDriver::QueueMessageBoxAnswer(c.answer);
        reassign(*page_, kOtherCompany);
        // On the new address she is not the default person, which leaves 210 as the one default
        // there.
        EXPECT_EQ(db("select addressid || '|' || defaultperson from person where personid = 201"), "101|0");
        // The condition reportid < 3 keeps out the seeded entry 3, which belongs to another
        // address.
        EXPECT_EQ(dbRows("select reportid || '|' || addressid || '|' || personid from report where reportid < 3 "
                         "order by reportid"),
                  c.entries);
        EXPECT_EQ(services_->GetPersonId(), 200);
        EXPECT_EQ(control<WTextBox>("tb_person_surname")->GetText(), "Fink") << "the page shows the current person";
    }
}

// A move whose statements are not stored stops there: the person stays where she was and stays
// the one shown, and the box says that she could not be moved.
TEST_F(PersonPageTest, AMoveThatIsNotStoredStopsAndSaysSo)
{
    // The trigger makes SQLite abort an update of a person's ADDRESSID, which is how the test gets
    // a failing statement in the middle of the move. It lives in this test's own database, so it
    // needs no removal.
    exec("CREATE TRIGGER refuse_move BEFORE UPDATE OF addressid ON person BEGIN SELECT RAISE(ABORT, 'refused'); END");
    select(kCompany, 201);
    TestDriver::QueueMessageBoxAnswer(IDNO);
    reassign(*page_, kOtherCompany);
    EXPECT_EQ(db("select addressid from person where personid = 201"), "100");
    EXPECT_EQ(services_->GetPersonId(), 201) << "the person shown stays current";
    EXPECT_EQ(control<WTextBox>("tb_person_surname")->GetText(), "Berger");
    ASSERT_FALSE(messageTexts().empty());
    EXPECT_EQ(messageTexts().back(), messages_.GetMessage("person_move_failed"));
}

TEST_F(PersonPageTest, MoveIsRefusedWithoutTheRightOnTheChosenAddress)
{
    // Every right on the own and the group's addresses, none on all others.
    services_->login.Rights.fill(0);
    for (apprights::Right right : {apprights::Right::OwnRead, apprights::Right::OwnEdit, apprights::Right::OwnCreate,
                                   apprights::Right::OwnDelete, apprights::Right::GroupRead,
                                   apprights::Right::GroupEdit, apprights::Right::GroupCreate,
                                   apprights::Right::GroupDelete})
        services_->login.Set(right, true);
    // Address 103 belongs to user 3 and group 7, so neither the own nor the group rights set above
    // cover it. The shown address itself would permit the change; the refusal has to come from the
    // target.
    reassign(*page_, kForeign);
    EXPECT_TRUE(services_->written.empty());
    EXPECT_EQ(db("select addressid from person where personid = 201"), "100");
    EXPECT_EQ(messageTexts().back(), messages_.GetMessage("person_accessdenied"));
}

TEST_F(PersonPageTest, UserWithoutEditRightGetsTheRefusalAndTheStoredValueBack)
{
    services_->LogInAs(addresstest::kReaderUser, 0, false);
    // typeInto() also leaves the box, and that is the moment the right is tested. The box must
    // then fall back from "Anne" to the stored "Anna".
    typeInto("tb_person_firstname", "Anne");
    EXPECT_TRUE(services_->written.empty());
    EXPECT_EQ(control<WTextBox>("tb_person_firstname")->GetText(), "Anna");
    EXPECT_EQ(db("select firstname from person where personid = 201"), "Anna");
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{messages_.GetMessage("person_accessdenied")}));
}

TEST_F(PersonPageTest, EditLandsOnItsPersonWhenTheCursorMovesBeforeTheBoxIsLeft)
{
    auto* box = control<WTextBox>("tb_person_firstname");
    TestDriver::FocusIn(box);
    TestDriver::SetText(box, "Anne");
    // The cursor is moved by hand instead of through select(), because select() clears the
    // recorded statements and would hide an edit that is saved during GotSelected().
    services_->SetAddressId(kOtherCompany);
    services_->SetPersonId(0);
    page_->GotSelected();
    TestDriver::FocusOut(box);
    pump();
    EXPECT_EQ(services_->written,
              (std::vector<std::string>{"update person set FIRSTNAME = 'Anne' where personid = 201",
                                        "update address set datechanged = now() where addressid = 100"}));
    // Person 210 and address 101 are the ones shown when the box is left; their unchanged values
    // show that the edit did not land on them.
    EXPECT_EQ(db("select firstname from person where personid = 210"), "Sabine");
    EXPECT_EQ(db("select datechanged from address where addressid = 101"), "2024-03-04 16:40:00.000");
    EXPECT_EQ(box->GetText(), "Sabine");
}

// A user who may edit only his own addresses: an edit pending while another user's address is
// shown is refused when the cursor moves to an own address before it is saved, the refusal
// naming the address it was typed for, and an edit on the own address is saved after a move to
// the other one.
TEST_F(PersonPageTest, PendingEditIsJudgedOnTheOwnerOfItsAddressNotOfTheNextOne)
{
    services_->login.Rights.fill(0);
    for (apprights::Right right : {apprights::Right::OwnRead, apprights::Right::OwnEdit, apprights::Right::AllRead})
        services_->login.Set(right, true);
    struct Case {
        const char* box;
        const char* typed;
        int fromAddress, person, toAddress;
        const char* column;
        std::string stored;  // the column afterwards, "<null>" for NULL
        bool refused;
    };
    // The first two cases type on address 103, which another user owns, and move to an own
    // address; the last two go the other way. The own cases change different columns of person
    // 201, so no row has to be restored between them.
    const Case cases[] = {
        {"tb_person_firstname", "Fritzi", kForeign, 230, kCompany, "firstname", "Frieda", true},
        {"tb_person_birthdate", "24121975", kForeign, 230, kCompany, "birthdate", "<null>", true},
        {"tb_person_firstname", "Anne", kCompany, 201, kForeign, "firstname", "Anne", false},
        {"tb_person_birthdate", "24121975", kCompany, 201, kForeign, "birthdate", "1975-12-24", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " on person " + std::to_string(c.person));
        TestDriver::Reset();
        select(c.fromAddress, c.person);
        auto* box = control<WTextBox>(c.box);
        TestDriver::FocusIn(box);
        TestDriver::SetText(box, c.typed);
        // select() empties the recorded statements, so this test judges by the stored column and
        // the message texts instead.
        select(c.toAddress, 0);  // F6 to F9 or a click on the search page
        TestDriver::FocusOut(box);
        pump();
        EXPECT_EQ(db(std::string("select ") + c.column + " from person where personid = " + std::to_string(c.person)),
                  c.stored);
        // "Fremdfirma" is the company name of address 103, where the text was typed, and not that
        // of the address shown when the refusal appears.
        const std::string refusal =
            win::formatMessage(messages_.GetMessage("address_accessdenied_other"), {"Fremdfirma"});
        EXPECT_EQ(messageTexts(), c.refused ? std::vector<std::string>{refusal} : std::vector<std::string>{});
    }
}

TEST_F(PersonPageTest, ReaderCannotAddAPersonToTheAddress)
{
    services_->LogInAs(addresstest::kReaderUser, 0, false);
    TestDriver::Click(control<WCommandButton>("btn_person_new"));
    pump();
    // Address 100 was seeded with two persons, so a count of 2 means that no row was added, not
    // even one that was later left without data.
    EXPECT_EQ(db("select count(*) from person where addressid = 100"), "2");
    EXPECT_EQ(services_->GetPersonId(), 201);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{messages_.GetMessage("person_accessdenied")}));
}

TEST_F(PersonPageTest, NewPersonIsNoDefaultPersonAndBecomesCurrent)
{
    TestDriver::Click(control<WCommandButton>("btn_person_new"));
    pump();
    // The id source hands out the new id, so the test reads it from the cursor and uses it to find
    // the row.
    const int id = services_->GetPersonId();
    EXPECT_GT(id, 222);
    EXPECT_EQ(control<WTextBox>("tb_person_surname")->GetText(), "") << "the page shows the new person";
    EXPECT_EQ(db("select addressid || '|' || defaultperson from person where personid = " + std::to_string(id)),
              "100|0");
}
