// The About dialog.
#include "app/about_box.h"

#include "app/contact.h"
#include "base/debuglog/debug_log_line.h"
#include "base/ui/program_pictures.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlayout.h"
#include "platform/win/format_message.h"

// Shows the product texts and the version number stored in the database's CONFIGINFO table. The
// work hangs on two window events: on Create the base layer makes the controls and opens the
// query, then AboutBox_Create fills the labels and reads the row; on Destroy the query is closed
// and the dialog leaves the main form's popup list. The control pointers and the query are the
// state both layers share, so the base handler has to run first. A version that cannot be read
// does not stop the dialog.
__AboutBox_Base::__AboutBox_Base()
{
    SetName("AboutBox");
    WFormResource resource;
    resource.caption = "About";
    resource.dialogRect = {0, 0, 258, 168};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    query_about_dbversion.SetName("AboutBox::query_about_dbversion");
    query_about_dbversion.SetTransactionName("Contact::transaction_1");
    query_about_dbversion.SetSQL("SELECT  CONFIGINFO.NUMVAL\n"
                                 "FROM DBA.CONFIGINFO CONFIGINFO\n"
                                 "WHERE tagname   = 'DBVERSION'\n");
    AddEventHandler(WEvent::Create, this, &__AboutBox_Base::CreateChildren);
    AddEventHandler(WEvent::Destroy, this, &__AboutBox_Base::CloseQuery);
}

bool __AboutBox_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(cb_OK), .id = 101, .rect = {107, 123, 53, 15},
         .style = WStyle::DefaultButton, .text = "OK"},
        {.slot = W_MEMBER(pictb_AboutLogo), .id = 102, .rect = {5, 10, 55, 50},
         .picture = LogoBitmapPath()},
        {.slot = W_MEMBER(lbl_about_copyright), .id = 103, .rect = {75, 44, 176, 34}},
        {.slot = W_MEMBER(lbl_about_productname), .id = 104, .rect = {75, 5, 176, 8}},
        {.slot = W_MEMBER(lbl_about_version), .id = 105, .rect = {75, 20, 40, 8}},
        {.slot = W_MEMBER(lbl_about_comments), .id = 106, .rect = {5, 84, 246, 26}},
        {.slot = W_MEMBER(lbl_about_dbversion), .id = 107, .rect = {75, 30, 176, 8}},
    });
    // The result is not tested here; AboutBox_Create asks IsOpen before it reads, and logs the
    // failure if there is a main form.
    query_about_dbversion.Open();
    return false;
}

bool __AboutBox_Base::CloseQuery(WObject*, WEventData*)
{
    query_about_dbversion.Close();
    return false;
}

AboutBox::AboutBox()
{
    // The texts go into controls the base makes first.
    InsertEventHandler(WEvent::Create, 1, this, &AboutBox::AboutBox_Create);
    AddEventHandler(WEvent::Destroy, this, &AboutBox::AboutBox_Destroy);
}

AboutBox::~AboutBox() = default;

int AboutBox::Create(WForm* owner)
{
    return WDialog::Create(owner);
}

bool AboutBox::AboutBox_Create(WObject*, WEventData*)
{
    // The main form may be null, so registering and logging are both skipped without it, while the
    // labels are still filled.
    Contact* mainForm = GetMainForm();
    if (mainForm)
        mainForm->RegisterPopup(this);
    if (cb_OK)
        cb_OK->AddEventHandler(WEvent::Click, this, &AboutBox::cb_OK_Click);
    if (lbl_about_productname)
        lbl_about_productname->SetText(GetUiText("about_productname"));
    if (lbl_about_copyright)
        lbl_about_copyright->SetText(GetUiText("about_copyright"));
    if (lbl_about_comments)
        lbl_about_comments->SetText(GetUiText("about_comment"));
    if (lbl_about_version)
        lbl_about_version->SetText(GetUiText("about_version"));

    // Stays 0 when the query is not open or has no row, and the label then shows 0 as the version.
    std::int64_t version = 0;
    if (query_about_dbversion.IsOpen() && query_about_dbversion.MoveFirst()) {
        version = query_about_dbversion.GetLong("NUMVAL");
    } else if (mainForm) {
        const WDataErrorList& errors = query_about_dbversion.GetErrors();
        // An error list without entries is logged as "no row", which covers a query that opened
        // but found no DBVERSION entry.
        const std::string reason = errors.empty() ? std::string("no row") : errors.front().Message;
        mainForm->WriteDebugLog(
            "AboutBox::AboutBox_Create - cannot read the database version: " + reason,
            debuglog::kError);
    }
    if (lbl_about_dbversion)
        lbl_about_dbversion->SetText(
            win::formatMessage(GetUiText("about_dbversion"), {static_cast<long long>(version)}));
    SetText(GetUiText("about_caption"));
    return false;
}

bool AboutBox::AboutBox_Destroy(WObject*, WEventData*)
{
    // Undoes the RegisterPopup of AboutBox_Create; the form is asked for again because no pointer
    // to it is kept.
    if (Contact* mainForm = GetMainForm())
        mainForm->UnregisterPopup(this);
    return false;
}

bool AboutBox::cb_OK_Click(WObject*, WEventData*)
{
    // The 1 is the dialog result that tells the caller of Create that OK closed it.
    EndDialog(1);
    return true;
}
