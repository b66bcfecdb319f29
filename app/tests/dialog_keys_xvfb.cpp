// Keys in dialogs and record pages, pressed as the window system delivers them on an X server:
// Escape and the close box do what a dialog's cancel button does (the renaming dialog's question
// before its renames are dropped, the rights window's closing note); a dialog opens on the chosen
// option of its options and in the list that has entries; Tab follows the boxes as they stand on
// the person and history pages. The windows whose look changed are pictured in German and English
// in the screenshot folder. What the keys did is read back from the database and the files once
// the program has ended. Runs under xvfb-run (app/CMakeLists.txt).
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
#include "tests/support/screenshot_folder.h"
#include "tools/settings/rename_db_field.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

    Contact* contact() { return contact_.get(); }

    // The texts of the boxes shown since the last reset.
    static std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    // The close box of the window, as the window system reports its click.
    static void clickCloseBox(WForm& form)
    {
        form.GetWidget()->windowHandle()->close();
        ProcessPendingEvents();
    }
    // Alpha with Bee, its second person, the current record.
    void startOnAlphaWithBee()
    {
        execute(testsupport::kTwoBerlinAddresses);
        execute(kSecondPerson);
        ASSERT_NO_FATAL_FAILURE(startOnBerlin());
        ASSERT_EQ(contact_->GetAddressId(), 1);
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

const CancelRoad kCancelRoads[] = {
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

// --- Tab on the record pages ----------------------------------------------------------------------

// Tab runs through the boxes as they stand: the birthdate and its reminder, which stand under the
// letter salutation, come right after it; the person, which stands beside the type of a history
// entry, comes right after the type.
TEST_F(DialogKeysTest, TabFollowsTheBoxesAsTheyStand)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    struct Step {
        int page;
        const char* from;
        std::vector<const char*> next;
    };
    const Step steps[] = {
        {PAGE_PERSON, "tb_person_saluttext", {"tb_person_birthdate", "ch_person_birthdate_remind"}},
        {PAGE_REPORT, "cb_report_type", {"cb_report_person"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.from);
        clickTab(step.page);
        WControl* from = control(step.page, step.from);
        ASSERT_NE(from, nullptr);
        ASSERT_TRUE(tabTo(from));
        for (const char* name : step.next) {
            press(Qt::Key_Tab);
            EXPECT_TRUE(hasFocus(control(step.page, name))) << name;
        }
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
