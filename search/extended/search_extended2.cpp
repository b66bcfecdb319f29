// The extended search dialog: its creation with the five pages on a read-only connection of
// its own, the list of conditions, operator, negate, delete, the search and close buttons and
// the minimum size. The saved searches are in search_extended2_files.cpp.
#include "search/extended/search_extended2.h"

#include "base/core/contact_services.h"
#include "base/debuglog/debug_log_line.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "history/pickers/date_picker_dialog.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "search/extended/core/date_box_check.h"
#include "search/extended/extended_page_layout.h"
#include "search/extended/search_extended2_page.h"

#include <utility>

SearchExtended2::SearchExtended2(ContactServices& services) : services_(services) {}

SearchExtended2::~SearchExtended2()
{
    if (IsCreated())
        Destroy();
    pages_.clear();
}

int SearchExtended2::Create(WForm* owner)
{
    return WDialog::Create(owner);
}

std::string SearchExtended2::GetSQL()
{
    // Once the window is gone the terms have no controls; the condition built at the search
    // button stands for them.
    return IsCreated() ? terms_.GetSQL() : sql_;
}

void SearchExtended2::WriteLog(const std::string& text, int level)
{
    services_.WriteDebugLog(text, level);
}

void SearchExtended2::WriteDebugLog(const std::string& text, int level)
{
    WriteLog(text, level);
}

void SearchExtended2::ShowMessage(const std::string& caption, const std::string& text)
{
    HMessageBox::Message(this, caption, text);
}

int SearchExtended2::GetWordingLanguage() const { return services_.GetPrimaryLanguage(); }

void SearchExtended2::Box(const std::string& textTag)
{
    HMessageBox::Message(this, GetText(), GetUiText(textTag));
}

bool SearchExtended2::PickDate(WMaskedTextBox* box)
{
    if (!box)
        return false;
    const std::string before = box->GetText();
    DatePickerDialog picker(&services_);
    picker.ShowOkCancel(true);
    picker.TargetTextBox = box;
    picker.Create(this);
    box->SetFocus();
    return box->GetText() != before;
}

SearchExtended2Page* SearchExtended2::GetPage(int index) const
{
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(index)].get()
                                                                   : nullptr;
}

void SearchExtended2::ConnectReadOnly()
{
    // The same database as the main window's connection, opened for reading only; besides, an
    // authorizer refuses every statement that would write while the dialog lives.
    if (WTransaction* main = services_.GetTransaction()) {
        if (!main->GetDataSource().empty())
            transaction_searchext2.SetDataSource(main->GetDataSource());
        if (!main->GetDatabaseFile().empty())
            transaction_searchext2.SetDatabaseFile(main->GetDatabaseFile());
        transaction_searchext2.SetUserID(main->GetUserID());
    }
    transaction_searchext2.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    if (!transaction_searchext2.Connect()) {
        WriteLog("SearchExtended2::SearchExtended2_Create - cannot connect to the database", debuglog::kError);
        return;
    }
    readOnly_.emplace(transaction_searchext2);
    query_searchext2_group.SetTransaction(&transaction_searchext2);
    query_searchext2_user.SetTransaction(&transaction_searchext2);
    query_searchext2_group.Open("SELECT  KONTAKTGROUP.GROUPID, KONTAKTGROUP.GROUPNAME\nFROM DBA.KONTAKTGROUP "
                                "KONTAKTGROUP\nORDER BY KONTAKTGROUP.GROUPNAME COLLATE LOCALE\n");
    query_searchext2_user.Open("SELECT  KONTAKTUSER.USERID, KONTAKTUSER.USERNAME\nFROM DBA.KONTAKTUSER "
                               "KONTAKTUSER\nORDER BY KONTAKTUSER.USERNAME COLLATE LOCALE\n");
}

void SearchExtended2::CreatePages()
{
    ConnectReadOnly();
    static const char* const provisional[] = {"Address", "Person", "Report", "FollowUp", "Misc"};
    pages_.push_back(std::make_unique<SearchExtended2Address>(*this));
    pages_.push_back(std::make_unique<SearchExtended2Person>(*this));
    pages_.push_back(std::make_unique<SearchExtended2Report>(*this));
    pages_.push_back(std::make_unique<SearchExtended2NextAction>(*this));
    pages_.push_back(std::make_unique<SearchExtended2Misc>(*this));
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        pages_[i]->Create(tabctrl);
        tabctrl->InsertTab(static_cast<int>(i), provisional[i]);
    }
    for (std::size_t i = 0; i < pages_.size(); ++i)
        tabctrl->SetPage(static_cast<int>(i), pages_[i].get());
}

void SearchExtended2::DestroyPages()
{
    for (auto& page : pages_)
        if (page->IsCreated())
            page->Destroy();
    readOnly_.reset();
    transaction_searchext2.Disconnect();
    services_.UnregisterPopup(this);
}

bool SearchExtended2::SearchExtended2_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    terms_.SetMainForm(this);
    SetText(GetUiText("searchext2_caption"));
    btn_searchext2_add->SetToolTip(GetUiText("searchext2_add_tip"));
    btn_searchext2_delete->SetToolTip(GetUiText("searchext2_delete_tip"));
    btn_searchext2_negate->SetToolTip(GetUiText("searchext2_negate_tip"));
    btn_searchext2_load->SetToolTip(GetUiText("searchext2_load_tip"));
    btn_searchext2_save->SetToolTip(GetUiText("searchext2_save_tip"));
    btn_searchext2_search->SetToolTip(GetUiText("searchext2_search_tip"));
    btn_searchext2_close->SetToolTip(GetUiText("searchext2_close_tip"));
    for (WPictureButton* button : {btn_searchext2_search, btn_searchext2_close, btn_searchext2_save,
                                   btn_searchext2_load, btn_searchext2_add, btn_searchext2_delete})
        button->SetKeyLetterFromTip();
    // Enter searches with what was entered, wherever it was entered.
    SetDefaultButton(btn_searchext2_search);
    cb_searchext2_operator->AddItem(GetUiText("searchterm_and"));
    cb_searchext2_operator->AddItem(GetUiText("searchterm_or"));
    cb_searchext2_operator->SetSelected(0);
    btn_searchext2_showsql->SetText(GetUiText("searchext2_showsql"));
    lbl_searchext2_operator->SetText(GetUiText("searchext2_operator"));
    for (int i = 0; i < tabctrl->GetTabCount(); ++i)
        tabctrl->SetTabText(i, GetUiText(extsearch::kTabTextTags[i]));
    SetMinimumSize(kMinWidth, kMinHeight);
    // The dialog opens in the first condition of its first page.
    if (SearchExtended2Page* first = GetPage(0))
        for (WControl* control : first->GetControls())
            if (dynamic_cast<WTextBox*>(control)) {
                control->SetFocus();
                break;
            }
    created = true;
    return false;
}

SearchTermBase* SearchExtended2::SelectedTerm() const
{
    const int line = lb_searchext2_terms->GetSelected();
    if (line < 0)
        return nullptr;
    // A line whose term has left the collection since the list was made counts as no term.
    const auto* wanted = reinterpret_cast<const SearchTermBase*>(lb_searchext2_terms->GetItemData(line));
    for (int i = 0; i < terms_.GetCount(); ++i)
        if (terms_.GetTerm(i) == wanted)
            return terms_.GetTerm(i);
    return nullptr;
}

void SearchExtended2::RefreshTermList()
{
    if (terms_.IsModified()) {
        const int selected = lb_searchext2_terms->GetSelected();
        lb_searchext2_terms->Clear();
        for (int i = 0; i < terms_.GetCount(); ++i) {
            const std::string line = terms_.GetListText(i);
            if (!line.empty())
                lb_searchext2_terms->AddItem(line, reinterpret_cast<std::int64_t>(terms_.GetTerm(i)));
        }
        const std::string op = terms_.GetOperator();
        if (op == "and")
            cb_searchext2_operator->SetSelected(0);
        else if (op == "or")
            cb_searchext2_operator->SetSelected(1);
        else
            WriteLog("SearchExtended2::tim_updatelist_Timer - search operator invalid", debuglog::kError);
        terms_.SetModified(false);
        if (selected >= 0 && selected < lb_searchext2_terms->GetCount())
            lb_searchext2_terms->SetSelected(selected);
        services_.ResetIdleTimer();
    }
    btn_searchext2_delete->Enable();
}

bool SearchExtended2::tim_updatelist_Timer(WObject*, WEventData*)
{
    RefreshTermList();
    return false;
}

bool SearchExtended2::cb_searchext2_operator_Change(WObject*, WEventData*)
{
    const int item = cb_searchext2_operator->GetSelected();
    if (item == 0)
        terms_.SetOperator("and");
    else if (item == 1)
        terms_.SetOperator("or");
    terms_.SetModified(true);
    return false;
}

bool SearchExtended2::btn_searchext2_not_Click(WObject*, WEventData*)
{
    if (lb_searchext2_terms->GetSelected() < 0) {
        Box("searchext2_negate_nosel");
        return false;
    }
    if (SearchTermBase* term = SelectedTerm()) {
        term->ToggleNegated();
        return false;
    }
    WriteLog("SearchExtended2::btn_searchext2_not_Click - no term selected", debuglog::kError);
    MessageBeep();
    return false;
}

bool SearchExtended2::btn_searchext2_deleteterm_Click(WObject*, WEventData*)
{
    // Enabled again by the next refresh, so a second deletion waits for the new list.
    btn_searchext2_delete->Disable();
    if (lb_searchext2_terms->GetSelected() < 0) {
        Box("searchext2_delete_nosel");
        return false;
    }
    if (SearchTermBase* term = SelectedTerm()) {
        // Empties the term's control; a saved search added as one condition leaves the
        // collection (and is gone), so the list is made anew either way.
        term->Clear();
        terms_.SetModified(true);
        return false;
    }
    WriteLog("SearchExtended2::btn_searchext2_deleteterm_Click - cannot delete term", debuglog::kError);
    MessageBeep();
    return false;
}

bool SearchExtended2::btn_searchext2_showsql_Click(WObject*, WEventData*)
{
    HMessageBox::Message(this, "SearchExt2", terms_.GetSQL());
    return false;
}

bool SearchExtended2::TellsRefusedDate() const
{
    const auto focused = [](const WControl* button) { return button && button->HasFocus(); };
    return tellingRefusedDate_ || focused(btn_searchext2_search) || focused(btn_searchext2_save);
}

bool SearchExtended2::RefusesDate(extsearch::RefusedAction action)
{
    // Every date of every page, those inside the history and follow-up conditions too, as the
    // terms are built now from their controls.
    const extsearch::RefusedDate refused = extsearch::FirstRefusedDate(terms_);
    if (!refused)
        return false;
    const bool wasTelling = std::exchange(tellingRefusedDate_, true);
    HMessageBox::Message(this, GetText(), extsearch::RefusedDateText(refused, action));
    tellingRefusedDate_ = wasTelling;
    WriteLog(std::string("SearchExtended2::RefusesDate - a date was refused, no ") +
                 (action == extsearch::RefusedAction::Search ? "search" : "saving"),
             debuglog::kImportant);
    return true;
}

bool SearchExtended2::btn_searchext2_search_Click(WObject*, WEventData*)
{
    // Built now, while every term still has its control.
    sql_ = terms_.GetSQL();
    // A condition whose date was refused would be left out: the search does not run.
    if (RefusesDate(extsearch::RefusedAction::Search)) {
        sql_.clear();
        return true;
    }
    // The search is a way out of the record shown: a user who stays on it keeps the dialog with
    // its conditions, and nothing of the search is set. The question stands over the dialog.
    if (!services_.MayLeaveRecord(this)) {
        WriteLog("SearchExtended2::btn_searchext2_search_Click - the user stays on the record, no search",
                 debuglog::kImportant);
        return true;
    }
    WriteLog("SearchExtended2::btn_searchext2_search_Click - SQLTerm = " + sql_, debuglog::kTrace);
    EndDialog(1);
    return true;
}

bool SearchExtended2::btn_searchext2_close_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return true;
}

bool SearchExtended2::SearchExtended2_Resize(WObject*, WEventData* data)
{
    auto* size = dynamic_cast<WSizeEventData*>(data);
    if (created && size && size->width > 0 && size->height > 0)
        PostUserEvent(this, kCorrectSize);
    return false;
}

bool SearchExtended2::SearchExtended2_User(WObject*, WEventData* data)
{
    auto* user = dynamic_cast<WUserEventData*>(data);
    if (!user || user->number != kCorrectSize) {
        WriteLog("SearchExtended2::SearchExtended2_User - unknown user event", debuglog::kError);
        return false;
    }
    WRect rect = GetRect();
    if (rect.width >= kMinWidth && rect.height >= kMinHeight)
        return false;
    rect.width = std::max(rect.width, kMinWidth);
    rect.height = std::max(rect.height, kMinHeight);
    SetRect(rect);
    tim_resize.Stop();
    tim_resize.Start(1000);
    return false;
}

bool SearchExtended2::tim_resize_Timer(WObject*, WEventData*)
{
    tim_resize.Stop();
    Update();
    return false;
}
