// The extended search driven offscreen from the search page: conditions on three pages handed
// over and found exactly as the same condition written by hand, saved and loaded into a fresh
// dialog with the same wording and rows; the list in words with operator, negation and
// deletion; a negated condition over an empty column; saved searches added as conditions; the
// date check, the date and clear buttons.
#include "extended_search_fixture.h"

#include "history/pickers/date_picker_dialog.h"
#include "platform/forms/wmessagebox.h"
#include "platform/win/clock.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "platform/win/tests/manual_clock.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace exttest;

namespace {

constexpr int kAddressPage = 0, kPersonPage = 1, kReportPage = 2, kMiscPage = 4;

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// Company "Ext'Probe*" (a wildcard and an apostrophe), a person with an e-mail address and a
// history entry whose text contains "offer".
void EnterThreePageCondition(SearchExtended2& dialog)
{
    TestDriver::SetText(ExtendedSearchTest::Control<WTextBox>(dialog, kAddressPage, "tb_searchext2addr_company"),
                        "Ext'Probe*");
    TestDriver::Click(ExtendedSearchTest::Control<WCheckBox>(dialog, kPersonPage, "ch_searchext2pers_has_email"));
    TestDriver::SetText(ExtendedSearchTest::Control<WTextBox>(dialog, kReportPage, "tb_searchext2rep_reportinfo"),
                        "offer");
}

const char* const kHandWritten =
    "(address.companyname like 'Ext''Probe%' or address.addressline2 like 'Ext''Probe%')"
    " and person.email is not null and person.email <> ''"
    " and person.personid in (select personid from report where report.reporttext like '%offer%')";

}  // namespace

TEST_F(ExtendedSearchTest, ConditionOnThreePagesFindsTheHandWrittenRowsAndSurvivesSaveAndLoad)
{
    const std::string saved = (dir_ / "probe.txt").string();
    std::vector<std::string> lines;
    RunDialog([&](SearchExtended2& dialog) {
        EnterThreePageCondition(dialog);
        lines = Lines(dialog);
        TestDriver::QueueFileDialogAnswer({{saved}});
        TestDriver::Click(dialog.btn_searchext2_save);
        TestDriver::Click(dialog.btn_searchext2_search);
    });
    const RowSet expected = RowsOf(kHandWritten);
    ASSERT_EQ(expected, (RowSet{{9001, 90011}}));
    EXPECT_EQ(ResultRows(), expected);

    // One line per condition; only the lines after the first start with the operator word.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(StartsWith(lines[0], GetUiText("searchterm_and")));
    EXPECT_TRUE(StartsWith(lines[1], GetUiText("searchterm_and")));
    EXPECT_TRUE(StartsWith(lines[2], GetUiText("searchterm_and")));

    // The hand-over shows every person of each address and keeps that choice.
    EXPECT_TRUE(page_->rb_search_withperson->GetChecked());
    EXPECT_EQ(win::RegistryKey(services_->GetRegistryRoot(), services_->GetSettingsKey()).text("ShowAllPersons"), "1");

    // x.txt is saved as x.stc; loaded into a fresh dialog it shows the same words and rows.
    const std::string stc = (dir_ / "probe.stc").string();
    ASSERT_TRUE(std::filesystem::exists(stc));
    EXPECT_FALSE(std::filesystem::exists(saved));
    page_->ExecuteSearch();
    std::vector<std::string> loaded;
    RunDialog([&](SearchExtended2& dialog) {
        EXPECT_TRUE(Lines(dialog).empty());
        TestDriver::QueueFileDialogAnswer({{stc}});
        TestDriver::Click(dialog.btn_searchext2_load);
        loaded = Lines(dialog);
        EXPECT_EQ(Control<WTextBox>(dialog, kAddressPage, "tb_searchext2addr_company")->GetText(), "Ext'Probe*");
        TestDriver::Click(dialog.btn_searchext2_search);
    });
    EXPECT_EQ(loaded, lines);
    EXPECT_EQ(ResultRows(), expected);
}

// A search saved as "x.txt" is written as "x.stc": when that file exists, the question is asked
// for it; No chooses again (here: nothing more, so nothing is written), Yes replaces it.
TEST_F(ExtendedSearchTest, SavingUnderAnotherExtensionAsksBeforeReplacingTheStcFile)
{
    const std::string stc = (dir_ / "kunden.stc").string();
    const auto content = [&stc] {
        std::ifstream in(stc, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::ofstream(stc, std::ios::binary) << "older search";
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        TestDriver::Reset();
        RunDialog([&](SearchExtended2& dialog) {
            EnterThreePageCondition(dialog);
            TestDriver::QueueFileDialogAnswer({{(dir_ / "kunden.txt").string()}});
            TestDriver::QueueMessageBoxAnswer(answer);
            TestDriver::Click(dialog.btn_searchext2_save);
            TestDriver::Click(dialog.btn_searchext2_close);
        });
        ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
        EXPECT_EQ(TestDriver::GetMessageBoxes()[0].text,
                  win::formatMessage(GetUiText("searchext2_overwrite"), {stc}));
        EXPECT_EQ(content() == "older search", answer == IDNO);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "kunden.txt"));
    }
}

TEST_F(ExtendedSearchTest, OperatorNegateAndDeleteChangeTheListAndTheCondition)
{
    RunDialog([&](SearchExtended2& dialog) {
        auto* company = Control<WTextBox>(dialog, kAddressPage, "tb_searchext2addr_company");
        TestDriver::SetText(company, "Ext'Probe*");
        TestDriver::SetText(Control<WTextBox>(dialog, kAddressPage, "tb_searchext2addr_city"), "Rostock");
        const std::vector<std::string> joinedByAnd = Lines(dialog);
        ASSERT_EQ(joinedByAnd.size(), 2u);
        EXPECT_EQ(RowsOf(dialog.GetSQL()), (RowSet{{9003, 90031}}));

        // "or": the second line starts with the word for or, and the condition finds either.
        TestDriver::PickComboEntry(dialog.cb_searchext2_operator, 1);
        const std::vector<std::string> joinedByOr = Lines(dialog);
        EXPECT_TRUE(StartsWith(joinedByOr[1], GetUiText("searchterm_or")));
        EXPECT_EQ(RowsOf(dialog.GetSQL()), RowsOf("address.companyname like 'Ext''Probe%' or address.city like 'Rostock%'"));
        TestDriver::PickComboEntry(dialog.cb_searchext2_operator, 0);

        // Negate without a chosen line asks for one; negating twice restores the line.
        EXPECT_TRUE(dialog.lb_searchext2_terms->SetSelected(-1));
        TestDriver::Click(dialog.btn_searchext2_negate);
        ASSERT_FALSE(TestDriver::GetMessageBoxes().empty());
        EXPECT_EQ(TestDriver::GetMessageBoxes().back().text, GetUiText("searchext2_negate_nosel"));
        // The city comes first in the collection, the company second.
        dialog.lb_searchext2_terms->SetSelected(0);
        TestDriver::Click(dialog.btn_searchext2_negate);
        const std::vector<std::string> negated = Lines(dialog);
        EXPECT_NE(negated[0].find(GetUiText("searchterm_not")), std::string::npos) << negated[0];
        EXPECT_EQ(RowsOf(dialog.GetSQL()), (RowSet{{9001, 90011}, {9002, 90021}}));
        EXPECT_EQ(dialog.lb_searchext2_terms->GetSelected(), 0);
        TestDriver::Click(dialog.btn_searchext2_negate);
        EXPECT_EQ(Lines(dialog), joinedByAnd);

        // Delete empties the box behind the line; the button waits for the refreshed list.
        dialog.lb_searchext2_terms->SetSelected(1);
        TestDriver::Click(dialog.btn_searchext2_delete);
        EXPECT_EQ(company->GetText(), "");
        EXPECT_FALSE(dialog.btn_searchext2_delete->IsEnabled());
        EXPECT_EQ(Lines(dialog).size(), 1u);
        EXPECT_TRUE(dialog.btn_searchext2_delete->IsEnabled());
        TestDriver::Click(dialog.btn_searchext2_close);
    });
    EXPECT_EQ(page_->GetResultCount(), 0);
}

// "Not active" also finds the address whose status was never set (a new address leaves it
// empty), as the search runs it from the page.
TEST_F(ExtendedSearchTest, ANegatedStatusFindsTheAddressWhoseStatusIsEmpty)
{
    ASSERT_TRUE(connection_.ExecuteDirect("UPDATE ADDRESS SET STATUSACTIVE = 1 WHERE ADDRESSID = 9001"));
    ASSERT_TRUE(connection_.ExecuteDirect("UPDATE ADDRESS SET STATUSACTIVE = 0 WHERE ADDRESSID = 9002"));
    RunDialog([&](SearchExtended2& dialog) {
        TestDriver::SetText(Control<WTextBox>(dialog, kAddressPage, "tb_searchext2addr_company"), "Ext'Probe*");
        TestDriver::Click(Control<WCheckBox>(dialog, kAddressPage, "ch_searchext2addr_status_active"));
        const std::vector<std::string> lines = Lines(dialog);
        ASSERT_EQ(lines.size(), 2u);
        const int status = lines[1].find(GetUiText("searchext2addr_status_active")) != std::string::npos ? 1 : 0;
        dialog.lb_searchext2_terms->SetSelected(status);
        TestDriver::Click(dialog.btn_searchext2_negate);
        TestDriver::Click(dialog.btn_searchext2_search);
    });
    EXPECT_EQ(ResultRows(), (RowSet{{9002, 90021}, {9003, 90031}}));
}

TEST_F(ExtendedSearchTest, SavedSearchAddedTwiceGivesTwoConditionsAndADeletedOneLeaves)
{
    const std::string stc = (dir_ / "rostock.stc").string();
    RunDialog([&](SearchExtended2& dialog) {
        TestDriver::SetText(Control<WTextBox>(dialog, kAddressPage, "tb_searchext2addr_city"), "Rostock");
        TestDriver::QueueFileDialogAnswer({{stc}});
        TestDriver::Click(dialog.btn_searchext2_save);
        TestDriver::Click(dialog.btn_searchext2_close);
    });
    ASSERT_TRUE(std::filesystem::exists(stc));
    RunDialog([&](SearchExtended2& dialog) {
        for (int i = 0; i < 2; ++i) {
            TestDriver::QueueFileDialogAnswer({{stc}});
            TestDriver::Click(dialog.btn_searchext2_add);
        }
        EXPECT_EQ(Lines(dialog).size(), 2u);
        dialog.lb_searchext2_terms->SetSelected(1);
        TestDriver::Click(dialog.btn_searchext2_delete);
        EXPECT_EQ(Lines(dialog).size(), 1u);
        // A saved condition that would leave its parentheses (and with them the reading
        // filter) adds nothing and says so.
        const std::string junk = (dir_ / "junk.stc").string();
        std::ofstream(junk) << "1 = 1) or (1 = 1";
        TestDriver::QueueFileDialogAnswer({{junk}});
        TestDriver::Click(dialog.btn_searchext2_add);
        EXPECT_EQ(Lines(dialog).size(), 1u);
        EXPECT_EQ(TestDriver::GetMessageBoxes().back().text, GetUiText("searchext2_failloadcomplex"));
        TestDriver::Click(dialog.btn_searchext2_search);
    });
    EXPECT_EQ(ResultRows(), RowsOf("address.city like 'Rostock%'"));
    EXPECT_FALSE(ResultRows().empty());
}

TEST_F(ExtendedSearchTest, DateBoxesAreCheckedAsCalendarDatesAndClearButtonsEmptyTheirList)
{
    struct Case {
        const char* typed;
        bool accepted;
    };
    const Case cases[] = {{"", true}, {"0503", false}, {"31022024", false}, {"05032024", true}};
    RunDialog([&](SearchExtended2& dialog) {
        auto* after = Control<WMaskedTextBox>(dialog, kMiscPage, "tb_searchext2misc_createafter");
        for (const Case& c : cases) {
            TestDriver::Reset();
            TestDriver::SetText(after, c.typed);
            TestDriver::FocusIn(after);
            TestDriver::FocusOut(after);
            const auto boxes = TestDriver::GetMessageBoxes();
            EXPECT_EQ(boxes.empty(), c.accepted) << c.typed;
            if (!boxes.empty()) {
                EXPECT_EQ(boxes.back().text, GetUiText("searchext2misc_dateinvalid"));
            }
        }
        // 5 March from 00:00 on: the address stamped at 23:59:30 that day and the later one.
        EXPECT_EQ(RowsOf(dialog.GetSQL()), RowsOf("address.datecreated >= '2024-03-05 00:00'"));
        EXPECT_TRUE(RowsOf(dialog.GetSQL()).count({9001, 90011}));
        // Up to 5 March takes the whole day, its last minute included.
        auto* before = Control<WMaskedTextBox>(dialog, kMiscPage, "tb_searchext2misc_createbefore");
        TestDriver::SetText(after, "");
        TestDriver::SetText(before, "05032024");
        const RowSet upTo = RowsOf(dialog.GetSQL());
        EXPECT_TRUE(upTo.count({9001, 90011}));
        EXPECT_FALSE(upTo.count({9002, 90021}));
        TestDriver::SetText(before, "");

        auto* user = Control<WComboBox>(dialog, kMiscPage, "cb_searchext2misc_user");
        ASSERT_GT(user->GetCount(), 0);
        TestDriver::PickComboEntry(user, 0);
        EXPECT_EQ(Lines(dialog).size(), 1u);
        TestDriver::Click(Control<WPictureButton>(dialog, kMiscPage, "btn_searchext2misc_clearuser"));
        EXPECT_EQ(user->GetSelected(), -1);
        EXPECT_TRUE(Lines(dialog).empty());
        TestDriver::Click(dialog.btn_searchext2_close);
    });
}

TEST_F(ExtendedSearchTest, DateButtonFillsItsBoxFromTheCalendarAndTheTermFollows)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 2024-03-04 12:00:00 UTC: the calendar opens on that day for an empty box.
    wintest::ManualClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1709553600)));
    win::ScopedProgramClock programClock(clock);
    RunDialog([&](SearchExtended2& dialog) {
        auto* box = Control<WMaskedTextBox>(dialog, kReportPage, "tb_searchext2rep_createafter");
        TestDriver::QueueDialogScript([](WDialog* picker) {
            auto* calendar = dynamic_cast<DatePickerDialog*>(picker);
            ASSERT_NE(calendar, nullptr);
            calendar->TakeDate();
        });
        TestDriver::Click(Control<WPictureButton>(dialog, kReportPage, "btn_searchext2rep_createafter"));
        EXPECT_EQ(box->GetText(), "04032024");
        // The date lands in the history sub-select as a lower bound from the start of that day.
        const std::string sql = dialog.GetSQL();
        EXPECT_NE(sql.find("person.personid in (select personid from report where"), std::string::npos) << sql;
        EXPECT_NE(sql.find("report.datecreated >= '2024-03-04'"), std::string::npos) << sql;
        EXPECT_EQ(Lines(dialog).size(), 1u);
        TestDriver::Click(dialog.btn_searchext2_close);
    });
}
