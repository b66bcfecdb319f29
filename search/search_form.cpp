// The search page: the simple search under the reading filter, the grid layout, the record
// cursor and the page's handlers.
#include "search/search_form.h"

#include "search/column_heading.h"

#include "base/core/contact_services.h"
#include "base/rights/login_info.h"
#include "base/startup/startup_texts.h"
#include "base/ui/hmessagebox.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wcursor.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlabelfit.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "search/grid_sorting.h"
#include "search/search_columns.h"
#include "search/term_control_adapters.h"
#include "search/terms/grid_layout.h"
#include "search/terms/search_indexes.h"
#include "search/terms/read_only_guard.h"
#include "search/terms/search_term_checkbox.h"
#include "search/terms/search_term_combobox.h"
#include "search/terms/search_term_radiobutton.h"
#include "search/terms/search_term_textbox.h"
#include "search/terms/search_term_texts.h"

#include <algorithm>
#include <cstdint>

namespace {

// Runs one address and person query, shows its rows in a grid and keeps the query's cursor, the
// grid's marked row and the program's current record in step. A search goes from ExecuteSearch
// through ShowResult and StartResult to FillGrid and SelectCurrentRowInGrid, while later parts of
// a large result come in through AddArrivedRows. The flag bInSearch mutes the grid's Select
// handler while the page itself moves rows, and lastCondition_ holds the condition of the result
// shown, so that a change of language, columns or sorting can run it again. Query rows and columns
// count from 1, grid rows and columns from 0, and row 0 of a lookup means "not found".
constexpr const char* kGridName = "SearchGrid";
// Narrows the statement to address id 0, which this page uses for "no record", so it can be opened
// just for its columns. It starts with "and", so the search_sql text must already end inside a
// where clause.
constexpr const char* kNoRowClause = " and address.addressid = 0";
constexpr const char* kDefaultOrder = " order by address.addressid";
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kLevelWarning = 2;
// A large result is read in parts: the first fills the window at once, the others follow.
constexpr std::size_t kFirstRows = 500;
constexpr std::size_t kPartRows = 20000;

// A text of the UI-text table, or nothing while the table lacks it.
std::optional<std::string> LoadedText(const std::string& tag)
{
    std::string text = GetUiText(tag);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: a text that merely contains the mark further on counts as loaded.
    if (text.rfind("???: ", 0) == 0)
        return std::nullopt;
    return text;
}

}  // namespace

// Takes the query's own transaction and falls back to the named contact transaction when the query
// has none. With neither, guard_ stays empty and the object does nothing. The guard lasts as long
// as this object, so callers put it in the narrowest block that opens the query.
SearchReadGuard::SearchReadGuard(WQuery& query)
{
    WTransaction* transaction = query.GetTransaction();
    if (!transaction)
        transaction = WTransaction::Find("Contact::transaction_1");
    if (transaction)
        guard_.emplace(*transaction);
}

SearchForm::SearchForm(ContactServices& services) : services_(services)
{
    // The wake object is shared with the calls a background read posts; they reach the page
    // through this pointer.
    wake_->page = this;
}

SearchForm::~SearchForm()
{
    // A posted call may still be waiting with its own share of wake_. It finds null here and
    // leaves the dead page alone.
    wake_->page = nullptr;
    query_search.Close();  // stops a reading thread before the page goes
    // The destroy handlers are this class's; they must run while it still exists.
    if (IsCreated())
        Destroy();
}

bool SearchForm::Create(WWindow* owner)
{
    return WModelessDialog::Create(owner);
}

void SearchForm::Log(const std::string& text, int level) const
{
    services_.WriteDebugLog(text, level);
}

void SearchForm::WriteDebugLog(const std::string& text, int level)
{
    Log(text, level);
}

void SearchForm::ShowMessage(const std::string& caption, const std::string& text)
{
    HMessageBox::Message(nullptr, caption, text);
}

int SearchForm::GetWordingLanguage() const { return services_.GetPrimaryLanguage(); }

void SearchForm::ShowBox(const std::string& captionTag, const std::string& textTag)
{
    ShowMessage(GetUiText(captionTag), GetUiText(textTag));
}

void SearchForm::ShowError(const std::string& captionTag, const std::string& textTag)
{
    HMessageBox::Error(nullptr, GetUiText(captionTag), GetUiText(textTag));
}

// Gives nothing while the services name no settings path. Callers then skip loading or saving
// instead of opening the root key itself.
std::optional<win::RegistryKey> SearchForm::SettingsKey() const
{
    if (services_.GetSettingsKey().empty())
        return std::nullopt;
    return win::RegistryKey(services_.GetRegistryRoot(), services_.GetSettingsKey());
}

bool SearchForm::RegistryWritable() const
{
    return services_.IsRegistryWritable();
}

// Copies the login's rights into the form the statement builder takes. Without a login the rights
// go back as constructed, with no user, right or group filled in. ShowResult asks for them at each
// run, so a changed login counts from the next search on.
search::ReadingRights SearchForm::CurrentReadingRights() const
{
    search::ReadingRights rights;
    const apprights::LoginInfo* login = services_.GetCurrentLogin();
    if (!login)
        return rights;
    rights.userId = login->UserId;
    rights.ownRead = login->Has(apprights::Right::OwnRead);
    rights.groupRead = login->Has(apprights::Right::GroupRead);
    rights.allRead = login->Has(apprights::Right::AllRead);
    rights.groupIds.assign(login->GroupIds.begin(), login->GroupIds.end());
    return rights;
}

// The statement with its columns but without records to show. UpdateGrid and the two choosers
// share it, so they all work on the same set of columns.
std::string SearchForm::BaseGridStatement() const
{
    return GetUiText("search_sql") + kNoRowClause;
}

bool SearchForm::ShowsAllPersons() const
{
    return rb_search_withperson && rb_search_withperson->GetChecked();
}

// Builds one term for each search field and ties it to its database column. The adapters belong to
// termControls_ and the terms get plain pointers to them, so this must run after the controls
// exist, and the adapters may go only when the terms are no longer asked for SQL.
void SearchForm::CreateTerms()
{
    // The list holds unique pointers, so its growth moves the pointers and not the adapters: an
    // address handed to an earlier term stays valid while later ones are added.
    auto text = [this](WTextBox* box) {
        termControls_.push_back(std::make_unique<WindowTextControl>(box));
        return static_cast<TextControl*>(termControls_.back().get());
    };
    auto check = [this](WCheckBox* box) {
        termControls_.push_back(std::make_unique<WindowCheckControl>(box));
        return static_cast<CheckControl*>(termControls_.back().get());
    };
    termControls_.push_back(std::make_unique<WindowListControl>(cb_search_LKZ));
    auto* country = static_cast<ListControl*>(termControls_.back().get());
    terms_.AddTerm(std::make_unique<SearchTermComboBox>(country, "lkz", "", "address.ccodeid", "countrycode"));
    terms_.AddTerm(std::make_unique<SearchTermTextBox>(text(tb_search_customerno), "customerno", "", "address.customerno"));
    terms_.AddTerm(std::make_unique<SearchTermTextBox>(text(tb_search_zip), "zip_street", "", "address.zip_street"));
    terms_.AddTerm(std::make_unique<SearchTermTextBox>(text(tb_search_city), "city", "", "address.city"));
    terms_.AddTerm(std::make_unique<SearchTermTextBox>(text(tb_search_street), "street", "", "address.street"));
    terms_.AddTerm(std::make_unique<SearchTermTextBox>(text(tb_search_surname), "surname", "", "person.surname"));
    terms_.AddTerm(std::make_unique<SearchTermTextBox>(text(tb_search_email), "email", "", "person.email"));
    // One box stands for two columns here, as a company's name may continue in the second address
    // line; the phone box below covers three columns in the same way.
    auto company = std::make_unique<SearchTermTextBox>(text(tb_search_company), "company", "", "address.companyname");
    company->AddField("address.addressline2", "");
    terms_.AddTerm(std::move(company));
    auto phone = std::make_unique<SearchTermTextBox>(text(tb_search_phone), "phone", "", "person.phone1");
    phone->AddField("person.phone2", "");
    phone->AddField("person.mobile", "");
    terms_.AddTerm(std::move(phone));
    terms_.AddTerm(std::make_unique<SearchTermCheckBox>(check(ch_search_status_new), "status_new", "", "address.statusnew"));
    terms_.AddTerm(
        std::make_unique<SearchTermCheckBox>(check(ch_search_status_active), "status_active", "", "address.statusactive"));

    // One term covers both radio buttons, since they are the two sides of a single choice.
    auto person = std::make_unique<SearchTermDefaultPerson>(check(rb_search_defaultperson), check(rb_search_withperson),
                                                            "defaultperson", "", "person.defaultperson");
    // The person choice a user made last survives the program's end.
    if (auto key = SettingsKey()) {
        // ShowAllPersonsSave writes "0" for the default person and "1" for all persons. Just "0"
        // changes anything here; with "1" or no value the buttons keep the state they were made
        // with.
        if (key->text("ShowAllPersons") == std::optional<std::string>("0")) {
            person->SetChecked(true);
            person->UpdateControl();
        }
    }
    terms_.AddTerm(std::move(person));
}

void SearchForm::SetButtonPictures()
{
    // A picture file that is not installed leaves a button blank; an icon of the desktop's
    // theme, else a standard icon of its style, stands in, so every button shows what it does.
    struct Stand {
        WPictureButton* button;
        const char* themeIcon;
        WStandardPicture standard;
    };
    const Stand stands[] = {
        {btn_search_search, "edit-find", WStandardPicture::ContentsView},
        {btn_search_extended, "system-search", WStandardPicture::DetailedView},
        {btn_search_birthdate, "x-office-calendar", WStandardPicture::InfoView},
        {btn_search_nextaction, "appointment-new", WStandardPicture::ListView},
        {btn_search_newaddress, "document-new", WStandardPicture::File},
    };
    for (const Stand& stand : stands) {
        if (stand.button)
            stand.button->SetMissingPicture(stand.standard, stand.themeIcon);
    }
}

void SearchForm::LogNotAvailable(const char* function) const
{
    // No click may pass without a trace while the main window offers nothing for it.
    Log(std::string(function) + " - not available in this program", kLevelWarning);
}

bool SearchForm::SearchForm_Create(WObject*, WEventData*)
{
    if (hooks_.splashMessage)
        hooks_.splashMessage(startup::kSplashSearchPage);
    terms_.SetMainForm(this);
    Log("SearchForm::SearchForm_Create", 3);
    bInSearch = false;
    // While the shared country query is not open the box is left as it is; ResubmitQuery can fill
    // it later from the same query.
    if (WQuery* countries = WQuery::Find("Contact::query_countrycode"); countries && countries->IsOpen())
        FillComboFromQuery(cb_search_LKZ, *countries, cb_search_LKZ->GetListColumns());
    CreateTerms();
    SetButtonPictures();
    EnsureIndexes();
    return false;
}

// Runs each time the page is created. A failure is logged with its reason and goes no further: the
// page opens all the same, as the indexes are no condition for a search. Without a connection
// nothing is tried.
void SearchForm::EnsureIndexes()
{
    WTransaction* connection = services_.GetTransaction();
    if (!connection)
        return;
    std::string why;
    switch (search::EnsureSearchIndexes(*connection, &why)) {
    case search::IndexUpgrade::Upgraded:
        Log("SearchForm::EnsureIndexes - the search indexes and statistics were made", 2);
        break;
    case search::IndexUpgrade::Failed:
        Log("SearchForm::EnsureIndexes - the search indexes could not be made: " + why, 1);
        break;
    default:
        break;
    }
}

// Stores the column widths as the page goes. Each missing condition (settings key, write right,
// grid columns) ends it with a log entry, so the widths stored earlier stay as they were.
bool SearchForm::SearchForm_Destroy(WObject*, WEventData*)
{
    const char* kName = "SearchForm::SearchForm_Destroy";
    // The terms forget their controls before the controls go.
    termControls_.clear();
    auto key = SettingsKey();
    if (!key) {
        Log(std::string(kName) + " - GetMainForm()->GetRegUserFolder().GetText() = NULL", 0);
        return false;
    }
    if (!RegistryWritable()) {
        Log(std::string(kName) + " - no registry write privileges - cannot save settings", 3);
        return false;
    }
    const int columns = grid_search_address ? grid_search_address->GetColumnCount() : 0;
    if (columns == 0) {
        Log(std::string(kName) + " - the grid has no columns, nothing to write to registry", 4);
        return false;
    }
    std::vector<int> widths;
    for (int c = 0; c < columns; ++c)
        widths.push_back(grid_search_address->GetChosenColumnWidth(c));
    // Grid name and language must be the ones UpdateGrid reads with, or the widths would not be
    // found again. The last argument can be a plain true because the write right was checked
    // above.
    search::GridLayoutSettings settings(*key, kGridName, language_, true);
    settings.StoreWidths(widths, kName, [this](const std::string& text, int level) { Log(text, level); });
    return false;
}

bool SearchForm::SearchForm_Show(WObject*, WEventData*)
{
    Log("SearchForm::SearchForm_Show", 4);
    // While a default button is set, SearchField_KeyUp leaves the Enter key to it.
    SetDefaultButton(btn_search_search);
    return false;
}

// Empties the search terms when the page comes to the front but leaves the result found in place;
// the grid then marks whichever record is current now.
void SearchForm::GotSelected()
{
    terms_.Clear();
    MarkRecordShown();
}

void SearchForm::MarkRecordShown()
{
    if (!grid_search_address || !query_search.IsOpen() || query_search.GetRowCount() == 0)
        return;
    // Another page may have made another person current: the grid follows, and no record
    // follows the grid.
    const std::int64_t row = RowOfRecordShown(services_.GetAddressId(), services_.GetPersonId());
    // The old value is put back at the end instead of a plain false, so a call made while a search
    // is filling the grid does not unmute the Select handler too early.
    const bool wasInSearch = std::exchange(bInSearch, true);
    // The record is not in the result: the grid shows no mark, and the query's cursor stays where
    // it was.
    if (row == 0) {
        grid_search_address->ClearCurrentRow();
    } else {
        // The cursor counts from 1 and the grid from 0, so query row 3 is grid row 2. The cursor
        // moves first, so both agree when the grid is set.
        query_search.MoveTo(row);
        if (grid_search_address->GetCurrentRow() != static_cast<int>(row - 1))
            grid_search_address->SetCurrentRow(static_cast<int>(row - 1));
    }
    bInSearch = wasInSearch;
}

// Reacts to a change of the country codes and ignores other query ids. The hook must refresh the
// shared query before the box is filled, or the box would take the old rows again.
void SearchForm::ResubmitQuery(int queryId)
{
    if (queryId != QID_COUNTRYCODE || !hooks_.refreshCountryCodes)
        return;
    hooks_.refreshCountryCodes();
    // The box bound to the shared query shows what the query holds now.
    if (WQuery* countries = WQuery::Find("Contact::query_countrycode"); countries && countries->IsOpen())
        FillComboFromQuery(cb_search_LKZ, *countries, cb_search_LKZ->GetListColumns());
}

void SearchForm::UpdateLanguageText(int primaryLanguage)
{
    // Language 7 stays 7 and any other value becomes 9, so language_ holds one of two values. It
    // picks the menus here and the stored layout in UpdateGrid, which is why it is set first.
    language_ = primaryLanguage == 7 ? 7 : 9;
    if (grid_search_address)
        grid_search_address->SetContextMenu(language_ == 7 ? menu_search_ger.get() : menu_search_eng.get());
    if (cb_search_LKZ)
        cb_search_LKZ->SetContextMenu(language_ == 7 ? menu_editlist_ger.get() : menu_editlist_eng.get());

    struct Caption {
        WWindow* control;
        const char* textTag;
        const char* tipTag;
    };
    const Caption captions[] = {
        {lbl_search_company, "search_company", nullptr},
        {lbl_search_surname, "search_surname", nullptr},
        {lbl_search_lkzplzort, "search_lkzplzort", nullptr},
        {lbl_search_street, "search_street", nullptr},
        {lbl_search_customerno, "search_customerno", nullptr},
        {lbl_search_email, "search_email", nullptr},
        {lbl_search_phone, "search_phone", nullptr},
        {ch_search_status_new, "search_status_new", "search_status_new_tip"},
        {ch_search_status_active, "search_status_active", "search_status_active_tip"},
        {btn_search_search, nullptr, "search_search_tip"},
        {btn_search_extended, nullptr, "search_extended_tip"},
        {rb_search_withperson, "search_withperson", "search_withperson_tip"},
        {rb_search_defaultperson, "search_defaultperson", "search_defaultperson_tip"},
        {btn_search_birthdate, nullptr, "search_birthdate_tip"},
        {btn_search_nextaction, nullptr, "search_nextaction_tip"},
        {btn_search_newaddress, nullptr, "search_newaddress_tip"},
    };
    // A control that was not made is skipped, and a text still missing from the table leaves the
    // present caption or tip standing instead of showing the missing-text mark.
    for (const Caption& caption : captions) {
        if (!caption.control)
            continue;
        if (caption.textTag)
            if (auto text = LoadedText(caption.textTag))
                caption.control->SetText(*text);
        if (caption.tipTag)
            if (auto tip = LoadedText(caption.tipTag))
                caption.control->SetToolTip(*tip);
    }
    // A renamed field's caption may need more room than its label was made with.
    FitLabelsBesideFields(*this);
    // The result found stays, in the layout and order kept for the new language.
    UpdateGridKeepingResult();
}

// Rebuilds columns, widths and order from the settings and leaves the query open without records.
// It opens the statement twice: once to learn which columns it yields, then with the order the
// layout gave. lastCondition_ is not touched, so UpdateGridKeepingResult can bring the result
// back. Without a settings key it changes nothing.
void SearchForm::UpdateGrid()
{
    Log("SearchForm::UpdateGrid()", 4);
    const std::string base = BaseGridStatement();
    auto log = [this](const std::string& text, int level) { Log(text, level); };
    auto key = SettingsKey();
    if (!key)
        return;

    // Stays empty when the statement cannot be opened, which tells Apply that the columns are
    // unknown, as opposed to a statement that has none.
    std::optional<std::vector<std::string>> resultColumns;
    {
        // The block ends the guard before the settings are applied and a message box may wait for
        // the user.
        SearchReadGuard guard(query_search);
        query_search.Close();
        if (query_search.Open(base)) {
            std::vector<std::string> names;
            for (int c = 1; c <= query_search.GetColumnCount(); ++c)
                names.push_back(query_search.GetColumnName(c));
            resultColumns = std::move(names);
        }
        query_search.Close();
    }

    search::GridLayoutSettings settings(*key, kGridName, language_, RegistryWritable());
    search::AppliedGridLayout layout = settings.Apply(base, resultColumns, kDefaultOrder, "SearchForm", log);
    if (layout.outcome == search::AppliedGridLayout::RestartNeeded)
        ShowBox("contact_caption", "searchform_restart");
    // With another outcome the columns of the last good layout stay in use. The flag makes the
    // next FillGrid set the widths once.
    if (layout.outcome == search::AppliedGridLayout::Columns) {
        gridColumns_ = layout.columns;
        layoutWidthsPending_ = true;
    }
    order_by_clause = layout.orderBy;

    std::string columnList;
    // Joins the names with semicolons and none at the ends: two columns "a" and "b" give "a;b".
    for (const search::GridColumn& column : gridColumns_)
        columnList += (columnList.empty() ? "" : ";") + column.name;
    if (grid_search_address)
        grid_search_address->SetColumnList(columnList);

    {
        SearchReadGuard guard(query_search);
        // The order is appended here only if it comes from a chosen sorting; order_by_clause above
        // takes it in both cases, for the searches to come.
        query_search.Open(layout.orderFromSorting ? base + layout.orderBy : base);
    }
    FillGrid();
}

// Forgets the condition as well as the rows. If it were kept, the next change of layout or
// language would bring the old result back.
void SearchForm::ShowNoRecord()
{
    query_search.Close();  // stops a reading thread too
    lastCondition_.reset();
    FillGrid();
}

void SearchForm::ShowResultCount()
{
    // The result count is that of the rows shown.
    const std::int64_t rows = query_search.IsOpen() ? query_search.GetRowCount() : 0;
    // The row count has 64 bits and the label's number 32; a larger count stops at the greatest
    // 32-bit value instead of wrapping to a negative one.
    resultCount_ = static_cast<std::int32_t>(std::min<std::int64_t>(rows, INT32_MAX));
    if (lbl_search_rowcount) {
        lbl_search_rowcount->SetText(
            win::formatMessage(GetUiText("search_rowcount"), {static_cast<long long>(resultCount_)}));
        lbl_search_rowcount->Show(rows >= 1);
    }
}

void SearchForm::FillGrid()
{
    ShowResultCount();
    if (!grid_search_address)
        return;
    // ShowResult calls this with the flag already set and needs it to stay set, so the old value
    // is kept and restored.
    const bool wasInSearch = bInSearch;
    // Refilling moves the grid's row; no current record may follow from that.
    bInSearch = true;
    if (query_search.IsOpen())
        ShowQueryInGrid(grid_search_address, query_search);
    else
        grid_search_address->Clear();
    ShowColumnHeadings(*grid_search_address);
    // Widths are set only after a new layout, so a width the user drags survives the next search.
    // The loop ends at the shorter of layout and grid, as the two may differ in their number of
    // columns.
    for (std::size_t c = 0; layoutWidthsPending_ && c < gridColumns_.size() &&
                            static_cast<int>(c) < grid_search_address->GetColumnCount();
         ++c)
        grid_search_address->SetColumnWidth(static_cast<int>(c), gridColumns_[c].width);
    // A grid without columns could not take the widths; they stay pending for the next fill.
    if (grid_search_address->GetColumnCount() > 0)
        layoutWidthsPending_ = false;
    bInSearch = wasInSearch;
}

// Both calls may refuse. If the address cannot be left, the person is not asked, so a user who
// stays keeps both.
bool SearchForm::LeaveRecordShown()
{
    return services_.SetAddressId(0) && services_.SetPersonId(0);
}

// Returns false only when the record shown is not left. A refused or failing statement still
// returns true, so callers may take it as "the user let go of the record", not as "rows were
// found".
bool SearchForm::ExecuteSearch(const std::string& condition)
{
    services_.ResetIdleTimer();
    // A new result is a way out of the record shown: the user may stay on it, with the list
    // as it is.
    if (!LeaveRecordShown())
        return false;
    WaitCursor wait;

    std::string pageCondition = condition;
    // A condition handed in replaces the fields of the page; an empty one means they are to be
    // read.
    if (pageCondition.empty())
        pageCondition = terms_.GetSQL();
    ShowResult(pageCondition);
    return true;
}

// The ids are read before UpdateGrid so that the record current at the start is the one looked for
// at the end. If no search has run, or ShowNoRecord has dropped it, the empty grid with its new
// layout is all that is shown.
void SearchForm::UpdateGridKeepingResult()
{
    const int addressId = services_.GetAddressId();
    const int personId = services_.GetPersonId();
    UpdateGrid();
    if (!lastCondition_)
        return;
    // The record shown stays current, also when the result does not list it ("to address" of
    // the follow-up list): the list is shown anew, no other record is made current.
    ShowResult(*lastCondition_, addressId, personId, true);
}

// Runs the condition and makes a row current: that of the given address and person if listed, else
// the first. With keepRecord, a given record that is not listed stays current and no row takes its
// place. Address 0 means no particular record is wanted.
void SearchForm::ShowResult(const std::string& pageCondition, int addressId, int personId, bool keepRecord)
{
    search::SearchStatement statement =
        search::BuildSearchStatement(GetUiText("search_sql"), pageCondition, CurrentReadingRights(), order_by_clause);
    // Returns before anything is changed: the query, its rows and lastCondition_ stay those of the
    // last result.
    if (statement.Refused()) {
        ShowBox("search_caption", statement.refusalTag);
        return;
    }

    bInSearch = true;
    lastCondition_ = pageCondition;
    if (!StartResult(statement.sql))
        Log("SearchForm::ExecuteSearch - open query failed, sql = " + statement.sql, 1);
    query_search.MoveFirst();
    std::int64_t row = 0;
    if (addressId != 0) {
        // The record may stand in a part that has not arrived yet, so the whole result must be
        // read before it can be called missing.
        FinishResult();
        row = RowOfRecord(addressId, personId);
        if (row != 0)
            query_search.MoveTo(row);
    }
    FillGrid();
    // For example, with keepRecord and address 7 not found, row is 0 and no selection follows: 7
    // stays current. Without keepRecord, or with address 0, the first row is taken.
    if (resultCount_ >= 1 && !(keepRecord && addressId != 0 && row == 0)) {
        // Must be cleared before the selection. With the flag still set the Select handler would
        // return at once, and the grid would mark a row whose record never became current.
        bInSearch = false;
        SelectCurrentRowInGrid();
    }
    bInSearch = false;
}

// Starts reading in the background and returns once the first rows, or an error, have arrived, so
// the caller can fill the grid straight away. True means the read is running or has ended without
// an error.
bool SearchForm::StartResult(const std::string& sql)
{
    SearchReadGuard guard(query_search);  // a result read at once runs on the main connection
    query_search.Close();
    query_search.SetSQL(sql);
    // The callback holds a share of wake_ and not the page, so it stays valid after the page is
    // gone. The exchange lets one posted call wait at a time, however many parts arrive meanwhile.
    auto wake = [wake = wake_] {
        if (wake->posted.exchange(true))
            return;  // the page has not yet taken the parts of the last call
        PostToGuiThread([wake] {
            // Reset before the rows are taken: a part that arrives during the taking then posts a
            // new call. Reset afterwards, that part could be left waiting with nothing to fetch
            // it.
            wake->posted = false;
            if (wake->page)
                wake->page->AddArrivedRows(false);
        });
    };
    if (!query_search.OpenInBackground(kFirstRows, kPartRows, wake, GuardReadOnlyForGood))
        return false;
    query_search.TakeArrivedRows(true, 1);
    // A statement that fails at once has ended the read already, with its error.
    return query_search.IsLoading() || query_search.GetErrors().empty();
}

// Takes the parts that have arrived, or waits for the next one if told to. It is reached by posted
// calls and directly; a posted call that comes after the result was finished finds nothing loading
// and returns.
void SearchForm::AddArrivedRows(bool wait)
{
    if (!query_search.IsLoading())
        return;
    query_search.TakeArrivedRows(wait);
    // Reading was still on at the top, so this is the call in which it ended and the error is
    // logged once. The rows read before the error stay in the list.
    if (!query_search.IsLoading() && !query_search.GetErrors().empty())
        Log("SearchForm::AddArrivedRows - reading the result failed: " + query_search.GetErrors().front().Message, 1);
    // Just the number of rows grows. The grid is not filled anew, so its marked row stays and no
    // record change follows.
    if (grid_search_address)
        grid_search_address->SetRowCount(static_cast<int>(std::min<std::int64_t>(query_search.GetRowCount(), INT32_MAX)));
    ShowResultCount();
}

// One call may bring one part only, hence the loop. The window waits meanwhile, so it is called
// where the whole result is needed.
void SearchForm::FinishResult()
{
    while (query_search.IsLoading())
        AddArrivedRows(true);
}

// Makes the record under the cursor current. A grid that already marks the row would raise no
// Select event, so in that case the record is set directly. A cursor before the first row has
// number 0, gives -1 and changes nothing.
void SearchForm::SelectCurrentRowInGrid()
{
    const int row = static_cast<int>(query_search.GetRowNumber()) - 1;
    if (row < 0)
        return;
    if (grid_search_address && grid_search_address->GetCurrentRow() != row)
        grid_search_address->SetCurrentRow(row);  // its Select handler sets the current record
    else
        SetCurrentRecordFromRow();
}

// Relies on the first four columns of the search_sql text: 1 is the address id, 2 the person id,
// and 4 and 3, in this order, go to SetOwner. Changing their order there means changing it here
// and in the row lookups.
bool SearchForm::SetCurrentRecordFromRow()
{
    if (!query_search.IsOpen() || query_search.GetRowCount() < 1 || query_search.GetRowNumber() < 1)
        return false;
    // The address is set before the person, and a refusal by either leaves the owner as it was.
    if (!services_.SetAddressId(static_cast<int>(query_search.GetLong(1))) ||
        !services_.SetPersonId(static_cast<int>(query_search.GetLong(2))))
        return false;
    services_.SetOwner(static_cast<int>(query_search.GetLong(4)), static_cast<int>(query_search.GetLong(3)));
    return true;
}

// Takes a row counted from 1. False means that the row does not exist, that the user stays on the
// record shown, or that the services refused the new one; callers then must not open a page for
// it.
bool SearchForm::MakeRowCurrent(std::int64_t chosen)
{
    if (!query_search.IsOpen() || chosen < 1 || chosen > query_search.GetRowCount())
        return false;
    // Another row is another record, also another person of the same address.
    const bool otherRecord = !services_.IsCurrentRecord(static_cast<int>(query_search.GetValueAt(chosen, 1).GetLong()),
                                                        static_cast<int>(query_search.GetValueAt(chosen, 2).GetLong()));
    // Asked only for a different record, so a click on the row already current disturbs no open
    // edit.
    if (otherRecord && !services_.MayLeaveRecord()) {
        // The user stays on the record with an edit that cannot be stored: its row is shown again.
        MarkRecordShown();
        return false;
    }
    if (query_search.GetRowNumber() != chosen)
        query_search.MoveTo(chosen);
    return SetCurrentRecordFromRow();
}

bool SearchForm::grid_search_address_Select(WObject*, WEventData*)
{
    if (bInSearch)
        return false;
    Log(win::formatMessage("searchform::grid_search_address_Select - bInSearch = %1!d!", {0LL}), 4);
    // The row is taken from the query's cursor, not from the event.
    if (query_search.IsOpen())
        MakeRowCurrent(query_search.GetRowNumber());
    return false;
}

bool SearchForm::MoveFirst()
{
    Log("SearchForm::MoveFirst", 4);
    if (!query_search.IsOpen() || query_search.GetRowCount() == 0)
        return false;
    query_search.MoveFirst();
    SelectCurrentRowInGrid();
    return true;
}

// On the first row it returns false but selects that row again, so a record is current even at the
// edge.
bool SearchForm::MovePrevious()
{
    Log("SearchForm::MovePrevious", 4);
    if (!query_search.IsOpen() || query_search.GetRowCount() == 0)
        return false;
    bool moved = query_search.MovePrevious();
    if (!moved)
        query_search.MoveFirst();
    SelectCurrentRowInGrid();
    return moved;
}

bool SearchForm::MoveNext()
{
    Log("SearchForm::MoveNext", 4);
    if (!query_search.IsOpen() || query_search.GetRowCount() == 0)
        return false;
    bool moved = query_search.MoveNext();
    // With 500 rows held and the cursor on the last, the move fails though the result goes on.
    // Each pass waits for another part, and once one has come the cursor stands on row 501.
    while (!moved && query_search.IsLoading()) {
        // The last row held so far: the next one is still to come.
        AddArrivedRows(true);
        moved = !query_search.IsEOF();  // the cursor behind the old last row stands on a new one
    }
    // The cursor has run behind the true last row and is brought back, so that
    // SelectCurrentRowInGrid has a record to show.
    if (!moved)
        query_search.MoveLast();
    SelectCurrentRowInGrid();
    return moved;
}

bool SearchForm::MoveLast()
{
    Log("SearchForm::MoveLast", 4);
    if (!query_search.IsOpen() || query_search.GetRowCount() == 0)
        return false;
    // Without this the last row would be that of the parts read so far, not that of the result.
    FinishResult();
    query_search.MoveLast();
    SelectCurrentRowInGrid();
    return true;
}

// Gives the person's own row, else the first row of the address, else 0. With rows (7,1), (7,2),
// (8,5), a search for 7 and 2 gives 2, for 7 and 9 gives 1, and for 9 and 1 gives 0. It sees just
// the rows held, so callers finish the result first.
std::int64_t SearchForm::RowOfRecord(int addressId, int personId) const
{
    std::int64_t first = 0;
    for (std::int64_t row = 1; row <= query_search.GetRowCount(); ++row) {
        if (query_search.GetValueAt(row, 1).GetLong() != addressId)
            continue;
        if (query_search.GetValueAt(row, 2).GetLong() == personId)
            return row;
        if (first == 0)
            first = row;
    }
    return first;
}

std::int64_t SearchForm::RowOfRecordShown(int addressId, int personId)
{
    // The cursor's row when it is the record's own: its address and its person, the default
    // person for none chosen.
    const int person = services_.PersonNamed(addressId, personId);
    // The common case is answered from the cursor without waiting for the rest of the result. The
    // number is checked against both ends because the cursor may stand before the first or behind
    // the last row.
    const std::int64_t at = query_search.GetRowNumber();
    if (at >= 1 && at <= query_search.GetRowCount() && query_search.GetValueAt(at, 1).GetLong() == addressId &&
        query_search.GetValueAt(at, 2).GetLong() == person)
        return at;
    FinishResult();
    return RowOfRecord(addressId, person);
}

// Moves to the record's row, or to row 1 if the result does not list it, in which case the first
// row's record becomes current. PlaceCursorOnListed is the variant that leaves everything alone
// then.
void SearchForm::PlaceCursorOn(int addressId, int personId)
{
    if (!query_search.IsOpen() || query_search.GetRowCount() == 0)
        return;
    const std::int64_t row = RowOfRecordShown(addressId, personId);
    if (row != 0 && row == query_search.GetRowNumber())
        return;
    query_search.MoveTo(row != 0 ? row : 1);
    SelectCurrentRowInGrid();
}

// Works out the target row without moving the cursor; 0 means there is none. RecordAfterMove uses
// it to look ahead, MoveToRecordAfter to go there.
std::int64_t SearchForm::RowReachedBy(search::ResultMove move, int addressId, int personId)
{
    if (!query_search.IsOpen() || query_search.GetRowCount() == 0)
        return 0;
    // Previous and Next start from the row of the record shown; First and Last from none.
    const bool fromRecord = move == search::ResultMove::Previous || move == search::ResultMove::Next;
    const std::int64_t at = fromRecord ? RowOfRecordShown(addressId, personId) : 0;
    // The three functions tell whether a row exists, how many rows there are and which address a
    // row holds. The first reads on only until the row asked for has arrived, while the second has
    // to read the whole result.
    const search::ResultRows rows{
        [this](std::int64_t row) {
            while (row > query_search.GetRowCount() && query_search.IsLoading())
                AddArrivedRows(true);
            return row >= 1 && row <= query_search.GetRowCount();
        },
        [this] {
            FinishResult();
            return query_search.GetRowCount();
        },
        [this](std::int64_t row) { return query_search.GetValueAt(row, 1).GetLong(); }};
    return search::RowAfterMove(move, at, rows);
}

std::optional<std::pair<int, int>> SearchForm::RecordAfterMove(search::ResultMove move, int addressId, int personId)
{
    const std::int64_t row = RowReachedBy(move, addressId, personId);
    if (row == 0)
        return std::nullopt;
    return std::pair{static_cast<int>(query_search.GetValueAt(row, 1).GetLong()),
                     static_cast<int>(query_search.GetValueAt(row, 2).GetLong())};
}

// Unlike RecordAfterMove this also moves the cursor and makes the record current. True says that a
// target row was found; the services may still refuse its record.
bool SearchForm::MoveToRecordAfter(search::ResultMove move, int addressId, int personId)
{
    const std::int64_t row = RowReachedBy(move, addressId, personId);
    if (row == 0)
        return false;
    query_search.MoveTo(row);
    SelectCurrentRowInGrid();
    return true;
}

void SearchForm::PlaceCursorOnListed(int addressId, int personId)
{
    if (!query_search.IsOpen() || query_search.GetRowCount() == 0)
        return;
    FinishResult();
    if (RowOfRecord(addressId, personId) != 0)
        PlaceCursorOn(addressId, personId);
}

// Runs the last search again after an address was deleted and shows a neighbour of its rows. The
// neighbour is remembered by its ids, since row numbers shift once the address's rows are gone.
// True means that a record is current at the end.
bool SearchForm::ShowResultWithout(int addressId)
{
    if (!lastCondition_ || !query_search.IsOpen() || query_search.GetRowCount() == 0)
        return false;
    FinishResult();
    const std::int64_t rows = query_search.GetRowCount();
    const auto addressAt = [this](std::int64_t row) { return query_search.GetValueAt(row, 1).GetLong(); };
    std::int64_t at = query_search.GetRowNumber();
    // The cursor's row counts if it belongs to the address; otherwise the address is looked up,
    // with person 0 so that its first row will do.
    if (at < 1 || at > rows || addressAt(at) != addressId)
        at = RowOfRecord(addressId, 0);
    // The row shown next: after the deleted address's rows, else before them; the first row of
    // a result that never held the address.
    std::int64_t next = at == 0 ? 1 : 0;
    // Example with addresses 5, 7, 7, 9: without 7 and starting at row 2, row 3 is passed over and
    // row 4 gives 9. With 5, 7, 7 nothing follows, and the loop below goes back to row 1 and gives
    // 5. When the address was not found, at is 0 and both loops are skipped.
    for (std::int64_t row = at + 1; at != 0 && row <= rows && next == 0; ++row)
        if (addressAt(row) != addressId)
            next = row;
    for (std::int64_t row = at - 1; at != 0 && row >= 1 && next == 0; --row)
        if (addressAt(row) != addressId)
            next = row;
    // If the result held nothing but this address, both ids are 0 and ShowResult takes the first
    // row it finds, if there is one.
    const int nextAddress = next != 0 ? static_cast<int>(addressAt(next)) : 0;
    const int nextPerson = next != 0 ? static_cast<int>(query_search.GetValueAt(next, 2).GetLong()) : 0;
    const std::string condition = *lastCondition_;
    if (!LeaveRecordShown())
        return false;
    ShowResult(condition, nextAddress, nextPerson);
    return services_.GetAddressId() != 0;
}

bool SearchForm::SearchField_KeyUp(WObject*, WEventData* data)
{
    auto* key = dynamic_cast<WKeyEventData*>(data);
    if (!key || key->key != kKeyEnter)
        return false;
    // The press of Enter has run the search through the page's default button already: its
    // release starts no second one.
    if (hasDefaultButton())
        return false;
    if (ExecuteSearch())
        grid_search_address->SetFocus();
    return false;
}

bool SearchForm::btn_search_search_Click(WObject*, WEventData*)
{
    if (ExecuteSearch())
        grid_search_address->SetFocus();
    return true;
}

bool SearchForm::btn_search_extended_Click(WObject*, WEventData*)
{
    RunHook(hooks_.extendedSearch, "SearchForm::btn_search_extended_Click");
    return false;
}

// Runs a condition made elsewhere over all persons, not just the default ones. An empty condition
// would fall back to the fields of the page, as in ExecuteSearch.
void SearchForm::ExecuteHandedOverSearch(const std::string& condition)
{
    // The way out of the record shown comes first: a user who stays keeps the person choice.
    if (!LeaveRecordShown())
        return;
    rb_search_defaultperson->SetChecked(false);
    rb_search_withperson->SetChecked(true);
    // Stores the choice just as a click on the button would, so CreateTerms finds it at the next
    // start too.
    ShowAllPersonsSave(rb_search_withperson, nullptr);
    if (ExecuteSearch(condition))
        grid_search_address->SetFocus();
}

bool SearchForm::btn_search_birthdate_Click(WObject*, WEventData*)
{
    RunHook(hooks_.birthdayList, "SearchForm::btn_search_birthdate_Click");
    return false;
}

bool SearchForm::btn_search_nextaction_Click(WObject*, WEventData*)
{
    RunHook(hooks_.followUpList, "SearchForm::btn_search_nextaction_Click");
    return false;
}

bool SearchForm::btn_search_newaddress_Click(WObject*, WEventData*)
{
    RunHook(hooks_.newAddress, "SearchForm::btn_search_newaddress_Click");
    return false;
}

bool SearchForm::grid_search_address_DoubleClick(WObject*, WEventData* data)
{
    // The pages open on the record of the row clicked, also when the grid marked it already
    // while another person of its address was shown; a user who stays stays on this page.
    const auto* mouse = dynamic_cast<WMouseEventData*>(data);
    // The event's row counts from 0, the query's from 1. Without a row in the event the page opens
    // on the record that is current already.
    if (mouse && mouse->row >= 0 && !MakeRowCurrent(mouse->row + 1))
        return false;
    RunHook(hooks_.selectPage, "SearchForm::grid_search_address_DoubleClick", PAGE_ADDRESS);
    return false;
}

bool SearchForm::grid_search_address_KeyDown(WObject*, WEventData* data)
{
    auto* key = dynamic_cast<WKeyEventData*>(data);
    if (!key)
        return false;
    // Leads from the grid back to the company field, so Tab goes round within the page.
    if (key->key == kKeyTab) {
        tb_search_company->SetFocus();
        return true;
    }
    if (key->key == kKeyEnter) {
        // As a double click: the pages open on the record of the row the grid marks.
        const int row = grid_search_address ? grid_search_address->GetCurrentRow() : -1;
        if (row >= 0 && !MakeRowCurrent(row + 1))
            return true;
        // After an empty result, or while no row is marked, there may be no current record. The
        // page is then not opened and a beep answers the key.
        if (services_.GetAddressId() != 0)
            RunHook(hooks_.selectPage, "SearchForm::grid_search_address_KeyDown", PAGE_ADDRESS);
        else
            MessageBeep();
        return true;
    }
    return false;
}

bool SearchForm::ShowAllPersonsSave(WObject*, WEventData*)
{
    if (auto key = SettingsKey(); key && RegistryWritable()) {
        // The key may not exist before the first save, so it is created first; if that fails, the
        // choice holds for this run only.
        if (key->create() == win::RegStatus::Ok)
            key->setText("ShowAllPersons", ShowsAllPersons() ? "1" : "0");
    }
    return false;
}

bool SearchForm::cb_search_LKZ_ContextMenu(WObject*, WEventData*)
{
    // The edit-list menu item does not tell which box it was opened from, so the box leaves its id
    // here for EngEditList_EditList_Click.
    popup_caller = QID_COUNTRYCODE;
    return false;
}

bool SearchForm::EngEditList_EditList_Click(WObject*, WEventData*)
{
    if (popup_caller >= QID_COUNTRYCODE && popup_caller <= QID_SIZE) {
        RunHook(hooks_.editList, "SearchForm::EngEditList_EditList_Click", popup_caller);
    } else {
        Log(win::formatMessage("SearchForm::EngEditList_EditList_Click - illegal value for popup_caller: %1!d!",
                               {static_cast<long long>(popup_caller)}),
            1);
    }
    // One opened menu serves one click: the id is dropped whether or not it was valid, so it
    // cannot be used for a later click.
    popup_caller = 0;
    return false;
}

// Serves both dialogs, which must offer the same setters. All of them are called before Create, so
// the dialog has its statement, grid and language from the start. Afterwards the grid is rebuilt
// whatever the user chose, with the last result shown again.
template <class Chooser>
void SearchForm::RunChooser()
{
    Chooser chooser(services_);
    chooser.SetSQL(BaseGridStatement());
    chooser.SetGridName(kGridName);
    chooser.SetLanguage(language_);
    chooser.SetRegistryWritable(RegistryWritable());
    chooser.Create(this);
    UpdateGridKeepingResult();
}

bool SearchForm::menu_search_SelectColumns_Click(WObject*, WEventData*)
{
    RunChooser<SearchColumns>();
    return true;
}

bool SearchForm::menu_search_Sorting_Click(WObject*, WEventData*)
{
    RunChooser<GridSorting>();
    return true;
}
