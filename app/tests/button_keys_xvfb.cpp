// Keys that press buttons, pressed as the window system delivers them on an X server: Enter
// presses the focused button, else the dialog's default button, and a multi-line box keeps it
// for a new line; after Add, Change or Delete the focus never lands on a delete button; Home and
// End reach the first and last row of lists and grids from any state; a focused list, grid or
// picture button shows that it has the focus; Shift+F10 opens the popup menus and F1 the help;
// Enter on the CSV import's end box and once more never imports the file a second time.
// The database read back shows what the keys did. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/admin/kontakt_user_form.h"
#include "app/html_help.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/stored_address.h"
#include "app/tests/xvfb_keys_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "email/settings/archive_settings_wizard.h"
#include "history/birthday/birthdate_list.h"
#include "history/followup/next_action.h"
#include "history/pickers/date_picker_dialog.h"
#include "history/report_form.h"
#include "platform/forms/wdatecontrols.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "records/address/admin/grant_address_dialog.h"
#include "records/address/admin/grant_all_single_address_dialog.h"
#include "records/address/admin/select_address_dialog.h"
#include "records/person/lists/address_country_code.h"
#include "records/person/lists/detail_dialog.h"
#include "records/person/lists/person_rang.h"
#include "records/person/person_report_delete.h"
#include "search/extended/search_extended2.h"
#include "search/extended/search_extended2_page.h"
#include "search/search_form.h"
#include "tests/support/screenshot_folder.h"
#include "tools/csvimport/import_csv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QImage>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testsupport::kActivationBoundMs;
using testsupport::XvfbKeysTest;

namespace {

// A second person of Alpha, not its default person, with a history entry of her own.
constexpr const char* kSecondPerson =
    "insert into person (personid, addressid, defaultperson, surname, info) values (12, 1, 0, 'Bee', '');"
    "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
    "values (7, 1, 12, 1001, 1, '2024-03-04 09:30:00', '2024-03-04 09:30:00', 'Besuch Bee')";

class ButtonKeysTest : public XvfbKeysTest {
public:
    // The roads below are tables of functions over the fixture.
    using XvfbKeysTest::choose;
    using XvfbKeysTest::execute;
    using XvfbKeysTest::start;
    using XvfbKeysTest::value;

    // Logs in, shows the window and makes Alpha (address 1) the current record.
    void startOnAlpha()
    {
        start();
        ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
        ASSERT_EQ(contact_->GetAddressId(), 1);
    }
    // The page, made the selected one.
    WForm* page(int index)
    {
        EXPECT_TRUE(contact_->GetTabControl()->SetSelected(index));
        ProcessPendingEvents();
        return dynamic_cast<WForm*>(contact_->GetContactPage(index));
    }
    template <class T>
    T* control(int pageIndex, const char* name)
    {
        WForm* form = page(pageIndex);
        return form ? dynamic_cast<T*>(form->FindControl(name)) : nullptr;
    }
    // Makes the person of that surname the current one on the person page.
    void choosePerson(const std::string& surname)
    {
        auto* grid = control<WGrid>(PAGE_PERSON, "grid_person");
        ASSERT_NE(grid, nullptr);
        for (int row = 0; row < grid->GetRowCount(); ++row)
            for (int column = 0; column < grid->GetColumnCount(); ++column)
                if (grid->GetCell(row, column) == surname) {
                    TestDriver::ClickGridRow(grid, row);
                    return;
                }
        FAIL() << surname;
    }
    // The popup menu the keys opened, once it is shown.
    static QMenu* openedMenu()
    {
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                             kActivationBoundMs))
            return nullptr;
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
};

// A road through the program that ends in the keys under test; its name names the test case.
struct Road {
    const char* name;
    void (*run)(ButtonKeysTest&);
};

class RoadTest : public ButtonKeysTest, public ::testing::WithParamInterface<Road> {};

std::string roadName(const ::testing::TestParamInfo<Road>& info) { return info.param.name; }

// --- Enter --------------------------------------------------------------------------------------

// The hand-over of Alpha among three more users, its first question answered by Enter; `inList`
// chooses the user and ends the user list's dialog.
void handOverAlpha(ButtonKeysTest& t, void (*inList)(GrantAddressDialog&))
{
    t.execute(testsupport::kThreeUsers);
    t.startOnAlpha();
    ButtonKeysTest::onDialog<GrantAllSingleAdressDialog>(
        [](GrantAllSingleAdressDialog&) { ButtonKeysTest::press(Qt::Key_Return); });
    ButtonKeysTest::onDialog<GrantAddressDialog>(inList);
    ASSERT_TRUE(t.choose(MenuCommand::HandOverAddresses));
}

// Each road ends with Enter in a dialog: on a focused button it presses that button, elsewhere
// the dialog's default button; what the button did is read back.
const Road kEnterRoads[] = {
    {"FocusedDeleteOfTheCountryEditor",
     [](ButtonKeysTest& t) {
         t.execute("insert into countrycode (ccodeid, code, country) values (2000, 'XK', 'Kosovo')");
         t.start();
         ButtonKeysTest::onDialog<AddressCountryCode>([](AddressCountryCode& editor) {
             ButtonKeysTest::clickRow(editor.lb_lbset, "XK   Kosovo");
             ASSERT_TRUE(ButtonKeysTest::tabTo(editor.btn_lbset_delete));
             TestDriver::QueueMessageBoxAnswer(IDYES);
             ButtonKeysTest::press(Qt::Key_Return);
         });
         ASSERT_TRUE(t.choose(MenuCommand::CountryCodes));
         EXPECT_EQ(t.value("select count(*) from countrycode where ccodeid = 2000"), "0");
         EXPECT_EQ(t.value("select count(*) from countrycode where ccodeid = 2"), "1");
     }},
    {"OkOfTheQuestionBeforeAPersonIsDeleted",
     [](ButtonKeysTest& t) {
         t.execute(kSecondPerson);
         t.startOnAlpha();
         t.choosePerson("Bee");
         bool asked = false;
         ButtonKeysTest::onDialog<PersonReportDelete>([&asked](PersonReportDelete& question) {
             asked = true;
             EXPECT_FALSE(ButtonKeysTest::hasFocus(question.btn_perrepdel_ok));
             ButtonKeysTest::press(Qt::Key_Return);
         });
         ButtonKeysTest::click(t.control<WCommandButton>(PAGE_PERSON, "btn_person_delete"));
         EXPECT_TRUE(asked);
         // The dialog's preset hands her history entry to the default person.
         EXPECT_EQ(t.value("select count(*) from person where personid = 12"), "0");
         EXPECT_EQ(t.value("select personid from report where reportid = 7"), "11");
     }},
    {"CloseOfTheBirthdayList",
     [](ButtonKeysTest& t) {
         t.start();
         bool closed = false;
         ButtonKeysTest::onDialog<Birthdate>([&closed](Birthdate& list) {
             ASSERT_TRUE(list.cb_daterange->SetFocus());
             ButtonKeysTest::press(Qt::Key_Return);
             closed = !list.GetWidget()->isVisible();
         });
         ASSERT_TRUE(t.choose(MenuCommand::BirthdayList));
         EXPECT_TRUE(closed);
     }},
    {"NextOfTheMailArchiveWizard",
     [](ButtonKeysTest& t) {
         t.start();
         int reached = -1;
         ButtonKeysTest::onDialog<EmailArchiveSettingsWizard>([&reached](EmailArchiveSettingsWizard& wizard) {
             ASSERT_EQ(wizard.GetActivePage(), 0);
             ButtonKeysTest::press(Qt::Key_Return);
             reached = wizard.GetActivePage();
         });
         ASSERT_TRUE(t.choose(MenuCommand::EmailArchiveSettings));
         EXPECT_GT(reached, 0);
     }},
    {"OkOfTheAddressPicker",
     [](ButtonKeysTest& t) {
         t.execute(kSecondPerson);
         t.startOnAlpha();
         t.choosePerson("Bee");
         ButtonKeysTest::onDialog<SelectAddress>([](SelectAddress& picker) {
             ASSERT_TRUE(picker.grid_seladr->SetFocus());
             ButtonKeysTest::press(Qt::Key_End);
             ButtonKeysTest::press(Qt::Key_Return);
         });
         // The history entry stays with the old address.
         TestDriver::QueueMessageBoxAnswer(IDNO);
         auto* remove = t.control<WCommandButton>(PAGE_PERSON, "btn_person_delete");
         ASSERT_NE(remove, nullptr);
         ASSERT_TRUE(TestDriver::ChooseMenuItem(remove->GetContextMenu()->FindItem(10001)));
         EXPECT_EQ(t.value("select addressid from person where personid = 12"), "2");
     }},
    {"OkOfTheHandOversFirstQuestionAndOfItsUserList",
     [](ButtonKeysTest& t) {
         handOverAlpha(t, [](GrantAddressDialog& grant) {
             // End from a list the Tab key entered, with no row current.
             ASSERT_TRUE(ButtonKeysTest::tabTo(grant.lb_users));
             ButtonKeysTest::press(Qt::Key_End);
             EXPECT_EQ(grant.tb_user->GetText(), "Dora");
             ASSERT_TRUE(ButtonKeysTest::tabTo(grant.btn_ok));
             ButtonKeysTest::press(Qt::Key_Return);
         });
         EXPECT_EQ(t.value("select userid from address where addressid = 1"), "9");
     }},
    {"OkOfTheHandOversUserListByEnterInTheList",
     [](ButtonKeysTest& t) {
         handOverAlpha(t, [](GrantAddressDialog& grant) {
             // The user chosen by keys, and Enter right there in the list.
             ASSERT_TRUE(ButtonKeysTest::tabTo(grant.lb_users));
             ButtonKeysTest::press(Qt::Key_End);
             ButtonKeysTest::press(Qt::Key_Up);
             EXPECT_EQ(grant.tb_user->GetText(), "Carl");
             ButtonKeysTest::press(Qt::Key_Return);
         });
         EXPECT_EQ(t.value("select userid from address where addressid = 1"), "8");
     }},
    {"ButtonOfTheDatePickerAfterAClickOnADay",
     [](ButtonKeysTest& t) {
         t.start();
         std::string chosen;
         ButtonKeysTest::onDialog<NextAction>([&chosen](NextAction& window) {
             ProcessPendingEvents();
             ASSERT_GT(window.grid_nextaction->GetRowCount(), 0);
             TestDriver::ClickGridRow(window.grid_nextaction, 0);
             ButtonKeysTest::onDialog<DatePickerDialog>([&chosen](DatePickerDialog& picker) {
                 auto* calendar = qobject_cast<QCalendarWidget*>(picker.ctrl_datepicker->GetWidget());
                 ASSERT_NE(calendar, nullptr);
                 auto* days = calendar->findChild<QAbstractItemView*>();
                 ASSERT_NE(days, nullptr);
                 // The 20th of the month shown, clicked where it stands (below the week days, beside the
                 // week numbers).
                 const QDate day(calendar->yearShown(), calendar->monthShown(), 20);
                 QAbstractItemModel* model = days->model();
                 const int firstDay = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
                 for (int row = 1; row < model->rowCount(); ++row)
                     for (int column = firstDay; column < model->columnCount(); ++column)
                         if (model->index(row, column).data().toString() == QStringLiteral("20"))
                             ButtonKeysTest::click(days->viewport(), days->visualRect(model->index(row, column)).center());
                 ASSERT_EQ(calendar->selectedDate(), day);
                 chosen = day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
                 ButtonKeysTest::press(Qt::Key_Return);
             });
             ButtonKeysTest::click(window.btn_nextaction_date);
         });
         ASSERT_TRUE(t.choose(MenuCommand::FollowUpList));
         ASSERT_FALSE(chosen.empty());
         EXPECT_EQ(t.value("select substr(dateaction, 1, 10) from nextactions where actionid = 1"), chosen);
     }},
};

using EnterTest = RoadTest;

TEST_P(EnterTest, PressesTheFocusedButtonElseTheDefaultButton)
{
    execute(testsupport::kTwoBerlinAddresses);
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EnterTest, ::testing::ValuesIn(kEnterRoads), roadName);

// Enter in a multi-line box starts a new line, which is saved with the box; it presses nothing.
TEST_F(ButtonKeysTest, EnterInAMultiLineBoxStartsANewLine)
{
    execute(testsupport::kTwoBerlinAddresses);
    startOnAlpha();
    auto* info = control<WTextBox>(PAGE_PERSON, "tb_person_info");
    ASSERT_NE(info, nullptr);
    click(info);
    ASSERT_TRUE(hasFocus(info));
    type("eins");
    press(Qt::Key_Return);
    type("zwei");
    EXPECT_TRUE(hasFocus(info));
    click(control<WTextBox>(PAGE_PERSON, "tb_person_surname"));
    EXPECT_EQ(value("select info from person where personid = 11"), "eins\r\nzwei");
}

// The CSV import run by a click, its end box closed by Enter: the focus is then on Close, so a
// second Enter closes the dialog instead of importing the file again. The persons are counted in
// the database once the program has ended.
TEST_F(ButtonKeysTest, EnterAfterTheImportsEndBoxImportsNothingAgain)
{
    const std::string csv = dir_.path() + "leute.csv";
    testsupport::writeFile(csv, "Firma;Name\r\nImportiert;Abel\r\n");
    start();
    testsupport::ShownBoxes boxes;
    boxes.AnswerByEnter();
    bool focusOnClose = false, closedByEnter = false;
    onDialog<ImportCSV>([&](ImportCSV& dialog) {
        TestDriver::QueueFileDialogAnswer({{csv}, 1});
        click(dialog.btn_import_selectfile);
        // Without street and city there is no duplicate check: each run adds the company anew.
        const std::pair<const char*, const char*> assign[] = {{"Firma", "import_address.companyname"},
                                                              {"Name", "import_person.surname"}};
        for (const auto& [column, caption] : assign) {
            TestDriver::PickComboEntry(dialog.cb_import_csvfields, dialog.cb_import_csvfields->FindText(column));
            TestDriver::PickComboEntry(dialog.cb_import_qorfields, dialog.cb_import_qorfields->FindText(GetUiText(caption)));
            click(dialog.btn_import_add);
        }
        ASSERT_EQ(dialog.lb_import_assigned->GetCount(), 2);
        click(dialog.btn_import_execute);  // the question about the assignment (Yes), the end box
        focusOnClose = QTest::qWaitFor([&] { return hasFocus(dialog.btn_import_cancel); }, kActivationBoundMs);
        press(Qt::Key_Return);
        closedByEnter = !dialog.GetWidget()->isVisible();
    });
    ASSERT_TRUE(choose(MenuCommand::Import));
    EXPECT_TRUE(focusOnClose);
    EXPECT_TRUE(closedByEnter);
    std::vector<std::string> shown;
    for (const testsupport::ShownBoxes::Box& box : boxes.Shown())
        shown.push_back(box.text);
    EXPECT_EQ(shown, (std::vector<std::string>{GetUiText("import_minwarning"),
                                               GetUiText("import_resultsucc_one")}));
    contact_.reset();
    EXPECT_EQ(value("select count(*) from person where surname = 'Abel'"), "1");
    EXPECT_EQ(value("select count(*) from address where companyname = 'Importiert'"), "1");
}

// --- The focus after a command ---------------------------------------------------------------------

// After Add or Change the focus is on the list the buttons act on, never on Delete; a second
// Space there deletes nothing. After Delete it goes back to the list (or stays on Delete), not on
// to Close.
const Road kCommandRoads[] = {
    {"LookupListEditorAdd",
     [](ButtonKeysTest& t) {
         ButtonKeysTest::onDialog<DetailDialog1>([](DetailDialog1& editor) {
             ButtonKeysTest::click(editor.tb_lbset);
             ButtonKeysTest::type("Messe");
             ASSERT_TRUE(ButtonKeysTest::tabTo(editor.btn_lbset_add));
             ButtonKeysTest::press(Qt::Key_Space);
             EXPECT_TRUE(ButtonKeysTest::hasFocus(editor.lb_lbset));
             ButtonKeysTest::press(Qt::Key_Space);
         });
         ASSERT_TRUE(t.choose(MenuCommand::ContactTypes));
         EXPECT_EQ(t.value("select count(*) from addresscategory where categoryname = 'Messe'"), "1");
     }},
    {"GroupEditorChange",
     [](ButtonKeysTest& t) {
         t.execute("insert into kontaktgroup (groupid, groupname) values (21, 'Einkauf')");
         ButtonKeysTest::onDialog<DetailDialog1>([](DetailDialog1& editor) {
             ButtonKeysTest::clickRow(editor.lb_lbset, "Einkauf");
             ButtonKeysTest::click(editor.tb_lbset);
             ButtonKeysTest::press(Qt::Key_End);
             ButtonKeysTest::type("X");
             ASSERT_TRUE(ButtonKeysTest::tabTo(editor.btn_lbset_modify));
             ButtonKeysTest::press(Qt::Key_Space);
             EXPECT_TRUE(ButtonKeysTest::hasFocus(editor.lb_lbset));
             ButtonKeysTest::press(Qt::Key_Space);
         });
         ASSERT_TRUE(t.choose(MenuCommand::Groups));
         EXPECT_EQ(t.value("select groupname from kontaktgroup where groupid = 21"), "EinkaufX");
     }},
    {"RankEditorAdd",
     [](ButtonKeysTest& t) {
         ButtonKeysTest::onDialog<PersonRang>([](PersonRang& editor) {
             ButtonKeysTest::click(editor.tb_lbset);
             ButtonKeysTest::type("4");
             ButtonKeysTest::click(editor.tb_lbset_description);
             ButtonKeysTest::type("Prokurist");
             ASSERT_TRUE(ButtonKeysTest::tabTo(editor.btn_lbset_add));
             ButtonKeysTest::press(Qt::Key_Space);
             EXPECT_TRUE(ButtonKeysTest::hasFocus(editor.lb_lbset));
             ButtonKeysTest::press(Qt::Key_Space);
         });
         ASSERT_TRUE(t.choose(MenuCommand::Ranks));
         EXPECT_EQ(t.value("select rangvalue from rang where rangtext = 'Prokurist'"), "4");
     }},
    {"UserAdministrationChange",
     [](ButtonKeysTest& t) {
         t.execute(testsupport::kThreeUsers);
         ButtonKeysTest::onDialog<KontaktUser>([](KontaktUser& users) {
             ButtonKeysTest::clickRow(users.lb_username, "Bert");
             ASSERT_TRUE(ButtonKeysTest::tabTo(users.cb_user_rightsalledit));
             ButtonKeysTest::press(Qt::Key_Space);
             ASSERT_TRUE(ButtonKeysTest::tabTo(users.btn_user_modify));
             ButtonKeysTest::press(Qt::Key_Space);
             EXPECT_TRUE(ButtonKeysTest::hasFocus(users.lb_username));
             ButtonKeysTest::press(Qt::Key_Space);
         });
         ASSERT_TRUE(t.choose(MenuCommand::Users));
         EXPECT_EQ(t.value("select rightalledit from kontaktuser where username = 'Bert'"), "1");
     }},
    {"CountryEditorDelete",
     [](ButtonKeysTest& t) {
         t.execute("insert into countrycode (ccodeid, code, country) values (2000, 'XK', 'Kosovo')");
         bool open = false;
         ButtonKeysTest::onDialog<AddressCountryCode>([&open](AddressCountryCode& editor) {
             ButtonKeysTest::clickRow(editor.lb_lbset, "XK   Kosovo");
             ASSERT_TRUE(ButtonKeysTest::tabTo(editor.btn_lbset_delete));
             TestDriver::QueueMessageBoxAnswer(IDYES);
             ButtonKeysTest::press(Qt::Key_Space);
             EXPECT_TRUE(ButtonKeysTest::hasFocus(editor.lb_lbset));
             // Space on the list closes nothing.
             ButtonKeysTest::press(Qt::Key_Space);
             open = editor.GetWidget()->isVisible();
         });
         ASSERT_TRUE(t.choose(MenuCommand::CountryCodes));
         EXPECT_TRUE(open);
         EXPECT_EQ(t.value("select count(*) from countrycode where ccodeid = 2000"), "0");
     }},
};

using CommandFocusTest = RoadTest;

TEST_P(CommandFocusTest, NeverLandsOnTheCommandAfterThePressedOne)
{
    execute(testsupport::kTwoBerlinAddresses);
    start();
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Editors, CommandFocusTest, ::testing::ValuesIn(kCommandRoads), roadName);

// The extended search: a term removed by keys leaves the focus on the list of terms, not on the
// negation after it; a Space there negates nothing.
TEST_F(ButtonKeysTest, RemovingATermLeavesTheFocusOnTheTermList)
{
    execute(testsupport::kTwoBerlinAddresses);
    start();
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    std::vector<std::string> left;
    onDialog<SearchExtended2>([&left](SearchExtended2& dialog) {
        auto* company = dynamic_cast<WTextBox*>(dialog.GetPage(0)->FindControl("tb_searchext2addr_company"));
        auto* city = dynamic_cast<WTextBox*>(dialog.GetPage(0)->FindControl("tb_searchext2addr_city"));
        ASSERT_NE(company, nullptr);
        ASSERT_NE(city, nullptr);
        click(company);
        type("Alpha");
        click(city);
        type("Berlin");
        WListBox* terms = dialog.lb_searchext2_terms;
        ASSERT_TRUE(QTest::qWaitFor([terms] { return terms->GetCount() == 2; }, kActivationBoundMs));
        clickRow(terms, terms->GetItemText(1));
        ASSERT_TRUE(tabTo(dialog.btn_searchext2_delete));
        press(Qt::Key_Space);
        EXPECT_TRUE(hasFocus(terms));
        EXPECT_FALSE(hasFocus(dialog.btn_searchext2_negate));
        press(Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([terms] { return terms->GetCount() == 1; }, kActivationBoundMs));
        for (int i = 0; i < terms->GetCount(); ++i)
            left.push_back(terms->GetItemText(i));
    });
    click(search->btn_search_extended);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].find(GetUiText("searchterm_not")), std::string::npos) << left[0];
}

// --- Home and End ------------------------------------------------------------------------------

// Grids that select whole rows: Home and End move to the first and last row, in the same column,
// with a row current or none.
TEST_F(ButtonKeysTest, HomeAndEndMoveToTheFirstAndLastRowOfAGrid)
{
    execute(testsupport::kTwoBerlinAddresses);
    execute(kSecondPerson);
    execute("insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
            "values (8, 1, 11, 1001, 1, '2024-03-05 09:30:00', '2024-03-05 09:30:00', 'Brief A')");
    startOnAlpha();
    struct Grid {
        int page;
        const char* name;
    };
    const Grid grids[] = {{PAGE_SEARCH, "grid_search_address"}, {PAGE_PERSON, "grid_person"},
                          {PAGE_REPORT, "grid_report"}};
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.name);
        auto* grid = control<WGrid>(g.page, g.name);
        ASSERT_NE(grid, nullptr);
        const int rows = grid->GetRowCount();
        ASSERT_GE(rows, 2);
        auto* view = qobject_cast<QTableView*>(grid->GetWidget());
        for (bool withCurrent : {true, false}) {
            if (withCurrent) {
                TestDriver::ClickGridRow(grid, rows / 2);
            } else {
                grid->ClearCurrentRow();
            }
            grid->GetWidget()->setFocus(Qt::MouseFocusReason);
            const int column = std::max(0, view->currentIndex().column());
            press(Qt::Key_End);
            EXPECT_EQ(grid->GetCurrentRow(), rows - 1) << withCurrent;
            EXPECT_EQ(view->currentIndex().column(), column) << withCurrent;
            press(Qt::Key_Home);
            EXPECT_EQ(grid->GetCurrentRow(), 0) << withCurrent;
            EXPECT_EQ(view->currentIndex().column(), column) << withCurrent;
        }
    }
}

// --- Focus marks -------------------------------------------------------------------------------

// A list box, a grid and a picture button look different with the focus than without it; the
// pictures are kept in the screenshot folder.
TEST_F(ButtonKeysTest, AFocusedListGridAndPictureButtonShowTheFocus)
{
    execute(testsupport::kTwoBerlinAddresses);
    execute(kSecondPerson);
    execute(testsupport::kThreeUsers);
    startOnAlpha();
    const auto looks = [](QWidget* widget) {
        ProcessPendingEvents();
        return widget->grab().toImage();
    };
    const auto compare = [&looks](WControl* focused, WControl* other, const std::string& name) {
        QWidget* widget = focused->GetWidget();
        other->GetWidget()->setFocus(Qt::TabFocusReason);
        const QImage without = looks(widget);
        // By the Tab key where the tab order reaches the control soon, else as the Tab key gives it.
        if (!tabTo(focused))
            widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(hasFocus(focused));
        const QImage with = looks(widget);
        with.save(QString::fromStdString(testsupport::screenshotFolder() + name + "_focused.png"));
        without.save(QString::fromStdString(testsupport::screenshotFolder() + name + "_unfocused.png"));
        // A mark round the control: at least as many pixels changed as its edge has.
        ASSERT_EQ(with.size(), without.size());
        int changed = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                changed += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
        EXPECT_GE(changed, 2 * (with.width() + with.height())) << name;
    };
    WForm* person = page(PAGE_PERSON);
    ASSERT_NE(person, nullptr);
    compare(person->FindControl("grid_person"), person->FindControl("tb_person_surname"), "person_grid");
    compare(person->FindControl("btn_person_new"), person->FindControl("tb_person_surname"), "person_new_button");
    compare(person->FindControl("btn_person_delete"), person->FindControl("tb_person_surname"), "person_delete_button");
    onDialog<KontaktUser>([&compare](KontaktUser& users) {
        // The list has no current row when the Tab key reaches it.
        compare(users.lb_username, users.tb_user_username, "user_list");
    });
    ASSERT_TRUE(choose(MenuCommand::Users));
}

// --- Shift+F10 and F1 --------------------------------------------------------------------------

// Shift+F10 opens the popup menu of a combo box ("Edit list" opens the list's editor), of the
// clipboard button, and in the follow-up window of the print button and of the date box ("Date"
// opens the date picker), as the Menu key does.
TEST_F(ButtonKeysTest, ShiftF10OpensThePopupMenus)
{
    execute(testsupport::kTwoBerlinAddresses);
    startOnAlpha();
    const auto openAndEscape = [](WControl* control) {
        ASSERT_TRUE(control->SetFocus());
        press(Qt::Key_F10, Qt::ShiftModifier);
        QMenu* opened = openedMenu();
        ASSERT_NE(opened, nullptr);
        EXPECT_FALSE(opened->actions().isEmpty());
        press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kActivationBoundMs));
    };
    const auto openAndChooseFirst = [](WControl* control) {
        ASSERT_TRUE(control->SetFocus());
        press(Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_NE(openedMenu(), nullptr);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    };

    auto* type = control<WComboBox>(PAGE_ADDRESS, "cb_address_type");
    ASSERT_NE(type, nullptr);
    bool editorOpened = false;
    onDialog<DetailDialog1>([&editorOpened](DetailDialog1&) { editorOpened = true; });
    openAndChooseFirst(type);
    EXPECT_TRUE(editorOpened);
    openAndEscape(control<WCommandButton>(PAGE_ADDRESS, "btn_address_clipboard"));

    bool pickerOpened = false;
    onDialog<NextAction>([&](NextAction& window) {
        openAndEscape(window.btn_nextaction_print);
        onDialog<DatePickerDialog>([&pickerOpened](DatePickerDialog&) { pickerOpened = true; });
        openAndChooseFirst(window.tb_nextaction_dateaction);
    });
    ASSERT_TRUE(choose(MenuCommand::FollowUpList));
    EXPECT_TRUE(pickerOpened);
}

// F1 in the main window opens the help, wherever the focus is in it.
TEST_F(ButtonKeysTest, F1OpensTheHelpFromTheMainWindow)
{
    execute(testsupport::kTwoBerlinAddresses);
    std::vector<std::string> shown;
    SetHelpViewer([&shown](WWindow*, const std::string& file, int, std::uintptr_t) {
        shown.push_back(file);
        return true;
    });
    startOnAlpha();
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    page(PAGE_SEARCH);
    click(search->tb_search_city);
    press(Qt::Key_F1);
    ASSERT_EQ(shown.size(), 1u);
    WControl* grid = control<WGrid>(PAGE_PERSON, "grid_person");
    ASSERT_NE(grid, nullptr);
    grid->SetFocus();
    press(Qt::Key_F1);
    SetHelpViewer({});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[0].empty());
    EXPECT_EQ(shown[1], shown[0]);
}

}  // namespace
