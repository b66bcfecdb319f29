// The record pages through the main window where the current record ends or changes under them:
// a log-off while a box holds an edit, the delete of an address of the search result, the record
// keys after "to address" of the follow-up list, a refused edit told after a move, and a switch
// of language. Each case looks at what the window shows and reads the database back.
#include "app/contact.h"
#include "app/login.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/stored_address.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "history/followup/next_action.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/tests/message_box_picture.h"
#include "platform/forms/tests/page_layout_check.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/date_display.h"
#include "platform/win/format_message.h"
#include "search/search_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testsupport::ContactTest;

namespace {

constexpr int kGerman = 7;
constexpr int kEnglish = 9;
constexpr int kNext = 11002;      // F8
constexpr int kPrevious = 11001;  // F7

// Beside Alpha and Beta: Gamma in Berlin too, Delta in Hamburg, each with a follow-up of its own.
constexpr const char* kGammaAndDelta =
    "insert into address (addressid, userid, groupid, companyname, city, customerno, datechanged) "
    "values (3, 1, 1, 'Gamma', 'Berlin', 'K-300', '2020-01-03 10:00:00');"
    "insert into address (addressid, userid, groupid, companyname, city, customerno, datechanged) "
    "values (4, 1, 1, 'Delta', 'Hamburg', 'K-400', '2020-01-04 10:00:00');"
    "insert into person (personid, addressid, defaultperson, surname) values (31, 3, 1, 'Dog');"
    "insert into person (personid, addressid, defaultperson, surname) values (41, 4, 1, 'Eel');"
    "insert into nextactions (actionid, addressid, rythm, kontaktuser, importance, dateaction, datecreated, "
    "actiontext) values (3, 3, 1, 1, 2, '2024-01-12', '2024-01-02', 'besuchen');"
    "insert into nextactions (actionid, addressid, rythm, kontaktuser, importance, dateaction, datecreated, "
    "actiontext) values (4, 4, 1, 1, 2, '2024-01-13', '2024-01-02', 'mailen')";

// A text box of a record page, the column it shows for its address, and a text to type.
struct Box {
    const char* name;
    int page;
    const char* control;
    const char* read;  // the address id appended
    const char* typed;
};

const Box kBoxes[] = {
    {"address: company", PAGE_ADDRESS, "tb_address_companyname", "select companyname from address where addressid = ",
     "Alpha Bau"},
    {"person: phone", PAGE_PERSON, "tb_person_phone1", "select phone1 from person where addressid = ", "030 77"},
    {"history: text", PAGE_REPORT, "tb_report_info", "select reporttext from report where addressid = ",
     "Rückruf vereinbart"},
};

class RecordPagesRoadTest : public ContactTest {
protected:
    SearchForm* search() { return dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH)); }
    WForm* page(int index) { return dynamic_cast<WForm*>(contact_->GetContactPage(index)); }
    template <class Control = WTextBox>
    Control* control(int index, const char* name)
    {
        return dynamic_cast<Control*>(page(index)->FindControl(name));
    }
    WTextBox* company() { return control(PAGE_ADDRESS, "tb_address_companyname"); }

    void open()
    {
        createLoggedIn();
        contact_->Show();
        ProcessPendingEvents();
    }

    void selectPage(int index)
    {
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(index));
        ProcessPendingEvents();
    }

    // The search page's result of the city, its cursor on the first or the last row.
    void find(const std::string& city, bool last = false)
    {
        selectPage(PAGE_SEARCH);
        TestDriver::SetText(search()->tb_search_city, city);
        ASSERT_TRUE(TestDriver::Click(search()->btn_search_search));
        ASSERT_GE(search()->GetResultCount(), 1);
        if (last)
            search()->MoveLast();
        else
            search()->MoveFirst();
    }

    void key(int command)
    {
        contact_->ExecuteCommand(command, 1);
        ProcessPendingEvents();
    }

    void choose(MenuCommand command)
    {
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(command)));
        ProcessPendingEvents();
    }

    // "To address" on the follow-up of the list of the menu.
    void toAddressOf(int actionId)
    {
        TestDriver::QueueDialogScript([actionId](WDialog*) {
            TestDriver::ContinueDialogScript([actionId](WDialog* dialog) {
                ProcessPendingEvents();
                auto* window = dynamic_cast<NextAction*>(dialog);
                ASSERT_NE(window, nullptr);
                for (int row = 0; row < window->grid_nextaction->GetRowCount() && window->ActionId != actionId; ++row)
                    TestDriver::ClickGridRow(window->grid_nextaction, row);
                ProcessPendingEvents();
                ASSERT_EQ(window->ActionId, actionId);
                TestDriver::Click(window->btn_nextaction_gotoaddress);
            });
        });
        choose(MenuCommand::FollowUpList);
    }

    std::string stored(const std::string& sql, int addressId) { return value(sql + std::to_string(addressId)); }
    std::string storedRecord(int addressId)
    {
        return testsupport::StoredAddress(program_ + "Database/qortarvo_database.DB", addressId);
    }

    static std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // The cells of each row of the grid, joined by "|".
    static std::vector<std::string> rows(WGrid* grid)
    {
        std::vector<std::string> all;
        for (int row = 0; row < grid->GetRowCount(); ++row) {
            std::string line;
            for (int column = 0; column < grid->GetColumnCount(); ++column)
                line += (column ? "|" : "") + grid->GetCell(row, column);
            all.push_back(line);
        }
        return all;
    }

    // Whether some row of the grid holds a cell of that text.
    static bool lists(WGrid* grid, const std::string& text)
    {
        for (int row = 0; row < grid->GetRowCount(); ++row)
            for (int column = 0; column < grid->GetColumnCount(); ++column)
                if (grid->GetCell(row, column) == text)
                    return true;
        return false;
    }
};

// The cursor in a box of a shown record when the user logs off: an edit made there is stored
// under the user leaving, a box left untouched writes nothing, and neither tells of a refusal.
TEST_F(RecordPagesRoadTest, LogOffStoresThePendingEditOfTheUserLeaving)
{
    open();
    for (const Box& box : kBoxes) {
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(std::string(box.name) + (typed ? ", typed" : ", untouched"));
            execute(testsupport::kTwoBerlinAddresses);
            find("Berlin");
            ASSERT_EQ(contact_->GetAddressId(), 1);
            selectPage(box.page);
            const std::string before = storedRecord(1);
            const std::string shown = stored(box.read, 1);
            auto* text = control(box.page, box.control);
            ASSERT_NE(text, nullptr);
            ASSERT_EQ(text->GetText(), shown);
            TestDriver::Reset();
            TestDriver::FocusIn(text);
            if (typed)
                TestDriver::SetText(text, box.typed);
            choose(MenuCommand::LogOff);
            // The page goes out of sight and the box loses the focus.
            TestDriver::FocusOut(text);
            ProcessPendingEvents();
            ASSERT_FALSE(contact_->IsLoggedIn());
            EXPECT_EQ(boxTexts(), std::vector<std::string>{});
            if (typed)
                EXPECT_EQ(stored(box.read, 1), box.typed);
            else
                EXPECT_EQ(storedRecord(1), before);
            EXPECT_EQ(text->GetText(), "") << "nothing of the record stays shown";

            TestDriver::QueueDialogScript([](WDialog* dialog) {
                auto* login = static_cast<Login*>(dialog);
                TestDriver::SetText(login->tb_login_password, "nav-pw");
                TestDriver::Click(login->btn_login_ok);
            });
            choose(MenuCommand::LogOn);
            ASSERT_TRUE(contact_->IsLoggedIn());
        }
    }
}

// Deleting an address on the address page shows the address of the search result that follows
// it, or the one before it when it was the last; with none left the page stays empty. The
// result no longer lists it, and no box tells of an address deleted by someone else.
TEST_F(RecordPagesRoadTest, DeletingAnAddressShowsTheResultsNextAddress)
{
    open();
    struct Case {
        const char* name;
        bool onlyAlpha;  // Beta is no longer in Berlin
        bool last;       // the cursor on the last row
        int deleted;
        int shown;  // 0: none
        const char* company;
        int rowsLeft;
    };
    const Case cases[] = {
        {"the first of two", false, false, 1, 2, "Beta", 1},
        {"the last of two", false, true, 2, 1, "Alpha", 1},
        {"the only one", true, false, 1, 0, "", 0},
    };
    for (int language : {kGerman, kEnglish})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (language == kGerman ? ", de" : ", en"));
        choose(language == kGerman ? MenuCommand::German : MenuCommand::English);
        execute(testsupport::kTwoBerlinAddresses);
        if (c.onlyAlpha)
            execute("update address set city = 'Bonn' where addressid = 2");
        find("Berlin", c.last);
        ASSERT_EQ(contact_->GetAddressId(), c.deleted);
        selectPage(PAGE_ADDRESS);
        ASSERT_NE(company()->GetText(), "");
        TestDriver::Reset();
        TestDriver::QueueMessageBoxAnswer(IDYES);
        ASSERT_TRUE(TestDriver::Click(control<WControl>(PAGE_ADDRESS, "btn_address_delete")));
        ProcessPendingEvents();
        EXPECT_EQ(value("select count(*) from address where addressid = " + std::to_string(c.deleted)), "0");
        const std::vector<std::string> texts = boxTexts();
        ASSERT_EQ(texts.size(), 1u) << (texts.size() > 1 ? texts[1] : "");  // the question only
        EXPECT_EQ(contact_->GetAddressId(), c.shown);
        EXPECT_EQ(contact_->GetTabControl()->GetSelected(), PAGE_ADDRESS);
        EXPECT_EQ(company()->GetText(), c.company);
        EXPECT_EQ(search()->GetResultCount(), c.rowsLeft);
        EXPECT_EQ(search()->grid_search_address->GetRowCount(), c.rowsLeft);
        if (c.rowsLeft == 0)
            formstest::saveScreenshot(contact_.get(), std::string("address_after_deleting_the_only_one_") +
                                                          (language == kGerman ? "de" : "en"));
    }
}

// After "to address" of the follow-up list the record keys move from the address shown: from
// its row of the search result, or from the result's first row when it is not in it.
TEST_F(RecordPagesRoadTest, TheRecordKeysMoveFromTheAddressShown)
{
    open();
    struct Case {
        const char* name;
        bool last;  // the search cursor on the last row before the jump
        int action;
        int key;
        int shown;
    };
    const Case cases[] = {
        {"Alpha shown, the cursor on Gamma, F8", true, 1, kNext, 2},
        {"Gamma shown, the cursor on Alpha, F7", false, 3, kPrevious, 2},
        {"Beta shown, the cursor on Gamma, F8", true, 2, kNext, 3},
        {"Delta of Hamburg shown, the cursor on Gamma, F8", true, 4, kNext, 2},
        {"Delta of Hamburg shown, the cursor on Gamma, F7", true, 4, kPrevious, 1},
    };
    const char* const companies[] = {"", "Alpha", "Beta", "Gamma", "Delta"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execute(testsupport::kTwoBerlinAddresses);
        execute(kGammaAndDelta);
        find("Berlin", c.last);
        ASSERT_EQ(search()->GetResultCount(), 3);
        selectPage(PAGE_ADDRESS);
        toAddressOf(c.action);
        ASSERT_EQ(contact_->GetAddressId(), c.action);
        ASSERT_EQ(company()->GetText(), companies[c.action]);
        key(c.key);
        EXPECT_EQ(contact_->GetAddressId(), c.shown);
        EXPECT_EQ(company()->GetText(), companies[c.shown]);
    }
}

// A user who may change Alpha but only read Beta types into a box of Beta: leaving the box on
// Beta is refused as before; moving on to Alpha first, the refusal names Beta, as the page
// then shows Alpha, which she may change.
TEST_F(RecordPagesRoadTest, ARefusedEditAfterAMoveNamesItsAddress)
{
    const auto rights = [this] {
        execute(testsupport::kTwoBerlinAddresses);
        execute("update address set userid = 7, groupid = 9 where addressid = 1");
    };
    execute(testsupport::kTwoBerlinAddresses);
    execute(testsupport::kZoraOwnsAlpha);
    createLoggedInAs("Zora", 7);
    contact_->Show();
    ProcessPendingEvents();
    const char* const refusals[] = {"address_accessdenied", "person_accessdenied", "report_accessdenied"};
    for (int language : {kGerman, kEnglish}) {
        choose(language == kGerman ? MenuCommand::German : MenuCommand::English);
        for (std::size_t b = 0; b < std::size(kBoxes); ++b) {
            const Box& box = kBoxes[b];
            for (const bool move : {false, true}) {
                SCOPED_TRACE(std::string(box.name) + (move ? ", F7 before leaving" : ", left on Beta") +
                             (language == kGerman ? ", de" : ", en"));
                rights();
                find("Berlin", true);
                ASSERT_EQ(contact_->GetAddressId(), 2);
                selectPage(box.page);
                const std::string before = storedRecord(2);
                auto* text = control(box.page, box.control);
                TestDriver::Reset();
                TestDriver::FocusIn(text);
                TestDriver::SetText(text, box.typed);
                if (move) {
                    key(kPrevious);
                    ASSERT_EQ(contact_->GetAddressId(), 1);
                }
                TestDriver::FocusOut(text);
                ProcessPendingEvents();
                EXPECT_EQ(storedRecord(2), before);
                const std::string expected =
                    move ? win::formatMessage(GetUiText("address_accessdenied_other"), {"Beta (K-200)"})
                         : GetUiText(refusals[b]);
                EXPECT_EQ(boxTexts(), std::vector<std::string>{expected});
                if (move && box.page == PAGE_ADDRESS) {
                    formstest::saveScreenshot(contact_.get(), std::string("address_refused_after_move_") +
                                                                  (language == kGerman ? "de" : "en"));
                }
            }
        }
    }
}

// A switch of language keeps every grid's rows (search result, persons, history, follow-ups),
// the record keys work on, and the dates of the address shown follow the new language at once.
TEST_F(RecordPagesRoadTest, ALanguageSwitchKeepsEveryGridsRows)
{
    open();
    execute(testsupport::kTwoBerlinAddresses);
    execute("update address set datecreated = '2019-05-06 07:08:00' where addressid = 1;"
            "insert into person (personid, addressid, defaultperson, surname) values (12, 1, 0, 'Bee');"
            "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, "
            "reporttext) values (7, 1, 12, 1001, 1, '2024-02-01 09:30:00', '2024-02-01 09:30:00', 'Brief A')");
    find("Berlin");
    ASSERT_EQ(contact_->GetAddressId(), 1);
    for (int index : {PAGE_PERSON, PAGE_REPORT, PAGE_ADDRESS})
        selectPage(index);
    WGrid* persons = control<WGrid>(PAGE_PERSON, "grid_person");
    WGrid* history = control<WGrid>(PAGE_REPORT, "grid_report");
    WTextBox* entry = control(PAGE_REPORT, "tb_report_info");
    int followUps = 0;
    const auto countFollowUps = [this, &followUps] {
        TestDriver::QueueDialogScript([&followUps](WDialog*) {
            TestDriver::ContinueDialogScript([&followUps](WDialog* dialog) {
                ProcessPendingEvents();
                followUps = dynamic_cast<NextAction*>(dialog)->grid_nextaction->GetRowCount();
                dynamic_cast<NextAction*>(dialog)->EndDialog(0);
            });
        });
        choose(MenuCommand::FollowUpList);
        return followUps;
    };
    // A row for each person of the address found.
    ASSERT_EQ(search()->grid_search_address->GetRowCount(), 3);
    ASSERT_EQ(persons->GetRowCount(), 2);
    ASSERT_EQ(history->GetRowCount(), 2);
    const std::string shownEntry = entry->GetText();
    ASSERT_FALSE(shownEntry.empty());
    const int actions = countFollowUps();
    ASSERT_EQ(actions, 2);

    const int first = contact_->GetPrimaryLanguage();
    for (int language : {first == kGerman ? kEnglish : kGerman, first == kGerman ? kGerman : kEnglish}) {
        const std::string name = language == kGerman ? "de" : "en";
        SCOPED_TRACE(name);
        selectPage(language == kGerman ? PAGE_ADDRESS : PAGE_REPORT);
        choose(language == kGerman ? MenuCommand::German : MenuCommand::English);
        EXPECT_EQ(contact_->GetAddressId(), 1);
        EXPECT_EQ(search()->GetResultCount(), 3);
        EXPECT_EQ(search()->grid_search_address->GetRowCount(), 3);
        EXPECT_TRUE(lists(search()->grid_search_address, "Alpha") && lists(search()->grid_search_address, "Beta"))
            << testing::PrintToString(rows(search()->grid_search_address));
        EXPECT_EQ(persons->GetRowCount(), 2);
        EXPECT_TRUE(lists(persons, "Ant") && lists(persons, "Bee")) << testing::PrintToString(rows(persons));
        EXPECT_EQ(history->GetRowCount(), 2);
        EXPECT_TRUE(lists(history, "2024-03-01 09:30:00") && lists(history, "2024-02-01 09:30:00"))
            << testing::PrintToString(rows(history));
        EXPECT_EQ(entry->GetText(), shownEntry) << "the grid and the entry shown agree";
        EXPECT_EQ(countFollowUps(), actions);
        EXPECT_EQ(control(PAGE_ADDRESS, "tb_address_created")->GetText(),
                  win::displayDate("2019-05-06 07:08:00", language));
        EXPECT_EQ(control(PAGE_ADDRESS, "tb_address_changed")->GetText(),
                  win::displayDate("2020-01-01 10:00:00", language));
        selectPage(PAGE_ADDRESS);
        formstest::saveScreenshot(contact_.get(), "address_after_language_switch_" + name);

        // The record keys go on through the same result.
        key(kNext);
        EXPECT_EQ(contact_->GetAddressId(), 2);
        EXPECT_EQ(company()->GetText(), "Beta");
        key(kPrevious);
        EXPECT_EQ(contact_->GetAddressId(), 1);
        EXPECT_EQ(company()->GetText(), "Alpha");
    }
}

// An address whose owner is gone (stored before an upload refused rows of a deleted user) is
// shown with its history like any other address: it exists, so the page never calls it deleted.
TEST_F(RecordPagesRoadTest, AnAddressWhoseOwnerIsGoneIsShownWithItsHistory)
{
    open();
    execute(testsupport::kTwoBerlinAddresses);
    execute("update address set userid = 5 where addressid = 1; update report set userid = 5 where addressid = 1");
    find("Berlin");
    ASSERT_EQ(contact_->GetAddressId(), 1);
    TestDriver::Reset();
    selectPage(PAGE_ADDRESS);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_EQ(contact_->GetTabControl()->GetSelected(), PAGE_ADDRESS);
    EXPECT_EQ(company()->GetText(), "Alpha");
    EXPECT_EQ(control(PAGE_ADDRESS, "tb_address_owner")->GetText(), "");
    selectPage(PAGE_REPORT);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    auto* grid = control<WGrid>(PAGE_REPORT, "grid_report");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetRowCount(), 1);
    EXPECT_EQ(control(PAGE_REPORT, "tb_report_info")->GetText(), "Anruf A");
}

// A client number outside the numbers the settings offer is told at start, and every new record
// is refused with a box: none takes an id of another copy's range (the server copy's 1 first of
// all), and the second attempt is no more silent than the first.
TEST_F(RecordPagesRoadTest, AnInvalidClientNumberIsToldAtStartAndRefusesNewRecords)
{
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("SyncClientId", "300");
    execute(testsupport::kTwoBerlinAddresses);
    execute("delete from address where addressid = 1; delete from person where addressid = 1");
    open();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{win::formatMessage(GetUiText("contact_syncid_invalid"), {300, 120})});
    EXPECT_NE(boxTexts().front().find("300"), std::string::npos);
    find("Berlin");
    ASSERT_EQ(contact_->GetAddressId(), 2);
    std::vector<std::string> refusals;
    const std::string addresses = value("select group_concat(addressid) from address");
    const std::string persons = value("select group_concat(personid) from person");
    for (int language : {kGerman, kEnglish}) {
        SCOPED_TRACE(language == kGerman ? "de" : "en");
        choose(language == kGerman ? MenuCommand::German : MenuCommand::English);
        selectPage(PAGE_ADDRESS);
        TestDriver::Reset();
        for (int attempt = 0; attempt < 2; ++attempt) {
            ASSERT_TRUE(TestDriver::Click(control<WControl>(PAGE_ADDRESS, "btn_address_new")));
            ProcessPendingEvents();
        }
        selectPage(PAGE_PERSON);
        ASSERT_TRUE(TestDriver::Click(control<WControl>(PAGE_PERSON, "btn_person_new")));
        ProcessPendingEvents();
        const std::string text = win::formatMessage(GetUiText("contact_syncid_newrecord"), {300, 120});
        refusals.push_back(text);
        EXPECT_EQ(boxTexts(), std::vector<std::string>(3, text));
        EXPECT_EQ(value("select group_concat(addressid) from address"), addresses);
        EXPECT_EQ(value("select group_concat(personid) from person"), persons);
        EXPECT_EQ(contact_->GetAddressId(), 2);
        EXPECT_EQ(company()->GetText(), "Beta");
    }
    EXPECT_NE(refusals.front(), refusals.back()) << "the box speaks the language chosen";
}

// Once the ids of the client number's range are all handed out, a new address or person is
// refused with a box that says so, naming the client number, in the language chosen; no record
// of another range is made. The box is pictured in both languages.
TEST_F(RecordPagesRoadTest, ANewRecordAtTheEndOfTheIdRangeIsRefusedSayingTheRangeIsUsedUp)
{
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("SyncClientId", "2");
    execute(testsupport::kTwoBerlinAddresses);
    // The last id of client 2's range is taken in both tables.
    execute("insert into address (addressid, userid, groupid, companyname, city) values (50331647, 1, 1, 'Ende', "
            "'Bonn'); insert into person (personid, addressid, defaultperson, surname) values (50331647, 50331647, 1, "
            "'Ende')");
    open();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    find("Berlin");
    const int current = contact_->GetAddressId();
    const std::string addresses = value("select group_concat(addressid) from address");
    const std::string persons = value("select group_concat(personid) from person");
    std::vector<std::string> refusals;
    const std::pair<MenuCommand, std::string> languages[] = {{MenuCommand::German, "de"}, {MenuCommand::English, "en"}};
    for (const auto& [command, suffix] : languages) {
        SCOPED_TRACE(suffix);
        choose(command);
        const std::string text = win::formatMessage(GetUiText("contact_idrange_usedup"), {2});
        EXPECT_NE(text.find(" 2 "), std::string::npos) << text;
        refusals.push_back(text);
        selectPage(PAGE_ADDRESS);
        const formstest::ShownBox box = formstest::pictureOfNextMessageBox("id_range_used_up_" + suffix, [&] {
            TestDriver::Click(control<WControl>(PAGE_ADDRESS, "btn_address_new"));
            ProcessPendingEvents();
        });
        EXPECT_EQ(box.text, text);
        selectPage(PAGE_PERSON);
        TestDriver::Reset();
        ASSERT_TRUE(TestDriver::Click(control<WControl>(PAGE_PERSON, "btn_person_new")));
        ProcessPendingEvents();
        EXPECT_EQ(boxTexts(), std::vector<std::string>{text});
        EXPECT_EQ(value("select group_concat(addressid) from address"), addresses);
        EXPECT_EQ(value("select group_concat(personid) from person"), persons);
        EXPECT_EQ(contact_->GetAddressId(), current);
    }
    EXPECT_NE(refusals.front(), refusals.back()) << "the box speaks the language chosen";
}

}  // namespace
