// A fresh installation as the build lays it out (the form printer with its templates and
// pictures, the handheld's sync driver with its conduit manager and the conduit beside the main
// program), started from an empty registry: the main program registers the form printer and the
// sync driver itself, so the Form Printing menu lists the forms, the address page shows its
// form-print button, and the handheld wizard finds its conduit manager. The test sets no
// registry value.
#include "app/contact.h"
#include "app/tests/contact_fixture.h"
#include "base/core/contact_page.h"
#include "conduit/hotsync/registrations.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"
#include "printforms/core/form_install.h"
#include "printforms/core/form_registry.h"
#include "printforms/start/form_templates.h"
#include "records/address/address_form.h"
#include "syncctl/palmsync/install_palm_sync.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class ShippedInstallationTest : public testsupport::ContactTest {
protected:
    void layOutProgramFolder() override
    {
        fs::copy(RUR_PROGRAM_DIR_BUILT "templates", program_ + "templates", fs::copy_options::recursive);
        for (const char* file : {"rur.form", "rur.hotsync", "libCondMgr.so", "libMorlakon.so"})
            fs::create_symlink(RUR_PROGRAM_DIR_BUILT + std::string(file), program_ + file);
    }

    // The menu item of that text anywhere in the menu bar; null when there is none.
    static WMenuItem* findText(WMenuItem* item, const std::string& text)
    {
        for (int i = 0; item && i < item->GetItemCount(); ++i) {
            WMenuItem* child = item->GetItem(i);
            if (child->GetText() == text)
                return child;
            if (WMenuItem* found = findText(child, text))
                return found;
        }
        return nullptr;
    }
    WMenuItem* menuItem(const std::string& text) const
    {
        WMenu* menu = contact_->GetMenu();
        for (int i = 0; menu && i < menu->GetItemCount(); ++i)
            if (WMenuItem* found = findText(menu->GetItem(i), text))
                return found;
        return nullptr;
    }
};

TEST_F(ShippedInstallationTest, TheStartRegistersTheFormPrinterSoMenuAndButtonOfferTheForms)
{
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    EXPECT_EQ(win::RegistryKey(win::Hive::LocalMachine, formcore::kFormRegistryKey).text(formcore::kAppPathValue),
              dir_.path() + "program");
    for (const char* form : {"Standard", formstart::kDefaultFormName})
        EXPECT_NE(menuItem(form), nullptr) << form << " is not in the Form Printing menu";
    contact_->GetTabControl()->SetSelected(PAGE_ADDRESS);
    ProcessPendingEvents();
    auto* address = dynamic_cast<AddressForm*>(contact_->GetContactPage(PAGE_ADDRESS));
    ASSERT_NE(address, nullptr);
    WControl* button = address->FindControl("btn_address_printform");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsVisible());
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_EQ(address->GetPrintFormTemplate(), formstart::kDefaultFormName);
}

TEST_F(ShippedInstallationTest, TheStartRegistersTheSyncDriverSoTheHandheldWizardFindsItsConduitManager)
{
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    EXPECT_EQ(win::RegistryKey(win::Hive::CurrentUser, hotsync::kDesktopCoreKey).text(hotsync::kHotSyncPathValue),
              program_ + "rur.hotsync");
    TestDriver::Reset();
    bool found = false, shown = false;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* wizard = dynamic_cast<InstallPalmSync*>(dialog);
        if (wizard == nullptr) {
            dialog->EndDialog(0);
            return;
        }
        ProcessPendingEvents();
        shown = wizard->GetActivePage() == InstallPalmSync::kPageChoice;
        found = wizard->IsConduitManagerLoaded();
        TestDriver::PressWizardButton(wizard, WWizardButton::Cancel);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::SyncPalm)));
    ProcessPendingEvents();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(found) << "the wizard did not load " << program_ << "libCondMgr.so";
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

}  // namespace
