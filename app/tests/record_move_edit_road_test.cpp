// Edits on the record pages while the current record changes: an edit in a box is saved for the
// record it was typed into, whichever way another record is shown (F6 to F9, the search page,
// the follow-up list of the menu with its "to address"); a box left untouched writes nothing;
// what is typed after the move goes to the record now shown, which the page shows at once. The
// follow-up window keeps the same rule for its own list of actions. Each case reads the
// database back.
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/stored_address.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "history/followup/next_action.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/tests/page_layout_check.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/date_display.h"
#include "search/search_form.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using testsupport::ContactTest;

namespace {

enum class Kind { Text, Combo, Check, Date };
enum class Edit { None, BeforeMove, AfterMove };

// A box of a record page. `read` ends in "= " and gets the address id appended; it gives the
// stored value in the form `typed` has (for a check box "0" or "1").
struct Field {
    const char* name;
    int page;
    const char* control;
    Kind kind;
    const char* read;
    const char* typed;  // the text typed, or the value of the combo entry picked
};

const Field kFields[] = {
    {"address: customer no.", PAGE_ADDRESS, "tb_address_customerno", Kind::Text,
     "select customerno from address where addressid = ", "K-999"},
    {"address: surname", PAGE_ADDRESS, "tb_address_surname", Kind::Text,
     "select surname from person where defaultperson = 1 and addressid = ", "Neumann"},
    {"address: type", PAGE_ADDRESS, "cb_address_type", Kind::Combo, "select typeid from address where addressid = ",
     "1003"},
    {"address: status new", PAGE_ADDRESS, "ch_address_status_new", Kind::Check,
     "select statusnew from address where addressid = ", nullptr},
    {"address: card valid", PAGE_ADDRESS, "tb_address_ccard_valid", Kind::Date,
     "select ccardvalid from address where addressid = ", "0327"},
    {"person: phone", PAGE_PERSON, "tb_person_phone1", Kind::Text, "select phone1 from person where addressid = ",
     "0711 99"},
    {"person: salutation", PAGE_PERSON, "cb_person_salutation", Kind::Combo,
     "select refid from person where addressid = ", "1003"},
    {"person: remind", PAGE_PERSON, "ch_person_birthdate_remind", Kind::Check,
     "select birthdate_remind from person where addressid = ", nullptr},
    {"person: birthdate", PAGE_PERSON, "tb_person_birthdate", Kind::Date,
     "select strftime('%d%m%Y', birthdate) from person where addressid = ", "24121990"},
    {"history: text", PAGE_REPORT, "tb_report_info", Kind::Text, "select reporttext from report where addressid = ",
     "Rückruf vereinbart"},
    {"history: type", PAGE_REPORT, "cb_report_type", Kind::Combo, "select typeid from report where addressid = ",
     "1003"},
};

constexpr int kAddressIds[] = {1, 2};

class RecordMoveEditRoadTest : public ContactTest {
protected:
    void resetRecords() { execute(testsupport::kTwoBerlinAddresses); }

    SearchForm* search() { return dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH)); }

    void selectPage(int page)
    {
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(page));
        ProcessPendingEvents();
    }

    // The search page's result of Berlin, its cursor on the address of `index`.
    void showAddress(int index)
    {
        selectPage(PAGE_SEARCH);
        TestDriver::SetText(search()->tb_search_city, "Berlin");
        ASSERT_TRUE(TestDriver::Click(search()->btn_search_search));
        ASSERT_EQ(search()->GetResultCount(), 2);
        if (index == 0)
            search()->MoveFirst();
        else
            search()->MoveLast();
        ASSERT_EQ(contact_->GetAddressId(), kAddressIds[index]);
    }

    std::string storedRecord(int addressId)
    {
        return testsupport::StoredAddress(program_ + "Database/qortarvo_database.DB", addressId);
    }

    static std::string shown(const Field& field, WControl* control)
    {
        switch (field.kind) {
        case Kind::Combo: {
            auto* combo = static_cast<WComboBox*>(control);
            return combo->GetSelected() < 0 ? "" : std::to_string(combo->GetItemData(combo->GetSelected()));
        }
        case Kind::Check:
            return static_cast<WCheckBox*>(control)->GetChecked() ? "1" : "0";
        default:
            return static_cast<WTextBox*>(control)->GetText();
        }
    }

    // Types, picks or clicks as a user does; the value the record must then hold.
    static std::string enter(const Field& field, WControl* control)
    {
        switch (field.kind) {
        case Kind::Combo: {
            auto* combo = static_cast<WComboBox*>(control);
            const int index = combo->FindValue(field.typed);
            EXPECT_GE(index, 0) << field.typed;
            TestDriver::PickComboEntry(combo, index);
            return field.typed;
        }
        case Kind::Check: {
            const bool checked = !static_cast<WCheckBox*>(control)->GetChecked();
            TestDriver::Click(control);
            return checked ? "1" : "0";
        }
        default:
            TestDriver::SetText(control, field.typed);
            return field.typed;
        }
    }

    std::string stored(const Field& field, int addressId) { return value(field.read + std::to_string(addressId)); }

    // Runs `script` in the next modal window once its posted events are handled, then closes it
    // unless the script did.
    static void onNextWindow(std::function<void(NextAction&)> script)
    {
        TestDriver::QueueDialogScript([script](WDialog*) {
            TestDriver::ContinueDialogScript([script](WDialog* dialog) {
                ProcessPendingEvents();
                auto* window = dynamic_cast<NextAction*>(dialog);
                ASSERT_NE(window, nullptr);
                script(*window);
            });
        });
    }

    static void chooseAction(NextAction& window, int actionId)
    {
        for (int row = 0; row < window.grid_nextaction->GetRowCount() && window.ActionId != actionId; ++row)
            TestDriver::ClickGridRow(window.grid_nextaction, row);
        ProcessPendingEvents();
        ASSERT_EQ(window.ActionId, actionId);
    }
};

struct Move {
    const char* name;
    int from;  // index into kAddressIds
    std::function<void(int page)> run;
    bool addressPageOnly;
    // Whether the box keeps the focus; otherwise the user clicks into it again to type.
    bool keepsFocus;
};

TEST_F(RecordMoveEditRoadTest, AnEditIsSavedForItsRecordWhicheverWayTheRecordChanges)
{
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    const auto key = [this](int command) { return [this, command](int) { contact_->ExecuteCommand(command, 1); }; };
    const Move moves[] = {
        // F6 to F9: to the first, the previous, the next and the last address.
        {"F6", 1, key(11000), false, true},
        {"F7", 1, key(11001), false, true},
        {"F8", 0, key(11002), false, true},
        {"F9", 0, key(11003), false, true},
        {"a click on the search page", 0,
         [this](int page) {
             selectPage(PAGE_SEARCH);
             TestDriver::ClickGridRow(search()->grid_search_address, 1);
             selectPage(page);
         },
         false, false},
        {"a double click on the search page", 1,
         [this](int) {
             selectPage(PAGE_SEARCH);
             // The driver's double click lands on the first row.
             TestDriver::ClickGridRow(search()->grid_search_address, 0);
             TestDriver::DoubleClick(search()->grid_search_address);
         },
         true, false},
        {"\"to address\" in the follow-up list of the menu", 0,
         [this](int) {
             onNextWindow([](NextAction& window) {
                 chooseAction(window, 2);
                 TestDriver::Click(window.btn_nextaction_gotoaddress);
             });
             ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::FollowUpList)));
         },
         true, true},
    };
    for (const Field& field : kFields) {
        for (const Move& move : moves) {
            if (move.addressPageOnly && field.page != PAGE_ADDRESS)
                continue;
            for (const Edit edit : {Edit::None, Edit::BeforeMove, Edit::AfterMove}) {
                SCOPED_TRACE(std::string(field.name) + ", " + move.name + ", " +
                             (edit == Edit::None ? "untouched" : edit == Edit::BeforeMove ? "typed before" : "typed after"));
                TestDriver::Reset();
                resetRecords();
                showAddress(move.from);
                selectPage(field.page);
                const int from = kAddressIds[move.from];
                const int to = kAddressIds[1 - move.from];
                const std::string fromRecord = storedRecord(from);
                const std::string toRecord = storedRecord(to);
                auto* form = dynamic_cast<WForm*>(contact_->GetContactPage(field.page));
                ASSERT_NE(form, nullptr);
                WControl* control = form->FindControl(field.control);
                ASSERT_NE(control, nullptr);
                ASSERT_EQ(shown(field, control), stored(field, from));

                TestDriver::FocusIn(control);
                std::string typed;
                if (edit == Edit::BeforeMove)
                    typed = enter(field, control);
                move.run(field.page);
                ProcessPendingEvents();
                ASSERT_EQ(contact_->GetAddressId(), to);
                ASSERT_EQ(contact_->GetTabControl()->GetSelected(), field.page);
                EXPECT_EQ(shown(field, control), stored(field, to)) << "the page shows the current record";
                if (edit == Edit::AfterMove) {
                    if (!move.keepsFocus)
                        TestDriver::FocusIn(control);
                    typed = enter(field, control);
                }
                TestDriver::FocusOut(control);
                ProcessPendingEvents();

                switch (edit) {
                case Edit::None:
                    EXPECT_EQ(storedRecord(from), fromRecord);
                    EXPECT_EQ(storedRecord(to), toRecord);
                    break;
                case Edit::BeforeMove:
                    EXPECT_EQ(stored(field, from), typed);
                    EXPECT_EQ(storedRecord(to), toRecord);
                    break;
                case Edit::AfterMove:
                    EXPECT_EQ(stored(field, to), typed);
                    EXPECT_EQ(storedRecord(from), fromRecord);
                    break;
                }
            }
        }
    }
}

// A user who may edit her own address (Alpha) but only read the administrator's (Beta): an edit
// made before F8 or F7 is judged on the address it was typed for, on every record page.
TEST_F(RecordMoveEditRoadTest, AnEditIsJudgedOnTheRightsOfItsRecord)
{
    resetRecords();
    execute(testsupport::kZoraOwnsAlpha);
    createLoggedInAs("Zora", 7);
    contact_->Show();
    ProcessPendingEvents();

    for (const Field& field : kFields) {
        if (field.kind != Kind::Text)
            continue;
        for (const int from : {0, 1}) {
            const bool mayEdit = from == 0;
            SCOPED_TRACE(std::string(field.name) + (mayEdit ? ", own address" : ", address only to read"));
            TestDriver::Reset();
            resetRecords();
            execute("update address set userid = 7, groupid = 9 where addressid = 1");
            showAddress(from);
            selectPage(field.page);
            const std::string before = stored(field, kAddressIds[from]);
            const std::string other = storedRecord(kAddressIds[1 - from]);
            WControl* control = dynamic_cast<WForm*>(contact_->GetContactPage(field.page))->FindControl(field.control);
            TestDriver::FocusIn(control);
            const std::string typed = enter(field, control);
            contact_->ExecuteCommand(from == 0 ? 11002 : 11001, 1);
            ProcessPendingEvents();
            ASSERT_EQ(contact_->GetAddressId(), kAddressIds[1 - from]);
            TestDriver::FocusOut(control);
            ProcessPendingEvents();
            EXPECT_EQ(stored(field, kAddressIds[from]), mayEdit ? typed : before);
            EXPECT_EQ(storedRecord(kAddressIds[1 - from]), other);
        }
    }
}

// Digits that are no date, typed into the birthdate before F8: the move says so once, writes
// nothing, and stops: the page keeps the person with the typed text in the box.
TEST_F(RecordMoveEditRoadTest, AnUnreadableBirthdateIsReportedOnceAndKeepsTheRecordOnAMove)
{
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    resetRecords();
    showAddress(0);
    selectPage(PAGE_PERSON);
    const std::string first = storedRecord(1);
    const std::string second = storedRecord(2);
    auto* birthdate = dynamic_cast<WTextBox*>(
        dynamic_cast<WForm*>(contact_->GetContactPage(PAGE_PERSON))->FindControl("tb_person_birthdate"));
    ASSERT_NE(birthdate, nullptr);
    TestDriver::Reset();
    TestDriver::FocusIn(birthdate);
    TestDriver::SetText(birthdate, "31021990");
    const int shown = contact_->GetAddressId();
    contact_->ExecuteCommand(11002, 1);
    ProcessPendingEvents();
    // The date is told and stays in its box to be corrected; the record stays.
    ASSERT_EQ(contact_->GetAddressId(), shown);
    EXPECT_EQ(birthdate->GetText(), "31021990");
    int told = 0;
    for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
        told += box.text == GetUiText("person_birthdate_dateformat") ? 1 : 0;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(storedRecord(1), first);
    EXPECT_EQ(storedRecord(2), second);
}

// "To address" in the follow-up list while the address page is shown: the page shows the chosen
// address at once, in either language, and what is typed there is stored for it. The pictures
// show the page after the jump.
TEST_F(RecordMoveEditRoadTest, ToAddressBringsTheShownAddressPageUpToDate)
{
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    for (const MenuCommand language : {MenuCommand::German, MenuCommand::English}) {
        const std::string name = language == MenuCommand::German ? "de" : "en";
        SCOPED_TRACE(name);
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(language)));
        resetRecords();
        showAddress(0);
        selectPage(PAGE_ADDRESS);
        auto* page = dynamic_cast<WForm*>(contact_->GetContactPage(PAGE_ADDRESS));
        auto* company = dynamic_cast<WTextBox*>(page->FindControl("tb_address_companyname"));
        ASSERT_NE(company, nullptr);
        ASSERT_EQ(company->GetText(), "Alpha");
        onNextWindow([](NextAction& window) {
            chooseAction(window, 2);
            TestDriver::Click(window.btn_nextaction_gotoaddress);
        });
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::FollowUpList)));
        ProcessPendingEvents();
        EXPECT_EQ(company->GetText(), "Beta");
        // The picture once the follow-up button tells of the chosen address's follow-up.
        WControl* followUp = page->FindControl("btn_address_nextaction");
        const std::string due = win::displayDate("2024-01-11", language == MenuCommand::German ? 7 : 9);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (followUp->GetText().find(due) == std::string::npos && std::chrono::steady_clock::now() < end) {
            ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_NE(followUp->GetText().find(due), std::string::npos) << followUp->GetText();
        formstest::saveScreenshot(contact_.get(), "address_after_to_address_" + name);
        TestDriver::FocusIn(company);
        TestDriver::SetText(company, "Beta Holzbau");
        TestDriver::FocusOut(company);
        ProcessPendingEvents();
        EXPECT_EQ(company->GetText(), "Beta Holzbau");
        EXPECT_EQ(value("select companyname from address where addressid = 2"), "Beta Holzbau");
        EXPECT_EQ(value("select companyname from address where addressid = 1"), "Alpha");
    }
}

// The follow-up window's own list: an edit in its text, importance or due date is saved for the
// action it was made on when another action is chosen, one made after the choice goes to the
// action chosen, and a box left untouched writes nothing.
TEST_F(RecordMoveEditRoadTest, TheFollowUpWindowSavesAnEditForItsAction)
{
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    struct WindowField {
        const char* name;
        const char* read;  // the action id appended
        const char* typed;
        std::function<WControl*(NextAction&)> control;
    };
    const WindowField fields[] = {
        {"text", "select actiontext from nextactions where actionid = ", "nachfassen",
         [](NextAction& window) { return window.tb_nextaction_actiontext; }},
        {"importance", "select importance from nextactions where actionid = ", "1",
         [](NextAction& window) { return window.cb_nextaction_importance; }},
        {"due date", "select strftime('%d%m%Y', dateaction) from nextactions where actionid = ", "20012024",
         [](NextAction& window) { return window.tb_nextaction_dateaction; }},
    };
    for (const WindowField& field : fields) {
        for (const Edit edit : {Edit::None, Edit::BeforeMove, Edit::AfterMove}) {
            SCOPED_TRACE(std::string(field.name) + ", " +
                         (edit == Edit::None ? "untouched" : edit == Edit::BeforeMove ? "typed before" : "typed after"));
            TestDriver::Reset();
            resetRecords();
            const auto action = [&](int id) { return value(field.read + std::to_string(id)); };
            const std::string first = storedRecord(1);
            const std::string second = storedRecord(2);
            onNextWindow([&](NextAction& window) {
                chooseAction(window, 1);
                WControl* control = field.control(window);
                const Field asField{field.name, 0, "", control == window.cb_nextaction_importance ? Kind::Combo : Kind::Text,
                                    field.read, field.typed};
                TestDriver::FocusIn(control);
                if (edit == Edit::BeforeMove)
                    enter(asField, control);
                chooseAction(window, 2);
                if (edit == Edit::AfterMove) {
                    TestDriver::FocusIn(control);
                    enter(asField, control);
                }
                TestDriver::FocusOut(control);
                ProcessPendingEvents();
                window.EndDialog(0);
            });
            ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::FollowUpList)));
            switch (edit) {
            case Edit::None:
                EXPECT_EQ(storedRecord(1), first);
                EXPECT_EQ(storedRecord(2), second);
                break;
            case Edit::BeforeMove:
                EXPECT_EQ(action(1), field.typed);
                EXPECT_EQ(storedRecord(2), second);
                break;
            case Edit::AfterMove:
                EXPECT_EQ(action(2), field.typed);
                EXPECT_EQ(storedRecord(1), first);
                break;
            }
        }
    }
}

}  // namespace
