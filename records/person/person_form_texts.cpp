// The person page's language: the popup menus of the language hung on their controls, the texts
// and tool tips of the UI-text database, and the pictures of the buttons.
#include "records/person/person_form.h"

#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wlabelfit.h"


// Switches the page to a language and can be run again at each change, since it sets menus, texts
// and tool tips anew on the existing controls. The language is stored first because
// AttachLanguageMenus chooses by it, and the labels are fitted only after SetLanguageTexts has
// given them their new captions. Whether the grid held rows is noted before UpdateGrid, and the
// list is reloaded last. SetButtonPictures stands apart from this sequence and gives the buttons
// their substitute icons.
void PersonForm::UpdateLanguageText(int primaryLanguage)
{
    // 7 selects the German menus, and any other value becomes 9, the English ones: 12, for
    // instance, ends as 9. The rest of the class thus has just two cases to handle.
    language_ = primaryLanguage == 7 ? 7 : 9;
    // The new layout leaves the list empty; the persons it showed are shown again.
    const bool listed = grid_person && grid_person->GetRowCount() > 0;
    UpdateGrid();
    AttachLanguageMenus();
    SetLanguageTexts();
    // A renamed field's caption may need more room than its label was made with.
    FitLabelsBesideFields(*this);
    PrintForm_Init();
    if (listed)
        Reload();
}

// The menus stay owned by the form's unique_ptr members and the controls get plain pointers, so a
// menu must not be replaced or freed while a control still refers to it. Setting a menu takes the
// place of the one from the previous language.
void PersonForm::AttachLanguageMenus()
{
    const bool german = language_ == 7;
    auto attach = [](WControl* control, const std::unique_ptr<WPopupMenu>& menu) {
        if (control)
            control->SetContextMenu(menu.get());
    };
    attach(grid_person, german ? menu_GerViewPerson : menu_EngViewPerson);
    attach(btn_person_delete, german ? menu_GerDeletePerson : menu_EngDeletePerson);
    for (WControl* list : std::initializer_list<WControl*>{cb_person_func, cb_person_salutation,
                                                           cb_person_freeselection1, cb_person_title})
        attach(list, german ? menu_GerEditList : menu_EngEditList);
    attach(cb_person_rang, german ? menu_GerEditRang : menu_EngEditRang);
    attach(tb_person_birthdate, german ? menu_GerBirthdate : menu_EngBirthdate);
    attach(ch_person_birthdate_remind, german ? menu_GerBirthdate : menu_EngBirthdate);
    // Each number is the field id handed to the isFieldRenameable hook, so it must agree with the
    // ids the hook knows. For lbl_person_phone1 the hook is asked about 15; if it answers no, or
    // no hook is set, the label gets a null menu.
    const std::pair<WControl*, int> renameable[] = {
        {lbl_person_phone1, 15}, {lbl_person_phone2, 16},     {lbl_person_fax, 17},
        {lbl_person_mobile, 18}, {lbl_person_rank, 6},        {lbl_person_function, 7},
        {lbl_person_freefield1, 42}, {lbl_person_selfield1, 44}, {lbl_person_addressline2, 46},
    };
    // A field that cannot be renamed in this language has no rename menu: none of the other
    // language stays on its label.
    WPopupMenu* rename = (german ? menu_GerRenameField : menu_EngRenameField).get();
    for (const auto& [label, field] : renameable)
        if (label)
            label->SetContextMenu(hooks_.isFieldRenameable && hooks_.isFieldRenameable(field) ? rename : nullptr);
}

void PersonForm::SetLanguageTexts()
{
    // A null tag leaves that property alone: btn_person_email gets a tool tip but no text, while
    // ch_person_birthdate_remind gets both.
    struct Caption {
        WWindow* control;
        const char* textTag;
        const char* tipTag;
    };
    // The row for tb_person_birthdate must keep its null text tag, because SetText on that box
    // would overwrite the date it shows.
    const Caption captions[] = {
        {lbl_person_person, "person_person", nullptr},
        {lbl_person_title, "person_title", nullptr},
        {lbl_person_ref, "person_ref", nullptr},
        {lbl_person_firstname, "person_firstname", nullptr},
        {lbl_person_surname, "person_surname", nullptr},
        {lbl_person_addressline2, "person_addressline2", nullptr},
        {lbl_person_saluttext, "person_saluttext", nullptr},
        {lbl_person_contact, "person_contact", nullptr},
        {lbl_person_phone1, "person_phone1", nullptr},
        {lbl_person_phone2, "person_phone2", nullptr},
        {lbl_person_fax, "person_fax", nullptr},
        {lbl_person_mobile, "person_mobile", nullptr},
        {lbl_person_email, "person_email", nullptr},
        {lbl_person_freefield1, "person_freefield1", nullptr},
        {lbl_person_classification, "person_classification", nullptr},
        {lbl_person_rank, "person_rank", nullptr},
        {lbl_person_function, "person_function", nullptr},
        {lbl_person_selfield1, "person_selfield1", nullptr},
        {lbl_person_default, "person_default", nullptr},
        {lbl_person_info, "person_info", nullptr},
        {lbl_person_company, "person_company", nullptr},
        {lbl_person_birthdate, "person_birthdate", nullptr},
        {btn_person_email, nullptr, "person_email_tip"},
        {btn_person_print, nullptr, "person_print_tip"},
        {btn_person_delete, nullptr, "person_delete_tip"},
        {btn_person_new, nullptr, "person_new_tip"},
        {btn_person_email2, nullptr, "person_email2_tip"},
        {btn_person_www, nullptr, "address_www_tip"},
        {btn_person_clipboard, nullptr, "person_clipboard_tip"},
        {btn_person_printform, nullptr, "address_printform_tip"},
        {btn_person_phone1, nullptr, "address_dial_tip"},
        {btn_person_phone2, nullptr, "address_dial_tip"},
        {btn_person_mobile, nullptr, "address_dial_tip"},
        {ch_person_default, nullptr, "person_default_tip"},
        {ch_person_birthdate_remind, "person_birthdate_remind", "person_birthdate_remind_tip"},
        {tb_person_birthdate, nullptr, "person_birthdate_tip"},
    };
    // Controls the page does not have are null in the table and are passed over, so a row may name
    // an optional control.
    for (const Caption& caption : captions) {
        if (!caption.control)
            continue;
        if (caption.textTag)
            caption.control->SetText(GetUiText(caption.textTag));
        if (caption.tipTag)
            caption.control->SetToolTip(GetUiText(caption.tipTag));
    }
    // The ids must match those the menu was built with; an id that FindItem does not find is
    // skipped. 10003 is not in the list, so an item with that id would keep its text.
    if (menu_person_copyclipboard)
        for (const auto& [id, tag] : {std::pair{10000, "address_clipboard_street"}, std::pair{10001, "address_clipboard_pobox"},
                                      std::pair{10002, "address_clipboard_fax"}, std::pair{10004, "address_clipboard_settings"}})
            if (WMenuItem* item = menu_person_copyclipboard->FindItem(id))
                item->SetText(GetUiText(tag));
    // Only the settings item is translated. The template items must keep their texts, because
    // PrintForm_MenuItem_Click passes an item's text to the form printer to name the form.
    if (menu_person_printform)
        if (WMenuItem* item = menu_person_printform->FindItem(10001))
            item->SetText(GetUiText("address_printform_settings"));
}

void PersonForm::SetButtonPictures()
{
    // A picture file that is not installed leaves the button empty; a standard icon of the
    // desktop style stands in, so every button shows what it does.
    using P = WStandardPicture;
    const std::pair<WPictureButton*, WStandardPicture> fallbacks[] = {
        {btn_person_email, P::ContentsView},
        {btn_person_email2, P::ContentsView},
        {btn_person_www, P::NetworkDrive},
        {btn_person_new, P::File},
        {btn_person_delete, P::Trash},
        {btn_person_print, P::Save},
        {btn_person_clipboard, P::DetailedView},
        {btn_person_phone1, P::Computer},
        {btn_person_phone2, P::Computer},
        {btn_person_mobile, P::Computer},
        {btn_person_printform, P::ListView},
    };
    // The icon is handed to every button present without a test here of whether its picture was
    // loaded; it is set as the picture for the missing case, not as the button's normal one.
    for (const auto& [button, standard] : fallbacks) {
        if (button)
            button->SetMissingPicture(standard);
    }
}
