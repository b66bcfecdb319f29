// The history page driven through its controls: the listed entries and the selected one, a new
// entry, an edited text with an apostrophe and a wrapped line, a text of the box's full length,
// a text typed before another row is clicked, a changed type, the delete, the rights test, the
// date pick, and the journal files these writes leave.
#include "platform/win/tests/manual_clock.h"
#include "report_page_fixture.h"

#include "history/pickers/date_time_picker_dialog.h"
#include "platform/data/dialect.h"
#include "platform/forms/wdatecontrols.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/date_display.h"

using namespace historytest;

namespace {

// A fixed moment makes the time in the journalled statements predictable. The tests pass the same
// value through data::timestampText, so expectation and journal agree on how the 125 milliseconds
// are treated.
std::chrono::system_clock::time_point fixedChangeTime()
{
    // 1700000000 seconds after the Unix epoch is 14 November 2023, 22:13:20 UTC. That is earlier
    // than entry 11's creation on 1 March 2024, and ChangedTypeAndPersonWriteTheirKeys counts on
    // such an early change time for its row order.
    return std::chrono::system_clock::from_time_t(1700000000) + std::chrono::milliseconds(125);
}

}  // namespace

TEST_F(ReportPageTest, GridListsTheEntriesNewestChangeFirstAndShowsTheSelectedOne)
{
    auto* grid = control<WGrid>("grid_report");
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(page_->GetOrderClause(), " order by report.datechanged DESC");
    EXPECT_EQ(grid->GetColumnTitle(0), "Art");
    EXPECT_EQ(grid->GetCell(0, 0), "Besuch");
    // An entry without a type is listed with the type of id 0.
    EXPECT_EQ(grid->GetCell(1, 0), " ");
    EXPECT_EQ(grid->GetCell(1, 3), "Fink, Martin");
    EXPECT_EQ(page_->GetCurrentReportId(), 11);
    EXPECT_EQ(control<WComboBox>("cb_report_person")->GetText(), "Berger, Anna");
    EXPECT_EQ(control<WComboBox>("cb_report_type")->GetText(), "Besuch");
    // The entry's dates are shown as the program's language writes them.
    EXPECT_EQ(control<WTextBox>("tb_report_created")->GetText(), win::displayDate("2024-03-01 09:30:00", ToolkitLanguage()));
    // The toolkit language is shared by the whole program, so the value found here is put back
    // after the loop. The checks inside are EXPECTs, which do not leave the test early and so
    // cannot skip the restore.
    const int language = ToolkitLanguage();
    for (const auto& [shownLanguage, shown] : {std::pair{7, "01.03.2024 09:30"}, std::pair{9, "01/03/2024 09:30"}}) {
        SetToolkitLanguage(shownLanguage);
        // Going to entry 10 and back makes the page fill the box again; setting the language alone
        // is not relied on to rewrite a date already shown. Both languages put the day first, so 1
        // March reads 01.03. in one and 01/03 in the other.
        selectEntry(10);
        selectEntry(11);
        EXPECT_EQ(control<WTextBox>("tb_report_created")->GetText(), shown);
    }
    SetToolkitLanguage(language);
    EXPECT_EQ(control<WTextBox>("tb_report_owner")->GetText(), "Administrator");
    // Text stored with the wrap marks of an old edit box is shown as it was typed.
    EXPECT_EQ(control<WTextBox>("tb_report_info")->GetText(), "Besuch vor Ort mit Anna");
    EXPECT_TRUE(control<WTextBox>("tb_report_info")->IsEnabled());

    selectEntry(10);
    EXPECT_EQ(control<WComboBox>("cb_report_type")->GetSelectedValue(), "0");
    EXPECT_EQ(control<WTextBox>("tb_report_info")->GetText(), "Erstes Gespräch");
    // Moving between entries fills the text boxes and lists from code, and that must not count as
    // an edit.
    EXPECT_TRUE(services_->written.empty());
}

TEST_F(ReportPageTest, AddressWithoutEntriesDisablesTheEntryControls)
{
    selectAddress(101);
    EXPECT_EQ(control<WGrid>("grid_report")->GetRowCount(), 0);
    // An id of 0 stands for no entry: SaveText and ComboBoxSelect refuse to write when the record
    // they hold has it.
    EXPECT_EQ(page_->GetCurrentReportId(), 0);
    for (const char* name : {"btn_report_created", "btn_report_delete", "btn_report_print", "cb_report_person",
                             "cb_report_type", "tb_report_info"})
        EXPECT_FALSE(page_->FindControl(name)->IsEnabled()) << name;
    EXPECT_EQ(control<WTextBox>("tb_report_info")->GetText(), "");
}

TEST_F(ReportPageTest, NewEntryIsInsertedJournalledAndSelected)
{
    services_->journal().setEnabled(true);
    {
        // The clock is declared before the scope that uses it, so the scope ends first. The inner
        // braces limit the fixed time to the click, where the entry is inserted.
        wintest::ManualClock clock(fixedChangeTime());
        win::ScopedProgramClock atThatTime(clock);
        TestDriver::Click(control<WCommandButton>("btn_report_new"));
    }
    // This has to be an ASSERT, because the statement is read by index below and an empty list
    // would be read out of bounds.
    ASSERT_EQ(services_->written.size(), 1u);
    const std::int64_t id = page_->GetCurrentReportId();
    EXPECT_NE(id, 11);
    // The database gets now() and evaluates it itself, while the journal below must hold the
    // literal time, so that a later replay would not stamp the entry with its own moment.
    EXPECT_EQ(services_->written[0], "insert into report (reportid, addressid, userid, personid, datecreated, "
                                     "datechanged) values (" + std::to_string(id) + ", 100, 1, 200, now(), now())");
    const std::string time = data::timestampText(fixedChangeTime());
    EXPECT_EQ(journalTexts(folder_.programDirectory() + "Sync/"),
              std::vector<std::string>{"insert into report (reportid, addressid, userid, personid, datecreated, "
                                       "datechanged) values (" + std::to_string(id) + ", 100, 1, 200, '" + time +
                                       "', '" + time + "')"});
    EXPECT_EQ(control<WGrid>("grid_report")->GetRowCount(), 3);
    // The insert names no type, so the column stays null; the grid and the list show such an entry
    // under the type of id 0.
    EXPECT_EQ(db("select typeid from report where reportid = " + std::to_string(id)), "<null>");
}

TEST_F(ReportPageTest, EditedTextIsStoredAsTypedWithoutTheBoxWrapPoints)
{
    services_->journal().setEnabled(true);
    // The text combines what could be damaged on the way to the database: an umlaut, an
    // apostrophe, a line long enough to wrap (40 times " Angebot" adds 320 characters) and a typed
    // line break that must survive.
    std::string typed = "Rückruf bei Frau O'Neil:";
    for (int word = 0; word < 40; ++word)
        typed += " Angebot";
    typed += "\r\nzweite Zeile";
    auto* info = control<WTextBox>("tb_report_info");
    TestDriver::FocusIn(info);
    // The two trailing spaces are in the box but not in the expected statement or the stored text:
    // the save drops them.
    TestDriver::SetText(info, typed + "  ");
    pump();
    // The box wraps the long line; what it hands out is the text as typed.
    ASSERT_EQ(info->GetText(), typed + "  ");
    {
        // The save runs when the focus leaves the box, so only that step needs the fixed time.
        wintest::ManualClock clock(fixedChangeTime());
        win::ScopedProgramClock atThatTime(clock);
        TestDriver::FocusOut(info);
    }
    // SaveText posts the reload instead of running it at once; pumping lets it finish before the
    // page is used again.
    pump();
    std::string escaped = typed;
    // In the statement the apostrophe is written as the four characters \x27, and the database
    // check below shows it is stored as a plain apostrophe again. Replacing the first match is
    // enough, as the text has just one.
    escaped.replace(escaped.find('\''), 1, "\\x27");
    const std::string statement =
        "update report set REPORTTEXT = '" + escaped + "', UserID = 1, datechanged = now() where reportid = 11";
    EXPECT_EQ(services_->written, std::vector<std::string>{statement});
    EXPECT_EQ(db("select reporttext from report where reportid = 11"), typed);
    const std::string time = data::timestampText(fixedChangeTime());
    std::string journalled = statement;
    // The 5 is the length of "now()", which occurs once in this statement. The escaped apostrophe
    // stays escaped in the journal.
    journalled.replace(journalled.find("now()"), 5, "'" + time + "'");
    EXPECT_EQ(journalTexts(folder_.programDirectory() + "Sync/"), std::vector<std::string>{journalled});

    // Leaving the box again without a change writes nothing.
    services_->written.clear();
    // After a successful save the record's stored value is the new text, so SaveText finds no
    // change and returns before it tests rights or builds a statement.
    TestDriver::FocusIn(info);
    TestDriver::FocusOut(info);
    EXPECT_TRUE(services_->written.empty());
}

// A text of the box's full length with apostrophes is stored whole.
TEST_F(ReportPageTest, TextOfTheBoxsFullLengthIsStoredWhole)
{
    std::string typed;
    while (typed.size() < 32000)
        typed += "O'Neil ";
    // The loop stops at 4572 repeats of 7 characters, 32004 in all, and the cut to 32000 leaves
    // "O'N" at the end. Ending on a letter matters, since trailing spaces would be dropped by the
    // save. With \x27 for each of the 4572 apostrophes the value grows to 45716 characters, well
    // beyond the box's own length.
    typed.resize(32000);
    auto* info = control<WTextBox>("tb_report_info");
    TestDriver::FocusIn(info);
    TestDriver::SetText(info, typed);
    TestDriver::FocusOut(info);
    pump();
    EXPECT_EQ(db("select reporttext from report where reportid = 11"), typed);
}

// Text typed into the older entry, then a click on the newer one: the text goes to its own
// entry, which now comes first in the list, and the entry clicked stays chosen.
TEST_F(ReportPageTest, TextTypedBeforeAnotherRowIsChosenGoesToItsOwnEntry)
{
    selectEntry(10);
    auto* grid = control<WGrid>("grid_report");
    ASSERT_EQ(grid->GetCurrentRow(), 1);
    auto* info = control<WTextBox>("tb_report_info");
    TestDriver::FocusIn(info);
    TestDriver::SetText(info, "Nachtrag");
    // No FocusOut is sent here: the click itself must take the focus from the box and so trigger
    // the save.
    ASSERT_TRUE(TestDriver::ClickGridRow(grid, 0));
    pump();
    // The id is 10 although 11 was clicked, because SaveText writes to the recordId kept with the
    // box and not to the page's current entry.
    EXPECT_EQ(services_->written, std::vector<std::string>{"update report set REPORTTEXT = 'Nachtrag', UserID = 1, "
                                                           "datechanged = now() where reportid = 10"});
    EXPECT_EQ(page_->GetCurrentReportId(), 11);
    EXPECT_EQ(info->GetText(), "Besuch vor Ort mit Anna");
    // The save gave entry 10 the newest change time and moved it to row 0, so entry 11, clicked in
    // row 0, is now found in row 1. The selection has to follow the id, not the row number.
    ASSERT_EQ(grid->GetCurrentRow(), 1);
    EXPECT_EQ(grid->GetCell(1, 0), "Besuch");
}

TEST_F(ReportPageTest, ChangedTypeAndPersonWriteTheirKeys)
{
    services_->journal().setEnabled(true);
    auto* type = control<WComboBox>("cb_report_type");
    TestDriver::FocusIn(type);
    {
        wintest::ManualClock clock(fixedChangeTime());
        win::ScopedProgramClock atThatTime(clock);
        // The pick saves at once through ComboBoxSelect, without waiting for the list to lose the
        // focus, so the fixed clock must already be in place.
        ASSERT_TRUE(TestDriver::PickComboEntry(type, type->FindText("Telefonat")));
    }
    pump();
    // Statements are compared letter by letter: a list's update writes "userid", a text box's
    // "UserID".
    EXPECT_EQ(services_->written, std::vector<std::string>{"update report set TYPEID = 2, userid = 1, datechanged = "
                                                           "now() where reportid = 11"});
    EXPECT_EQ(journalTexts(folder_.programDirectory() + "Sync/"),
              std::vector<std::string>{"update report set TYPEID = 2, userid = 1, datechanged = '" +
                                       data::timestampText(fixedChangeTime()) + "' where reportid = 11"});
    // The change time of the fixed clock lies before the other entry's: the entry is now second.
    EXPECT_EQ(control<WGrid>("grid_report")->GetCell(1, 0), "Telefonat");
    EXPECT_EQ(page_->GetCurrentReportId(), 11);

    services_->written.clear();
    auto* person = control<WComboBox>("cb_report_person");
    TestDriver::FocusIn(person);
    // The entry showed "Berger, Anna" before; picking the person already stored would return early
    // from ComboBoxSelect and write nothing.
    ASSERT_TRUE(TestDriver::PickComboEntry(person, person->FindText("Fink, Martin")));
    EXPECT_EQ(services_->written, std::vector<std::string>{"update report set PERSONID = 200, userid = 1, datechanged "
                                                           "= now() where reportid = 11"});
}

TEST_F(ReportPageTest, DeleteAsksAndRemovesTheEntry)
{
    services_->journal().setEnabled(true);
    // Answers are queued before the click, because the question is asked and answered while the
    // click is being handled.
    TestDriver::QueueMessageBoxAnswer(IDNO);
    TestDriver::Click(control<WCommandButton>("btn_report_delete"));
    EXPECT_TRUE(services_->written.empty());
    TestDriver::QueueMessageBoxAnswer(IDYES);
    TestDriver::Click(control<WCommandButton>("btn_report_delete"));
    EXPECT_EQ(services_->written, std::vector<std::string>{"delete from report where reportid = 11"});
    // A delete contains no now(), so the journal holds the very statement that was run.
    EXPECT_EQ(journalTexts(folder_.programDirectory() + "Sync/"),
              std::vector<std::string>{"delete from report where reportid = 11"});
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{text("report_delete_confirm"), text("report_delete_confirm")}));
    EXPECT_EQ(db("select count(*) from report where reportid = 11"), "0");
    EXPECT_EQ(control<WGrid>("grid_report")->GetRowCount(), 1);
}

TEST_F(ReportPageTest, WithoutTheEditRightNothingIsWrittenAndTheTextComesBack)
{
    services_->LogInAs(2, 2, false);
    auto* info = control<WTextBox>("tb_report_info");
    TestDriver::FocusIn(info);
    TestDriver::SetText(info, "heimlich");
    // The text differs from the stored one, so SaveText gets as far as MayEdit, is refused and
    // puts the stored text back into the box.
    TestDriver::FocusOut(info);
    TestDriver::Click(control<WCommandButton>("btn_report_new"));
    // Refusals may be posted and appear only once messages are processed, so the test waits for
    // both, one from the text box and one from the new-entry button, before it looks at the
    // results.
    addresstest::pumpUntil([this] { return TestDriver::GetMessageBoxes().size() >= 2; });
    EXPECT_TRUE(services_->written.empty());
    EXPECT_EQ(info->GetText(), "Besuch vor Ort mit Anna");
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{text("report_accessdenied"), text("report_accessdenied")}));
}

TEST_F(ReportPageTest, DatePickWritesTheChosenDateAndTime)
{
    // The dialog is modal and Create returns only when it closes, so the script that operates it
    // has to be queued before the button is clicked.
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* picker = static_cast<DateTimePickerDialog*>(dialog);
        // The picker starts from the DATECREATED of the open query, 2024-03-01 09:30:00, rather
        // than from the box, whose text depends on the language.
        EXPECT_EQ(picker->ctrl_datepicker->GetDate(), (WDate{2024, 3, 1}));
        picker->ctrl_datepicker->SetDate({2024, 2, 27});
        // Digits without a colon are accepted: "1415" becomes 14:15, with the seconds set to 00.
        TestDriver::SetText(picker->tb_datetimepicker_time, "1415");
        TestDriver::Click(picker->btn_datetimepicker_ok);
    });
    TestDriver::Click(page_->FindControl("btn_report_created"));
    // The click handler sets the box between its own calls of TextBoxGotFocus and
    // TextBoxLostFocus, so the date takes the normal text save and reaches the database in
    // year-month-day form.
    EXPECT_EQ(services_->written, std::vector<std::string>{"update report set DATECREATED = '2024-02-27 14:15:00', "
                                                           "UserID = 1, datechanged = now() where reportid = 11"});
    // Once the save is done, the handler turns the box's text back into the language's form.
    EXPECT_EQ(control<WTextBox>("tb_report_created")->GetText(), win::displayDate("2024-02-27 14:15:00", ToolkitLanguage()));
}
