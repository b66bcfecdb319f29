// SearchForm: the search page, tab 0 of the main window. Its simple fields become one search
// condition under the logged-in user's reading filter; the result grid is laid out from the
// registry; and its result query is the record cursor of the whole program: the current row
// decides the main window's current address, person, group and owner.
#pragma once

#include "base/core/contact_page.h"
#include "base/core/contact_services.h"
#include "platform/data/wquery.h"
#include "platform/forms/wform.h"
#include "platform/win/registry.h"
#include "search/search_page_hooks.h"
#include "search/terms/grid_layout.h"
#include "search/terms/read_only_guard.h"
#include "search/terms/result_moves.h"
#include "search/terms/search_statement.h"
#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_host.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class ContactServices;
class WCheckBox;
class WComboBox;
class WGrid;
class WLabel;
class WOptionButton;
class WPictureButton;
class WPopupMenu;
class WTextBox;
class TermControl;

// Every statement of a search result runs read-only: a condition, also one from a saved search,
// can only read. Guards the connection the query runs on while it lives.
class SearchReadGuard {
public:
    explicit SearchReadGuard(WQuery& query);

private:
    std::optional<ReadOnlyStatementGuard> guard_;
};

// The generated layer: the page's controls, popup menus and its two queries, both bound to the
// main connection; the handlers are the page's.
class __SearchForm_Base : public WModelessDialog {
public:
    __SearchForm_Base();
    ~__SearchForm_Base() override;

    WLabel* lbl_search_company = nullptr;
    WTextBox* tb_search_company = nullptr;
    WLabel* lbl_search_surname = nullptr;
    WTextBox* tb_search_surname = nullptr;
    WLabel* lbl_search_lkzplzort = nullptr;
    WComboBox* cb_search_LKZ = nullptr;
    WTextBox* tb_search_zip = nullptr;
    WTextBox* tb_search_city = nullptr;
    WLabel* lbl_search_street = nullptr;
    WTextBox* tb_search_street = nullptr;
    WLabel* lbl_search_customerno = nullptr;
    WTextBox* tb_search_customerno = nullptr;
    WLabel* lbl_search_email = nullptr;
    WTextBox* tb_search_email = nullptr;
    WLabel* lbl_search_phone = nullptr;
    WTextBox* tb_search_phone = nullptr;
    WCheckBox* ch_search_status_new = nullptr;
    WCheckBox* ch_search_status_active = nullptr;
    WPictureButton* btn_search_search = nullptr;
    WPictureButton* btn_search_extended = nullptr;
    WGrid* grid_search_address = nullptr;
    WOptionButton* rb_search_withperson = nullptr;
    WOptionButton* rb_search_defaultperson = nullptr;
    WLabel* lbl_search_rowcount = nullptr;
    WPictureButton* btn_search_birthdate = nullptr;
    WPictureButton* btn_search_nextaction = nullptr;
    WPictureButton* btn_search_newaddress = nullptr;

    WQuery query_search;
    WQuery query_print;

protected:
    std::unique_ptr<WPopupMenu> menu_search_ger;
    std::unique_ptr<WPopupMenu> menu_search_eng;
    std::unique_ptr<WPopupMenu> menu_editlist_ger;
    std::unique_ptr<WPopupMenu> menu_editlist_eng;

    // The handlers the layout registers; SearchForm_Create runs after everything is laid out.
    virtual bool SearchForm_Create(WObject* source, WEventData* data) = 0;
    virtual bool SearchForm_Destroy(WObject* source, WEventData* data) = 0;
    virtual bool SearchForm_Show(WObject* source, WEventData* data) = 0;
    virtual bool SearchField_KeyUp(WObject* source, WEventData* data) = 0;
    virtual bool btn_search_search_Click(WObject* source, WEventData* data) = 0;
    virtual bool btn_search_extended_Click(WObject* source, WEventData* data) = 0;
    virtual bool btn_search_birthdate_Click(WObject* source, WEventData* data) = 0;
    virtual bool btn_search_nextaction_Click(WObject* source, WEventData* data) = 0;
    virtual bool btn_search_newaddress_Click(WObject* source, WEventData* data) = 0;
    virtual bool grid_search_address_Select(WObject* source, WEventData* data) = 0;
    virtual bool grid_search_address_DoubleClick(WObject* source, WEventData* data) = 0;
    virtual bool grid_search_address_KeyDown(WObject* source, WEventData* data) = 0;
    virtual bool ShowAllPersonsSave(WObject* source, WEventData* data) = 0;
    virtual bool cb_search_LKZ_ContextMenu(WObject* source, WEventData* data) = 0;
    virtual bool menu_search_SelectColumns_Click(WObject* source, WEventData* data) = 0;
    virtual bool menu_search_Sorting_Click(WObject* source, WEventData* data) = 0;
    virtual bool EngEditList_EditList_Click(WObject* source, WEventData* data) = 0;

private:
    bool LayOut(WObject* source, WEventData* data);
    bool Destroyed(WObject* source, WEventData* data);
};

class SearchForm : public __SearchForm_Base, public ContactPage, private SearchTermHost {
public:
    explicit SearchForm(ContactServices& services);
    ~SearchForm() override;

    // Creates the page as a child of the owner (the main window's tab control).
    bool Create(WWindow* owner);

    // ContactPage
    void GotSelected() override;
    void ShowNoRecord() override;
    void ResubmitQuery(int queryId) override;
    void UpdateLanguageText(int primaryLanguage) override;

    // Lays the grid out for the current language, user and registry; leaves it without rows.
    void UpdateGrid();
    // Lays the grid out anew after a column or sort choice or a switch of language and shows the
    // last result again, in the new order, on the record that was current. A current record the
    // result does not hold stays current.
    void UpdateGridKeepingResult();
    // Runs a search: the given condition, or (empty) the page's own fields. A new result is a
    // way out of the record shown; false when the user stays on it and the list is left as it is.
    bool ExecuteSearch(const std::string& condition = {});
    // Runs a condition the extended search handed over: every person of each address is shown
    // (and that choice kept), then the search runs and the grid takes the focus.
    void ExecuteHandedOverSearch(const std::string& condition);
    std::int32_t GetResultCount() const { return resultCount_; }
    // While a large result is still being read: its first rows are shown at once, the rest
    // is added from the event loop as it arrives.
    bool IsLoadingResult() const { return query_search.IsLoading(); }
    // Waits for the rest of the result and shows it (before walks over the whole result).
    void FinishResult();

    // The record cursor. Each sets the main window's current record from the row it reaches;
    // false on an empty result, and for MovePrevious/MoveNext when the move ran off the result.
    bool MoveFirst();
    bool MovePrevious();
    bool MoveNext();
    bool MoveLast();
    // Puts the cursor on the row of the record shown, so that a move starts from there: the row
    // of its person, else the first row of its address; the result's first row when the address
    // is not in it. The current record follows a cursor that moved.
    void PlaceCursorOn(int addressId, int personId);
    // The same for a record made current beside this page, but only when the result lists its
    // address; otherwise the cursor stays where it is.
    void PlaceCursorOnListed(int addressId, int personId);
    // The record (address, person) a record key's move would make current, from the record
    // shown, without moving (result_moves.h); nullopt when the result lists no record.
    std::optional<std::pair<int, int>> RecordAfterMove(search::ResultMove move, int addressId, int personId);
    // Makes that move: the cursor on that row, its record current. False when the result lists
    // no record.
    bool MoveToRecordAfter(search::ResultMove move, int addressId, int personId);
    // Runs the last search again once the address is deleted, the cursor on the row of the
    // address that followed it, or of the one before it when it was the last. False when the
    // result holds no address then, and no record is current.
    bool ShowResultWithout(int addressId);

    // Gives one address (addressId != 0) or every address of the result (0) to the user.
    bool GrantAddress(std::int32_t addressId, std::int32_t userId);
    // The distinct address ids of the result in row order; nothing when no list was made.
    std::vector<std::int32_t> GetAddressIDList();
    // The number of distinct addresses of the result (a row of the result is a person).
    std::int64_t GetFoundAddressCount();

    // The exports of the result: the file for the mail client's address book, and the
    // serial-letter file with its history entries. True when the file was written whole.
    bool ExportOutlook(ContactServices& services);
    bool ExportText(ContactServices& services);

    // What the main window offers the page beyond its services; set before Create.
    void SetHooks(SearchPageHooks hooks) { hooks_ = std::move(hooks); }
    SearchPageHooks& GetHooks() { return hooks_; }

    SearchTermCollection& GetTermCollection() { return terms_; }
    // The ORDER BY clause the last layout computed, appended to every search statement.
    const std::string& GetOrderByClause() const { return order_by_clause; }
    // Whether the option "every person of each address" is on.
    bool ShowsAllPersons() const;

    // Query ids of the lookup lists whose editors the popup menus open.
    enum QueryId {
        QID_COUNTRYCODE = 1, QID_AREA, QID_BRANCH, QID_ABC, QID_INTEREST, QID_RANG, QID_FUNCTION,
        QID_REPTYPE, QID_TITLE, QID_SALUTATION, QID_TYPE, QID_CAT, QID_SIZE,
    };

protected:
    bool SearchForm_Create(WObject* source, WEventData* data) override;
    bool SearchForm_Destroy(WObject* source, WEventData* data) override;
    bool SearchForm_Show(WObject* source, WEventData* data) override;
    bool SearchField_KeyUp(WObject* source, WEventData* data) override;
    bool btn_search_search_Click(WObject* source, WEventData* data) override;
    bool btn_search_extended_Click(WObject* source, WEventData* data) override;
    bool btn_search_birthdate_Click(WObject* source, WEventData* data) override;
    bool btn_search_nextaction_Click(WObject* source, WEventData* data) override;
    bool btn_search_newaddress_Click(WObject* source, WEventData* data) override;
    bool grid_search_address_Select(WObject* source, WEventData* data) override;
    bool grid_search_address_DoubleClick(WObject* source, WEventData* data) override;
    bool grid_search_address_KeyDown(WObject* source, WEventData* data) override;
    bool ShowAllPersonsSave(WObject* source, WEventData* data) override;
    bool cb_search_LKZ_ContextMenu(WObject* source, WEventData* data) override;
    bool menu_search_SelectColumns_Click(WObject* source, WEventData* data) override;
    bool menu_search_Sorting_Click(WObject* source, WEventData* data) override;
    bool EngEditList_EditList_Click(WObject* source, WEventData* data) override;

private:
    // SearchTermHost
    void WriteDebugLog(const std::string& text, int level) override;
    void ShowMessage(const std::string& caption, const std::string& text) override;
    int GetWordingLanguage() const override;

    void Log(const std::string& text, int level) const;
    // Runs a command the main window offers through a hook; one log line when it offers none.
    template <class... Args>
    void RunHook(const std::function<void(Args...)>& hook, const char* function, std::type_identity_t<Args>... args) const
    {
        if (hook)
            hook(args...);
        else
            LogNotAvailable(function);
    }
    void LogNotAvailable(const char* function) const;
    // Stand-ins of the desktop for button pictures that are not installed.
    void SetButtonPictures();
    // An address database made before the search's indexes gets them, once, on the main connection.
    void EnsureIndexes();
    // The current row's ids handed to the main window; false when the user stays on the record
    // shown.
    bool SetCurrentRecordFromRow();
    // Makes the record of the result's row (1-based) current, asking first when it is another
    // record than the one shown; false when the user stays, and the grid then marks the record
    // shown again.
    bool MakeRowCurrent(std::int64_t row);
    // Puts the grid's mark and the cursor on the row of the record the pages show, or on no row
    // when the result lacks its address; no record follows the grid.
    void MarkRecordShown();
    // Puts the grid on the query's current row, so that the current record follows it.
    void SelectCurrentRowInGrid();
    // Fills the grid from the result query and puts the grid's current row on the query's.
    void FillGrid();
    // The result count and its label from the rows the query holds.
    void ShowResultCount();
    // Starts reading the search statement (in the background where the connection allows) and
    // takes its first part. False when the statement could not run.
    bool StartResult(const std::string& sql);
    // Adds the rows read since to the query and the grid; with wait, waits for the next part
    // (or the end) first. Logs a read that ended in failure.
    void AddArrivedRows(bool wait);
    void CreateTerms();
    // Runs the page condition under the user's reading filter and the grid's order, and puts
    // the current record on the row of that address and person, else on the first row; with
    // `keepRecord`, a record the result does not hold stays current instead.
    void ShowResult(const std::string& pageCondition, int addressId = 0, int personId = 0, bool keepRecord = false);
    // No record current, as before a new result is shown: a way out of the record shown, on
    // which the user may stay (false).
    bool LeaveRecordShown();
    // The row of the person of the address, else the address's first row; 0 when the result
    // does not hold the address.
    std::int64_t RowOfRecord(int addressId, int personId) const;
    // The row of the record shown: the cursor's row when it is on the record's address and
    // person (person 0: the address's default person), else RowOfRecord in the whole result
    // (read to its end for it); 0 when the result lacks it.
    std::int64_t RowOfRecordShown(int addressId, int personId);
    // The row a record key's move from the record ends on (result_moves.h); 0 for an empty result.
    std::int64_t RowReachedBy(search::ResultMove move, int addressId, int personId);

    // The settings key of the logged-in user, or nothing when there is none.
    std::optional<win::RegistryKey> SettingsKey() const;
    bool RegistryWritable() const;
    search::ReadingRights CurrentReadingRights() const;
    std::string BaseGridStatement() const;
    // Shows a box with an OK button over the page while the main window counts it as modal.
    void ShowBox(const std::string& captionTag, const std::string& textTag);
    // The same for a failure: the box shows the error icon.
    void ShowError(const std::string& captionTag, const std::string& textTag);
    // The export file the user names; nothing when the dialog was cancelled or the name refused.
    std::optional<std::string> ChooseExportFile();
    // Runs a column or sort chooser for the search grid, then lays the grid out again.
    template <class Chooser>
    void RunChooser();

    ContactServices& services_;
    SearchPageHooks hooks_;
    SearchTermCollection terms_;
    std::vector<std::unique_ptr<TermControl>> termControls_;
    bool bInSearch = false;
    int language_ = 9;
    std::int32_t resultCount_ = 0;
    std::int32_t popup_caller = 0;
    std::string order_by_clause;
    // The page condition of the result shown; none before the first search and after log-off.
    std::optional<std::string> lastCondition_;
    std::vector<search::GridColumn> gridColumns_;
    // The layout's widths wait for the next fill; the fills after it keep what the user dragged.
    bool layoutWidthsPending_ = false;
    // Wakes the page from the reading thread: one call at a time is posted to the GUI thread,
    // and none reaches the page after it is gone.
    struct ResultWake {
        std::atomic<bool> posted{false};
        SearchForm* page = nullptr;  // read and cleared on the GUI thread only
    };
    std::shared_ptr<ResultWake> wake_ = std::make_shared<ResultWake>();
};
