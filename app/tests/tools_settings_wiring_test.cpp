// The tools and settings as the main window runs them: a field caption renamed through the menu
// shows on the address page and in the search grid after a restart, the telephony settings show
// and hide the dial buttons of both record pages, the attachment settings reach the product key,
// and the person page copies the person's address block in its layouts and both languages.
#include "app/contact.h"
#include "app/tests/contact_fixture.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wclipboard.h"
#include "platform/forms/wevent.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "records/address/address_form.h"
#include "records/person/person_form.h"
#include "search/search_form.h"
#include "tools/settings/copy_clipboard_settings.h"
#include "tools/settings/external_tools_settings.h"
#include "tools/settings/rename_db_field.h"
#include "tools/settings/report_config_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::ContactTest;

// Plays a user at the main window: each test queues a script for the dialog it expects, chooses
// the menu command that opens it, then reads the outcome from page controls, the search grid, the
// registry or the clipboard. The script has to be queued before the command, since the dialog is
// answered while the command runs. Three of the tests first store one Berlin address and search
// for it, so that the record pages have an address and a person to show.
win::RegistryKey productKey()
{
    return win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
}

class ToolsSettingsWiring : public ContactTest {
protected:
    // Asks the window anew at each call, because the rename test replaces contact_ and an earlier
    // page pointer would dangle. The cast gives null when the page is of another type.
    SearchForm* searchPage() { return dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH)); }
    AddressForm* addressPage() { return dynamic_cast<AddressForm*>(contact_->GetContactPage(PAGE_ADDRESS)); }
    PersonForm* personPage() { return dynamic_cast<PersonForm*>(contact_->GetContactPage(PAGE_PERSON)); }

    // Must run before startAndSearch, whose search for Berlin is meant to find this row. Street
    // and post box carry different codes, 10115 and 10001, so a copied block shows which of the
    // two was used.
    void addSampleAddress()
    {
        execute("insert into address (addressid, userid, groupid, companyname, street, zip_street, city, postbox,"
                " zip_postbox) values (1, 1, 1, 'Alpha GmbH', 'Hauptstr. 1', '10115', 'Berlin', '12 34', '10001');"
                "insert into person (personid, addressid, defaultperson, firstname, surname, fax, phone1)"
                " values (11, 1, 1, 'Eva', 'Ant', '030 123', '030 1')");
    }

    // Logs in, shows the window in German and finds the addresses in Berlin.
    void startAndSearch()
    {
        createLoggedIn();
        contact_->Show();
        ProcessPendingEvents();
        // The expected captions and address blocks are German ones, such as "Fax:" and "Postfach",
        // so the language is set here and not left to the default.
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::German)));
        ProcessPendingEvents();
        // A failed ASSERT leaves only this helper, not the test that called it; callers therefore
        // check HasFatalFailure before they go on.
        ASSERT_NE(searchPage(), nullptr);
        TestDriver::SetText(searchPage()->tb_search_city, "Berlin");
        ASSERT_TRUE(TestDriver::Click(searchPage()->btn_search_search));
        searchPage()->MoveFirst();
    }

    // Compares whole titles, so "Telefax" does not count as "Fax". Without a grid the answer is
    // false, which is why the absence of "Fax" is checked beside the presence of "Telefax".
    bool gridHasColumn(const std::string& title)
    {
        WGrid* grid = searchPage()->grid_search_address;
        for (int c = 0; grid && c < grid->GetColumnCount(); ++c)
            if (grid->GetColumnTitle(c) == title)
                return true;
        return false;
    }

    // True only when all three buttons are visible; the first hidden one ends the lookups. With
    // the prefix "address" the first name looked up is "btn_address_phone1".
    bool dialButtonsShown(WForm* page, const char* prefix)
    {
        bool shown = true;
        for (const char* name : {"phone1", "phone2", "mobile"})
            shown = shown && page->FindControl(std::string("btn_") + prefix + "_" + name)->IsVisible();
        return shown;
    }
};

TEST_F(ToolsSettingsWiring, ARenamedCaptionShowsOnTheAddressPageAndInTheSearchGridAfterARestart)
{
    addSampleAddress();
    startAndSearch();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(gridHasColumn("Fax"));
    // Lets the count of one message box below cover the rename alone.
    TestDriver::Reset();
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto& rename = *static_cast<RenameDbField*>(dialog);
        // The entry is picked by its index, looked up through the caption still in force.
        TestDriver::PickComboEntry(rename.cb_rename_qorfields, rename.cb_rename_qorfields->FindText("Fax"));
        TestDriver::SetText(rename.tb_rename_newname, "Telefax");
        TestDriver::Click(rename.btn_rename_rename);
        TestDriver::Click(rename.btn_rename_ok);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::RenameFieldNames)));
    ProcessPendingEvents();
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetUiText("contact_inforestore"));
    // Until the restart the texts stay as they were.
    EXPECT_EQ(addressPage()->FindControl("lbl_address_fax")->GetText(), "Fax:");
    // Destroying the window and building a new one stands for the restart. The file is checked in
    // between, so the new name is known to be on disk before the second window starts.
    contact_.reset();
    ASSERT_TRUE(std::filesystem::exists(program_ + "Database/RenameFields.INI"));

    contact_ = std::make_unique<Contact>();
    startAndSearch();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(gridHasColumn("Telefax"));
    EXPECT_FALSE(gridHasColumn("Fax"));
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_ADDRESS));
    // The label adds a colon to the caption, while the grid title is the bare "Telefax".
    EXPECT_EQ(addressPage()->FindControl("lbl_address_fax")->GetText(), "Telefax:");
}

TEST_F(ToolsSettingsWiring, TelephonySettingsShowAndHideTheDialButtonsOfBothPages)
{
    addSampleAddress();
    startAndSearch();
    if (HasFatalFailure())
        return;
    // The starting state: the buttons are hidden although the sample person has a phone number,
    // because no dial program is set yet.
    EXPECT_FALSE(dialButtonsShown(addressPage(), "address"));
    EXPECT_FALSE(dialButtonsShown(personPage(), "person"));

    const std::string program = program_ + "dialler";
    // An empty file is enough, as the test never dials; it only makes the path entered in the
    // dialog exist.
    testsupport::writeFile(program, "");
    TestDriver::QueueDialogScript([&program](WDialog* dialog) {
        auto& settings = *static_cast<ExternalToolsSettings*>(dialog);
        TestDriver::SetText(settings.tb_applicationname, program);
        TestDriver::SetText(settings.tb_applicationparameters, "--call %field%");
        TestDriver::Click(settings.btn_ok);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::Telephony)));
    ProcessPendingEvents();
    EXPECT_EQ(productKey().text("ExtTools_TAPI_Application"), program);
    // The placeholder is stored in quotes: --call %field% as typed becomes --call "%field%".
    EXPECT_EQ(productKey().text("ExtTools_TAPI_Parameters"), "--call \"%field%\"");
    EXPECT_TRUE(dialButtonsShown(addressPage(), "address"));
    EXPECT_TRUE(dialButtonsShown(personPage(), "person"));

    TestDriver::QueueDialogScript([](WDialog* dialog) {
        TestDriver::Click(static_cast<ExternalToolsSettings*>(dialog)->btn_delete);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::Telephony)));
    ProcessPendingEvents();
    // The value has to be gone, not merely empty: text() gives an optional, and one holding an
    // empty string would still count as true.
    EXPECT_FALSE(productKey().text("ExtTools_TAPI_Application"));
    EXPECT_FALSE(dialButtonsShown(addressPage(), "address"));
    EXPECT_FALSE(dialButtonsShown(personPage(), "person"));
}

TEST_F(ToolsSettingsWiring, TheAttachmentSettingsCommandWritesTheProductKey)
{
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto& settings = *static_cast<ReportConfigFile*>(dialog);
        TestDriver::PickComboEntry(settings.cb_reportconf_maxsize, 0);
        // Despite the cb_ prefix it shares with the combo box, this control is clicked to confirm
        // the dialog.
        TestDriver::Click(settings.cb_reportconf_ok);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::FileAttachSettings)));
    ProcessPendingEvents();
    EXPECT_EQ(productKey().text("FileAttachDefaultMode"), "1");
    EXPECT_EQ(productKey().text("FileAttachSizeError"), "10240");
    EXPECT_EQ(productKey().text("FileAttachAdminMode"), "0");
    EXPECT_TRUE(contact_->GetPopups().empty());
}

TEST_F(ToolsSettingsWiring, ThePersonPageCopiesTheAddressBlockInEachLayoutAndLanguage)
{
    addSampleAddress();
    startAndSearch();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_PERSON));
    ProcessPendingEvents();
    PersonForm* page = personPage();
    ASSERT_EQ(contact_->GetPersonId(), 11);
    WControl* button = page->FindControl("btn_person_clipboard");
    WPopupMenu* menu = page->GetPopupMenu("ID_PersonForm_menu_person_copyclipboard");
    ASSERT_NE(menu, nullptr);
    // Item 0 stands for the button, which copies the default layout; other numbers are menu item
    // ids. The menu choice is checked with EXPECT because ASSERT cannot be used in a lambda that
    // returns a value.
    const auto copy = [&](int item) {
        if (item == 0)
            TestDriver::Click(button);
        else
            EXPECT_TRUE(TestDriver::ChooseMenuItem(menu->FindItem(item)));
        ProcessPendingEvents();
        return GetClipboardText();
    };

    // German, without a stored default: the street layout.
    EXPECT_EQ(copy(0), "Alpha GmbH\r\nEva Ant\r\nHauptstr. 1\r\n10115 Berlin\r\n");
    // The post box layout takes its own code, 10001, in place of the street's 10115.
    EXPECT_EQ(copy(10001), "Alpha GmbH\r\nEva Ant\r\nPostfach 12 34\r\n10001 Berlin\r\n");
    // The settings command stores the fax layout, which the button then copies.
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto& settings = *static_cast<CopyClipboardSettings*>(dialog);
        TestDriver::Click(settings.rb_clipboard_fax);
        TestDriver::Click(settings.btn_clipboard_ok);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuItem(menu->FindItem(10004)));
    ProcessPendingEvents();
    // The default is kept under the window's settings key, not the product key. The stored 3
    // belongs to the third layout item, 10002.
    EXPECT_EQ(win::RegistryKey(contact_->GetRegistryRoot(), contact_->GetSettingsKey()).text("CopyClipboardDefault"), "3");
    EXPECT_EQ(copy(0), "Alpha GmbH\r\nEva Ant\r\n\r\nFax: 030 123\r\n");
    // The menu marks the stored default when it opens.
    menu->FireEvent(WEvent::PopupMenuInit);
    // The marks exclude each other: with 3 stored, only the third of these items may be checked.
    EXPECT_FALSE(menu->FindItem(10000)->GetChecked());
    EXPECT_FALSE(menu->FindItem(10001)->GetChecked());
    EXPECT_TRUE(menu->FindItem(10002)->GetChecked());

    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::English)));
    ProcessPendingEvents();
    // The English block differs in more than words: a space precedes the person's name, an empty
    // line precedes the city, and the code follows it, as in "Berlin, 10115".
    EXPECT_EQ(copy(10000), "Alpha GmbH\r\n Eva Ant\r\nHauptstr. 1\r\n\r\nBerlin, 10115\r\n");
    EXPECT_EQ(copy(10001), "Alpha GmbH\r\n Eva Ant\r\nPO-Box 12 34\r\n\r\nBerlin, 10001\r\n");
    // The stored fax default outlasts the change of language.
    EXPECT_EQ(copy(0), "Alpha GmbH\r\n Eva Ant\r\n\r\nFax: 030 123\r\n");
}

}  // namespace
