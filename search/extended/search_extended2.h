// SearchExtended2: the extended search, a modal dialog with five tab pages whose controls feed
// the terms of one term collection; below them the conditions in words (refreshed once a
// second), the operator, negate and delete, the saved searches (".stc") and the search button,
// which closes the dialog with 1 so that the search page runs the dialog's condition.
#pragma once

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wform.h"
#include "platform/forms/wtimer.h"
#include "search/extended/core/date_box_check.h"
#include "search/terms/read_only_guard.h"
#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_host.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContactServices;
class SearchExtended2Page;
class WCommandButton;
class WComboBox;
class WLabel;
class WListBox;
class WMaskedTextBox;
class WPictureButton;
class WTabControl;

// The generated layer: the dialog's controls, its two timers, its own connection and the user
// and group lists the pages share.
class __SearchExtended2_Base : public WDialog {
public:
    __SearchExtended2_Base();
    ~__SearchExtended2_Base() override;

    WTabControl* tabctrl = nullptr;
    WPictureButton* btn_searchext2_search = nullptr;
    WPictureButton* btn_searchext2_close = nullptr;
    WPictureButton* btn_searchext2_save = nullptr;
    WPictureButton* btn_searchext2_load = nullptr;
    WPictureButton* btn_searchext2_add = nullptr;
    WLabel* lbl_searchext2_operator = nullptr;
    WComboBox* cb_searchext2_operator = nullptr;
    WListBox* lb_searchext2_terms = nullptr;
    WPictureButton* btn_searchext2_delete = nullptr;
    WCommandButton* btn_searchext2_negate = nullptr;
    WCommandButton* btn_searchext2_showsql = nullptr;

    WTimer tim_updatelist;
    WTimer tim_resize;
    WTransaction transaction_searchext2;
    WQuery query_searchext2_group;
    WQuery query_searchext2_user;

protected:
    virtual bool SearchExtended2_Create(WObject* source, WEventData* data) = 0;
    virtual bool SearchExtended2_Resize(WObject* source, WEventData* data) = 0;
    virtual bool SearchExtended2_User(WObject* source, WEventData* data) = 0;
    virtual bool btn_searchext2_search_Click(WObject* source, WEventData* data) = 0;
    virtual bool btn_searchext2_close_Click(WObject* source, WEventData* data) = 0;
    virtual bool btn_searchext2_save_Click(WObject* source, WEventData* data) = 0;
    virtual bool btn_searchext2_load_Click(WObject* source, WEventData* data) = 0;
    virtual bool btn_searchext2_add_Click(WObject* source, WEventData* data) = 0;
    virtual bool cb_searchext2_operator_Change(WObject* source, WEventData* data) = 0;
    virtual bool btn_searchext2_deleteterm_Click(WObject* source, WEventData* data) = 0;
    virtual bool btn_searchext2_not_Click(WObject* source, WEventData* data) = 0;
    virtual bool btn_searchext2_showsql_Click(WObject* source, WEventData* data) = 0;
    virtual bool tim_updatelist_Timer(WObject* source, WEventData* data) = 0;
    virtual bool tim_resize_Timer(WObject* source, WEventData* data) = 0;
    // The pages, created while the dialog is created; gone with its window.
    virtual void CreatePages() = 0;
    virtual void DestroyPages() = 0;

private:
    bool LayOut(WObject* source, WEventData* data);
    bool Destroyed(WObject* source, WEventData* data);
};

class SearchExtended2 : public __SearchExtended2_Base, private SearchTermHost {
public:
    // services: the main window, whose log, popups and connection settings the dialog uses.
    explicit SearchExtended2(ContactServices& services);
    ~SearchExtended2() override;

    // Runs the dialog modally over the owner: 1 when the search button closed it, 0 when it
    // was closed otherwise, -1 when it could not be made.
    int Create(WForm* owner);

    // The collection's condition (built when the search button was pressed).
    std::string GetSQL();
    SearchTermCollection& GetTermCollection() { return terms_; }
    void WriteLog(const std::string& text, int level);
    // Shows the calendar for the date box; true when the box's text changed.
    bool PickDate(WMaskedTextBox* box);
    ContactServices& GetServices() { return services_; }

    // What the list timer does once a second: rebuilds the list when a condition changed.
    void RefreshTermList();
    // The page window of each tab, for the tab control and the tests.
    SearchExtended2Page* GetPage(int index) const;
    // True while the search about to start or be saved, or its box, tells a date that was
    // refused: a date box left for the search or save button (or for that box) says nothing
    // itself, so one box names it.
    bool TellsRefusedDate() const;

    static constexpr int kMinWidth = 800;
    static constexpr int kMinHeight = 580;
    static constexpr int kCorrectSize = 101;  // the user event of the size correction

protected:
    bool SearchExtended2_Create(WObject* source, WEventData* data) override;
    bool SearchExtended2_Resize(WObject* source, WEventData* data) override;
    bool SearchExtended2_User(WObject* source, WEventData* data) override;
    bool btn_searchext2_search_Click(WObject* source, WEventData* data) override;
    bool btn_searchext2_close_Click(WObject* source, WEventData* data) override;
    bool btn_searchext2_save_Click(WObject* source, WEventData* data) override;
    bool btn_searchext2_load_Click(WObject* source, WEventData* data) override;
    bool btn_searchext2_add_Click(WObject* source, WEventData* data) override;
    bool cb_searchext2_operator_Change(WObject* source, WEventData* data) override;
    bool btn_searchext2_deleteterm_Click(WObject* source, WEventData* data) override;
    bool btn_searchext2_not_Click(WObject* source, WEventData* data) override;
    bool btn_searchext2_showsql_Click(WObject* source, WEventData* data) override;
    bool tim_updatelist_Timer(WObject* source, WEventData* data) override;
    bool tim_resize_Timer(WObject* source, WEventData* data) override;
    void CreatePages() override;
    void DestroyPages() override;

private:
    // SearchTermHost
    void WriteDebugLog(const std::string& text, int level) override;
    void ShowMessage(const std::string& caption, const std::string& text) override;
    int GetWordingLanguage() const override;

    enum class FileAction { Save, Load, Add };
    void RunFileDialog(FileAction action);
    // The term of the selected line while it is still in the collection; null otherwise.
    SearchTermBase* SelectedTerm() const;
    void Box(const std::string& textTag);
    // Tells, with one box, the first date of the search that is no date; true when one was, and
    // the action must not happen.
    bool RefusesDate(extsearch::RefusedAction action);
    void ConnectReadOnly();

    ContactServices& services_;
    SearchTermCollection terms_;
    std::vector<std::unique_ptr<SearchExtended2Page>> pages_;
    std::optional<ReadOnlyStatementGuard> readOnly_;
    bool created = false;
    std::string sql_;
    bool tellingRefusedDate_ = false;
};
