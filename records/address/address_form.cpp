// The address page's lifecycle and page protocol: creation hook and destroy step, selection of
// the page with the new-address offer, reload and refresh of the shown address, the page's
// user events and its two worker threads (city lookup and follow-up watcher).
#include "records/address/address_form.h"

#include "base/core/contact_services.h"
#include "base/startup/startup_texts.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "records/address/core/city_lookup.h"
#include "records/address/core/default_country.h"
#include "records/address/core/next_action_watch.h"

namespace {

constexpr int kLevelError = 1;
constexpr int kLevelTrace = 4;

}  // namespace

AddressForm::AddressForm(ContactServices& services) : services_(services), edits_(MakeEdits()) {}

AddressForm::~AddressForm()
{
    // The destroy step is the page's own; it must run while the page is still whole.
    if (IsCreated())
        Destroy();
}

bool AddressForm::Create(WWindow* parent)
{
    return WModelessDialog::Create(parent);
}

void AddressForm::WriteLog(const std::string& text, int level)
{
    services_.WriteDebugLog(text, level);
}

void AddressForm::LogLayoutFailure(const std::string& text)
{
    WriteLog(text, kLevelError);
}

bool AddressForm::AddressForm_Create(WObject*, WEventData*)
{
    if (hooks_.splashMessage)
        hooks_.splashMessage(startup::kSplashAddressPage);
    RegisterFieldControls();

    nextActionWatch_ = std::make_unique<addresscore::NextActionWatch>(
        addressDatabase_,
        [this](const addresscore::NextActionButton& button) {
            auto report = std::make_unique<addresscore::NextActionButton>(button);
            PostUserEvent(this, UE_NEXTACTION, report);
        },
        [&services = services_](std::string_view text, int level) { services.WriteDebugLog(text, level); });
    nextActionWatch_->SetTexts(GetUiText("address_nextaction_status"),
                               GetUiText("address_nextaction_for"), services_.GetPrimaryLanguage());
    nextActionWatch_->Start();

    if (btn_address_nextaction) {
        btn_address_nextaction->SetTextColor(128, 0, 0);
        btn_address_nextaction->Hide();  // shown once the watcher finds a follow-up
    }
    // Created and changed are shown, never saved: dates as the language writes them.
    for (WTextBox* date : {tb_address_created, tb_address_changed})
        if (date)
            date->SetShowsStoredDates(true);
    SetButtonPictures();
    ShowMoreFields(moreFieldsPanel_);
    EnableDialButtons();
    // Until an address is loaded the boxes show none, not their resource's ticks.
    ShowNoRecord();
    return false;
}

void AddressForm::AddressForm_Destroy()
{
    if (cityLookup_)
        cityLookup_->Stop(std::chrono::milliseconds(1000));
    if (nextActionWatch_)
        nextActionWatch_->Stop(std::chrono::milliseconds(1000));
    const win::RegistryKey settings(services_.GetRegistryRoot(), services_.GetSettingsKey());
    if (settings.exists())
        settings.setText("MoreFieldsSetting", std::to_string(moreFieldsPanel_));
    cityLookup_.reset();
    nextActionWatch_.reset();
}

void AddressForm::GotSelected()
{
    if (services_.GetAddressId() != 0) {
        Reload();
    } else {
        // No address is current (an empty or refused search): the page shows none, also under
        // its question.
        ShowNoRecord();
        if (AskBox(MB_YESNOCANCEL, "address_caption", GetUiText("address_asknew")) == IDYES)
            NewAddress(this, nullptr);
    }
    // Back on the page, the focus returns to a text kept in its box.
    if (!edits_.FocusKeptBox() && tb_address_customerno)
        tb_address_customerno->SetFocus();
}

bool AddressForm::DiscardKeptEditsOfDeleted(const RecordExists& exists)
{
    // The page keeps texts for the address it shows only.
    return DiscardKeptEditsOfGone("address", exists);
}

void AddressForm::ShowNoRecord()
{
    const int wasInRefresh = bInRefresh;
    bInRefresh = 1;  // the boxes emptied are no edit
    query_address_display.Close();
    ShowQueryRow(this, query_address_display);
    // What a box holds from now on is typed for no address.
    ArmFieldControls();
    if (btn_address_delete)
        btn_address_delete->Enable(false);
    if (btn_address_nextaction)
        btn_address_nextaction->Hide();
    bInRefresh = wasInRefresh;
}

void AddressForm::Reload()
{
    WriteLog("AddressForm::Reload", kLevelTrace);
    if (bInRefresh == 1) {
        bInRefresh = 0;
        return;
    }
    SavePendingEdit();
    bInRefresh = 1;
    const int addressId = services_.GetAddressId();
    query_address_display.SetParameter(1, WDataValue(addressId));
    if (query_address_display.IsOpen())
        query_address_display.Requery();
    else
        query_address_display.Open();
    ShowQueryRow(this, query_address_display);
    ArmFieldControls();
    if (query_address_display.GetRowCount() == 0) {
        AskBox(MB_OK, "address_caption", GetUiText("address_deleted"));
        if (hooks_.selectPage)
            hooks_.selectPage(0);
    }
    if (btn_address_delete)
        btn_address_delete->Enable(addressId != 0);
    EnableOwnerButton(addressId);
    WakeNextActionWatch();
    bInRefresh = 0;
}

void AddressForm::Refresh()
{
    WriteLog(win::formatMessage("AddressForm::Refresh - bInRefresh = %1!d!", {bInRefresh}), kLevelTrace);
    if (bInRefresh == 1) {
        bInRefresh = 0;
        return;
    }
    SavePendingEdit();
    bInRefresh = 1;
    // The rows are held in memory once read, so the stored row is read again from the database.
    if (query_address_display.IsOpen())
        query_address_display.Requery();
    ShowQueryRow(this, query_address_display);
    ArmFieldControls();
    const int addressId = services_.GetAddressId();
    if (btn_address_delete)
        btn_address_delete->Enable(addressId != 0);
    // A take-over changes the owner: the button follows the stored row.
    EnableOwnerButton(addressId);
    bInRefresh = 0;
}

int AddressForm::GetDefaultPersonId(int addressId)
{
    if (addressId == 0)
        addressId = services_.GetAddressId();
    query_address_defaultpersonid.SetParameter(1, WDataValue(addressId));
    int personId = 0;
    if (query_address_defaultpersonid.Open() && query_address_defaultpersonid.MoveFirst()) {
        personId = static_cast<int>(query_address_defaultpersonid.GetLong(1));
        WriteLog(win::formatMessage("AddressForm::GetDefaultPersonId - return value = %1!d!", {personId}),
                 kLevelTrace);
    } else {
        WriteLog("AddressForm::GetDfaultPersonId - could not open query", kLevelError);
    }
    query_address_defaultpersonid.Close();
    return personId;
}

void AddressForm::ResubmitQuery(int queryId)
{
    WQuery* query = nullptr;
    switch (queryId) {
    case 1:
    case 11:
        if (hooks_.refreshMainList)
            hooks_.refreshMainList(queryId);
        if (queryId == 1)
            defaultCountry_ = addresscore::ReadDefaultCountryCode(
                win::RegistryKey(services_.GetRegistryRoot(), services_.GetSettingsKey()));
        if (WQuery* list = WQuery::Find(queryId == 1 ? "Contact::query_countrycode" : "Contact::query_types"))
            FillBoundLists(this, *list);
        Refresh();
        return;
    case 2: query = &query_address_area; break;
    case 3: query = &query_address_branch; break;
    case 4: query = &query_address_abc; break;
    case 5: query = &query_address_interest; break;
    case 9: query = &query_address_title; break;
    case 10: query = &query_address_salutation; break;
    case 12: query = &query_address_category; break;
    case 13: query = &query_address_companysize; break;
    case 29: query = &query_address_ccard_institut; break;
    case 34: query = &query_address_selfield1; break;
    case 35: query = &query_address_selfield2; break;
    case 36: query = &query_address_selfield3; break;
    default: return;
    }
    query->Close();
    if (query->Open())
        FillBoundLists(this, *query);
    Refresh();
}

bool AddressForm::AddressForm_User(WObject*, WEventData* data)
{
    auto* event = dynamic_cast<WUserEventData*>(data);
    if (!event)
        return false;
    switch (event->number) {
    case UE_CITYFOUND:
        if (const std::string* city = event->data.Get<std::string>(); city && tb_address_city &&
                                                                      tb_address_city->GetText().empty()) {
            // Focus first: the city found is an edit of the box, saved when it is left like a
            // typed one.
            tb_address_city->SetFocus();
            TextBoxGotFocus(tb_address_city, nullptr);
            tb_address_city->SetText(*city);
            tb_address_city->SelectAll();
        }
        break;
    case UE_MESSAGEBOX:
        if (const MessageEventData* message = event->data.Get<MessageEventData>()) {
            HMessageBox::Ask(this, message->flags, message->caption, message->text);
        }
        break;
    case UE_NEXTACTION:
        if (const auto* button = event->data.Get<addresscore::NextActionButton>())
            ShowNextActionButton(*button);
        break;
    default:
        WriteLog("AddressForm::AddressForm_User - unhandled user event", kLevelError);
        break;
    }
    return false;
}

void AddressForm::PostMessageBox(const std::string& captionTag, const std::string& textTag, unsigned flags)
{
    PostMessageText(captionTag, GetUiText(textTag), flags);
}

void AddressForm::PostMessageText(const std::string& captionTag, std::string text, unsigned flags)
{
    auto message = std::make_unique<MessageEventData>();
    message->caption = GetUiText(captionTag);
    message->text = std::move(text);
    message->flags = flags;
    PostUserEvent(this, UE_MESSAGEBOX, message);  // a failed post frees the record here
}

void AddressForm::PostNoAddress()
{
    PostMessageBox("address_caption", "address_noaddress", MB_OK);
}

int AddressForm::AskBox(unsigned flags, const std::string& captionTag, const std::string& text)
{
    return HMessageBox::Ask(this, flags, GetUiText(captionTag), text);
}

// ---- worker threads ----

void AddressForm::EnableLookupCity(bool enable)
{
    EnableLookupCity(enable, addresscore::DatabaseLocation::OfDataSource(addresscore::kZipcityDataSource));
}

void AddressForm::EnableLookupCity(bool enable, const addresscore::DatabaseLocation& zipcity)
{
    if (cityLookup_) {
        cityLookup_->Stop(std::chrono::milliseconds(500));
        cityLookup_.reset();
    }
    if (!enable)
        return;
    cityLookup_ = std::make_unique<addresscore::CityLookup>(
        zipcity,
        [this](const std::string& city) {
            auto found = std::make_unique<std::string>(city);
            PostUserEvent(this, UE_CITYFOUND, found);
        },
        [&services = services_](std::string_view text, int level) { services.WriteDebugLog(text, level); });
    cityLookup_->Start();
}

bool AddressForm::IsLookupCityEnabled() const
{
    return cityLookup_ && cityLookup_->IsRunning();
}

void AddressForm::RequestCity()
{
    if (bInRefresh == 1 || !cityLookup_ || !tb_address_ZIP || !tb_address_city)
        return;
    if (!tb_address_city->GetText().empty())
        return;
    cityLookup_->Request(tb_address_ZIP->GetText(), cb_address_LKZ ? cb_address_LKZ->GetText() : std::string());
}

bool AddressForm::tb_address_ZIP_TextChanged(WObject*, WEventData*)
{
    RequestCity();
    return false;
}

void AddressForm::WakeNextActionWatch()
{
    if (!nextActionWatch_)
        return;
    nextActionWatch_->Wake(services_.GetAddressId());
}

void AddressForm::ShowNextActionButton(const addresscore::NextActionButton& button)
{
    // A report about an address no longer shown is stale; the watcher reports the new one.
    if (button.addressId != services_.GetAddressId())
        return;
    firstNextAction_ = button.firstActionId;
    if (!btn_address_nextaction)
        return;
    if (button.visible) {
        btn_address_nextaction->SetText(button.caption);
        btn_address_nextaction->Show();
    } else {
        btn_address_nextaction->Hide();
    }
}
