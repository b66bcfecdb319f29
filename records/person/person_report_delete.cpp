// The question before a person is deleted: layout, the person's row, the refusals and the choice.
#include "records/person/person_report_delete.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wmessagebox.h"

namespace {

// Asks what is to become of a person's reports before the person is deleted, and hands the answer
// back through the end value and deleteReports. The base layer sets the layout and the query text
// in its constructor and creates the controls on the Create event; the derived dialog then fills
// in the texts, loads the row of personId and either refuses at once or waits for a button. The
// caller sets personId before Create and reads deleteReports after an end value of 1. The query
// name below also stands in the label bindings, so both sides must keep using this constant.
constexpr const char* kQuery = "PersonReportDelete::query_perrepdel";

}  // namespace

__PersonReportDelete_Base::__PersonReportDelete_Base()
{
    SetName("PersonReportDelete");
    WFormResource resource;
    resource.caption = "PersonReportDelete";
    resource.dialogRect = {0, 0, 220, 122};
    resource.font = "8.MS Sans Serif";
    SetFormResource(resource);
    query_perrepdel.SetName(kQuery);
    // The count comes from a subselect, so a person without reports still yields a row, with 0.
    // The column order matters: the Create handler reads DEFAULTPERSON by its position, 3.
    query_perrepdel.SetSQL("SELECT  PERSON.SURNAME, PERSON.FIRSTNAME, PERSON.DEFAULTPERSON,  (select "
                           "count(report.reportid) from dba.report report where report.personid = person.personid) "
                           "countrep\nFROM DBA.PERSON PERSON\nWHERE PERSON.PERSONID      = ?\n");
    AddEventHandler(WEvent::Create, this, &__PersonReportDelete_Base::CreateChildren);
}

bool __PersonReportDelete_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_perrepdel_info), .id = 101, .rect = {7, 6, 206, 18}, .style = WStyle::MultiLineCaption,
         .text = "Info"},
        {.slot = W_MEMBER(lbl_perrepdel_surname), .id = 106, .rect = {7, 28, 80, 8}, .text = "Name:"},
        {.slot = W_MEMBER(lbl_prerepdel_surname_db), .id = 109, .rect = {90, 28, 123, 8},
         .binding = {kQuery, "SURNAME", {}}},
        {.slot = W_MEMBER(lbl_perrepdel_firstname), .id = 107, .rect = {7, 40, 80, 8}, .text = "Vorname:"},
        {.slot = W_MEMBER(lbl_perrepdel_firstname_db), .id = 110, .rect = {90, 40, 123, 8},
         .binding = {kQuery, "FIRSTNAME", {}}},
        {.slot = W_MEMBER(lbl_perrepdel_countrep), .id = 108, .rect = {7, 52, 80, 8}, .text = "Number of reports:"},
        {.slot = W_MEMBER(lbl_perrepdel_countrep_db), .id = 111, .rect = {90, 52, 123, 8},
         .binding = {kQuery, "countrep", {}}},
        {.slot = W_MEMBER(rb_perrepdel_update), .id = 103, .rect = {7, 66, 206, 10}, .style = WStyle::Checked,
         .text = "Reassign Reports"},
        {.slot = W_MEMBER(rb_perrepdel_delete), .id = 102, .rect = {7, 80, 206, 10}, .text = "Delete Reports"},
        {.slot = W_MEMBER(btn_perrepdel_ok), .id = 104, .rect = {40, 100, 56, 14}, .style = WStyle::DefaultButton,
         .text = "OK"},
        {.slot = W_MEMBER(btn_perrepdel_cancel), .id = 105, .rect = {124, 100, 56, 14},
         .style = WStyle::CancelButton, .text = "Cancel"},
    });
    return false;
}

PersonReportDelete::PersonReportDelete(ContactServices& services) : services_(services)
{
    // The base constructor has already registered CreateChildren, and position 1 puts this handler
    // behind it. It uses the button pointers without a null test, so the controls must exist by
    // then.
    InsertEventHandler(WEvent::Create, 1, this, &PersonReportDelete::PersonReportDelete_Create);
    AddEventHandler(WEvent::Destroy, this, &PersonReportDelete::PersonReportDelete_Destroy);
}

int PersonReportDelete::Create(WForm* owner)
{
    // An end value other than 1 becomes 0, so the caller cannot tell Cancel from a refusal.
    return WDialog::Create(owner) == 1 ? 1 : 0;
}

bool PersonReportDelete::PersonReportDelete_Create(WObject*, WEventData*)
{
    // Registered ahead of the early returns below; the Destroy handler holds the matching
    // UnregisterPopup and closes the query.
    services_.RegisterPopup(this);
    const std::string caption = GetUiText("perrepdel_caption");
    SetText(caption);
    const std::pair<WWindow*, const char*> texts[] = {
        {btn_perrepdel_cancel, "perrepdel_cancel"},      {btn_perrepdel_ok, "perrepdel_ok"},
        {lbl_perrepdel_countrep, "perrepdel_countrep"},  {lbl_perrepdel_info, "perrepdel_info"},
        {lbl_perrepdel_firstname, "perrepdel_firstname"}, {lbl_perrepdel_surname, "perrepdel_surname"},
        {rb_perrepdel_delete, "perrepdel_deletereports"}, {rb_perrepdel_update, "perrepdel_reassignreports"},
    };
    for (const auto& [control, tag] : texts)
        if (control)
            control->SetText(GetUiText(tag));
    btn_perrepdel_ok->AddEventHandler(WEvent::Click, this, &PersonReportDelete::btn_perrepdel_ok_Click);
    btn_perrepdel_cancel->AddEventHandler(WEvent::Click, this, &PersonReportDelete::btn_perrepdel_cancel_Click);
    SetDefaultButton(btn_perrepdel_ok);

    query_perrepdel.SetTransaction(services_.GetTransaction());
    query_perrepdel.SetParameter(1, WDataValue(personId));
    // MoveFirst runs only after a successful Open, so a failed query and a missing person both
    // leave found false and end in the same refusal.
    const bool found = query_perrepdel.Open() && query_perrepdel.MoveFirst();
    ShowQueryRow(this, query_perrepdel);
    if (!found) {
        HMessageBox::Message(this, caption, GetUiText("perrepdel_noperson"));
        EndDialog(0);
        return false;
    }
    // NULL in DEFAULTPERSON counts as "not the default person". For the default person the answer
    // to the box is not read; the dialog ends with 0 whichever button is pressed.
    if (!query_perrepdel.IsNull(3) && query_perrepdel.GetLong(3) != 0) {
        HMessageBox::Ask(this, MB_ICONWARNING, caption, GetUiText("perrepdel_delete_default"));
        EndDialog(0);
        return false;
    }
    rb_perrepdel_update->SetChecked(true);
    rb_perrepdel_delete->SetChecked(false);
    return false;
}

bool PersonReportDelete::PersonReportDelete_Destroy(WObject*, WEventData*)
{
    query_perrepdel.Close();
    services_.UnregisterPopup(this);
    return false;
}

bool PersonReportDelete::btn_perrepdel_ok_Click(WObject*, WEventData*)
{
    // Nothing else in the dialog writes deleteReports, so after Cancel or a refusal it still holds
    // what the caller left in it.
    deleteReports = rb_perrepdel_delete->GetChecked();
    EndDialog(1);
    return false;
}

bool PersonReportDelete::btn_perrepdel_cancel_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}
