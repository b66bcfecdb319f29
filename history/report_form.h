// The history page on tab 3 of the main window: the generated layer with its controls, queries,
// popup menus and timer, and ReportForm with the handlers that list the current address's
// history entries, save each field of the selected entry at once, create and delete entries,
// pick an entry's date and time and attach, open, save and remove files.
#pragma once

#include "base/core/contact_page.h"
#include "base/core/contact_services.h"
#include "base/core/field_edits.h"
#include "history/core/attachment_rules.h"
#include "history/report_page_hooks.h"
#include "platform/data/wquery.h"
#include "platform/forms/wform.h"
#include "search/terms/grid_layout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class WComboBox;
class WCommandButton;
class WGrid;
class WLabel;
class WPictureBox;
class WPictureButton;
class WPopupMenu;
class WTextBox;
class WTimer;

// The query id of the history types' lookup list.
inline constexpr int QID_REPTYPE = 8;

// The generated layer: dialog resource "ID_ReportForm" with its controls, the eight popup menus,
// the eight queries and the timer. The handlers are virtual operations the page overrides.
class __ReportForm_Base : public WModelessDialog {
public:
    __ReportForm_Base();
    ~__ReportForm_Base() override;

    // The popup menus, by their resource names; null before creation and after the teardown.
    WPopupMenu* GetPopupMenu(const std::string& resourceName) const;
    // All of them, under their resource names (NamedPopupMenus of wmenu.h).
    std::vector<std::pair<std::string, WPopupMenu*>> GetPopupMenus() const;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
    bool DefaultClose(WObject* source, WEventData* data);
    bool DestroyChildren(WObject* source, WEventData* data);

    virtual bool ReportForm_Create(WObject* source, WEventData* data);
    virtual void ReportForm_Destroy();
    virtual bool ReportForm_User(WObject* source, WEventData* data);
    virtual bool grid_report_Select(WObject* source, WEventData* data);
    virtual bool btn_report_created_Click(WObject* source, WEventData* data);
    virtual bool btn_person_print_Click(WObject* source, WEventData* data);
    virtual bool btn_report_new_Click(WObject* source, WEventData* data);
    virtual bool btn_report_delete_Click(WObject* source, WEventData* data);
    virtual bool btn_report_newnextaction_Click(WObject* source, WEventData* data);
    virtual bool timer_company_Timer(WObject* source, WEventData* data);
    virtual bool Field_ContextMenu(WObject* source, WEventData* data);
    virtual bool ViewReport_Columns_Click(WObject* source, WEventData* data);
    virtual bool ViewReport_Sorting_Click(WObject* source, WEventData* data);
    virtual bool EngEditList_EditList_Click(WObject* source, WEventData* data);
    virtual bool RenameField_Click(WObject* source, WEventData* data);
    virtual bool FileReport_Attach_Click(WObject* source, WEventData* data);
    virtual bool FileReport_Link_Click(WObject* source, WEventData* data);
    virtual bool FileReport_Configure_Click(WObject* source, WEventData* data);
    virtual bool btn_report_file_attach_Click(WObject* source, WEventData* data);
    virtual bool btn_report_file_open_Click(WObject* source, WEventData* data);
    virtual bool btn_report_file_save_Click(WObject* source, WEventData* data);
    virtual bool btn_report_file_delete_Click(WObject* source, WEventData* data);
    virtual bool btn_report_file_advanced_Click(WObject* source, WEventData* data);
    virtual bool tb_report_filename_Change(WObject* source, WEventData* data);

    WLabel* lbl_report_company = nullptr;
    WLabel* lbl_report_company_value = nullptr;
    WGrid* grid_report = nullptr;
    WComboBox* cb_report_type = nullptr;
    WLabel* lbl_report_owner = nullptr;
    WTextBox* tb_report_owner = nullptr;
    WLabel* lbl_report_created = nullptr;
    WTextBox* tb_report_created = nullptr;
    WPictureButton* btn_report_created = nullptr;
    WLabel* lbl_report_changed = nullptr;
    WTextBox* tb_report_changed = nullptr;
    WComboBox* cb_report_person = nullptr;
    WLabel* lbl_report_report = nullptr;
    WLabel* lbl_report_info = nullptr;
    WTextBox* tb_report_info = nullptr;
    WLabel* lbl_report_type = nullptr;
    WLabel* lbl_report_person = nullptr;
    WCommandButton* btn_CatchReturn = nullptr;
    WPictureButton* btn_report_print = nullptr;
    WCommandButton* btn_report_new = nullptr;
    WCommandButton* btn_report_delete = nullptr;
    WPictureButton* btn_report_newnextaction = nullptr;
    WLabel* lbl_report_attachment = nullptr;
    WPictureBox* pb_report_file_icon = nullptr;
    WTextBox* tb_report_filename = nullptr;
    WPictureButton* btn_report_file_attach = nullptr;
    WPictureButton* btn_report_file_open = nullptr;
    WPictureButton* btn_report_file_save = nullptr;
    WPictureButton* btn_report_file_delete = nullptr;
    WPictureButton* btn_report_file_advanced = nullptr;

    WQuery query_report_grid;
    WQuery query_report_display;
    WQuery query_report_type;
    WQuery query_report_person;
    WQuery query_report_defaultperson;
    WQuery query_report_company;
    WQuery query_report_mainperson;
    WQuery query_report_attachment;

    std::unique_ptr<WPopupMenu> menu_GerViewReport;
    std::unique_ptr<WPopupMenu> menu_EngViewReport;
    std::unique_ptr<WPopupMenu> menu_GerEditList;
    std::unique_ptr<WPopupMenu> menu_EngEditList;
    std::unique_ptr<WPopupMenu> menu_GerRenameField;
    std::unique_ptr<WPopupMenu> menu_EngRenameField;
    std::unique_ptr<WPopupMenu> menu_GerFileReport;
    std::unique_ptr<WPopupMenu> menu_EngFileReport;
    std::unique_ptr<WTimer> timer_company;

    std::vector<WQuery*> AllQueries();

private:
    void CreateMenus();
    void CreateControlTable();
    void SetUpQueries();
    void RegisterEvents(bool on);
    std::vector<std::pair<WObject*, int>> eventTokens_;
};

class ReportForm : public __ReportForm_Base, public ContactPage {
public:
    explicit ReportForm(ContactServices& services);
    ~ReportForm() override;

    // Creates the page as a child of the owner (the main window's tab control).
    bool Create(WWindow* owner);
    void SetHooks(ReportPageHooks hooks) { hooks_ = std::move(hooks); }

    // ---- page protocol ----
    void GotSelected() override;
    void ShowNoRecord() override;
    void ResubmitQuery(int queryId) override;
    void UpdateLanguageText(int primaryLanguage) override;
    // Applies the grid's column and sort settings of the page's language.
    void UpdateGrid();
    void Reload();
    void Refresh();
    void SavePendingEdit() override;
    std::vector<KeptEdit> KeptEdits() const override;
    void DiscardKeptEdits() override;
    bool DiscardKeptEditsOfDeleted(const RecordExists& exists) override;
    // The rights test on the current address's owner, or on the given owner.
    bool CheckPriviledges(int operation, bool showMessage);
    bool CheckPriviledges(int operation, RecordOwner owner, bool showMessage);

    // The language of the page's texts: 7 German, otherwise English.
    int GetLanguage() const { return language_; }
    std::int64_t GetCurrentReportId() const { return currentReportId_; }
    const std::string& GetOrderClause() const { return orderByClause_; }

    // ---- attachments ----
    // Attaches the file to the entry (0: a new entry); mode 1 embeds, 2 links.
    bool FileAttach(const std::string& path, std::int64_t reportId, int mode);
    // Where an embedded file is restored: the program's own "Files" folder, made and kept closed
    // to other users, or a folder the user chose, which keeps its mode (only a missing one is
    // made, closed to others).
    enum class RestoreFolder { Own, Chosen };
    // Restores the current entry's embedded file into target (folder + "/" + safe name).
    bool FileSave(const std::string& folder, const std::string& storedName, RestoreFolder kind);
    // The open-file dialog of the attach commands; empty when cancelled.
    std::string SelectAttachFile();
    // The attach command of the button (mode 0: the default mode) and of the menu items.
    void RunAttachCommand(int mode);
    // The "Files" folder of the program directory, where opened files are restored.
    std::string FilesFolder() const;

protected:
    bool ReportForm_Create(WObject* source, WEventData* data) override;
    void ReportForm_Destroy() override;
    bool ReportForm_User(WObject* source, WEventData* data) override;
    bool grid_report_Select(WObject* source, WEventData* data) override;
    bool btn_report_created_Click(WObject* source, WEventData* data) override;
    bool btn_person_print_Click(WObject* source, WEventData* data) override;
    bool btn_report_new_Click(WObject* source, WEventData* data) override;
    bool btn_report_delete_Click(WObject* source, WEventData* data) override;
    bool btn_report_newnextaction_Click(WObject* source, WEventData* data) override;
    bool timer_company_Timer(WObject* source, WEventData* data) override;
    bool Field_ContextMenu(WObject* source, WEventData* data) override;
    bool ViewReport_Columns_Click(WObject* source, WEventData* data) override;
    bool ViewReport_Sorting_Click(WObject* source, WEventData* data) override;
    bool EngEditList_EditList_Click(WObject* source, WEventData* data) override;
    bool RenameField_Click(WObject* source, WEventData* data) override;
    bool FileReport_Attach_Click(WObject* source, WEventData* data) override;
    bool FileReport_Link_Click(WObject* source, WEventData* data) override;
    bool FileReport_Configure_Click(WObject* source, WEventData* data) override;
    bool btn_report_file_attach_Click(WObject* source, WEventData* data) override;
    bool btn_report_file_open_Click(WObject* source, WEventData* data) override;
    bool btn_report_file_save_Click(WObject* source, WEventData* data) override;
    bool btn_report_file_delete_Click(WObject* source, WEventData* data) override;
    bool btn_report_file_advanced_Click(WObject* source, WEventData* data) override;
    bool tb_report_filename_Change(WObject* source, WEventData* data) override;

    // ---- field saving ----
    bool TextBoxCreate(WTextBox* control);
    bool ComboBoxCreate(WComboBox* control);
    bool TextBoxGotFocus(WObject* source, WEventData* data);
    bool TextBoxLostFocus(WObject* source, WEventData* data);
    bool ComboBoxGotFocus(WObject* source, WEventData* data);
    bool ComboBoxSelect(WObject* source, WEventData* data);

private:
    // Fills the grid from its open query and heads the columns in the program's language.
    void FillReportGrid();
    // The row of the entry in the grid's query; the number of its rows when it lists none such.
    int GridRowOf(std::int64_t reportId);
    // Puts the grid's row and the list's cursor on the entry, without showing another one.
    void ShowGridRowOf(std::int64_t reportId);
    using Edits = FieldEdits<WTextBox, WComboBox>;
    using TextBoxRecord = Edits::Text;
    using ComboBoxRecord = Edits::Value;

    Edits MakeEdits();
    // Saves the text box's edit into the entry it was typed for: the leave of the box, and the
    // save before another entry or record is shown. A text that could not be stored stays.
    void SaveText(TextBoxRecord& record);
    // Loads the entry's fields from the display query and tidies what the bindings showed.
    void ShowDisplayRow();
    // Takes the values the page shows now, with the shown entry and the current address's owner,
    // as the base of every box's next edit.
    void ArmFieldControls();
    void EnableEntryControls(bool on);
    // A new entry as far as it is known before it is written: its id and its insert statement.
    struct NewEntry {
        std::int64_t reportId = 0;
        std::string insert;
    };
    // Everything of a new entry before its insert (rights, address, id, person); nullopt, after
    // its box, when there can be none.
    std::optional<NewEntry> PrepareEntry();
    // Makes the written entry the current one and shows it.
    void ShowNewEntry(std::int64_t reportId);
    // Creates a new entry (rights, address, id, person, insert, reload); its id, 0 when none.
    std::int64_t CreateEntry();
    void PostMessageBox(const std::string& captionTag, const std::string& textTag, unsigned flags);
    void PostMessageText(const std::string& captionTag, std::string text, unsigned flags);
    // The edit right on the address an edit was typed for. Refused while another record is
    // brought up, the message names that address: the page shows the next one by then.
    bool MayEdit(int addressId, RecordOwner owner);
    // Reloads the list once the event that ended an edit is handled: a click on another row
    // chooses the row it was aimed at, and the reload keeps that entry chosen.
    void PostReload();
    void ShowMessage(const std::string& captionTag, const std::string& text);
    void WriteLog(const std::string& text, int level);
    std::optional<search::GridLayoutSettings> GridSettings();
    std::string BaseStatement() const;
    void AttachLanguageMenus();
    // The attach menu's commands as the user logged on now may use them, when it opens.
    bool FileReport_Init(WObject* source, WEventData* data);
    void SetLanguageTexts();
    void SetButtonPictures();
    void RunGridChooser(bool columns);
    void LogNotAvailable(const char* function, const std::string& what);
    historycore::AttachSettings ReadSettings() const;
    // Opens a local file with the desktop's handler, after the question for runnable files.
    void OpenWithDesktop(const std::string& path);
    void WriteAttachDefaults(const std::string& path, bool withExtension);
    // The stored attachment text of the current entry; false when there is no row.
    bool ReadAttachment(std::string& hex);

    ContactServices& services_;
    ReportPageHooks hooks_;
    int language_ = 9;
    bool bInRefresh = false;
    bool reloadPosted_ = false;
    std::int64_t currentReportId_ = 0;
    std::string orderByClause_;
    std::vector<search::GridColumn> gridColumns_;
    int popup_caller = QID_REPTYPE;
    int attachDefaultMode_ = historycore::kModeEmbed;
    // The field controls with their pending and kept edits.
    Edits edits_;
};
