// The person and address choosers offscreen: the grid set up from a probe of the query (also
// with a lower-case ordering clause), a query of too few columns leaving the grid empty with
// its log line, the row taken before current again on return, the navigator, and the
// type-ahead search with the rest driven by the test's clock.
#include "references_wizard_fixture.h"

#include "email/references/core/chooser_rules.h"
#include "platform/forms/wdatanavigator.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <chrono>

namespace reftest {
namespace {

using W = EmailArchiveReferencesWizard;
using namespace std::chrono_literals;

// Goes to the address chooser (action 2).
void toAddresses(W& w)
{
    TestDriver::Click(w.page1.rb_newperson);
    TestDriver::PressWizardButton(&w, WWizardButton::Next);
    ProcessPendingEvents();
}

// Types the letters into the grid as keys.
void type(WGrid* grid, const std::string& letters)
{
    for (char c : letters)
        TestDriver::PressKey(grid, static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c))));
}

TEST_F(WizardTest, GridShowsTheFifthColumnOnAndTheLabelTheChosenRow)
{
    run([&](W& w) {
        toAddresses(w);
        ASSERT_EQ(w.GetActivePage(), W::kAddress);
        WGrid* grid = w.page5.grid_persons;
        ASSERT_EQ(grid->GetColumnCount(), 5);
        EXPECT_EQ(grid->GetColumnTitle(0), "Company");
        EXPECT_EQ(grid->GetColumnTitle(4), "Street");
        EXPECT_EQ(grid->GetColumnList(), "Company;Surname;First name;City;Street");
        EXPECT_EQ(grid->GetColumnWidth(0), (grid->GetRect().width - 10) / 5);
        ASSERT_EQ(grid->GetRowCount(), 4);
        EXPECT_EQ(gridRow(grid, 1), "Maier|Maier|Max|Linz|Ring 2");
        // A first visit: no row is current, the label is empty and Next is refused.
        EXPECT_EQ(grid->GetCurrentRow(), -1);
        EXPECT_EQ(w.page5.lbl_selected->GetText(), "");
        EXPECT_EQ(w.page5.GetAddressId(), 0);
        grid->SetCurrentRow(3);
        EXPECT_EQ(w.page5.GetAddressId(), 300);
        EXPECT_EQ(w.page5.lbl_selected->GetText(), "Müller Bau, Huber, Anna, Graz, Hauptplatz 1");
        // Back and forth again: the address taken is current again.
        TestDriver::PressWizardButton(&w, WWizardButton::Back);
        ProcessPendingEvents();
        toAddresses(w);
        EXPECT_EQ(grid->GetCurrentRow(), 3);
        EXPECT_EQ(w.page5.GetAddressId(), 300);
        EXPECT_EQ(w.page5.lbl_selected->GetText(), "Müller Bau, Huber, Anna, Graz, Hauptplatz 1");
        TestDriver::PressWizardButton(&w, WWizardButton::Cancel);
    });
    EXPECT_TRUE(boxes().empty());
    // The person chooser: column 2 is the id, columns 5 to 7 the label.
    run([&](W& w) {
        TestDriver::Click(w.page1.rb_add_addr2person);
        TestDriver::PressWizardButton(&w, WWizardButton::Next);
        ProcessPendingEvents();
        w.page2.grid_persons->SetCurrentRow(2);
        EXPECT_EQ(w.page2.GetPersonId(), 3010);
        EXPECT_EQ(w.page2.GetPersonText(), "Maier, Max, Maier");
        TestDriver::PressWizardButton(&w, WWizardButton::Next);
        ProcessPendingEvents();
        EXPECT_EQ(w.page3.lbl_selected_person->GetText(), "Maier, Max, Maier");
        TestDriver::PressWizardButton(&w, WWizardButton::Cancel);
    });
}

TEST_F(WizardTest, ProbeCutsALowerCaseOrderingAndTooFewColumnsLeaveTheGridEmpty)
{
    const std::string lower =
        "select address.addressid, person.personid, 1, 1, address.companyname as Firm from address address join "
        "person person on person.addressid = address.addressid where person.defaultperson != 0 order by "
        "address.companyname desc";
    const std::string four = "select address.addressid, person.personid, 1, 1 from address address join person "
                             "person on person.addressid = address.addressid where 1 = 1 order by 1";
    struct Case {
        std::string sql;
        int columns;
        std::string firstRow;
        std::string log;
    } cases[] = {
        {lower, 1, "Müller Bau", ""},
        {four, 0, "",
         "1 EmailArchiveReferencesPage5::UpdateGrid - invalid SQL, not enough fields, SQL = " +
             emailref::ProbeSql(four)},
        {"select nothing from nowhere", 0, "",
         "1 EmailArchiveReferencesPage5::UpdateGrid - query open failed, SQL = " +
             emailref::ProbeSql("select nothing from nowhere")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        replacedTexts["emailref_p5_sql"] = c.sql;
        services_->log.clear();
        run([&](W& w) {
            toAddresses(w);
            WGrid* grid = w.page5.grid_persons;
            EXPECT_EQ(grid->GetColumnCount(), c.columns);
            EXPECT_EQ(grid->GetRowCount() > 0, c.columns > 0);
            if (c.columns > 0) {
                EXPECT_EQ(grid->GetCell(0, 0), c.firstRow);
            }
            // The query's text stays the page's own.
            EXPECT_EQ(w.page5.query_persons.GetSQL(), c.sql);
            TestDriver::PressWizardButton(&w, WWizardButton::Cancel);
        });
        std::vector<std::string> pageLog;
        for (const std::string& line : services_->log)
            if (line.find("EmailArchiveReferencesPage5") != std::string::npos)
                pageLog.push_back(line);
        EXPECT_EQ(pageLog, c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log});
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(WizardTest, NavigatorMovesTheQueryAndTheLabel)
{
    run([&](W& w) {
        toAddresses(w);
        WDataNavigator* navigator = w.page5.dn_persons;
        EXPECT_EQ(navigator->GetQuery(), &w.page5.query_persons);
        const struct {
            WDataNavigator::Move move;
            int row;
            std::int64_t id;
        } moves[] = {
            {WDataNavigator::Move::First, 0, 100},    {WDataNavigator::Move::Next, 1, 301},
            {WDataNavigator::Move::Last, 3, 300},     {WDataNavigator::Move::Previous, 2, 302},
            {WDataNavigator::Move::Next, 3, 300},     {WDataNavigator::Move::Next, -1, 0},
        };
        for (const auto& m : moves) {
            ASSERT_TRUE(navigator->PressButton(m.move));
            EXPECT_EQ(w.page5.grid_persons->GetCurrentRow(), m.row);
            EXPECT_EQ(w.page5.GetAddressId(), m.id);
            EXPECT_EQ(w.page5.lbl_selected->GetText().empty(), m.row < 0);
        }
        navigator->PressButton(WDataNavigator::Move::First);
        EXPECT_EQ(w.page5.lbl_selected->GetText(), "Acme, Main");
        TestDriver::PressWizardButton(&w, WWizardButton::Cancel);
    });
}

TEST_F(WizardTest, TypeAheadFindsTheNextRowAfterTheRest)
{
    // Rows: 0 Acme, 1 Maier, 2 Mair & Co, 3 Müller Bau; surnames Main, Maier, Mai, Huber.
    const struct Case {
        const char* name;
        int startRow;     // -1: none
        int column;       // the grid's current column
        const char* letters;
        int foundRow;     // -1: none current afterwards
    } cases[] = {
        {"three letters as capitals", 0, 0, "mai", 1},
        {"the next match after the current row", 1, 0, "mai", 2},
        {"no further match", 2, 0, "mai", -1},
        {"a value equal to the letters", 0, 0, "maier", 1},
        {"letter case of the value", 1, 0, "MAIR", 2},
        {"the cursor's column", 0, 1, "hu", 3},
        {"no current row: from the first row on", -1, 0, "m", 1},
        {"no current row, the first row itself", -1, 0, "ac", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run([&](W& w) {
            toAddresses(w);
            EmailArchiveReferencesPage5& page = w.page5;
            WGrid* grid = page.grid_persons;
            if (c.startRow >= 0)
                grid->SetCurrentRow(c.startRow);
            if (c.column > 0) {
                // The user puts the cursor into another column of the row.
                auto* view = qobject_cast<QTableView*>(grid->GetWidget());
                ASSERT_NE(view, nullptr);
                view->setCurrentIndex(view->model()->index(c.startRow, c.column));
            }
            ASSERT_EQ(grid->GetCurrentColumn(), c.column);
            type(grid, c.letters);
            std::string expected = c.letters;
            for (char& ch : expected)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(page.SearchText(), expected);
            // Before the rest has passed the timer's tick searches nothing.
            clock.Advance(999ms);
            page.searchTimer.FireEvent(WEvent::Timer);
            EXPECT_EQ(grid->GetCurrentRow(), c.startRow);
            clock.Advance(1ms);
            page.searchTimer.FireEvent(WEvent::Timer);
            EXPECT_EQ(page.SearchText(), "");
            EXPECT_EQ(grid->GetCurrentRow(), c.foundRow);
            EXPECT_EQ(page.lbl_selected->GetText().empty(), c.foundRow < 0);
            TestDriver::PressWizardButton(&w, WWizardButton::Cancel);
        });
    }
}

// What a user types on any keyboard: umlauts, signs and blanks as typed, in either case.
TEST_F(WizardTest, TypeAheadTakesTheCharactersAsTyped)
{
    // Rows: 0 Acme, 1 Maier, 2 Mair & Co, 3 Müller Bau.
    const struct Case {
        const char* typed;
        const char* collected;
        int foundRow;
    } cases[] = {
        {"m\xC3\xBC", "M\xC3\x9C", 3},           // "mü" finds "Müller Bau", not "Maier"
        {"M\xC3\x9CLLER B", "M\xC3\x9CLLER B", 3},  // "MÜLLER B"
        {"mair & c", "MAIR & C", 2},
        {"m\xC3\xB6", "M\xC3\x96", -1},          // "mö": nobody
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        run([&](W& w) {
            toAddresses(w);
            EmailArchiveReferencesPage5& page = w.page5;
            WGrid* grid = page.grid_persons;
            grid->SetCurrentRow(0);
            ASSERT_TRUE(TestDriver::TypeText(grid, c.typed));
            EXPECT_EQ(page.SearchText(), c.collected);
            clock.Advance(1000ms);
            page.searchTimer.FireEvent(WEvent::Timer);
            EXPECT_EQ(grid->GetCurrentRow(), c.foundRow);
            TestDriver::PressWizardButton(&w, WWizardButton::Cancel);
        });
    }
}

}  // namespace
}  // namespace reftest
