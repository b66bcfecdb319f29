// Applying a language to the main window: the UI texts, the menu bar of that language with its
// check marks and the captions of the items that name database fields, the tab captions, the
// help file, the texts of every page and the order texts sort in.
#include "app/contact.h"

#include "base/core/contact_page.h"
#include "base/debuglog/debug_log_line.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/data/text_collation.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/files.h"
#include "tools/print/core/print_templates.h"

#include <cstdlib>

namespace {

constexpr int kGerman = 7;

// Menu items that name database fields take their captions from UI texts, so that they carry
// the captions the user gave those fields.
struct FieldCaption {
    MenuCommand command;
    const char* tag;
};
constexpr FieldCaption kFieldCaptions[] = {
    {MenuCommand::AddressTypes, "contact_menu_addrtype"},
    {MenuCommand::ContactTypes, "contact_menu_addrcontact"},
    {MenuCommand::CompanySizes, "contact_menu_addrsize"},
    {MenuCommand::AbcGrouping, "contact_menu_addrabc"},
    {MenuCommand::BusinessTypes, "contact_menu_addrbranch"},
    {MenuCommand::Interests, "contact_menu_addrinterest"},
    {MenuCommand::CreditCardInstitutes, "contact_menu_addrccardinstitut"},
    {MenuCommand::AddressFreeField1, "contact_menu_addrselfield1"},
    {MenuCommand::AddressFreeField2, "contact_menu_addrselfield2"},
    {MenuCommand::AddressFreeField3, "contact_menu_addrselfield3"},
    {MenuCommand::Ranks, "contact_menu_rank"},
    {MenuCommand::Functions, "contact_menu_function"},
    {MenuCommand::PersonFreeField1, "contact_menu_perselfield1"},
    {MenuCommand::StatusNewAddress, "contact_menu_newadress"},
    {MenuCommand::StatusGeneralMailing, "contact_menu_mailing"},
    {MenuCommand::StatusCurrentlyProcessing, "contact_menu_active"},
    {MenuCommand::StatusMailingOnce, "contact_menu_mailingonce"},
};

// Tabs 0 to 3 take their captions from UI texts; the e-mail tab keeps its design caption.
constexpr const char* kTabCaptionTags[] = {
    "contact_searchtab", "contact_addresstab", "contact_persontab", "contact_reporttab"};

void setChecked(WMenu* menu, MenuCommand command, bool on)
{
    if (WMenuItem* item = menu ? menu->FindItem(MenuId(command)) : nullptr)
        item->SetChecked(on);
}

}  // namespace

void Contact::ApplyLanguage(WLanguageID language)
{
    language_ = language;
    const int primary = language.GetPrimaryLanguage();
    // Every later sort of texts, in the database and in the grids, follows the language.
    data::SetTextCollationLanguage(primary);
    messages_.UpdateMessages(primary);
    // Qt's own dialogs and standard buttons speak the same language.
    if (!SetToolkitLanguage(primary))
        WriteDebugLog("Contact::ApplyLanguage - Qt's translations are not installed; its own dialogs stay English",
                      debuglog::kWarning);

    bool global = true;
    const win::RegistryKey product(registryRoot_, productKey_);
    if (const auto value = product.text("UseGlobalSettings"))
        global = std::atoi(value->c_str()) != 0;

    WMenu* menu = primary == kGerman ? GetGermanMenu() : GetEnglishMenu();
    SetMenu(menu);
    setChecked(menu, MenuCommand::UsePersonalSettings, !global);
    setChecked(menu, MenuCommand::UseGlobalSettings, global);
    setChecked(menu, MenuCommand::LargeFont, fontSize_ == 10);
    setChecked(menu, MenuCommand::NormalFont, fontSize_ == 8);
    for (const FieldCaption& caption : kFieldCaptions) {
        if (WMenuItem* item = menu->FindItem(MenuId(caption.command)))
            item->SetText(GetUiText(caption.tag));
    }
    WriteDebugLog(primary == kGerman ? "Contact::Contact_Create - Language = German"
                                     : "Contact::Contact_Create - Language = English",
                  debuglog::kTrace);
    if (product.exists() && registryWritable_) {
        if (primary != kGerman)
            product.setText("AddressDefaultPrintTemplate", "Address");
        // Every print of the pages and lists works from the start: a print that names no
        // template yet, or the other language's shipped one, gets this language's shipped one.
        if (!printcore::WriteMissingDefaultTemplates(product, primary))
            WriteDebugLog("Contact::ApplyLanguage - the default print templates could not be written", debuglog::kWarning);
    }

    if (WTabControl* tabs = GetTabControl()) {
        for (int i = 0; i < 4 && i < tabs->GetTabCount(); ++i)
            tabs->SetTabText(i, GetUiText(kTabCaptionTags[i]));
    }

    const std::string helpFile = programDirectory_ + GetUiText("contact_helpfilename");
    if (win::pathExists(helpFile))
        helpFile_ = helpFile;
    else
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText("contact_nohelpfile") + "\r\n" + helpFile);

    // The form printer's templates fill the "Form Printing" popup of this language's menu, and
    // the record pages below build their print-form buttons from them.
    AddSplashMessage(GetUiText("contact_initqorform"));
    PrintForm_ScanTemplates();
    AddSplashMessage(GetUiText("contact_language_splash"));

    for (int index : {PAGE_SEARCH, PAGE_ADDRESS, PAGE_PERSON, PAGE_REPORT, PAGE_EMAIL}) {
        if (ContactPage* page = CreatedContactPage(index))
            page->UpdateLanguageText(primary);
    }
    // The print popup holds the daily print; the templates of this language go above it.
    for (int i = 0; menu && i < menu->GetItemCount(); ++i) {
        WMenuItem* file = menu->GetItem(i);
        for (int j = 0; file && j < file->GetItemCount(); ++j) {
            WMenuItem* print = file->GetItem(j);
            if (print->IsPopup() && print->FindItem(MenuId(MenuCommand::DailyReports)))
                UpdatePrintTemplateList(print);
        }
    }
}
