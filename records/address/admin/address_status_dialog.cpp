// The status-flag dialog: layout, counts on display, and the execution of the chosen change.
#include "records/address/admin/address_status_dialog.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcursor.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"

namespace {

// Sets or resets one status flag in bulk, for all addresses or for those of the current search.
// RunAddressStatus resolves the column, fills the dialog and runs it; the Create handlers build
// the controls, load the texts and call Update, which counts the addresses and labels the options.
// Execute turns the checked option into one update statement, sends it through ContactServices and
// calls Update again. Column name and id list feed both the counting and the statement, so they
// must be in place before the dialog is created.
std::string number(std::int32_t value)
{
    return std::to_string(value);
}

std::string withCount(const std::string& pattern, std::int32_t count)
{
    return win::formatMessage(pattern, {count});
}

}  // namespace

__AddressStatus_Base::__AddressStatus_Base()
{
    SetName("AddressStatus");
    WFormResource resource;
    resource.caption = "Address status";
    resource.dialogRect = {0, 0, 379, 240};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    // Registered in the base constructor, before the derived class adds its own Create handler;
    // the control pointers are null until CreateChildren has run.
    AddEventHandler(WEvent::Create, this, &__AddressStatus_Base::CreateChildren);
}

bool __AddressStatus_Base::CreateChildren(WObject*, WEventData*)
{
    // The counts are shown, not chosen: Tab goes from the options to the buttons.
    const unsigned readOnly = WStyle::Border | WStyle::ReadOnly | WStyle::NoTabStop;
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_addrstat_info), .id = 101, .rect = {5, 5, 365, 40}, .style = WStyle::MultiLineCaption},
        {.slot = W_MEMBER(lbl_addrstat_field), .id = 102, .rect = {5, 51, 24, 8}},
        {.slot = W_MEMBER(lbl_addrstat_all), .id = 103, .rect = {31, 73, 66, 8}, .style = WStyle::AlignRight},
        {.slot = W_MEMBER(lbl_addrstat_all_set), .id = 104, .rect = {31, 87, 66, 8}, .style = WStyle::AlignRight},
        {.slot = W_MEMBER(lbl_addrstat_all_reset), .id = 105, .rect = {31, 100, 66, 8}, .style = WStyle::AlignRight},
        {.slot = W_MEMBER(tb_addrstat_all), .id = 106, .rect = {101, 70, 40, 13}, .style = readOnly},
        {.slot = W_MEMBER(tb_addrstat_all_set), .id = 107, .rect = {101, 84, 40, 14}, .style = readOnly},
        {.slot = W_MEMBER(tb_addrstat_all_reset), .id = 108, .rect = {101, 98, 40, 13}, .style = readOnly},
        {.slot = W_MEMBER(lbl_addrstat_selected), .id = 109, .rect = {160, 73, 120, 8}, .style = WStyle::AlignRight},
        {.slot = W_MEMBER(lbl_addrstat_selected_set), .id = 110, .rect = {211, 87, 69, 8}, .style = WStyle::AlignRight},
        {.slot = W_MEMBER(lbl_addrstat_selected_reset), .id = 111, .rect = {211, 100, 69, 8},
         .style = WStyle::AlignRight},
        {.slot = W_MEMBER(tb_addrstat_selected), .id = 112, .rect = {284, 70, 40, 14}, .style = readOnly},
        {.slot = W_MEMBER(tb_addrstat_selected_set), .id = 113, .rect = {284, 84, 40, 13}, .style = readOnly},
        {.slot = W_MEMBER(tb_addrstat_selected_reset), .id = 114, .rect = {284, 98, 40, 13}, .style = readOnly},
        {.slot = W_MEMBER(lbl_addrstat_fieldname), .id = 115, .rect = {30, 50, 149, 10},
         .font = "10.MS Sans Serif.Bold"},
        {.slot = W_MEMBER(rb_addrstat_nochange), .id = 116, .rect = {35, 125, 300, 10}, .style = WStyle::Checked},
        {.slot = W_MEMBER(rb_addrstat_all_reset), .id = 117, .rect = {35, 140, 300, 10}},
        {.slot = W_MEMBER(rb_addrstat_all_set), .id = 118, .rect = {35, 155, 300, 10}},
        {.slot = W_MEMBER(rb_addrstat_selected_reset), .id = 119, .rect = {35, 170, 300, 10}},
        {.slot = W_MEMBER(rb_addrstat_selected_set), .id = 120, .rect = {35, 185, 300, 10}},
        {.slot = W_MEMBER(btn_addrstat_execute), .id = 121, .rect = {50, 210, 85, 14}},
        {.slot = W_MEMBER(btn_addrstat_close), .id = 122, .rect = {215, 210, 86, 14}},
    });
    return false;
}

AddressStatus::AddressStatus(ContactServices& services) : services_(services)
{
    // This handler has to run after CreateChildren, because it dereferences the control pointers
    // filled there.
    InsertEventHandler(WEvent::Create, 1, this, &AddressStatus::AddressStatus_Create);
}

// Call it before Create, since the first count runs while the dialog is being created. The dialog
// keeps its own list, so the caller's array is needed only during this call.
bool AddressStatus::SetSearchResultSet(const std::int32_t* ids)
{
    // A vector copy throws rather than failing quietly; memory for a list of ids is not expected to run out.
    ids_ = addressadmin::IdsUpToTerminator(ids);
    return true;
}

int AddressStatus::Create(WForm* owner)
{
    // The end value is dropped because it carries no result: a change is sent when Execute is
    // clicked, not when the dialog closes.
    WDialog::Create(owner);
    return 0;
}

bool AddressStatus::AddressStatus_Create(WObject*, WEventData*)
{
    SetText(GetUiText("addrstat_caption"));
    lbl_addrstat_info->SetText(GetUiText("addrstat_info"));
    lbl_addrstat_field->SetText(GetUiText("addrstat_field"));
    lbl_addrstat_all->SetText(GetUiText("addrstat_lbl_all"));
    lbl_addrstat_all_set->SetText(GetUiText("addrstat_lbl_set"));
    lbl_addrstat_all_reset->SetText(GetUiText("addrstat_lbl_reset"));
    lbl_addrstat_selected->SetText(GetUiText("addrstat_lbl_selected"));
    lbl_addrstat_selected_set->SetText(GetUiText("addrstat_lbl_set"));
    lbl_addrstat_selected_reset->SetText(GetUiText("addrstat_lbl_reset"));
    rb_addrstat_nochange->SetText(GetUiText("addrstat_nochange"));
    btn_addrstat_execute->SetText(GetUiText("addrstat_execute"));
    btn_addrstat_close->SetText(GetUiText("addrstat_close"));
    // The four patterns are kept unformatted, since Update fills in new counts after each change.
    // They must be loaded before the Update call at the end of this handler.
    templateAllReset_ = GetUiText("addrstat_all_reset");
    templateAllSet_ = GetUiText("addrstat_all_set");
    templateSelectedReset_ = GetUiText("addrstat_selected_reset");
    templateSelectedSet_ = GetUiText("addrstat_selected_set");
    lbl_addrstat_fieldname->SetText(DisplayName);
    btn_addrstat_execute->AddEventHandler(WEvent::Click, this, &AddressStatus::btn_addrstat_execute_Click);
    btn_addrstat_close->AddEventHandler(WEvent::Click, this, &AddressStatus::btn_addrstat_close_Click);
    Update();
    return false;
}

void AddressStatus::Update()
{
    WaitCursor wait;
    // Cleared first, so that without a transaction the dialog shows default counts instead of
    // those of an earlier run.
    counts_ = {};
    if (services_.GetTransaction())
        counts_ = addressadmin::CountStatus(*services_.GetTransaction(), ColumnName, ids_);

    tb_addrstat_all->SetText(number(counts_.all));
    tb_addrstat_all_set->SetText(number(counts_.allSet));
    tb_addrstat_all_reset->SetText(number(counts_.allReset));
    // Each option names the addresses it would change.
    rb_addrstat_all_set->SetText(withCount(templateAllSet_, counts_.allReset));
    // The counts are crossed on purpose: with 10 addresses, 3 set and 7 reset, "reset all" shows 3
    // and "set all" shows 7.
    rb_addrstat_all_reset->SetText(withCount(templateAllReset_, counts_.allSet));
    // Without a search selection the three boxes read "na" rather than 0, which would look like a
    // search that found nothing, and both selection options are disabled.
    const bool selection = counts_.hasSelection;
    tb_addrstat_selected->SetText(selection ? number(counts_.selected) : "na");
    tb_addrstat_selected_set->SetText(selection ? number(counts_.selectedSet) : "na");
    tb_addrstat_selected_reset->SetText(selection ? number(counts_.selectedReset) : "na");
    rb_addrstat_selected_set->SetText(withCount(templateSelectedSet_, counts_.selectedReset));
    rb_addrstat_selected_reset->SetText(withCount(templateSelectedReset_, counts_.selectedSet));
    rb_addrstat_selected_set->Enable(selection);
    rb_addrstat_selected_reset->Enable(selection);
    for (WOptionButton* option : {rb_addrstat_all_reset, rb_addrstat_all_set, rb_addrstat_selected_reset,
                                  rb_addrstat_selected_set})
        option->SetChecked(false);
    // Going back to "no change" after each count means that a second click on Execute does not
    // repeat the last change; the user has to choose again.
    rb_addrstat_nochange->SetChecked(true);
    services_.WriteDebugLog(addressadmin::StatusCountsLogLine(counts_), 4);
}

// Maps the option buttons to a StatusChange. "No change" is tested first and is also the answer
// when no button is checked, so an unclear state never leads to a write.
addressadmin::StatusChange AddressStatus::chosenChange() const
{
    using addressadmin::StatusChange;
    if (rb_addrstat_nochange->GetChecked())
        return StatusChange::None;
    if (rb_addrstat_all_set->GetChecked())
        return StatusChange::SetAll;
    if (rb_addrstat_all_reset->GetChecked())
        return StatusChange::ResetAll;
    if (rb_addrstat_selected_set->GetChecked())
        return StatusChange::SetSelected;
    if (rb_addrstat_selected_reset->GetChecked())
        return StatusChange::ResetSelected;
    return StatusChange::None;
}

bool AddressStatus::btn_addrstat_execute_Click(WObject*, WEventData*)
{
    const addressadmin::StatusChange change = chosenChange();
    // An empty result means there is nothing to run, and the write is skipped. The statement uses
    // the same column and ids as the counts, so it covers the addresses the dialog has counted.
    const auto statement = addressadmin::StatusUpdateStatement(change, ColumnName, ids_);
    if (statement) {
        // A failure is logged there; the recount shows the state. A refusal of the journal is
        // told with the number of addresses the change would have altered.
        JournalRefusalHold held(services_, runkind::kStatusFlags);
        // The hold is created before this call so that it is already in place when the journal
        // refuses the write. The number in the message comes from counts_, which still has the
        // figures from before the change because Update runs only afterwards.
        services_.UpdateDB(*statement);
        if (held.Refused())
            HMessageBox::Error(this, GetUiText("contact_caption"),
                               held.Take(addressadmin::ChangedAddresses(change, counts_)));
    }
    // Runs whether or not a statement was sent, so the counts shown come from the database and not
    // from an assumption that the write succeeded.
    Update();
    return false;
}

bool AddressStatus::btn_addrstat_close_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}

void RunAddressStatus(WForm* owner, ContactServices& services, const std::string& columnName,
                      const std::int32_t* searchResultIds)
{
    // A column without an entry among the known flags ends the command here, with no dialog and no
    // message.
    const addressadmin::StatusFlag* flag = addressadmin::FindStatusFlag(columnName);
    if (!flag)
        return;
    AddressStatus dialog(services);
    // The column name is taken from the flag's entry, not from the parameter, so only names from
    // that list reach the statements.
    dialog.ColumnName = flag->column;
    dialog.DisplayName = GetUiText(flag->displayTag);
    // Must come before Create, which runs the dialog modally and returns only when it is closed.
    dialog.SetSearchResultSet(searchResultIds);
    dialog.Create(owner);
}
