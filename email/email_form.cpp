// The e-mail page's protocol with the main window, the load of the current address's mails and
// the grid: texts and layout, events of the load thread, sorting by the column titles.
#include "email/email_form.h"

#include "base/core/message_event_data.h"
#include "base/rights/user_rights.h"
#include "base/startup/startup_texts.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "email/page/core/email_grid_layout.h"
#include "platform/data/wtransaction.h"
#include "platform/win/format_message.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wtimer.h"

#include <algorithm>

namespace {

// Runs the e-mail page: loads the mails of the current address in a thread, lists them in the grid
// and keeps texts, sorting and column widths up to date. GotSelected starts a load, whose callback
// only posts events; EmailForm_User takes these and moves the rows found from result_, shared
// under its mutex, into shown_, from which CellText serves the grid. Starting or stopping a load
// raises generation_, so that events still queued from an earlier load are ignored. The line under
// the grid follows from countShown_, countTag_ and the size of shown_.
constexpr int kLevelError = 1;
constexpr int kLevelWarning = 2;
constexpr int kLevelImportant = 3;
constexpr int kLevelTrace = 4;
constexpr int kDeleteCommand = 11004;
constexpr int kDeleteKey = 46;

// The main transaction's database file comes first, then its data source; without a main
// transaction the default data source is taken. The constructor passes the result to loader_ and
// persons_, so both work on the database that was current when the form was made.
addresscore::DatabaseLocation locationOf(ContactServices& services)
{
    WTransaction* main = services.GetTransaction();
    if (main && !main->GetDatabaseFile().empty())
        return addresscore::DatabaseLocation::OfFile(main->GetDatabaseFile());
    return addresscore::DatabaseLocation::OfDataSource(main ? main->GetDataSource() : addresscore::kAddressDataSource);
}

}  // namespace

EmailForm::EmailForm(ContactServices& services)
    : services_(services),
      loader_(locationOf(services), [&services](std::string_view text, int level) {
          // The lambda holds the services object and not the form, so logging does not depend on
          // which members of the form are already constructed.
          services.WriteDebugLog(text, level);
      }),
      persons_(locationOf(services), [&services](std::string_view text, int level) {
          services.WriteDebugLog(text, level);
      })
{
}

EmailForm::~EmailForm()
{
    // The load's callback holds this and posts to the form, so the thread is stopped, with
    // waiting, before the window and the members go.
    loader_.Stop(true);
    persons_.Stop();
    if (IsCreated())
        Destroy();
}

bool EmailForm::Create(WWindow* owner)
{
    return WModelessDialog::Create(owner);
}

void EmailForm::WriteLog(const std::string& text, int level)
{
    services_.WriteDebugLog(text, level);
}

bool EmailForm::EmailForm_Create(WObject*, WEventData*)
{
    if (hooks_.splashMessage)
        hooks_.splashMessage(startup::kSplashEmailPage);
    if (grid_email) {
        grid_email->SetColumnCount(emailpage::kGridColumns);
        // The grid reads the rows it shows from the page's list: no text is kept per cell.
        grid_email->SetCellSource([this](int row, int column) { return CellText(row, column); });
    }
    // Without the program's own pictures the buttons show what they do in the desktop's style.
    if (btn_email_delete)
        btn_email_delete->SetMissingPicture(WStandardPicture::Trash, "edit-delete");
    if (btn_email_print)
        btn_email_print->SetMissingPicture(WStandardPicture::File, "document-print");
    return false;
}

void EmailForm::EmailForm_Destroy()
{
    TerminateLoadEmails(true);
    persons_.Stop();
    std::vector<int> widths;
    if (grid_email)
        for (int column = 0; column < grid_email->GetColumnCount(); ++column)
            widths.push_back(grid_email->GetChosenColumnWidth(column));
    // Saved under the same root, key and language that UpdateGrid reads with, so widths belong to
    // a language. Without a grid the list of widths is empty.
    emailpage::SaveGridLayout(services_.GetRegistryRoot(), services_.GetSettingsKey(), language_, widths, sortCode_,
                              [this](std::string_view text, int level) { WriteLog(std::string(text), level); });
}

// ---- page protocol ----

void EmailForm::GotSelected()
{
    WriteLog("EmailForm::GotSelected - start", kLevelTrace);
    // ReadHeaderFieldIds has the same limit: below version 7 no ids are read, and here no load is
    // started.
    if (services_.GetDatabaseVersion() < 7) {
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText("emailarchive_needdbver7"));
        return;
    }
    const int addressId = services_.GetAddressId();
    if (addressId == 0) {
        TerminateLoadEmails(true);
        ClearEmailList();
        shownAddress_ = 0;
        return;
    }
    // The company line is looked up by the timer and not at once, and only for a changed address.
    // Selecting the same address again reloads its mails but leaves that line alone. Setting
    // shownAddress_ to 0, as is done when no address is there, makes the next selection start the
    // timer again.
    if (addressId != shownAddress_) {
        shownAddress_ = addressId;
        if (timer_company)
            timer_company->Start(500);
    }
    // Must be read before ClearEmailList: the id comes from shown_, which that call empties. Read
    // afterwards it would be 0, and the reload would end on the first row instead of the mail the
    // user had open.
    const std::uint32_t reselect = CurrentMailId();
    ClearEmailList();
    StartLoad(reselect);
    WriteLog("EmailForm::GotSelected - done", kLevelTrace);
}

void EmailForm::StartLoad(std::uint32_t reselectId)
{
    // The old load is ended before result_ is replaced. This raises generation_ once and the line
    // below raises it again: from 4 it goes to 5 and then to 6, so a queued event carrying 4 no
    // longer matches.
    TerminateLoadEmails(true);
    reselectId_ = reselectId;
    taken_ = 0;
    const unsigned generation = ++generation_;
    emailpage::LoadRequest request{services_.GetAddressId(), headerIds_[0], headerIds_[1], headerIds_[2]};
    result_ = loader_.Start(request, [this, generation](int event, std::intptr_t value) {
        // Progress events are numbered so that the handler can tell whether a later one has been
        // posted; other events carry 0. The generation is captured by value, so each event names
        // the load it came from even after generation_ has moved on.
        const unsigned sequence = event == emailpage::UE_EMAIL_PROGRESS ? ++progressPosted_ : 0;
        auto data = std::make_unique<LoadEvent>(LoadEvent{generation, sequence, value});
        PostUserEvent(this, event, data);
    });
    if (!result_)
        WriteLog("EmailForm::LoadEmails - failed to start thread", kLevelError);
}

void EmailForm::TerminateLoadEmails(bool wait)
{
    ++generation_;  // events of the stopped load are no longer taken
    loader_.Stop(wait);
}

bool EmailForm::IsLoading() const
{
    return loader_.IsRunning();
}

void EmailForm::ResubmitQuery(int queryId)
{
    if (queryId != QID_EMAIL_HEADERFIELD)
        return;
    WriteLog("EmailForm::ResubmitQuery - QID_EMAIL_HEADERFIELD", kLevelTrace);
    ReadHeaderFieldIds();
}

bool EmailForm::ReadHeaderFieldIds()
{
    if (services_.GetDatabaseVersion() < 7)
        return false;
    const char* names[] = {"FROM", "TO", "CC"};
    // One query serves all three names and is closed in each round, whether or not it found a row.
    // The order FROM, TO, CC fixes the order of headerIds_, on which StartLoad relies when it
    // fills the request. A name that is not found leaves its former id in place.
    for (std::size_t i = 0; i < 3; ++i) {
        query_email_headerfield.SetParameter(1, names[i]);
        if (query_email_headerfield.Open() && !query_email_headerfield.IsEOF())
            headerIds_[i] = static_cast<std::uint32_t>(query_email_headerfield.GetLong(1));
        query_email_headerfield.Close();
    }
    if (headerIds_[0] && headerIds_[1] && headerIds_[2])
        return true;
    WriteLog("EmailForm::EmailForm_Create - failed to retrieve header field ids", kLevelWarning);
    return false;
}

void EmailForm::UpdateGrid(int primaryLanguage)
{
    // Set before anything is read, because the stored layout is looked up by language.
    language_ = primaryLanguage;
    const int maxWidth = grid_email ? std::max(grid_email->GetRect().width, 100) : 2000;
    const auto layout = emailpage::ReadGridLayout(services_.GetRegistryRoot(), services_.GetSettingsKey(), language_,
                                                  maxWidth, [this](std::string_view text, int level) {
                                                      WriteLog(std::string(text), level);
                                                  });
    if (grid_email) {
        updating_ = true;
        // The column count comes before the widths, so that each width meets an existing column.
        // Without a stored layout the default number of columns applies and sortCode_ keeps its
        // value.
        grid_email->SetColumnCount(layout ? layout->columns : emailpage::kGridColumns);
        if (layout) {
            for (std::size_t i = 0; i < layout->widths.size(); ++i)
                grid_email->SetColumnWidth(static_cast<int>(i), layout->widths[i]);
            if (layout->sortCode)
                sortCode_ = *layout->sortCode;
        }
        updating_ = false;
    }
    ReadHeaderFieldIds();
    if (btn_email_delete)
        btn_email_delete->SetToolTip(GetUiText("email_deletebutton_tip"));
    if (btn_email_print)
        btn_email_print->SetToolTip(GetUiText("email_printbutton_tip"));
    const std::pair<WLabel*, const char*> labels[] = {{lbl_email_cc, "email_cc"},
                                                      {lbl_email_company, "email_company"},
                                                      {lbl_email_from, "email_from"},
                                                      {lbl_email_to, "email_to"},
                                                      {lbl_email_subject, "email_subject"}};
    for (const auto& [label, tag] : labels)
        if (label)
            label->SetText(GetUiText(tag));
    const std::pair<WListBox*, const char*> tips[] = {
        {lb_email_cc, "email_cc_tip"}, {lb_email_from, "email_from_tip"}, {lb_email_to, "email_to_tip"}};
    for (const auto& [list, tag] : tips)
        if (list)
            list->SetToolTip(GetUiText(tag));
    // The dates of the rows listed speak the new language at once.
    dateFormat_ = GetUiText("email_dateformat");
    // CellText formats the date each time a cell is read, so redrawing is enough and the rows in
    // shown_ need no change.
    if (grid_email)
        grid_email->RefreshCells();
    ShowCountText();
    for (std::size_t c = 0; c < columnTitles_.size(); ++c) {
        // The text tags count from 1 and the columns from 0: column 0 takes "email_col1". Titles
        // are kept for columns the grid does not have at the moment, too.
        columnTitles_[c] = GetUiText("email_col" + std::to_string(c + 1));
        if (grid_email && static_cast<int>(c) < grid_email->GetColumnCount())
            grid_email->SetColumnTitle(static_cast<int>(c), columnTitles_[c]);
    }
    if (menu_attachments) {
        const std::pair<int, const char*> items[] = {
            {10000, "email_attachment_open"}, {10001, "email_attachment_copy"}, {10003, "email_attachment_delete"}};
        for (const auto& [id, tag] : items)
            if (WMenuItem* item = menu_attachments->FindItem(id))
                item->SetText(GetUiText(tag));
    }
}

// Picks one of three states: an empty line, the text of a load phase, or the number of rows. The
// phase is kept as a tag and not as finished text, so UpdateGrid can call this after a language
// change and get the line in the new language.
void EmailForm::ShowCountText()
{
    if (!lbl_email_emailcount)
        return;
    if (!countShown_)
        lbl_email_emailcount->SetText("");
    else if (!countTag_.empty())
        lbl_email_emailcount->SetText(GetUiText(countTag_));
    else
        lbl_email_emailcount->SetText(CountText(shown_.size()));
}

std::string EmailForm::CountText(std::size_t count)
{
    // Only exactly 1 takes the singular text; 0 uses the plural one, as 2 does.
    return win::formatMessage(GetUiText(count == 1 ? "email_count_one" : "email_count"), {count});
}

void EmailForm::EmptyLists()
{
    // result_ is null before the first load and after a failed start. Its lists are shared with
    // the loader and need the lock, whereas shown_ is the form's own. taken_ is an index into
    // result_->mails and so returns to 0 together with that list.
    if (result_) {
        std::lock_guard lock(result_->mutex);
        result_->mails.clear();
        result_->addresses.clear();
    }
    shown_.clear();
    taken_ = 0;
}

void EmailForm::ClearMailDisplay(bool toFirstRow)
{
    updating_ = true;
    for (WTextBox* box : {tb_email_subject, tb_email_textascii})
        if (box)
            box->SetText("");
    if (tb_email_subject)
        tb_email_subject->SetToolTip("");
    for (WListBox* list : {lb_email_from, lb_email_to, lb_email_cc})
        if (list)
            list->Clear();
    for (auto& entries : entries_)
        entries.clear();
    // A lookup for the mail shown until now is no longer wanted: it is stopped, not left to scan
    // the persons beside the work that follows (a new load, another mail).
    ++lookupGeneration_;
    persons_.Drop();
    resolving_ = false;
    if (lbl_email_emailadr)
        lbl_email_emailadr->SetText("");
    if (toFirstRow && grid_email && grid_email->GetRowCount() > 0)
        grid_email->SetCurrentRow(0);
    updating_ = false;
}

void EmailForm::ShowNoRecord()
{
    // The timer goes first, so that a company lookup still waiting cannot fill the label again
    // after it has been emptied below.
    if (timer_company)
        timer_company->Stop();
    TerminateLoadEmails(true);
    ClearEmailList();
    shownAddress_ = 0;
    if (lbl_email_company_value)
        lbl_email_company_value->SetText("");
}

bool EmailForm::ClearEmailList()
{
    EmptyLists();
    ClearMailDisplay();
    // Nothing is listed, so the line under the grid says nothing until a load speaks again.
    countTag_.clear();
    countShown_ = false;
    // Comes last, because it fits the grid to the emptied shown_ and also writes the count line
    // from the two values set just above.
    ShowRows();
    return true;
}

bool EmailForm::CheckPriviledges(int operation, bool showMessage)
{
    if (services_.CheckUserRight(operation)) {
        WriteLog("EmailForm::CheckPriviledges - access granted for operation = " + std::to_string(operation),
                 kLevelTrace);
        return true;
    }
    WriteLog("EmailForm::CheckPriviledges - access denied for operation = " + std::to_string(operation),
             kLevelImportant);
    // The box is posted and not opened here, so the caller gets its answer without waiting for the
    // user.
    if (showMessage)
        PostMessageBox("email_caption", "email_accessdenied");
    return false;
}

// The texts are fetched now, in the current language, and travel in the record; the box opens
// later, when EmailForm_User handles the event.
void EmailForm::PostMessageBox(const std::string& captionTag, const std::string& textTag)
{
    auto record = std::make_unique<MessageEventData>();
    record->caption = GetUiText(captionTag);
    record->text = GetUiText(textTag);
    PostUserEvent(this, UE_MESSAGEBOX, record);
}

void EmailForm::ShowMessage(const std::string& caption, const std::string& text)
{
    HMessageBox::Message(services_.GetMainWindow() ? services_.GetMainWindow() : this, caption, text);
}

// ---- the grid ----

std::string EmailForm::CellText(int row, int column) const
{
    // The grid can ask for a row that is no longer there: EmptyLists clears shown_ before ShowRows
    // lowers the row count. Such a row reads as empty.
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size())
        return {};
    const emailpage::EmailSortable& mail = shown_[static_cast<std::size_t>(row)];
    switch (column) {
    case 0:
        return mail.GetDateText(dateFormat_);
    case 1:
        return mail.from;
    case 2:
        return mail.to;
    case 3:
        return mail.subject;
    default:
        return {};
    }
}

// Rows the load found since the grid last grew are moved to the end of the page's list, in the
// order found, and the grid grows by them; the rows shown already are not touched.
void EmailForm::AppendNewRows()
{
    // The mails are moved out, but their emptied entries stay in result_->mails, so its size keeps
    // counting all rows found. With taken_ at 3 and a size of 5, entries 3 and 4 go to shown_ and
    // taken_ becomes 5; a second call without new mails moves nothing.
    if (result_) {
        std::lock_guard lock(result_->mutex);
        for (; taken_ < result_->mails.size(); ++taken_)
            shown_.push_back(std::move(result_->mails[taken_]));
    }
    ShowRows();
}

void EmailForm::ShowRows()
{
    // The row count is set only when it differs, while the count line is written in either case,
    // since its tag may have changed although the number of rows did not.
    if (grid_email && grid_email->GetRowCount() != static_cast<int>(shown_.size())) {
        updating_ = true;
        grid_email->SetRowCount(static_cast<int>(shown_.size()));
        updating_ = false;
    }
    ShowCountText();
}

bool EmailForm::ShowEmailList()
{
    // showingList_ keeps a nested call from sorting the list while this one is still at work. Each
    // return after it is set has to clear it again, or the list could never be sorted later.
    if (showingList_ || !grid_email)
        return false;
    showingList_ = true;
    WriteLog("EmailForm::ShowEmailList - start", kLevelTrace);
    // Takes in rows found since the last progress event, so that the sort below covers the whole
    // list.
    AppendNewRows();
    if (shown_.empty()) {
        showingList_ = false;
        WriteLog("EmailForm::ShowEmailList - done (1)", kLevelTrace);
        return false;
    }
    updating_ = true;
    // shown_ itself is sorted, and the grid has no texts of its own, so afterwards a redraw is
    // enough. A row number taken before the sort may now mean another mail; whoever needs the same
    // mail must look for its id.
    emailpage::SortMails(shown_, sortCode_);
    const emailpage::SortMark mark = emailpage::SortMarkOf(sortCode_);
    grid_email->SetSortIndicator(mark.column, mark.ascending);
    grid_email->RefreshCells();
    updating_ = false;
    showingList_ = false;
    WriteLog("EmailForm::ShowEmailList - done (2)", kLevelTrace);
    return true;
}

std::uint32_t EmailForm::CurrentMailId() const
{
    emailpage::EmailSortable mail;
    return CurrentMail(mail) ? mail.id : 0;
}

bool EmailForm::CurrentMail(emailpage::EmailSortable& mail) const
{
    const int row = grid_email ? grid_email->GetCurrentRow() : -1;
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size())
        return false;
    // The caller gets a copy, which stays valid when the list is sorted or emptied later.
    mail = shown_[static_cast<std::size_t>(row)];
    return true;
}

bool EmailForm::grid_email_Click(WObject*, WEventData* data)
{
    auto* mouse = dynamic_cast<WMouseEventData*>(data);
    // A row below 0 together with an existing column is a click on a title. Clicks elsewhere skip
    // the sort but still reach Refresh.
    if (mouse && mouse->row < 0 && mouse->column >= 0 && grid_email && mouse->column < grid_email->GetColumnCount()) {
        sortCode_ = emailpage::SortCodeAfterTitleClick(sortCode_, mouse->column);
        ShowEmailList();
    }
    Refresh();
    return false;
}

bool EmailForm::grid_email_Select(WObject*, WEventData*)
{
    Refresh();
    return false;
}

// ---- events ----

bool EmailForm::EmailForm_User(WObject*, WEventData* data)
{
    auto* user = dynamic_cast<WUserEventData*>(data);
    if (!user)
        return false;
    switch (user->number) {
    case 101:
        if (lbl_email_emailadr)
            lbl_email_emailadr->Update();
        return false;
    case emailpage::UE_EMAIL_PERSONS:
        if (const PersonsEvent* event = user->data.Get<PersonsEvent>())
            PersonsFound(*event);
        return false;
    case UE_MESSAGEBOX:
        if (auto record = user->data.Release<MessageEventData>())
            HMessageBox::Ask(services_.GetMainWindow() ? services_.GetMainWindow() : this, record->flags,
                             record->caption, record->text);
        return false;
    case emailpage::UE_EMAIL_LOADED:
    case emailpage::UE_EMAIL_PROGRESS: {
        const LoadEvent* event = user->data.Get<LoadEvent>();
        if (!event || event->generation != generation_)
            return false;  // a stopped load's event
        if (user->number == emailpage::UE_EMAIL_PROGRESS) {
            // If progress events 7, 8 and 9 are waiting, the counter stands at 9: 7 and 8 are
            // skipped, and 9 appends the rows of all three in one go.
            if (event->sequence != progressPosted_.load())
                return false;  // a newer progress event is pending and shows all rows so far
            AppendNewRows();
            const char* tags[] = {"email_loadingemailsinit", "email_loadingemails", "", "email_loadingemailsdone"};
            const std::intptr_t phase = event->value;
            // Phases 0, 1 and 3 have a text; phase 2 and values outside the table give an empty
            // tag, which also clears countShown_ and so blanks the line.
            countTag_ = phase >= 0 && phase <= 3 && phase != 2 ? tags[phase] : "";
            countShown_ = !countTag_.empty();
            ShowCountText();
            return false;
        }
        // Waits for the thread to end before the last rows are taken. The loader is stopped
        // directly and not through TerminateLoadEmails, as this load is complete and its
        // generation stays current.
        loader_.Stop(true);
        ShowEmailList();
        int row = 0;
        // Searched after the sort, so the index fits the order shown. If the mail sought now lies
        // at index 3, row 3 becomes current; if it is gone, row is -1 and the current row is left
        // alone. With no mail to find again, the first row is taken.
        if (reselectId_ != 0) {
            const auto found = std::find_if(shown_.begin(), shown_.end(),
                                            [this](const emailpage::EmailSortable& m) { return m.id == reselectId_; });
            row = found == shown_.end() ? -1 : static_cast<int>(found - shown_.begin());
        }
        // A row made current shows its mail through the grid's Select; otherwise the display
        // follows the row that stays.
        if (grid_email && row >= 0 && row < grid_email->GetRowCount())
            grid_email->SetCurrentRow(row);
        else
            Refresh();
        countTag_.clear();
        // An empty tag with countShown_ set is the state in which the line gives the number of
        // mails.
        countShown_ = true;
        ShowCountText();
        return false;
    }
    default:
        WriteLog("EmailForm::EmailForm_User - unknown user event " + std::to_string(user->number), kLevelError);
        return false;
    }
}

bool EmailForm::EmailForm_Key(WObject*, WEventData* data)
{
    auto* key = dynamic_cast<WKeyEventData*>(data);
    // Only the key without Shift, Ctrl or Alt deletes; combinations are reported as not handled.
    // The mail is deleted by way of the command, with the same 1 that EmailForm_Command expects as
    // its notify code, so DeleteMail is called from one place here.
    if (key && key->key == kDeleteKey && !key->shift && !key->control && !key->alt) {
        ExecuteCommand(kDeleteCommand, 1);
        return true;
    }
    return false;
}

bool EmailForm::EmailForm_Command(WObject*, WEventData* data)
{
    auto* command = dynamic_cast<WCommandEventData*>(data);
    if (!command || command->notifyCode != 1)
        return false;
    if (command->id == kDeleteCommand) {
        DeleteMail();
        return true;
    }
    WriteLog("EmailForm::EmailForm_Command - unhandled accelerator key, id = " + std::to_string(command->id),
             kLevelWarning);
    return false;
}

bool EmailForm::timer_company_Timer(WObject*, WEventData*)
{
    // Read afresh, since the address may have changed between the start of the timer and this
    // call.
    const int addressId = services_.GetAddressId();
    if (addressId == 0) {
        if (lbl_email_company_value)
            lbl_email_company_value->SetText(GetUiText("email_noaddress"));
        if (lbl_email_company)
            lbl_email_company->SetText("");
        return false;
    }
    std::string text;
    query_email_company.SetParameter(1, addressId);
    if (query_email_company.Open() && !query_email_company.IsEOF())
        text = query_email_company.GetString(1);
    query_email_company.Close();
    // True for an empty text as well as for one of blanks only: in "   " no other character is
    // found, so the search gives npos. A missing row therefore counts as a blank company name.
    const bool blank = text.find_first_not_of(' ') == std::string::npos;
    if (blank) {
        text.clear();
        // The main person stands in for the blank company. text was emptied first, so if no person
        // is found either, the value shown is empty and not a run of blanks.
        query_email_mainperson.SetParameter(1, addressId);
        if (query_email_mainperson.Open() && !query_email_mainperson.IsEOF())
            text = query_email_mainperson.GetString(1);
        query_email_mainperson.Close();
    }
    // The label follows the source of the value: "email_company" for a company name,
    // "email_default" once the main person was asked for, even if none was found.
    if (lbl_email_company)
        lbl_email_company->SetText(GetUiText(blank ? "email_default" : "email_company"));
    if (lbl_email_company_value)
        lbl_email_company_value->SetText(text);
    return false;
}
