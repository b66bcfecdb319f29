// The display binding against a real SQLite file: a page's text boxes, combo boxes, check box
// and masked box show the row of their query, a combo box its empty entry for no value; combo
// lists and grids fill from list queries.
#include "demo_form.h"
#include "forms_fixture.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wdatanavigator.h"
#include "platform/forms/wgrid.h"

namespace {

class FormsBinding : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        db.SetName("Demo::transaction");
        db.SetDatabaseFile((dir() / "demo.db").string());
        db.SetCreateIfMissing(true);
        ASSERT_TRUE(db.Connect());
        WQuery setup(&db);
        for (const char* sql : {
                 "CREATE TABLE COUNTRY (CCODEID INTEGER PRIMARY KEY, CODE TEXT)",
                 "INSERT INTO COUNTRY VALUES (1, 'D'), (2, 'A'), (3, 'CH')",
                 "CREATE TABLE ADDRESS (ADDRESSID INTEGER PRIMARY KEY, NAME TEXT, CITY TEXT, CCODEID INTEGER,"
                 " PRIVATE INTEGER, CCARDVALID TEXT)",
                 "INSERT INTO ADDRESS VALUES (10, 'Müller GmbH', 'Köln', 2, 1, '1205'),"
                 " (11, 'Schmidt AG', 'Bern', NULL, 0, NULL), (12, 'Ohne Land', 'Graz', 9, 0, '0101')",
             })
            ASSERT_TRUE(setup.Execute(sql)) << sql;

        display.SetName("Demo::query");
        display.SetTransactionName("Demo::transaction");
        display.SetSQL("SELECT NAME, CITY, CCODEID, PRIVATE, CCARDVALID FROM ADDRESS WHERE ADDRESSID = ?");
        countries.SetName("Demo::countries");
        countries.SetTransactionName("Demo::transaction");
        countries.SetSQL("SELECT CCODEID, CODE FROM COUNTRY ORDER BY CODE");
    }

    // Opens the display query on one address and shows it, as a page's refresh does.
    void showAddress(DemoForm& form, int id) {
        display.SetParameter(1, id);
        ASSERT_TRUE(display.Open());
        ShowQueryRow(&form, display);
    }

    WTransaction db;
    WQuery display, countries;
};

TEST_F(FormsBinding, PageShowsTheRowInTextComboAndCheckBoxes) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    ASSERT_TRUE(countries.Open());
    int listFilled = 0;
    form.cb_country->AddEventHandler(WEvent::ListFilled, &form, [&](WObject*, WObject*, WEventData*) {
        return ++listFilled, false;
    });
    EXPECT_EQ(FillBoundLists(&form, countries), 1);
    EXPECT_EQ(listFilled, 1);
    ASSERT_EQ(form.cb_country->GetCount(), 3);
    EXPECT_EQ(form.cb_country->GetItemText(0), "A");  // the list keeps the query's order
    EXPECT_EQ(form.cb_country->GetItemValue(0), "2");

    struct Case {
        int id;
        std::string name, city, country, validShown;
        bool privateBox;
    };
    const std::vector<Case> cases = {
        {10, "Müller GmbH", "Köln", "A", "12/05", true},
        {11, "Schmidt AG", "Bern", "", "  /  ", false},    // NULL selects no entry
        {12, "Ohne Land", "Graz", "", "01/01", false},     // a value no entry has
        {10, "Müller GmbH", "Köln", "A", "12/05", true},
    };
    for (const auto& c : cases) {
        showAddress(form, c.id);
        EXPECT_EQ(form.tb_name->GetText(), c.name);
        EXPECT_EQ(form.tb_city->GetText(), c.city);
        EXPECT_EQ(form.cb_country->GetText(), c.country) << c.id;
        EXPECT_EQ(form.ch_private->GetChecked(), c.privateBox);
        EXPECT_EQ(form.tb_valid->GetShownText(), c.validShown);
    }
    EXPECT_EQ(form.tb_valid->GetText(), "1205");
}

TEST_F(FormsBinding, QueryWithoutRowEmptiesTheControlsAndNothingIsWritten) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    showAddress(form, 10);
    EXPECT_EQ(form.tb_name->GetText(), "Müller GmbH");
    showAddress(form, 99);
    EXPECT_EQ(form.tb_name->GetText(), "");
    EXPECT_FALSE(form.ch_private->GetChecked());

    // Typing into a bound box changes the box only.
    TestDriver::SetText(form.tb_city, "Wien");
    showAddress(form, 10);
    EXPECT_EQ(form.tb_city->GetText(), "Köln");
    WQuery check(&db);
    ASSERT_TRUE(check.Open("SELECT CITY FROM ADDRESS WHERE ADDRESSID = 10"));
    EXPECT_EQ(check.GetString(1), "Köln");
}

TEST_F(FormsBinding, RefilledListKeepsTheSelectedValueAndRejectsUnknownColumns) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    ASSERT_TRUE(countries.Open());
    FillBoundLists(&form, countries);
    showAddress(form, 10);
    WQuery setup(&db);
    ASSERT_TRUE(setup.Execute("INSERT INTO COUNTRY VALUES (4, 'AA')"));
    ASSERT_TRUE(countries.Requery());
    ASSERT_TRUE(FillComboFromQuery(form.cb_country, countries, "CCODEID;CODE"));
    EXPECT_EQ(form.cb_country->GetCount(), 4);
    EXPECT_EQ(form.cb_country->GetText(), "A");
    EXPECT_FALSE(FillComboFromQuery(form.cb_country, countries, "CCODEID;NOSUCHCOLUMN"));
    EXPECT_EQ(form.cb_country->GetCount(), 4);
}

// A list with an empty entry (the "none" row, id 0) shows it for a column without a value, so the
// arrow keys go on from there; a value no entry has still selects nothing.
TEST_F(FormsBinding, AColumnWithoutAValueShowsTheListsEmptyEntry) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    WQuery setup(&db);
    ASSERT_TRUE(setup.Execute("INSERT INTO COUNTRY VALUES (0, ' ')"));
    ASSERT_TRUE(countries.Open());
    FillBoundLists(&form, countries);
    const struct {
        int id;
        int selected;  // -1: none
    } cases[] = {{10, form.cb_country->FindValue("2")}, {11, form.cb_country->FindValue("0")}, {12, -1}};
    ASSERT_GE(cases[1].selected, 0);
    for (const auto& c : cases) {
        showAddress(form, c.id);
        EXPECT_EQ(form.cb_country->GetSelected(), c.selected) << c.id;
    }
}

// The grid filled with copies of the query's texts, and the grid reading them from the query.
TEST_F(FormsBinding, GridShowsTheListedColumnsAndMovesItsQueryWithTheRow) {
    struct Way {
        const char* name;
        bool (*show)(WGrid*, WQuery&);
    };
    for (const Way& way : {Way{"copied", FillGridFromQuery}, Way{"read in place", ShowQueryInGrid}}) {
        SCOPED_TRACE(way.name);
        DemoForm form;
        ASSERT_TRUE(form.Create());
        WGrid grid;
        ASSERT_TRUE(grid.Create(&form, 300, {0, 0, 300, 120}));
        WQuery list(&db);
        ASSERT_TRUE(list.Open("SELECT ADDRESSID, NAME, CITY FROM ADDRESS ORDER BY NAME"));
        ASSERT_TRUE(list.MoveTo(2));
        grid.SetColumnList("NAME;CITY;NOSUCHCOLUMN");
        ASSERT_TRUE(way.show(&grid, list));
        EXPECT_EQ(list.GetRowNumber(), 2);
        EXPECT_EQ(grid.GetColumnCount(), 3);
        EXPECT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(grid.GetColumnTitle(1), "CITY");
        EXPECT_EQ(grid.GetCell(0, 0), "Müller GmbH");
        EXPECT_EQ(grid.GetCell(2, 1), "Bern");
        EXPECT_EQ(grid.GetCell(2, 2), "");
        EXPECT_EQ(grid.GetCell(3, 0), "");

        std::vector<std::int64_t> ids;
        grid.AddEventHandler(WEvent::Select, &form, [&](WObject*, WObject*, WEventData*) {
            ids.push_back(list.GetLong(1));  // the query already stands on the grid's row
            return false;
        });
        grid.SetCurrentRow(2);
        grid.SetCurrentRow(1);
        EXPECT_EQ(ids, (std::vector<std::int64_t>{11, 12}));

        // Shown again after the query ran anew: its new rows and all its columns.
        WQuery setup(&db);
        ASSERT_TRUE(setup.Execute("INSERT INTO ADDRESS (ADDRESSID, NAME, CITY) VALUES (13, 'Zuletzt', 'Linz')"));
        ASSERT_TRUE(list.Requery());
        grid.SetColumnList("");
        ASSERT_TRUE(way.show(&grid, list));
        EXPECT_EQ(grid.GetColumnCount(), 3);
        EXPECT_EQ(grid.GetRowCount(), 4);
        EXPECT_EQ(grid.GetColumnTitle(0), "ADDRESSID");
        EXPECT_EQ(grid.GetCell(3, 1), "Zuletzt");
        ASSERT_TRUE(setup.Execute("DELETE FROM ADDRESS WHERE ADDRESSID = 13"));
    }
}

TEST_F(FormsBinding, NavigatorMovesItsQueryAndReportsTheRow) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    WDataNavigator navigator;
    ASSERT_TRUE(navigator.Create(&form, 301, {0, 0, 120, 24}));
    using Move = WDataNavigator::Move;
    EXPECT_FALSE(navigator.DoMove(Move::First));  // no query: nothing moves
    WQuery list(&db);
    ASSERT_TRUE(list.Open("SELECT ADDRESSID FROM ADDRESS ORDER BY ADDRESSID"));
    navigator.SetQuery(&list);
    std::vector<int> reported;
    navigator.AddEventHandler(WEvent::Select, &form, [&](WObject*, WObject*, WEventData* data) {
        reported.push_back(static_cast<WMouseEventData*>(data)->row);
        return false;
    });
    const struct {
        Move move;
        std::int64_t id;  // 0: after an end
    } presses[] = {{Move::Last, 12}, {Move::Previous, 11}, {Move::First, 10}, {Move::Previous, 0},
                   {Move::Next, 10}, {Move::Next, 11}, {Move::Last, 12}, {Move::Next, 0}};
    for (const auto& press : presses) {
        ASSERT_TRUE(navigator.PressButton(press.move));
        EXPECT_EQ(list.GetRowNumber() > 0 ? list.GetLong(1) : 0, press.id);
    }
    EXPECT_EQ(reported, (std::vector<int>{2, 1, 0, -1, 0, 1, 2, -1}));
}

}  // namespace
