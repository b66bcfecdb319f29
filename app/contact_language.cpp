// Applying a language to the main window: the UI texts, the menu bar of that language with its
// check marks and the captions of the items that name database fields, the tab captions, the
// help file and the texts of every page.
#include "app/contact.h"

#include "app/core/contact_page.h"
#include "app/debuglog/debug_log_line.h"
#include "app/ui/hmessagebox.h"
#include "app/ui/ui_text.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/files.h"

#include <cstdlib>

namespace {

constexpr int kGerman = 7;

// Menu items that name database fields take their captions from UI texts, so that they carry
// the captions the user gave those fields.
struct FieldCaption {
    int command;
    const char* tag;
};
constexpr FieldCaption kFieldCaptions[] = {
    {1057, "contact_menu_addrtype"},        {1058, "contact_menu_addrcontact"},
    {1059, "contact_menu_addrsize"},        {1060, "contact_menu_addrabc"},
    {1061, "contact_menu_addrbranch"},      {1062, "contact_menu_addrinterest"},
    {1063, "contact_menu_addrccardinstitut"}, {1065, "contact_menu_addrselfield1"},
    {1066, "contact_menu_addrselfield2"},   {1067, "contact_menu_addrselfield3"},
    {1074, "contact_menu_rank"},            {1075, "contact_menu_function"},
    {1076, "contact_menu_perselfield1"},    {1027, "contact_menu_newadress"},
    {1028, "contact_menu_mailing"},         {1029, "contact_menu_active"},
    {1030, "contact_menu_mailingonce"},
};

// Tabs 0 to 3 take their captions from UI texts; the e-mail tab keeps its design caption.
constexpr const char* kTabCaptionTags[] = {
    "contact_searchtab", "contact_addresstab", "contact_persontab", "contact_reporttab"};

void setChecked(WMenu* menu, int command, bool on)
{
    if (WMenuItem* item = menu ? menu->FindItem(command) : nullptr)
        item->SetChecked(on);
}

}  // namespace

void Contact::ApplyLanguage(WLanguageID language)
{
    language_ = language;
    const int primary = language.GetPrimaryLanguage();
    messages_.UpdateMessages(primary);

    bool global = true;
    const win::RegistryKey product(registryRoot_, productKey_);
    if (const auto value = product.text("UseGlobalSettings"))
        global = std::atoi(value->c_str()) != 0;

    WMenu* menu = primary == kGerman ? GetGermanMenu() : GetEnglishMenu();
    SetMenu(menu);
    setChecked(menu, 1033, !global);
    setChecked(menu, 1034, global);
    setChecked(menu, 1035, fontSize_ == 10);
    setChecked(menu, 1036, fontSize_ == 8);
    for (const FieldCaption& caption : kFieldCaptions) {
        if (WMenuItem* item = menu->FindItem(caption.command))
            item->SetText(GetUiText(caption.tag));
    }
    WriteDebugLog(primary == kGerman ? "Contact::Contact_Create - Language = German"
                                     : "Contact::Contact_Create - Language = English",
                  debuglog::kTrace);
    if (primary != kGerman && product.exists() && registryWritable_)
        product.setText("AddressDefaultPrintTemplate", "Address");

    if (WTabControl* tabs = GetTabControl()) {
        for (int i = 0; i < 4 && i < tabs->GetTabCount(); ++i)
            tabs->SetTabText(i, GetUiText(kTabCaptionTags[i]));
    }

    const std::string helpFile = programDirectory_ + GetUiText("contact_helpfilename");
    if (win::pathExists(helpFile))
        helpFile_ = helpFile;
    else
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText("contact_nohelpfile"));

    // The form-printer templates join the menu with printing.
    AddSplashMessage(GetUiText("contact_initqorform"));
    AddSplashMessage(GetUiText("contact_language_splash"));

    for (int index : {PAGE_SEARCH, PAGE_ADDRESS, PAGE_PERSON, PAGE_REPORT, PAGE_EMAIL}) {
        if (ContactPage* page = GetContactPage(index))
            page->UpdateLanguageText(primary);
    }
}
