// The history question after a serial-letter export: layout, the type list, OK and Cancel.
#include "search/export_report.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlabelfit.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"

namespace {

constexpr int kLevelTrace = 4;

// Cuts spaces only, so tabs and line breaks at either end stay. For "  a b " the first non-blank
// is at 2 and the last at 4, which gives a length of 3 and "a b".
std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    // Without this return, substr would be called with npos as its start and throw for an empty or
    // all-blank text.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// Only describes the form and its type query. The controls are made by CreateChildren on the
// Create event, and the query is opened later, once it has a transaction.
__ExportReport_Base::__ExportReport_Base()
{
    SetName("ExportReport");
    WFormResource resource;
    resource.caption = "ExportReport";
    resource.dialogRect = {0, 0, 260, 150};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    query_exportreport_type.SetName("ExportReport::query_exportreport_type");
    query_exportreport_type.SetSQL("SELECT  REPORTTYPE.TYPEID, REPORTTYPE.TYPENAME\n"
                                   "FROM DBA.REPORTTYPE REPORTTYPE ORDER BY REPORTTYPE.TYPENAME COLLATE LOCALE ASC\n");
    AddEventHandler(WEvent::Create, this, &__ExportReport_Base::CreateChildren);
}

bool __ExportReport_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_exportreport_info), .id = 101, .rect = {7, 7, 246, 20}, .style = WStyle::MultiLineCaption,
         .text = "Info"},
        {.slot = W_MEMBER(tb_exportreport_info), .id = 102, .rect = {7, 30, 246, 70},
         .style = WStyle::Border | WStyle::MultiLine | WStyle::VScroll | WStyle::WantReturn},
        {.slot = W_MEMBER(btn_exportreport_ok), .id = 103, .rect = {126, 128, 60, 15}, .style = WStyle::DefaultButton,
         .text = "OK"},
        {.slot = W_MEMBER(btn_exportreport_cancel), .id = 104, .rect = {193, 128, 60, 15}, .text = "Cancel"},
        {.slot = W_MEMBER(cb_exportreport_type), .id = 105, .rect = {60, 106, 193, 90}},
        {.slot = W_MEMBER(lbl_exportreport_type), .id = 106, .rect = {7, 108, 50, 10}, .text = "Type:"},
    });
    // Tab follows the dialog as it is read: the text, its type below it, then the buttons.
    SetTabOrder({tb_exportreport_info, cb_exportreport_type, btn_exportreport_ok, btn_exportreport_cancel});
    return false;
}

ExportReport::ExportReport(ContactServices& services) : services_(services)
{
    // The base constructor has already added CreateChildren for the same event. This handler uses
    // the control members filled there, so it has to run after it.
    InsertEventHandler(WEvent::Create, 1, this, &ExportReport::ExportReport_Create);
    AddEventHandler(WEvent::Destroy, this, &ExportReport::ExportReport_Destroy);
}

int ExportReport::Create(WForm* parent)
{
    // Results other than 1 become 0, so a caller sees only 1 for OK or 0.
    return WDialog::Create(parent) == 1 ? 1 : 0;
}

// Fills the controls CreateChildren made. The recordCount shown in the info line is read here, so
// it must be set before Create is called.
bool ExportReport::ExportReport_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    services_.WriteDebugLog("ExportReport::ExportReport_Create - ok", kLevelTrace);
    SetText(GetUiText("exportreport_caption"));
    lbl_exportreport_info->SetText(win::formatMessage(GetUiText("exportreport_info"), {recordCount}));
    lbl_exportreport_type->SetText(GetUiText("exportreport_type"));
    btn_exportreport_ok->SetText(GetUiText("exportreport_ok"));
    btn_exportreport_cancel->SetText(GetUiText("exportreport_cancel"));

    // "No type" first and preselected; then the types by name, each holding its id.
    cb_exportreport_type->AddItem(GetUiText("exportreport_notype"), "0");
    query_exportreport_type.SetTransaction(services_.GetTransaction());
    // When the query cannot be opened, the list keeps just its "no type" entry and a history text
    // can still be entered.
    if (query_exportreport_type.Open()) {
        // A type of id 0 stands for none, which the first entry already offers.
        for (bool row = query_exportreport_type.MoveFirst(); row; row = query_exportreport_type.MoveNext())
            if (query_exportreport_type.GetLong(1) != 0)
                cb_exportreport_type->AddItem(query_exportreport_type.GetString(2),
                                          std::to_string(query_exportreport_type.GetLong(1)));
    }
    // Entry 0 is "no type"; the OK handler relies on that position and treats only indexes above 0
    // as a real type.
    cb_exportreport_type->SetSelected(0);
    // The type's caption may be a renamed field's, longer than its label was made for.
    FitLabelsBesideFields(*this);

    btn_exportreport_ok->AddEventHandler(WEvent::Click, this, &ExportReport::btn_exportreport_ok_Click);
    btn_exportreport_cancel->AddEventHandler(WEvent::Click, this, &ExportReport::btn_exportreport_cancel_Click);
    SetDefaultButton(btn_exportreport_ok);
    tb_exportreport_info->SetFocus();
    return false;
}

// Counterpart of ExportReport_Create: closes the type query opened there and takes back the popup
// registration.
bool ExportReport::ExportReport_Destroy(WObject*, WEventData*)
{
    query_exportreport_type.Close();
    services_.UnregisterPopup(this);
    return false;
}

// Both results are set anew on each click, so a refused attempt leaves nothing behind for the next
// one.
bool ExportReport::btn_exportreport_ok_Click(WObject*, WEventData*)
{
    text_ = TrimBlanks(tb_exportreport_info->GetText());
    const int selected = cb_exportreport_type->GetSelected();
    // The leading "0" keeps std::stoll from throwing on an empty item value, which becomes "0" and
    // so no type. It does not change an id: "7" becomes "07", which is read in base 10 as 7.
    type = selected > 0 ? std::stoll("0" + cb_exportreport_type->GetItemValue(selected)) : 0;
    services_.WriteDebugLog(win::formatMessage("ExportReport::btn_exportreport_ok_Click: Reporttype = %1!u!, Text = '%2!s!'",
                                               {type, text_}),
                            kLevelTrace);
    // Either a text or a type is enough. Blanks with "no type" give an empty text and 0, so the
    // message appears and the dialog stays open; type 7 without a text ends it with 1.
    if (!text_.empty() || type != 0) {
        EndDialog(1);
        return false;
    }
    HMessageBox::Message(this, GetText(), GetUiText("exportreport_noreport"));
    return false;
}

bool ExportReport::btn_exportreport_cancel_Click(WObject*, WEventData*)
{
    services_.WriteDebugLog("ExportReport::btn_exportreport_cancel_Click", kLevelTrace);
    EndDialog(0);
    return false;
}

// Returns true only for a dialog ended with 1, the value the OK handler passes, so then the text
// is not empty or typeId is not 0. Otherwise both output arguments keep the values the caller gave
// them.
bool AskExportHistory(WForm* parent, ContactServices& services, std::int64_t persons, std::string& text,
                      std::int64_t& typeId)
{
    ExportReport dialog(services);
    // A negative count is taken as 0, since the cast alone would turn -1 into 18446744073709551615
    // in the info line.
    dialog.recordCount = static_cast<std::uint64_t>(persons < 0 ? 0 : persons);
    if (dialog.Create(parent) != 1)
        return false;
    text = dialog.GetHistoryText();
    typeId = dialog.type;
    return true;
}
