// The person page's commands: new person, default person, delete with the hand-over of its
// history entries, move to another address, the birthdate's Delete key, the rank order, the
// field popups with the list editors and field renaming, the grid choosers, mail and web links,
// the header's company line, and the print, clipboard and dial buttons handed to the main window.
#include "records/person/person_form.h"

#include "base/core/contact_services.h"
#include "base/rights/user_rights.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wshell.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "records/address/admin/clipboard_block.h"
#include "records/address/admin/select_address_dialog.h"
#include "records/address/core/address_links.h"
#include "records/person/core/person_commands.h"
#include "records/person/core/person_statements.h"
#include "records/person/person_report_delete.h"
#include "search/grid_sorting.h"
#include "search/search_columns.h"
#include "tools/settings/core/clipboard_settings.h"


namespace {

constexpr int kLevelError = 1;
constexpr int kLevelWarning = 2;
constexpr int kLevelImportant = 3;
constexpr int kDeleteKey = 46;

}  // namespace

bool PersonForm::MayAddPersonTo(int addressId)
{
    WTransaction* transaction = services_.GetTransaction();
    const std::optional<personcore::AddressOwner> owner =
        transaction ? personcore::ReadAddressOwner(*transaction, addressId) : std::nullopt;
    const apprights::LoginInfo* login = services_.GetCurrentLogin();
    if (owner && login && personcore::MayReceivePerson(*login, *owner))
        return true;
    WriteLog(win::formatMessage("PersonForm::MayAddPersonTo - no right on address %1!d!", {addressId}), kLevelImportant);
    return false;
}

bool PersonForm::NewPerson(WObject*, WEventData*)
{
    const int addressId = services_.GetAddressId();
    if (addressId == 0) {
        PostMessageBox("person_caption", "person_noaddress");
        return false;
    }
    // The new person belongs to the address: the right to change or add to that address
    // decides, not the create right, which every address with an owner grants.
    if (!MayAddPersonTo(addressId)) {
        PostMessageBox("person_caption", "person_accessdenied");
        return false;
    }
    // A text kept for the person shown, also one the click's leave of its box could not store,
    // is asked about in one question before the new person is made, so a user who stays finds
    // no new person made meanwhile; one who drops it goes on with the new person.
    if (!services_.MayLeavePerson())
        return false;
    const JournalRefusalWatch watch(services_);
    const unsigned id = services_.GetNextId("person", "personid");
    if (id == 0) {
        if (const std::string why = NoNewIdText(services_); !why.empty())
            ShowBox(this, MB_OK | MB_ICONSTOP, "person_caption", why);
        return false;
    }
    if (!services_.UpdateDB(personcore::NewPersonStatement(id, addressId))) {
        // The current person stays what it was: the new one does not exist.
        WriteLog("PersonForm::NewPerson - the new person could not be written", kLevelError);
        // A refusal of the journal has told the user why already.
        if (!watch.Told())
            ShowBox(this, MB_OK | MB_ICONSTOP, "person_caption", GetUiText("person_new_failed"));
        return false;
    }
    // The user may stay on the person shown; the new one is listed.
    if (!services_.SetPersonId(static_cast<int>(id))) {
        Reload();
        return false;
    }
    Reload();
    if (cb_person_title)
        cb_person_title->SetFocus();
    return false;
}

bool PersonForm::SetDefaultPerson(WObject*, WEventData*)
{
    if (!ch_person_default)
        return false;
    if (!CheckPriviledges(apprights::RIGHT_EDIT, services_.GetOwner(), true)) {
        Refresh();
        return false;
    }
    const int personId = services_.GetPersonId();
    if (personId == 0) {
        PostNoPerson();
        Refresh();
        return false;
    }
    if (ch_person_default->GetChecked())
        services_.UpdateDBBatch(personcore::DefaultPersonStatements(services_.GetAddressId(), personId));
    else
        ShowBox(this, MB_OK, "person_caption", GetUiText("person_defaultperson"));
    Refresh();
    return false;
}

bool PersonForm::btn_person_delete_Click(WObject*, WEventData*)
{
    if (!CheckPriviledges(apprights::RIGHT_DELETE, services_.GetOwner(), true))
        return false;
    const int personId = services_.GetPersonId();
    if (personId == 0) {
        PostNoPerson();
        return false;
    }
    PersonReportDelete dialog(services_);
    dialog.personId = personId;
    if (dialog.Create(this) != 1) {
        WriteLog("PersonForm::btn_person_delete_Click - delete aborted by user", kLevelImportant);
        return false;
    }
    WriteLog(win::formatMessage("PersonForm::btn_person_delete_Click - deleting person %1!d!", {personId}),
             kLevelImportant);
    const std::optional<personcore::PersonFacts> facts =
        services_.GetTransaction() ? personcore::ReadPersonFacts(*services_.GetTransaction(), personId)
                                   : std::nullopt;
    if (!facts) {
        WriteLog("PersonForm::btn_person_delete_Click - the person could not be read", kLevelError);
        Reload();
        return false;
    }
    if (!dialog.deleteReports && !personcore::CanHandOverReports(*facts)) {
        ShowBox(this, MB_OK | MB_ICONWARNING, "person_caption", GetUiText("person_handover_nodefault"));
        return false;
    }
    if (!services_.UpdateDBBatch(personcore::DeletePersonStatements(personId, dialog.deleteReports))) {
        WriteLog("PersonForm::btn_person_delete_Click - the person could not be deleted", kLevelError);
        Refresh();
        return false;
    }
    // The texts kept for the person, and for its history entries when they went with it, are
    // written no more. No person chosen, the page shows the address's default person.
    services_.DropTextsOfDeletedRecords();
    services_.SetPersonId(0);
    Reload();
    return false;
}

bool PersonForm::MovePerson(WObject*, WEventData*)
{
    if (!CheckPriviledges(apprights::RIGHT_DELETE, services_.GetOwner(), true))
        return false;
    const int personId = services_.GetPersonId();
    if (personId == 0) {
        PostNoPerson();
        return false;
    }
    WTransaction* transaction = services_.GetTransaction();
    const std::optional<personcore::PersonFacts> facts =
        transaction ? personcore::ReadPersonFacts(*transaction, personId) : std::nullopt;
    if (!facts) {
        PostNoPerson();
        return false;
    }
    if (facts->isDefault) {
        ShowBox(this, MB_ICONWARNING, "person_caption", GetUiText("person_move_default"));
        return false;
    }
    const std::string caption = GetUiText("person_move_caption");
    const std::string info = win::formatMessage(GetUiText("person_move_info"), {facts->firstName, facts->surname});
    int target = 0;
    if (hooks_.pickAddress) {
        target = hooks_.pickAddress(caption, info);
    } else {
        SelectAddress picker;
        picker.MainWindow = &services_;
        picker.CaptionText = caption;
        picker.InfoText = info;
        target = picker.Create(this);
    }
    if (target == 0)
        return false;
    WForm* mainWindow = services_.GetMainWindow();
    if (target == facts->addressId) {
        ShowBox(mainWindow, MB_OK, "contact_caption", GetUiText("person_move_sameaddress"));
        return false;
    }
    if (!MayAddPersonTo(target)) {
        ShowBox(this, MB_OK, "person_caption", GetUiText("person_accessdenied"));
        return false;
    }
    int answer = IDNO;
    if (facts->reports > 0) {
        answer = HMessageBox::Ask(mainWindow ? mainWindow : this, MB_ICONQUESTION | MB_YESNOCANCEL,
                                  GetUiText("contact_caption"),
                                  win::formatMessage(GetUiText(UiCountTag("person_move_reports", facts->reports)), {facts->reports}));
        if (answer == IDCANCEL)
            return false;
    }
    const auto reports =
        answer == IDYES ? personcore::MovedReports::FollowPerson : personcore::MovedReports::StayWithOldAddress;
    if (reports == personcore::MovedReports::StayWithOldAddress && !personcore::CanHandOverReports(*facts)) {
        ShowBox(this, MB_OK | MB_ICONWARNING, "person_caption", GetUiText("person_handover_nodefault"));
        return false;
    }
    const JournalRefusalWatch watch(services_);
    if (!services_.UpdateDBBatch(personcore::MovePersonStatements(personId, facts->addressId, target, reports))) {
        // The person stays where she is, and stays the one shown: a text kept for her stays too.
        WriteLog("PersonForm::MovePerson - the person could not be moved", kLevelError);
        // A refusal of the journal has told the user why already.
        if (!watch.Told())
            ShowBox(this, MB_OK | MB_ICONSTOP, "person_caption", GetUiText("person_move_failed"));
        Refresh();
        return false;
    }
    // The person has left the address: its default person is shown. A text kept for the person
    // that went is asked about first; staying, the page shows her still.
    if (!services_.SetPersonId(0)) {
        Refresh();
        return false;
    }
    Reload();
    return false;
}

bool PersonForm::tb_person_birthdate_KeyUp(WObject*, WEventData* data)
{
    auto* key = dynamic_cast<WKeyEventData*>(data);
    if (!key || key->key != kDeleteKey || !tb_person_birthdate)
        return false;
    tb_person_birthdate->SetText("");
    if (tb_person_phone1)
        tb_person_phone1->SetFocus();
    return true;
}

bool PersonForm::FieldPopupRequest(WObject* source, WEventData*)
{
    const std::pair<WObject*, int> fields[] = {
        {cb_person_title, 9},          {cb_person_salutation, 10}, {lbl_person_rank, 6},
        {cb_person_rang, 6},           {lbl_person_function, 7},   {cb_person_func, 7},
        {lbl_person_selfield1, 44},    {cb_person_freeselection1, 44}, {lbl_person_phone1, 15},
        {lbl_person_phone2, 16},       {lbl_person_fax, 17},       {lbl_person_mobile, 18},
        {lbl_person_freefield1, 42},   {lbl_person_addressline2, 46},
    };
    for (const auto& [control, field] : fields)
        if (control == source)
            popup_caller = field;
    const bool renameable = hooks_.isFieldRenameable && hooks_.isFieldRenameable(popup_caller);
    for (WPopupMenu* menu : {menu_GerEditList.get(), menu_EngEditList.get()})
        if (WMenuItem* item = menu ? menu->FindItem(10001) : nullptr)
            item->Enable(renameable);
    return false;
}

bool PersonForm::EngEditList_EditList_Click(WObject*, WEventData*)
{
    const bool known = (popup_caller >= 1 && popup_caller <= 13) || popup_caller == 44;
    if (!known) {
        WriteLog(win::formatMessage("PersonForm::EngEditList_EditList_Click - illegal value for popup_caller: %1!d!",
                                    {popup_caller}),
                 kLevelError);
        return false;
    }
    if (hooks_.editList)
        hooks_.editList(popup_caller);
    else
        LogNotAvailable("PersonForm::EngEditList_EditList_Click", "the list editor");
    return false;
}

bool PersonForm::RenameField_Click(WObject*, WEventData*)
{
    if (hooks_.renameField)
        hooks_.renameField(popup_caller);
    else
        LogNotAvailable("PersonForm::RenameField_Click", "field renaming");
    return false;
}

bool PersonForm::SortRang_Click(WObject* source, WEventData*)
{
    if (auto* item = dynamic_cast<WMenuItem*>(source))
        SortRang(item->GetId() == 10004);
    return false;
}

bool PersonForm::BirthdateRemind_Click(WObject*, WEventData*)
{
    if (hooks_.birthdayReminder)
        hooks_.birthdayReminder();
    else
        LogNotAvailable("PersonForm::BirthdateRemind_Click", "the birthday reminder settings");
    return false;
}

template <class Chooser>
void PersonForm::RunChooser()
{
    {
        Chooser chooser(services_);
        chooser.SetSQL(personcore::PersonProbeStatement(PersonSql()));
        chooser.SetGridName("PersonGrid");
        chooser.SetLanguage(language_);
        chooser.SetRegistryWritable(services_.IsRegistryWritable());
        chooser.Create(services_.GetMainWindow());
    }
    UpdateGrid();
    Reload();
}

bool PersonForm::ChooseColumns_Click(WObject*, WEventData*)
{
    RunChooser<SearchColumns>();
    return false;
}

bool PersonForm::ChooseSorting_Click(WObject*, WEventData*)
{
    RunChooser<GridSorting>();
    return false;
}

void PersonForm::OpenLink(const std::optional<std::string>& url, const char* captionTag, const char* noLinkTag,
                          const char* failureLog)
{
    if (!url) {
        ShowBox(services_.GetMainWindow(), MB_OK, captionTag, GetUiText(noLinkTag));
        return;
    }
    const bool opened = hooks_.openUrl ? hooks_.openUrl(*url)
                                       : OpenUrlWithDesktop(*url);
    if (!opened)
        WriteLog(failureLog, kLevelWarning);
}

bool PersonForm::btn_person_email_Click(WObject*, WEventData*)
{
    OpenLink(addresscore::MailtoUrl(tb_person_email ? tb_person_email->GetText() : std::string()), "person_caption",
             "person_email_noaddress", "PersonForm::btn_person_email_Click - ShellExecute failed");
    return false;
}

bool PersonForm::btn_person_email2_Click(WObject*, WEventData*)
{
    OpenLink(addresscore::MailtoUrl(tb_person_freefield1 ? tb_person_freefield1->GetText() : std::string()),
             "person_caption", "person_email_noaddress", "PersonForm::btn_person_email2_Click - ShellExecute failed");
    return false;
}

bool PersonForm::btn_person_www_Click(WObject*, WEventData*)
{
    OpenLink(addresscore::WebUrl(tb_person_freefield1 ? tb_person_freefield1->GetText() : std::string()),
             "address_caption", "address_www_nourl", "PersonForm::btn_person_www_Click - ShellExecute failed");
    return false;
}

bool PersonForm::tb_person_freefield1_Update(WObject*, WEventData*)
{
    if (!tb_person_freefield1 || !btn_person_email2 || !btn_person_www)
        return false;
    const personcore::FreeFieldButtons buttons = personcore::FreeFieldLinkButtons(tb_person_freefield1->GetText());
    if (btn_person_email2->IsVisible() != buttons.mail)
        btn_person_email2->Show(buttons.mail);
    if (btn_person_www->IsVisible() != buttons.web)
        btn_person_www->Show(buttons.web);
    return false;
}

bool PersonForm::ShowCompany(WObject*, WEventData*)
{
    auto firstText = [this](WQuery& query) {
        query.SetParameter(1, WDataValue(services_.GetAddressId()));
        std::string text;
        if (query.Requery() && query.MoveFirst())
            text = query.GetString(1);
        return text;
    };
    std::string text = firstText(query_person_company);
    const bool noCompany = personcore::IsBlankText(text);
    if (noCompany)
        text = firstText(query_person_mainperson);
    if (lbl_person_company)
        lbl_person_company->SetText(GetUiText(noCompany ? "person_default" : "person_company"));
    if (lbl_person_company_value)
        lbl_person_company_value->SetText(text);
    return false;
}

void PersonForm::EnableDialButtons()
{
    const win::RegistryKey product(services_.GetRegistryRoot(), services_.GetProductKey());
    const std::optional<std::string> program = product.text("ExtTools_TAPI_Application");
    const bool show = program && !program->empty();
    for (WPictureButton* button : {btn_person_phone1, btn_person_phone2, btn_person_mobile})
        if (button)
            button->Show(show);
}

bool PersonForm::btn_person_phone_Click(WObject* source, WEventData*)
{
    WTextBox* number = source == btn_person_phone1   ? tb_person_phone1
                       : source == btn_person_phone2 ? tb_person_phone2
                                                     : tb_person_mobile;
    if (!hooks_.makePhoneCall)
        LogNotAvailable("PersonForm::btn_person_phone_Click", "dialling");
    else if (number)
        hooks_.makePhoneCall(number->GetText());
    return false;
}

bool PersonForm::btn_person_print_Click(WObject*, WEventData*)
{
    ForwardCommand(PersonPageCommand::Print);
    return false;
}

bool PersonForm::btn_person_printform_Click(WObject*, WEventData*)
{
    ForwardCommand(PersonPageCommand::PrintForm);
    return false;
}

bool PersonForm::btn_person_clipboard_Click(WObject*, WEventData*)
{
    ForwardCommand(PersonPageCommand::CopyClipboard);
    return false;
}

bool PersonForm::CopyClipboard_Click(WObject* source, WEventData*)
{
    auto* item = dynamic_cast<WMenuItem*>(source);
    if (!item)
        return false;
    switch (item->GetId()) {
    case 10000: ForwardCommand(PersonPageCommand::CopyClipboardStreet); break;
    case 10001: ForwardCommand(PersonPageCommand::CopyClipboardPOBox); break;
    case 10002: ForwardCommand(PersonPageCommand::CopyClipboardFax); break;
    case 10004: ForwardCommand(PersonPageCommand::CopyClipboardSettings); break;
    default: break;
    }
    return false;
}

// The check mark sits on the item of the default layout, the one the plain copy command uses: the
// stored one (CopyClipboardDefault), or the street layout for a missing or unknown number.
bool PersonForm::menu_person_copyclipboard_Popup(WObject*, WEventData*)
{
    WPopupMenu* menu = menu_person_copyclipboard.get();
    if (!menu)
        return false;
    const int checked =
        static_cast<int>(addressadmin::ClipboardLayoutFromNumber(toolsettings::ReadClipboardDefault(services_)));
    for (int layoutNumber = 1; layoutNumber <= 3; ++layoutNumber)
        if (WMenuItem* item = menu->FindItem(10000 + layoutNumber - 1))
            item->SetChecked(checked == layoutNumber);
    return false;
}

bool PersonForm::menu_person_printform_Settings_Click(WObject*, WEventData*)
{
    ForwardCommand(PersonPageCommand::PrintFormSettings);
    return false;
}

void PersonForm::ForwardCommand(PersonPageCommand command)
{
    // A print or a copy of the record reads it as stored: a text the page keeps for it, also
    // one the click's leave of its box could not store, is asked about first. Staying stops the
    // command and puts the focus back into the box; dropping the text goes on with it.
    const bool readsRecord = command != PersonPageCommand::PrintFormSettings && command != PersonPageCommand::CopyClipboardSettings;
    if (readsRecord && !edits_.Leave())
        return;
    if (hooks_.command)
        hooks_.command(command);
    else
        LogNotAvailable("PersonForm::ForwardCommand", win::formatMessage("command %1!d!", {static_cast<int>(command)}));
}

void PersonForm::LogNotAvailable(const char* function, const std::string& what)
{
    WriteLog(std::string(function) + " - " + what + " is not available in this program", kLevelWarning);
}
