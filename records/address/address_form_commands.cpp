// The address page's commands on an address as a whole: new address with its default person,
// delete with its dependent rows, head office on and off, take ownership, the private flag's
// owner test, e-mail and web links, the follow-up buttons and the forwarding buttons. The
// several-statement commands run as one batch through the main window's write path.
#include "records/address/address_form.h"

#include "base/core/contact_services.h"
#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wshell.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wwindowfocus.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "records/address/admin/clipboard_block.h"
#include "records/address/core/address_commands.h"
#include "records/address/core/address_links.h"
#include "records/address/core/field_save.h"
#include "tools/settings/core/clipboard_settings.h"

namespace {

constexpr int kLevelError = 1;
constexpr int kLevelWarning = 2;
constexpr int kLevelImportant = 3;

// The write path's batch as the address commands drive it. The statements are held back and
// handed over as one unit at commit, which runs them all or none. Holding them back is sound
// for these commands: what they look up between two statements (the next person id, whether
// a head-office row exists) lies in tables the held statements do not change.
class HeldBatch {
public:
    explicit HeldBatch(ContactServices& services)
        : executor_{[this](const std::string& sql) {
                        held_.push_back(sql);
                        return true;
                    },
                    [this] {
                        held_.clear();
                        return true;
                    },
                    [this, &services] {
                        const bool ok = services.UpdateDBBatch(held_);
                        held_.clear();
                        return ok;
                    },
                    [this] { held_.clear(); }}
    {
    }
    const addresscore::BatchExecutor& executor() const { return executor_; }

private:
    std::vector<std::string> held_;
    addresscore::BatchExecutor executor_;
};

}  // namespace

std::optional<std::int64_t> AddressForm::Count(const std::string& sql)
{
    query_address_update.SetSQL(sql);
    std::optional<std::int64_t> count;
    if (query_address_update.Open() && query_address_update.MoveFirst())
        count = query_address_update.GetLong(1);
    query_address_update.Close();
    return count;
}

std::string AddressForm::LoginUserName()
{
    if (!services_.IsLoggedIn())
        return {};
    query_address_update.SetSQL(
        win::formatMessage("select username from kontaktuser where userid = %1!d!", {services_.GetUserId()}));
    std::string name;
    if (query_address_update.Open() && query_address_update.MoveFirst())
        name = query_address_update.GetString(1);
    query_address_update.Close();
    return name;
}

bool AddressForm::NewAddress(WObject*, WEventData*)
{
    // A record without an owner: the user's own-create right alone decides.
    if (!CheckPriviledges(apprights::RIGHT_CREATE, {0, services_.GetOwnerGroupId()}, true))
        return false;
    // A new address becomes the current record: the way out of the record shown is asked
    // before the address is made, so that staying makes none.
    if (!services_.MayLeaveRecord())
        return false;
    HeldBatch batch(services_);
    const addresscore::NewAddressResult result = addresscore::CreateNewAddress(
        batch.executor(),
        [this](const std::string& table, const std::string& column) { return services_.GetNextId(table, column); },
        {services_.GetUserId(), services_.GetDefaultGroupId(), defaultCountry_});
    if (!result.ok) {
        // Nothing was kept, so the current record stays where it was.
        WriteLog("AddressForm::NewAddress - the new address could not be written", kLevelError);
        if (const std::string why = result.noId ? NoNewIdText(services_) : std::string(); !why.empty())
            AskBox(MB_OK | MB_ICONSTOP, "address_caption", why);
        return false;
    }
    if (!services_.SetPersonId(static_cast<int>(result.personId)) ||
        !services_.SetAddressId(static_cast<int>(result.addressId)))
        return false;
    services_.SetOwner(services_.GetUserId(), services_.GetDefaultGroupId());
    Reload();
    if (tb_address_customerno)
        tb_address_customerno->SetFocus();
    return false;
}

bool AddressForm::btn_address_delete_Click(WObject*, WEventData*)
{
    if (!CheckPriviledges(apprights::RIGHT_DELETE, services_.GetOwner(), true))
        return false;
    const int addressId = services_.GetAddressId();
    if (addressId == 0) {
        PostNoAddress();
        return false;
    }
    const std::int64_t persons = Count(addresscore::PersonCountQuery(addressId)).value_or(0);
    const std::int64_t reports = Count(addresscore::ReportCountQuery(addressId)).value_or(0);
    const std::string question =
        win::formatMessage(GetUiText("address_delete_confirm"), {persons, reports, 10});
    if (AskBox(MB_ICONQUESTION | MB_YESNO, "address_caption", question) != IDYES) {
        WriteLog("AddressForm::btn_address_delete_Click - delete aborted by user", kLevelImportant);
        return false;
    }
    WriteLog(win::formatMessage("AddressForm::btn_address_delete_Click - deleting address %1!d!", {addressId}),
             kLevelImportant);
    HeldBatch batch(services_);
    if (!addresscore::DeleteAddress(batch.executor(), addressId)) {
        WriteLog("AddressForm::btn_address_delete_Click - the address could not be deleted", kLevelError);
        Refresh();
        return false;
    }
    // The focus leaves the button of the address that is gone for the first box, where Enter
    // makes nothing: with no address left the button is disabled, and its focus would go on to
    // the next button, New, once the main window is active again after the question.
    if (btn_address_delete && IsFocusOfItsWindow(*btn_address_delete) && tb_address_customerno)
        tb_address_customerno->SetFocus();
    // The texts kept for the address, its persons and history entries went with them: none is
    // written after the delete, and none keeps the user on a record that is gone.
    services_.DropTextsOfDeletedRecords();
    if (!services_.SetAddressId(0) || !services_.SetPersonId(0)) {
        WriteLog("AddressForm::btn_address_delete_Click - the user stays on the deleted address", kLevelError);
        return false;
    }
    if (hooks_.addressDeleted)
        hooks_.addressDeleted(addressId);
    else
        ShowNoRecord();
    return false;
}

bool AddressForm::SetHeadquarter(WObject*, WEventData*)
{
    if (!ch_address_headquarter)
        return false;
    if (!CheckPriviledges(apprights::RIGHT_EDIT, services_.GetOwner(), true)) {
        Refresh();
        return false;
    }
    const int addressId = services_.GetAddressId();
    if (addressId == 0) {
        PostNoAddress();
        Refresh();
        return false;
    }
    HeldBatch batch(services_);
    if (ch_address_headquarter->GetChecked()) {
        addresscore::StartHeadquarter(batch.executor(), [this](const std::string& sql) { return Count(sql); },
                                      addressId);
    } else {
        const std::int64_t branches = Count(addresscore::BranchCountQuery(addressId)).value_or(0);
        if (branches != 0 &&
            AskBox(MB_YESNO, "address_caption",
                   win::formatMessage(GetUiText(UiCountTag("address_deleteheadquarter", branches)), {branches})) != IDYES) {
            ch_address_headquarter->SetChecked(true);
            return false;
        }
        addresscore::EndHeadquarter(batch.executor(), addressId);
    }
    query_address_headquarter.Close();
    if (query_address_headquarter.Open())
        FillBoundLists(this, query_address_headquarter);
    Refresh();
    return false;
}

bool AddressForm::cb_address_headquarter_ListFilled(WObject* source, WEventData*)
{
    auto* combo = dynamic_cast<WComboBox*>(source);
    if (!combo)
        return false;
    // The blank first entry stands for no head office.
    if (combo->GetCount() == 0 || !addresscore::TrimBlanks(combo->GetItemText(0)).empty())
        combo->InsertItem(0, " ", "");
    return false;
}

bool AddressForm::IsOwnedByLoginUser(int addressId)
{
    if (addressId == 0 || !services_.IsLoggedIn())
        return false;
    const std::optional<std::int64_t> owner =
        Count(win::formatMessage("select userid from address where addressid = %1!d!", {addressId}));
    return owner && *owner == services_.GetUserId();
}

void AddressForm::EnableOwnerButton(int addressId)
{
    if (btn_address_setowner)
        btn_address_setowner->Enable(addressId != 0 && !IsOwnedByLoginUser(addressId));
}

bool AddressForm::TakeOwnership(WObject*, WEventData*)
{
    if (!CheckPriviledges(apprights::RIGHT_DELETE, services_.GetOwner(), true))
        return false;
    const int addressId = services_.GetAddressId();
    if (addressId == 0) {
        PostNoAddress();
        return false;
    }
    // There is nothing to take over from oneself; the button is disabled then as well.
    if (IsOwnedByLoginUser(addressId)) {
        WriteLog(win::formatMessage("AddressForm::TakeOwnership - address %1!d! is owned by the user already",
                                    {addressId}),
                 kLevelImportant);
        EnableOwnerButton(addressId);
        return false;
    }
    services_.UpdateDB(
        addresscore::TakeOwnershipStatement(services_.GetUserId(), addressId, services_.GetDefaultGroupId()));
    Refresh();
    return false;
}

bool AddressForm::ch_address_Click(WObject*, WEventData*)
{
    const std::string owner = tb_address_owner ? tb_address_owner->GetText() : std::string();
    if (addresscore::MayChangePrivateFlag(owner, LoginUserName(), services_.GetUserId()))
        return false;
    AskBox(MB_OK, "address_caption", GetUiText("address_accessdenied"));
    WriteLog("AddressForm::ch_address_Click - cannot update field PRIVATE, access denied", kLevelImportant);
    Refresh();
    return true;
}

void AddressForm::OpenLink(const std::optional<std::string>& url, const std::string& noLinkTag,
                           const char* failureLog)
{
    if (!url) {
        AskBox(MB_OK, "address_caption", GetUiText(noLinkTag));
        return;
    }
    const bool opened = hooks_.openUrl ? hooks_.openUrl(*url) : OpenUrlWithDesktop(*url);
    if (!opened)
        WriteLog(failureLog, kLevelWarning);
}

bool AddressForm::btn_address_email_Click(WObject*, WEventData*)
{
    OpenLink(addresscore::MailtoUrl(tb_address_email ? tb_address_email->GetText() : std::string()),
             "address_email_noaddress", "AddressForm::btn_address_email_Click - ShellExecute failed");
    return false;
}

bool AddressForm::btn_address_www_Click(WObject*, WEventData*)
{
    OpenLink(addresscore::WebUrl(tb_address_www ? tb_address_www->GetText() : std::string()), "address_www_nourl",
             "AddressForm::btn_address_www_Click - ShellExecute failed");
    return false;
}

bool AddressForm::btn_address_nextaction_Click(WObject*, WEventData*)
{
    const int addressId = services_.GetAddressId();
    if (addressId == 0) {
        PostNoAddress();
        return false;
    }
    if (!hooks_.openNextActions) {
        LogNotAvailable("AddressForm::btn_address_nextaction_Click", "the follow-up window");
        return false;
    }
    hooks_.openNextActions(addressId, static_cast<int>(firstNextAction_.load()), false);
    WakeNextActionWatch();
    return false;
}

bool AddressForm::btn_address_newnextaction_Click(WObject*, WEventData*)
{
    if (!hooks_.openNextActions) {
        LogNotAvailable("AddressForm::btn_address_newnextaction_Click", "the follow-up window");
        return false;
    }
    hooks_.openNextActions(services_.GetAddressId(), 0, true);
    WakeNextActionWatch();
    return false;
}

bool AddressForm::btn_address_ccard_check_Click(WObject*, WEventData*)
{
    AskBox(MB_OK, "contact_caption", GetUiText("address_ccard_check_notyet"));
    return false;
}

bool AddressForm::btn_address_move_Click(WObject* source, WEventData*)
{
    if (!hooks_.moveRecord)
        return false;
    if (source == btn_address_movefirst)
        hooks_.moveRecord(AddressMove::First);
    else if (source == btn_address_moveprevious)
        hooks_.moveRecord(AddressMove::Previous);
    else if (source == btn_address_movenext)
        hooks_.moveRecord(AddressMove::Next);
    else if (source == btn_address_movelast)
        hooks_.moveRecord(AddressMove::Last);
    return false;
}

bool AddressForm::btn_address_phone_Click(WObject* source, WEventData*)
{
    WTextBox* number = source == btn_address_phone1   ? tb_address_phone1
                       : source == btn_address_phone2 ? tb_address_phone2
                                                      : tb_address_mobile;
    if (!hooks_.makePhoneCall)
        LogNotAvailable("AddressForm::btn_address_phone_Click", "dialling");
    else if (number)
        hooks_.makePhoneCall(number->GetText());
    return false;
}

void AddressForm::EnableDialButtons()
{
    const win::RegistryKey product(services_.GetRegistryRoot(), services_.GetProductKey());
    const std::optional<std::string> program = product.text("ExtTools_TAPI_Application");
    const bool show = program && !program->empty();
    for (WPictureButton* button : {btn_address_phone1, btn_address_phone2, btn_address_mobile}) {
        if (!button)
            continue;
        if (show)
            button->Show();
        else
            button->Hide();
    }
}

bool AddressForm::PrintItem_Click(WObject*, WEventData*)
{
    ForwardCommand(AddressPageCommand::Print);
    return false;
}

bool AddressForm::btn_address_rozavez_Click(WObject*, WEventData*)
{
    ForwardCommand(AddressPageCommand::PrintForm);
    return false;
}

bool AddressForm::CopyClipboard(WObject*, WEventData*)
{
    ForwardCommand(AddressPageCommand::CopyClipboard);
    return false;
}

// The check mark sits on the item of the default layout, the one the plain copy command uses: the
// stored one, or the street layout for a missing or unknown number.
bool AddressForm::menu_address_copyclipboard_Popup(WObject*, WEventData*)
{
    WPopupMenu* menu = menu_address_copyclipboard.get();
    if (!menu)
        return false;
    const int layout = static_cast<int>(addressadmin::ClipboardLayoutFromNumber(toolsettings::ReadClipboardDefault(services_)));
    for (int layoutNumber = 1; layoutNumber <= 3; ++layoutNumber)
        if (WMenuItem* item = menu->FindItem(10000 + layoutNumber - 1))
            item->SetChecked(layout == layoutNumber);
    return false;
}

bool AddressForm::CopyClipboard_Click(WObject* source, WEventData*)
{
    auto* item = dynamic_cast<WMenuItem*>(source);
    if (!item)
        return false;
    switch (item->GetId()) {
    case 10000: ForwardCommand(AddressPageCommand::CopyClipboardStreet); break;
    case 10001: ForwardCommand(AddressPageCommand::CopyClipboardPOBox); break;
    case 10002: ForwardCommand(AddressPageCommand::CopyClipboardFax); break;
    case 10004: ForwardCommand(AddressPageCommand::CopyClipboardSettings); break;
    default: break;
    }
    return false;
}

bool AddressForm::menu_address_printform_Settings_Click(WObject*, WEventData*)
{
    ForwardCommand(AddressPageCommand::PrintFormSettings);
    return false;
}

void AddressForm::ForwardCommand(AddressPageCommand command)
{
    // A print or a copy of the record reads it as stored: a text the page keeps for it, also
    // one the click's leave of its box could not store, is asked about first. Staying stops the
    // command and puts the focus back into the box; dropping the text goes on with it.
    const bool readsRecord = command != AddressPageCommand::PrintFormSettings && command != AddressPageCommand::CopyClipboardSettings;
    if (readsRecord && !edits_.Leave())
        return;
    if (hooks_.command)
        hooks_.command(command);
    else
        LogNotAvailable("AddressForm::ForwardCommand",
                        win::formatMessage("command %1!d!", {static_cast<int>(command)}));
}

void AddressForm::LogNotAvailable(const char* function, const std::string& what)
{
    WriteLog(std::string(function) + " - " + what + " is not available in this program", kLevelWarning);
}
