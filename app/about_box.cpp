// The About dialog.
#include "app/about_box.h"

#include "app/contact.h"
#include "app/debuglog/debug_log_line.h"
#include "app/form_controls.h"
#include "app/program_pictures.h"
#include "app/ui_text.h"
#include "platform/forms/wgraphics.h"
#include "platform/win/format_message.h"

__AboutBox_Base::__AboutBox_Base()
{
    SetName("AboutBox");
    WFormSpec spec;
    spec.caption = "About";
    spec.dialogRect = {0, 0, 258, 168};
    spec.font = "8.MS Sans Serif";
    spec.sizable = false;
    SetFormSpec(spec);
    query_about_dbversion.SetName("AboutBox::query_about_dbversion");
    query_about_dbversion.SetTransactionName("Contact::transaction_1");
    query_about_dbversion.SetSQL("SELECT  CONFIGINFO.NUMVAL\n"
                                 "FROM DBA.CONFIGINFO CONFIGINFO\n"
                                 "WHERE tagname   = 'DBVERSION'\n");
    AddEventHandler(WEvent::Create, this, &__AboutBox_Base::CreateChildren);
    AddEventHandler(WEvent::Destroy, this, &__AboutBox_Base::ReleaseChildren);
}

bool __AboutBox_Base::CreateChildren(WObject*, WEventData*)
{
    cb_OK = CreateFormControl<WCommandButton>(this, 101, "cb_OK", {107, 123, 53, 15},
                                              WStyle::DefaultButton, "OK");
    pictb_AboutLogo = CreateFormControl<WPictureBox>(this, 102, "pictb_AboutLogo", {5, 10, 55, 50});
    lbl_about_copyright =
        CreateFormControl<WLabel>(this, 103, "lbl_about_copyright", {75, 44, 176, 34});
    lbl_about_productname =
        CreateFormControl<WLabel>(this, 104, "lbl_about_productname", {75, 5, 176, 8});
    lbl_about_version = CreateFormControl<WLabel>(this, 105, "lbl_about_version", {75, 20, 40, 8});
    lbl_about_comments =
        CreateFormControl<WLabel>(this, 106, "lbl_about_comments", {5, 84, 246, 26});
    lbl_about_dbversion =
        CreateFormControl<WLabel>(this, 107, "lbl_about_dbversion", {75, 30, 61, 8});
    if (pictb_AboutLogo)
        pictb_AboutLogo->SetBitmap(WBitmap(LogoBitmapPath()));
    SetControlOrder();
    query_about_dbversion.Open();
    return false;
}

bool __AboutBox_Base::ReleaseChildren(WObject*, WEventData*)
{
    query_about_dbversion.Close();
    pictb_AboutLogo = nullptr;
    lbl_about_productname = lbl_about_version = lbl_about_dbversion = nullptr;
    lbl_about_copyright = lbl_about_comments = nullptr;
    cb_OK = nullptr;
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

    std::int64_t version = 0;
    if (query_about_dbversion.IsOpen() && query_about_dbversion.MoveFirst()) {
        version = query_about_dbversion.GetLong("NUMVAL");
    } else if (mainForm) {
        const WDataErrorList& errors = query_about_dbversion.GetErrors();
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
    if (Contact* mainForm = GetMainForm())
        mainForm->UnregisterPopup(this);
    return false;
}

bool AboutBox::cb_OK_Click(WObject*, WEventData*)
{
    EndDialog(1);
    return true;
}
