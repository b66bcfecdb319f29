// Keys in dialogs and record pages, pressed as the window system delivers them on an X server:
// Escape and the close box do what a dialog's cancel button does (the renaming dialog's question
// before its renames are dropped, the user window's question about unsaved changes, the rights
// window's closing note); a dialog opens on the chosen option of its options, in the list that has
// entries, on its default button (the server-busy dialog); a wrong old password is typed over;
// Tab follows the controls as they stand in the sort chooser and on the address, person and
// history pages; the menu keys reach the import and every line of the print menu. The windows whose look changed are pictured in German and English
// in the screenshot folder. What the keys did is read back from the database and the files once
// the program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/admin/change_password_dialog.h"
#include "app/admin/kontakt_user_form.h"
#include "app/tests/stored_address.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "conduit/hotsync/registrations.h"
#include "email/settings/archive_settings_wizard.h"
#include "email/settings/core/wizard_flow.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/registry.h"
#include "records/address/admin/grant_address_dialog.h"
#include "records/address/admin/grant_all_single_address_dialog.h"
#include "records/person/person_report_delete.h"
#include "search/grid_sorting.h"
#include "syncctl/palmsync/install_palm_sync.h"
#include "syncctl/sync_access_rights.h"
#include "syncctl/sync_busy.h"
#include "tests/support/screenshot_folder.h"
#include "tools/csvimport/import_csv.h"
#include "tools/settings/rename_db_field.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using testsupport::XvfbContactTest;

namespace {

// A second person of Alpha, not its default person, with a history entry of her own.
constexpr const char* kSecondPerson =
    "insert into person (personid, addressid, defaultperson, surname, info) values (12, 1, 0, 'Bee', '');"
    "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
    "values (7, 1, 12, 1001, 1, '2024-03-04 09:30:00', '2024-03-04 09:30:00', 'Besuch Bee')";

class DialogKeysTest : public XvfbContactTest {
public:
    using XvfbContactTest::choose;
    using XvfbContactTest::clickEntry;
    using XvfbContactTest::clickInto;
    using XvfbContactTest::start;
    using XvfbContactTest::value;

    Contact* contact() { return contact_.get(); }
    // The program ends, so that what it stored can be read back.
    void endProgram() { contact_.reset(); }

    // The texts of the boxes shown since the last reset.
    static std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    // Alpha with Bee, its second person, the current record.
    void startOnAlphaWithBee()
    {
        execute(testsupport::kTwoBerlinAddresses);
        execute(kSecondPerson);
        ASSERT_NO_FATAL_FAILURE(startOnBerlin());
        ASSERT_EQ(contact_->GetAddressId(), 1);
    }
    // The control of the form that has the focus; null when none of its controls has it.
    static WControl* focusedControl(WForm& form)
    {
        for (WControl* control : form.GetControls())
            if (hasFocus(control))
                return control;
        return nullptr;
    }
    std::string renamesFile() const { return program_ + "Database/RenameFields.INI"; }
    static std::string readAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// --- Escape and the close box -------------------------------------------------------------------

// A road to a dialog, its ending by Escape or by the close box; what the dialog's cancel button
// does follows, and is read back.
struct CancelRoad {
    const char* name;
    void (*run)(DialogKeysTest&);
};

// A field renamed in the renaming dialog, then the dialog ended by `end`: the question "save the
// changes?" comes as from the cancel button, and Yes stores the rename.
void renameThenEnd(DialogKeysTest& t, void (*end)(RenameDbField&))
{
    t.start();
    TestDriver::Reset();
    bool ended = false;
    DialogKeysTest::onDialog<RenameDbField>([&](RenameDbField& rename) {
        DialogKeysTest::clickEntry(rename.cb_rename_qorfields, 0);
        DialogKeysTest::clickInto(rename.tb_rename_newname);
        DialogKeysTest::press(Qt::Key_A, Qt::ControlModifier);
        DialogKeysTest::type("Zentrale");
        DialogKeysTest::click(rename.btn_rename_rename);
        TestDriver::QueueMessageBoxAnswer(IDYES);
        end(rename);
        ended = !rename.GetWidget()->isVisible();
    });
    ASSERT_TRUE(t.choose(MenuCommand::RenameFieldNames));  // Einstellungen > Felder umbenennen
    EXPECT_TRUE(ended);
    const std::vector<std::string> shown = DialogKeysTest::boxTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), GetUiText("rename_querysave"));
    EXPECT_NE(DialogKeysTest::readAll(t.renamesFile()).find("Zentrale"), std::string::npos);
}

// A new user's name typed and a right changed in the user window, then the window ended by `end`:
// the question that Close asks about unsaved changes comes; No keeps the window open, Yes closes
// it, and nothing is stored.
void userEditThenEnd(DialogKeysTest& t, void (*end)(KontaktUser&))
{
    t.start();
    TestDriver::Reset();
    const std::string storedRight = t.value("select rightallread from kontaktuser where userid = 1");
    bool keptOpen = false, ended = false;
    DialogKeysTest::onDialog<KontaktUser>([&](KontaktUser& users) {
        DialogKeysTest::clickInto(users.tb_user_username);
        DialogKeysTest::press(Qt::Key_A, Qt::ControlModifier);
        DialogKeysTest::type("Neu");
        DialogKeysTest::click(users.cb_user_rightsallread);
        TestDriver::QueueMessageBoxAnswer(IDNO);
        end(users);
        keptOpen = users.GetWidget()->isVisible();
        TestDriver::QueueMessageBoxAnswer(IDYES);
        end(users);
        ended = !users.GetWidget()->isVisible();
    });
    ASSERT_TRUE(t.choose(MenuCommand::Users));  // Einstellungen > Benutzer > Benutzer
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(ended);
    const std::string question = GetUiText("user_unsaved_close");
    EXPECT_EQ(DialogKeysTest::boxTexts(), (std::vector<std::string>{question, question}));
    t.endProgram();
    EXPECT_EQ(t.value("select count(*) from kontaktuser where username = 'Neu'"), "0");
    EXPECT_EQ(t.value("select rightallread from kontaktuser where userid = 1"), storedRight);
}

const CancelRoad kCancelRoads[] = {
    {"UserWindowByEscape",
     [](DialogKeysTest& t) { userEditThenEnd(t, [](KontaktUser&) { DialogKeysTest::press(Qt::Key_Escape); }); }},
    {"UserWindowByItsCloseBox",
     [](DialogKeysTest& t) { userEditThenEnd(t, [](KontaktUser& users) { DialogKeysTest::clickCloseBox(users); }); }},
    {"RenamingDialogByEscape",
     [](DialogKeysTest& t) { renameThenEnd(t, [](RenameDbField&) { DialogKeysTest::press(Qt::Key_Escape); }); }},
    {"RenamingDialogByItsCloseBox",
     [](DialogKeysTest& t) { renameThenEnd(t, [](RenameDbField& rename) { DialogKeysTest::clickCloseBox(rename); }); }},
    {"RightsWindowByEscape",
     [](DialogKeysTest& t) {
         t.start();
         TestDriver::Reset();
         SyncAccessRights window(*t.contact());
         window.file_name = "server.DB";
         window.probed = std::vector<tagHAccessRight>{};
         bool ended = false;
         DialogKeysTest::onDialog<SyncAccessRights>([&ended](SyncAccessRights& shown) {
             DialogKeysTest::press(Qt::Key_Escape);
             ended = !shown.GetWidget()->isVisible();
         });
         window.Create(t.contact());
         EXPECT_TRUE(ended);
         EXPECT_EQ(DialogKeysTest::boxTexts(), std::vector<std::string>{GetUiText("syncaccessrights_share")});
     }},
};

class CancelRoadTest : public DialogKeysTest, public ::testing::WithParamInterface<CancelRoad> {};

TEST_P(CancelRoadTest, DoesWhatTheCancelButtonDoes)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, CancelRoadTest, ::testing::ValuesIn(kCancelRoads),
                         [](const ::testing::TestParamInfo<CancelRoad>& info) { return info.param.name; });

// --- The focus a dialog opens with ----------------------------------------------------------------

// The question before a person is deleted opens on its chosen option, handing the history entries
// over: Space keeps that choice, Enter confirms it, and her entry goes to the default person.
TEST_F(DialogKeysTest, TheQuestionBeforeAPersonIsDeletedOpensOnItsChosenOption)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlphaWithBee());
    clickTab(PAGE_PERSON);
    clickRowShowing(dynamic_cast<WGrid*>(control(PAGE_PERSON, "grid_person")), "Bee");
    bool onTheChosenOption = false;
    onDialog<PersonReportDelete>([&onTheChosenOption](PersonReportDelete& question) {
        onTheChosenOption = hasFocus(question.rb_perrepdel_update);
        press(Qt::Key_Space);
        press(Qt::Key_Return);
    });
    click(control(PAGE_PERSON, "btn_person_delete"));
    EXPECT_TRUE(onTheChosenOption);
    contact_.reset();
    EXPECT_EQ(value("select count(*) from person where personid = 12"), "0");
    EXPECT_EQ(value("select personid from report where reportid = 7"), "11");
}

// The sort chooser of a grid without a sort order opens in the list of columns, not in the empty
// list of sort columns: Down chooses the second column, which Add makes the sort column.
TEST_F(DialogKeysTest, TheSortChooserOpensInTheListThatHasEntries)
{
    start();
    bool inTheColumns = false;
    std::string second, added;
    onDialog<GridSorting>([&](GridSorting& chooser) {
        ASSERT_EQ(chooser.lb_selected->GetCount(), 0);
        ASSERT_GT(chooser.lb_available->GetCount(), 1);
        inTheColumns = hasFocus(chooser.lb_available);
        second = chooser.lb_available->GetItemText(1);
        press(Qt::Key_Down);
        click(chooser.btn_add);
        added = chooser.lb_selected->GetItemText(0);
    });
    ASSERT_TRUE(choose(MenuCommand::PersonSorting));
    EXPECT_TRUE(inTheColumns);
    EXPECT_EQ(added, second + " ASC");
}

// A wrong old password is selected in its box, as at the login: the right one typed at once
// replaces it, Enter stores the new password, and only the one box was shown.
TEST_F(DialogKeysTest, AWrongOldPasswordIsTypedOverAtTheNextTry)
{
    start();
    TestDriver::Reset();
    const std::string storedHash = value("select password from kontaktuser where userid = 1");
    bool inTheOldPassword = false, ended = false;
    onDialog<ChangePassword>([&](ChangePassword& dialog) {
        clickInto(dialog.tb_chgpwd_oldpwd);
        type("falsch");
        press(Qt::Key_Tab);
        type("neu-pw");
        press(Qt::Key_Tab);
        type("neu-pw");
        press(Qt::Key_Return);
        inTheOldPassword = hasFocus(dialog.tb_chgpwd_oldpwd);
        type("nav-pw");  // the password the fixture logged in with
        press(Qt::Key_Return);
        ended = !dialog.GetWidget()->isVisible();
    });
    ASSERT_TRUE(choose(MenuCommand::ChangePassword));  // Einstellungen > Benutzer > Passwort ändern
    EXPECT_TRUE(inTheOldPassword);
    EXPECT_TRUE(ended);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{GetUiText("chgpwd_wrongoldpwd")});
    endProgram();
    EXPECT_NE(value("select password from kontaktuser where userid = 1"), storedHash) << "the new password is stored";
}

// The server-busy dialog opens on its default button, Retry: Enter presses it. Pictured.
TEST_F(DialogKeysTest, TheServerBusyDialogOpensOnRetry)
{
    SyncBusy busy;
    busy.local_file = program_ + "Database/qortarvo_database.DB";
    busy.server_file = program_ + "no-server/qortarvo_database.DB";
    busy.journal_directory = program_ + "Sync";
    busy.first_interval_ms = 3600000;  // no try of its own while the keys are pressed
    bool onRetry = false;
    onDialog<SyncBusy>([&onRetry](SyncBusy& dialog) {
        onRetry = hasFocus(dialog.FindControl("btn_syncbusy_retry"));
        EXPECT_TRUE(dialog.GetWidget()->grab().save(
            QString::fromStdString(testsupport::screenshotFolder() + "keys_server_busy.png")));
        press(Qt::Key_Return);
    });
    EXPECT_EQ(busy.Create(nullptr), SyncBusy::Retry);
    EXPECT_TRUE(onRetry);
}

// --- Tab in dialogs and on the record pages -----------------------------------------------------

// Tab in the sort chooser runs as the controls stand: the columns, the buttons between the lists
// from the top down, the sort columns, Save.
TEST_F(DialogKeysTest, TabInTheSortChooserFollowsTheControlsAsTheyStand)
{
    start();
    std::vector<std::string> reached, expected;
    onDialog<GridSorting>([&](GridSorting& chooser) {
        ASSERT_TRUE(hasFocus(chooser.lb_available));
        for (WControl* next : std::initializer_list<WControl*>{chooser.btn_add, chooser.btn_remove, chooser.btn_up,
                                                              chooser.btn_down, chooser.btn_asc, chooser.btn_desc,
                                                              chooser.lb_selected, chooser.btn_save,
                                                              chooser.lb_available}) {
            expected.push_back(next->GetName());
            press(Qt::Key_Tab);
            const WControl* focused = focusedControl(chooser);
            reached.push_back(focused ? focused->GetName() : "<none>");
        }
    });
    ASSERT_TRUE(choose(MenuCommand::PersonSorting));
    EXPECT_EQ(reached, expected);
}

// --- Tab on the record pages ----------------------------------------------------------------------

// Tab runs through the boxes as they stand: the birthdate and its reminder, which stand under the
// letter salutation, come right after it, and the info box below them next, before the column
// beside; the person, which stands beside the type of a history entry, comes right after the
// type; each dialling, mail and web button comes right after its box; the record arrows and the
// toolbar buttons come from left to right, row by row.
TEST_F(DialogKeysTest, TabFollowsTheBoxesAsTheyStand)
{
    // A dial program set: the dial buttons are shown beside the numbers.
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("ExtTools_TAPI_Application", "/bin/true");
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    struct Step {
        int page;
        const char* from;
        std::vector<const char*> next;
    };
    const Step steps[] = {
        {PAGE_PERSON, "tb_person_saluttext",
         {"tb_person_birthdate", "ch_person_birthdate_remind", "tb_person_info", "tb_person_phone1"}},
        {PAGE_PERSON, "tb_person_phone1",
         {"btn_person_phone1", "tb_person_phone2", "btn_person_phone2", "tb_person_fax", "tb_person_mobile",
          "btn_person_mobile", "tb_person_email", "btn_person_email"}},
        {PAGE_PERSON, "btn_person_new",
         {"btn_person_delete", "btn_person_print", "btn_person_printform", "btn_person_clipboard"}},
        {PAGE_REPORT, "cb_report_type", {"cb_report_person"}},
        {PAGE_ADDRESS, "tb_address_phone1",
         {"btn_address_phone1", "tb_address_phone2", "btn_address_phone2", "tb_address_fax", "tb_address_mobile",
          "btn_address_mobile", "tb_address_email", "btn_address_email", "tb_address_www", "btn_address_www"}},
        {PAGE_ADDRESS, "btn_address_movefirst",
         {"btn_address_moveprevious", "btn_address_movenext", "btn_address_movelast", "btn_address_new",
          "btn_address_delete", "btn_address_print", "btn_address_printform", "btn_address_clipboard",
          "btn_address_newnextaction", "btn_address_nextaction"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.from);
        clickTab(step.page);
        WControl* from = control(step.page, step.from);
        ASSERT_NE(from, nullptr);
        ASSERT_TRUE(tabTo(from));
        // Tab passes over a control the page does not offer here (the print-form button without
        // a form to print).
        std::vector<std::string> expected, reached;
        for (const char* name : step.next) {
            WControl* next = control(step.page, name);
            ASSERT_NE(next, nullptr) << name;
            if (next->GetWidget()->isVisible() && next->GetWidget()->isEnabled())
                expected.push_back(name);
        }
        for (std::size_t i = 0; i < expected.size(); ++i) {
            press(Qt::Key_Tab);
            const WControl* focused = focusedControl(*dynamic_cast<WForm*>(contact_->GetContactPage(step.page)));
            reached.push_back(focused ? focused->GetName() : "<none>");
        }
        EXPECT_EQ(reached, expected);
    }
}

// --- Menu keys ----------------------------------------------------------------------------------

// The keys of the lines: each line's Alt key, empty for a line without one.
std::vector<std::string> lineKeys(const std::vector<std::string>& texts)
{
    std::vector<std::string> keys;
    for (const std::string& text : texts)
        keys.push_back(QKeySequence::mnemonic(QString::fromStdString(text)).toString().toStdString());
    return keys;
}

// Every line has a key, and no two the same.
void expectKeysOfTheirOwn(const std::vector<std::string>& texts)
{
    const std::vector<std::string> keys = lineKeys(texts);
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_FALSE(keys[i].empty()) << texts[i];
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << ::testing::PrintToString(texts);
}

// Escape in each open menu, the innermost first.
void closeMenus()
{
    for (int open = 0; open < 5; ++open) {
        QWidget* menu = QApplication::activePopupWidget();
        if (!menu)
            return;
        QTest::keyClick(menu, Qt::Key_Escape);
        ProcessPendingEvents();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return QApplication::activePopupWidget() != menu; },
                                    testsupport::kActivationBoundMs));
    }
}

std::vector<std::string> lineTexts(QMenu* menu)
{
    std::vector<std::string> texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts.push_back(action->text().toStdString());
    return texts;
}

// In both languages, by keys alone: Alt and the file menu's key, then the import's key open the
// CSV import, whose buttons each have a key of their own; the lines of the print menu, opened by its key, each have a key of their own. Both are pictured.
TEST_F(DialogKeysTest, MenuKeysReachTheImportAndEveryPrintLine)
{
    start();
    struct Language {
        MenuCommand command;
        Qt::Key file, import, print;
    };
    for (const Language& language : {Language{MenuCommand::German, Qt::Key_D, Qt::Key_I, Qt::Key_D},
                                      Language{MenuCommand::English, Qt::Key_F, Qt::Key_I, Qt::Key_P}}) {
        const std::string suffix = language.command == MenuCommand::German ? "_de" : "_en";
        SCOPED_TRACE(suffix);
        const auto picture = [&suffix](QWidget* window, const std::string& name) {
            EXPECT_TRUE(window->grab().save(QString::fromStdString(testsupport::screenshotFolder() + name + suffix + ".png")))
                << name;
        };
        ASSERT_TRUE(choose(language.command));
        bool importOpened = false;
        std::vector<std::string> buttons;
        onDialog<ImportCSV>([&](ImportCSV& dialog) {
            importOpened = true;
            picture(dialog.GetWidget(), "keys_csv_import");
            for (WControl* button : std::initializer_list<WControl*>{
                     dialog.btn_import_selectfile, dialog.btn_import_add, dialog.btn_import_delete,
                     dialog.btn_import_load, dialog.btn_import_save, dialog.btn_import_execute, dialog.btn_import_cancel})
                buttons.push_back(button->GetText());
        });
        press(language.file, Qt::AltModifier);
        ASSERT_NE(openPopup(), nullptr);
        press(language.import);
        EXPECT_TRUE(importOpened) << "the import's key";
        expectKeysOfTheirOwn(buttons);
        closeMenus();

        press(language.file, Qt::AltModifier);
        QMenu* file = openPopup();
        ASSERT_NE(file, nullptr);
        expectKeysOfTheirOwn(lineTexts(file));
        press(language.print);
        QMenu* print = openPopup();
        ASSERT_NE(print, nullptr);
        ASSERT_NE(print, file) << "the print menu opened by its key";
        expectKeysOfTheirOwn(lineTexts(print));
        picture(print, "keys_print_menu");
        closeMenus();
    }
}

// --- Pictures ------------------------------------------------------------------------------------

// The hand-over's user list with its OK as the default button, the question before a person is
// deleted on its chosen option, the sort chooser in its list of columns, the archive settings'
// mailbox page in its first box and the handheld wizard's user page in its password box, in
// German and English.
TEST_F(DialogKeysTest, PicturesInGermanAndEnglish)
{
    std::filesystem::create_symlink(RUR_PROGRAM_DIR_BUILT "libMorlakon.so", program_ + "libMorlakon.so");
    ASSERT_TRUE(hotsync::RegisterHotSyncPath(RUR_PROGRAM_DIR_BUILT "rur.hotsync"));
    ASSERT_NO_FATAL_FAILURE(startOnAlphaWithBee());
    win::RegistryKey(contact_->GetRegistryRoot(), contact_->GetProductKey()).setText("PalmSyncUserID", "1");
    const auto picture = [](WForm& form, const std::string& name) {
        ProcessPendingEvents();
        EXPECT_TRUE(form.GetWidget()->grab().save(QString::fromStdString(testsupport::screenshotFolder() + name)))
            << name;
    };
    for (const auto& [language, suffix] : {std::pair{MenuCommand::German, "_de"}, {MenuCommand::English, "_en"}}) {
        ASSERT_TRUE(choose(language));
        clickTab(PAGE_SEARCH);  // the hand-over asks first about the search result there
        const std::string end = std::string(suffix) + ".png";
        onDialog<GrantAllSingleAdressDialog>([](GrantAllSingleAdressDialog&) { press(Qt::Key_Return); });
        onDialog<GrantAddressDialog>([&](GrantAddressDialog& grant) {
            ASSERT_TRUE(tabTo(grant.lb_users));
            press(Qt::Key_Home);
            picture(grant, "keys_hand_over_users" + end);
        });
        ASSERT_TRUE(choose(MenuCommand::HandOverAddresses));
        onDialog<GridSorting>([&](GridSorting& chooser) { picture(chooser, "keys_sort_chooser" + end); });
        ASSERT_TRUE(choose(MenuCommand::PersonSorting));
        clickTab(PAGE_PERSON);
        clickRowShowing(dynamic_cast<WGrid*>(control(PAGE_PERSON, "grid_person")), "Bee");
        onDialog<PersonReportDelete>([&](PersonReportDelete& question) {
            picture(question, "keys_person_delete" + end);
        });
        click(control(PAGE_PERSON, "btn_person_delete"));
        onDialog<EmailArchiveSettingsWizard>([&](EmailArchiveSettingsWizard& wizard) {
            if (!wizard.page1.rb_activate->GetChecked())
                press(Qt::Key_Up);  // the archive switched on
            ASSERT_TRUE(wizard.page1.rb_activate->GetChecked());
            press(Qt::Key_Return);
            ASSERT_EQ(wizard.GetActivePage(), emailsettings::kPageMailbox);
            picture(wizard, "keys_archive_mailbox_page" + end);
        });
        ASSERT_TRUE(choose(MenuCommand::EmailArchiveSettings));
        onDialog<InstallPalmSync>([&](InstallPalmSync& wizard) {
            press(Qt::Key_Return);
            ASSERT_EQ(wizard.GetActivePage(), InstallPalmSync::kPageUser);
            picture(wizard, "keys_handheld_user_page" + end);
        });
        ASSERT_TRUE(choose(MenuCommand::SyncPalm));
    }
    contact_.reset();
    EXPECT_EQ(value("select userid from address where addressid = 1"), "1") << "every picture's dialog was left";
    EXPECT_EQ(value("select count(*) from person where personid = 12"), "1");
}

}  // namespace
