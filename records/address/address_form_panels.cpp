// The address page's language texts, popup menus and more-fields panels: the captions and tool
// tips of the chosen language, the menus of that language on the lists and labels, the panel
// shown in the more-fields area, and the field numbers the popup menus act on.
#include "records/address/address_form.h"

#include "base/core/contact_services.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wgraphics.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wlabelfit.h"
#include "platform/win/registry.h"
#include "records/address/address_page_fields.h"
#include "records/address/admin/list_commands.h"
#include "records/address/core/default_country.h"
#include "records/address/core/next_action_watch.h"

namespace {

// Switches the address page to a language and carries out the commands of its popup menus.
// UpdateLanguageText drives the switch: it reads the stored settings, attaches the menus, sets the
// texts and shows the chosen panel, in an order that matters because ShowMoreFields uses the
// rename menu that AttachLanguageMenus picked. Many controls share one menu, so Field_ContextMenu
// first notes the field in popup_caller, and the edit and rename commands read it from there. The
// branch order and the panel number live in sortBranchByName_ and moreFieldsPanel_.
constexpr int kLanguageGerman = 7;
constexpr int kLevelError = 1;

// A null window is skipped, so callers can pass controls the page may not have.
void setCaption(WWindow* window, const std::string& tag)
{
    if (window)
        window->SetText(GetUiText(tag));
}

void setTip(WWindow* window, const std::string& tag)
{
    if (window)
        window->SetToolTip(GetUiText(tag));
}

}  // namespace

// Has to run before a menu command, since it is the step that records which field the shared menu
// was opened on.
bool AddressForm::Field_ContextMenu(WObject* source, WEventData*)
{
    // The panel number is passed along with the control's name, so the answer can depend on the
    // panel shown at this moment.
    popup_caller = addresspage::ContextMenuField(source->GetName(), moreFieldsPanel_);
    const bool renameable = hooks_.isFieldRenameable && hooks_.isFieldRenameable(popup_caller);
    // The rename item is set in the menus of both languages, so it does not matter which one is
    // attached. Without the isFieldRenameable hook the item is disabled.
    for (WPopupMenu* menu : {menu_GerEditList.get(), menu_EngEditList.get()})
        if (WMenuItem* rename = menu ? menu->FindItem(10001) : nullptr)
            rename->Enable(renameable);
    return false;  // the control's own popup menu opens
}

// Opens the editor of the list whose combo box opened the menu; a field without a list is
// logged. The field number is used up either way.
bool AddressForm::EngEditList_EditList_Click(WObject*, WEventData*)
{
    // The menu item itself does not say which combo box it was opened on; popup_caller does, as
    // set by Field_ContextMenu.
    const std::optional<addressadmin::LookupList> list = addressadmin::LookupListOfField(popup_caller);
    if (!list)
        WriteLog(addressadmin::IllegalPopupCallerLine(popup_caller), kLevelError);
    else if (!hooks_.editList)
        LogNotAvailable(addressadmin::ListCommandName(*list), "the list editor");
    else
        hooks_.editList(popup_caller);
    popup_caller = 0;
    return false;
}

// Hands over the field noted by Field_ContextMenu and, unlike the list command, leaves
// popup_caller as it is.
bool AddressForm::RenameField_Click(WObject*, WEventData*)
{
    if (hooks_.renameField)
        hooks_.renameField(popup_caller);
    else
        LogNotAvailable("AddressForm::RenameField_Click", "renaming a field");
    return false;
}

bool AddressForm::SortBranch_Click(WObject* source, WEventData*)
{
    auto* item = dynamic_cast<WMenuItem*>(source);
    if (!item)
        return false;
    // Item 10004 asks for the order by name; another id, such as 10003, gives the order by number.
    SortBranch(item->GetId() == 10004);
    return false;
}

// Re-reads the branch list in the chosen order, stores the order as SortBranch in the settings
// key (left as it was when the key cannot be opened) and moves the check mark in both menus.
void AddressForm::SortBranch(bool byName)
{
    sortBranchByName_ = byName;
    // The query is closed before its statement is replaced. The new statement is built from the
    // current one, so the query must already hold its text from SetUpQueries.
    query_address_branch.Close();
    query_address_branch.SetSQL(addressadmin::BranchListStatement(query_address_branch.GetSQL(), byName));
    // The bound lists are refilled only when the query opens again; the setting and the check
    // marks below change even if it does not.
    if (query_address_branch.Open())
        FillBoundLists(this, query_address_branch);
    Refresh();
    const win::RegistryKey settings(services_.GetRegistryRoot(), services_.GetSettingsKey());
    if (settings.exists())
        settings.setText("SortBranch", addressadmin::SortBranchValue(byName));
    // Both languages' menus are kept in step, and exactly one of the two items is checked: with
    // byName true, 10003 is cleared and 10004 is checked.
    for (WPopupMenu* menu : {menu_GerEditBranch.get(), menu_EngEditBranch.get()}) {
        if (!menu)
            continue;
        if (WMenuItem* byNumber = menu->FindItem(10003))
            byNumber->SetChecked(!byName);
        if (WMenuItem* byNameItem = menu->FindItem(10004))
            byNameItem->SetChecked(byName);
    }
}

bool AddressForm::MoreFields_Click(WObject* source, WEventData*)
{
    // Item ids count from 10000 and panels from 1, so item 10000 shows panel 1 and item 10003
    // shows panel 4.
    if (auto* item = dynamic_cast<WMenuItem*>(source))
        ShowMoreFields(item->GetId() - 10000 + 1);
    return false;
}

bool AddressForm::btn_address_morefields_Click(WObject*, WEventData*)
{
    // A plain click opens the same menu as a context click would, namely the one
    // AttachLanguageMenus put on the button.
    if (btn_address_morefields)
        btn_address_morefields->OpenContextMenu();
    return false;
}

void AddressForm::UpdateLanguageText(int primaryLanguage)
{
    // Stored first because AttachLanguageMenus chooses the menus by languageId_.
    languageId_ = primaryLanguage;
    const win::RegistryKey settings(services_.GetRegistryRoot(), services_.GetSettingsKey());
    // If the key cannot be opened or a value is absent, the member concerned keeps its present
    // value.
    if (settings.exists()) {
        defaultCountry_ = addresscore::ReadDefaultCountryCode(settings);
        // A stored number other than 0 means the order by name.
        if (const std::optional<std::string> sort = settings.text("SortBranch"))
            sortBranchByName_ = addresspage::SettingNumber(*sort) != 0;
        if (const std::optional<std::string> panel = settings.text("MoreFieldsSetting"))
            moreFieldsPanel_ = addresspage::SettingNumber(*panel);
    }
    // This must come before ShowMoreFields, which would otherwise put the previous language's
    // rename menu on the panel label.
    AttachLanguageMenus();
    SetLanguageTexts();
    // A renamed field's caption may need more room than its label was made with.
    FitLabelsBesideFields(*this);
    // The statement from SetUpQueries already orders by BRANCHID, so only the order by name needs
    // the list read again.
    if (sortBranchByName_)
        SortBranch(true);
    // The stored number may lie outside the known panels; ShowMoreFields logs that case and leaves
    // the area empty.
    ShowMoreFields(moreFieldsPanel_);
    // The address shown again: its dates as the new language writes them.
    if (services_.GetAddressId() != 0 && query_address_display.IsOpen())
        Refresh();
    if (nextActionWatch_) {
        // The watch gets its new texts before it is woken, so that its next round can use them.
        nextActionWatch_->SetTexts(GetUiText("address_nextaction_status"),
                                   GetUiText("address_nextaction_for"), primaryLanguage);
        WakeNextActionWatch();
    }
    PrintForm_Init();
}

void AddressForm::AttachLanguageMenus()
{
    // Only language 7 gets the German menus; every other language gets the English ones.
    const bool german = languageId_ == kLanguageGerman;
    WPopupMenu* editList = german ? menu_GerEditList.get() : menu_EngEditList.get();
    WPopupMenu* editBranch = german ? menu_GerEditBranch.get() : menu_EngEditBranch.get();
    WPopupMenu* moreFields = german ? menu_GerMoreFields.get() : menu_EngMoreFields.get();
    // Kept in a member because ShowMoreFields needs it again each time the panel changes.
    renameMenu_ = german ? menu_GerRenameField.get() : menu_EngRenameField.get();

    if (btn_address_morefields)
        btn_address_morefields->SetContextMenu(moreFields);
    // All these combo boxes share one menu object, which is why the edit command depends on
    // popup_caller.
    for (WComboBox* combo : {cb_address_title, cb_address_salutation, cb_address_LKZ, cb_address_type,
                             cb_address_category, cb_address_companysize, cb_address_interest1, cb_address_interest2,
                             cb_address_abc, cb_address_area, cb_address_ccard_institut, cb_address_selfield1,
                             cb_address_selfield2, cb_address_selfield3})
        if (combo)
            combo->SetContextMenu(editList);
    if (cb_address_branch)
        cb_address_branch->SetContextMenu(editBranch);
    // A control whose field cannot be renamed gets a null menu, which also removes a rename menu
    // attached by an earlier call.
    for (const auto& [name, field] : addresspage::RenameFieldControls())
        if (WControl* control = FindControl(name))
            control->SetContextMenu(hooks_.isFieldRenameable && hooks_.isFieldRenameable(field) ? renameMenu_
                                                                                               : nullptr);
    // Items 10003 and 10004 open panels 4 and 5, and take their texts from the address_addfield1
    // and address_addfield2 entries instead of keeping a fixed wording.
    if (moreFields) {
        if (WMenuItem* fourth = moreFields->FindItem(10003))
            fourth->SetText(GetUiText("address_addfield1"));
        if (WMenuItem* fifth = moreFields->FindItem(10004))
            fifth->SetText(GetUiText("address_addfield2"));
    }
    // Sets the check marks here too, because SortBranch, which also sets them, is not called
    // during a language change when the order is by number.
    for (WPopupMenu* menu : {menu_GerEditBranch.get(), menu_EngEditBranch.get()}) {
        if (WMenuItem* byNumber = menu ? menu->FindItem(10003) : nullptr)
            byNumber->SetChecked(!sortBranchByName_);
        if (WMenuItem* byName = menu ? menu->FindItem(10004) : nullptr)
            byName->SetChecked(sortBranchByName_);
    }
}

void AddressForm::SetLanguageTexts()
{
    for (WControl* control : GetControls()) {
        const std::string& name = control->GetName();
        // This label's caption depends on the panel shown, so it is left to ShowMoreFields.
        if (name == "lbl_address_morefields")
            continue;
        // The text tag is derived from the control's name; a control for which no tag results
        // keeps the text it has.
        const std::string tag = addresspage::CaptionTag(name);
        if (!tag.empty())
            control->SetText(GetUiText(tag));
    }
    // Controls in this table may be null, as setTip skips them. The three dial buttons share one
    // text.
    const std::pair<WWindow*, const char*> tips[] = {
        {btn_address_ccard_check, "address_ccard_check_tip"},
        {btn_address_clipboard, "address_clipboard_tip"},
        {btn_address_delete, "address_delete_tip"},
        {btn_address_email, "address_email_tip"},
        {btn_address_morefields, "address_morefields_tip"},
        {btn_address_movefirst, "address_movefirst_tip"},
        {btn_address_movenext, "address_movenext_tip"},
        {btn_address_movelast, "address_movelast_tip"},
        {btn_address_moveprevious, "address_moveprevious_tip"},
        {btn_address_nextaction, "address_nextaction_status_tip"},
        {btn_address_new, "address_new_tip"},
        {btn_address_newnextaction, "address_newnextaction_tip"},
        {btn_address_setowner, "address_ownership_tip"},
        {btn_address_www, "address_www_tip"},
        {btn_address_print, "address_print_tip"},
        {btn_address_printform, "address_printform_tip"},
        {btn_address_phone1, "address_dial_tip"},
        {btn_address_phone2, "address_dial_tip"},
        {btn_address_mobile, "address_dial_tip"},
        {ch_address_private, "address_private_tip"},
        {tb_address_vatno, "address_vatno_tip"},
    };
    for (const auto& [window, tag] : tips)
        setTip(window, tag);
    setCaption(btn_address_morefields, "address_morefields");
    setCaption(btn_address_setowner, "address_ownership");
    // Item 10003 is not in the table and keeps its text; an id the menu does not have is passed
    // over.
    if (WPopupMenu* menu = menu_address_copyclipboard.get()) {
        const std::pair<int, const char*> entries[] = {{10000, "address_clipboard_street"},
                                                       {10001, "address_clipboard_pobox"},
                                                       {10002, "address_clipboard_fax"},
                                                       {10004, "address_clipboard_settings"}};
        for (const auto& [id, tag] : entries)
            if (WMenuItem* item = menu->FindItem(id))
                item->SetText(GetUiText(tag));
    }
    if (WPopupMenu* menu = menu_address_printform.get())
        if (WMenuItem* item = menu->FindItem(10001))
            item->SetText(GetUiText("address_printform_settings"));
}

void AddressForm::ShowMoreFields(int panel)
{
    // Stored even when the number turns out to be invalid, and only in the member: the settings
    // key is not written here.
    moreFieldsPanel_ = panel;
    // The controls of all panels are hidden before those of the chosen one are shown, so no
    // earlier panel stays visible and the order of calls does not matter.
    for (int each = 1; each <= addresspage::kMoreFieldsPanelCount; ++each)
        for (const char* name : addresspage::PanelControls(each))
            if (WControl* control = FindControl(name))
                control->Hide();
    // Without the label the method ends here, with every panel hidden.
    if (!lbl_address_morefields)
        return;
    // Taken off first, so that a rename menu from the previous panel does not stay on a panel
    // without a renameable field.
    lbl_address_morefields->SetContextMenu(nullptr);
    const std::string captionTag = addresspage::PanelCaptionTag(panel);
    // An empty caption tag marks a number that belongs to no panel. The caption is blanked, the
    // case is logged and the panels stay hidden.
    if (captionTag.empty()) {
        lbl_address_morefields->SetText("");
        WriteLog("AddressForm::ShowMoreFields - MoreFieldsSetting invalid", kLevelError);
        return;
    }
    lbl_address_morefields->SetText(GetUiText(captionTag));
    for (const char* name : addresspage::PanelControls(panel))
        if (WControl* control = FindControl(name))
            control->Show();
    // A field number of 0 means the panel has no single field for the label to rename, so the
    // label stays without a menu.
    const int field = addresspage::MoreFieldsField(panel);
    if (field != 0 && hooks_.isFieldRenameable && hooks_.isFieldRenameable(field))
        lbl_address_morefields->SetContextMenu(renameMenu_);
}

void AddressForm::SetButtonPictures()
{
    // A picture file that is not installed leaves the button empty; a standard icon of the
    // desktop style stands in, so every button shows what it does.
    using P = WStandardPicture;
    const std::pair<WPictureButton*, WStandardPicture> fallbacks[] = {
        {btn_address_movefirst, P::MediaSkipBackward},
        {btn_address_moveprevious, P::MediaSeekBackward},
        {btn_address_movenext, P::MediaSeekForward},
        {btn_address_movelast, P::MediaSkipForward},
        {btn_address_email, P::ContentsView},
        {btn_address_www, P::NetworkDrive},
        {btn_address_new, P::File},
        {btn_address_delete, P::Trash},
        {btn_address_print, P::Save},
        {btn_address_newnextaction, P::NewFolder},
        {btn_address_clipboard, P::DetailedView},
        {btn_address_ccard_check, P::Apply},
        {btn_address_phone1, P::Computer},
        {btn_address_phone2, P::Computer},
        {btn_address_mobile, P::Computer},
        {btn_address_printform, P::ListView},
    };
    for (const auto& [button, standard] : fallbacks) {
        if (button)
            button->SetMissingPicture(standard);
    }
}
