// The person page on tab 2 of the main window: the generated layer with its controls, queries,
// popup menus, timer and event map, and PersonForm with the page protocol, the immediate saving
// of each field and the person commands. The page reaches the main window only through the
// ContactServices it is given and its PersonPageHooks.
#pragma once

#include "base/core/contact_page.h"
#include "base/core/contact_services.h"
#include "base/core/field_edits.h"
#include "base/core/message_event_data.h"
#include "platform/data/wquery.h"
#include "platform/forms/wform.h"
#include "platform/forms/wtimer.h"
#include "records/person/person_page_hooks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class WCheckBox;
class WComboBox;
class WCommandButton;
class WGrid;
class WLabel;
class WMaskedTextBox;
class WPictureButton;
class WPopupMenu;
class WTextBox;

// The generated layer: controls, queries, popup menus, the timer and the event map. The
// handlers are virtual operations that the page overrides.
class __PersonForm_Base : public WModelessDialog {
public:
    __PersonForm_Base();
    ~__PersonForm_Base() override;

    // The popup menus, by their resource names; null before creation and after the teardown.
    WPopupMenu* GetPopupMenu(const std::string& resourceName) const;
    // All of them, under their resource names (NamedPopupMenus of wmenu.h).
    std::vector<std::pair<std::string, WPopupMenu*>> GetPopupMenus() const;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
    bool DefaultClose(WObject* source, WEventData* data);
    bool DestroyChildren(WObject* source, WEventData* data);
    void RegisterEvents(bool on);
    std::vector<WQuery*> AllQueries();

    virtual bool PersonForm_Create(WObject* source, WEventData* data);
    virtual void PersonForm_Destroy();
    virtual bool PersonForm_User(WObject* source, WEventData* data);
    virtual bool grid_person_Select(WObject* source, WEventData* data);
    virtual bool NewPerson(WObject* source, WEventData* data);
    virtual bool btn_person_delete_Click(WObject* source, WEventData* data);
    virtual bool MovePerson(WObject* source, WEventData* data);
    virtual bool SetDefaultPerson(WObject* source, WEventData* data);
    virtual bool tb_person_birthdate_KeyUp(WObject* source, WEventData* data);
    virtual bool FieldPopupRequest(WObject* source, WEventData* data);
    virtual bool EngEditList_EditList_Click(WObject* source, WEventData* data);
    virtual bool RenameField_Click(WObject* source, WEventData* data);
    virtual bool SortRang_Click(WObject* source, WEventData* data);
    virtual bool BirthdateRemind_Click(WObject* source, WEventData* data);
    virtual bool ChooseColumns_Click(WObject* source, WEventData* data);
    virtual bool ChooseSorting_Click(WObject* source, WEventData* data);
    virtual bool btn_person_email_Click(WObject* source, WEventData* data);
    virtual bool btn_person_email2_Click(WObject* source, WEventData* data);
    virtual bool btn_person_www_Click(WObject* source, WEventData* data);
    virtual bool tb_person_freefield1_Update(WObject* source, WEventData* data);
    virtual bool btn_CatchReturn_Click(WObject* source, WEventData* data);
    virtual bool ShowCompany(WObject* source, WEventData* data);
    virtual bool btn_person_print_Click(WObject* source, WEventData* data);
    virtual bool btn_person_printform_Click(WObject* source, WEventData* data);
    virtual bool btn_person_clipboard_Click(WObject* source, WEventData* data);
    virtual bool btn_person_phone_Click(WObject* source, WEventData* data);
    virtual bool menu_person_copyclipboard_Popup(WObject* source, WEventData* data);
    virtual bool CopyClipboard_Click(WObject* source, WEventData* data);
    virtual bool menu_person_printform_Settings_Click(WObject* source, WEventData* data);

    WGrid* grid_person = nullptr;
    WLabel* lbl_person_person = nullptr;
    WLabel* lbl_person_title = nullptr;
    WComboBox* cb_person_title = nullptr;
    WLabel* lbl_person_ref = nullptr;
    WComboBox* cb_person_salutation = nullptr;
    WLabel* lbl_person_firstname = nullptr;
    WTextBox* tb_person_firstname = nullptr;
    WLabel* lbl_person_surname = nullptr;
    WTextBox* tb_person_surname = nullptr;
    WLabel* lbl_person_addressline2 = nullptr;
    WTextBox* tb_person_addressline2 = nullptr;
    WLabel* lbl_person_saluttext = nullptr;
    WTextBox* tb_person_saluttext = nullptr;
    WLabel* lbl_person_contact = nullptr;
    WLabel* lbl_person_phone1 = nullptr;
    WTextBox* tb_person_phone1 = nullptr;
    WLabel* lbl_person_phone2 = nullptr;
    WTextBox* tb_person_phone2 = nullptr;
    WLabel* lbl_person_fax = nullptr;
    WTextBox* tb_person_fax = nullptr;
    WLabel* lbl_person_mobile = nullptr;
    WTextBox* tb_person_mobile = nullptr;
    WLabel* lbl_person_email = nullptr;
    WTextBox* tb_person_email = nullptr;
    WPictureButton* btn_person_email = nullptr;
    WLabel* lbl_person_freefield1 = nullptr;
    WTextBox* tb_person_freefield1 = nullptr;
    WPictureButton* btn_person_email2 = nullptr;
    WPictureButton* btn_person_www = nullptr;
    WLabel* lbl_person_classification = nullptr;
    WLabel* lbl_person_rank = nullptr;
    WComboBox* cb_person_rang = nullptr;
    WLabel* lbl_person_function = nullptr;
    WComboBox* cb_person_func = nullptr;
    WLabel* lbl_person_selfield1 = nullptr;
    WComboBox* cb_person_freeselection1 = nullptr;
    WLabel* lbl_person_default = nullptr;
    WCheckBox* ch_person_default = nullptr;
    WLabel* lbl_person_info = nullptr;
    WTextBox* tb_person_info = nullptr;
    WLabel* lbl_person_company = nullptr;
    WLabel* lbl_person_company_value = nullptr;
    WPictureButton* btn_person_print = nullptr;
    WPictureButton* btn_person_delete = nullptr;
    WPictureButton* btn_person_new = nullptr;
    WPictureButton* btn_person_clipboard = nullptr;
    WCommandButton* btn_CatchReturn = nullptr;
    WPictureButton* btn_person_phone1 = nullptr;
    WPictureButton* btn_person_phone2 = nullptr;
    WPictureButton* btn_person_mobile = nullptr;
    WPictureButton* btn_person_printform = nullptr;
    WLabel* lbl_person_birthdate = nullptr;
    WMaskedTextBox* tb_person_birthdate = nullptr;
    WCheckBox* ch_person_birthdate_remind = nullptr;

    WQuery query_person_display;
    WQuery query_person_grid;
    WQuery query_person_title;
    WQuery query_person_salutation;
    WQuery query_person_rang;
    WQuery query_person_func;
    WQuery query_person_freeselection;
    WQuery query_person_mainpersonid;
    WQuery query_person_company;
    WQuery query_person_mainperson;
    WQuery query_person_clipboard;
    WQuery query_person_update;

    WTimer timer_person;

    std::unique_ptr<WPopupMenu> menu_GerViewPerson, menu_EngViewPerson;
    std::unique_ptr<WPopupMenu> menu_GerEditList, menu_EngEditList;
    std::unique_ptr<WPopupMenu> menu_GerEditRang, menu_EngEditRang;
    std::unique_ptr<WPopupMenu> menu_GerBirthdate, menu_EngBirthdate;
    std::unique_ptr<WPopupMenu> menu_GerRenameField, menu_EngRenameField;
    std::unique_ptr<WPopupMenu> menu_GerDeletePerson, menu_EngDeletePerson;
    std::unique_ptr<WPopupMenu> menu_person_copyclipboard;
    std::unique_ptr<WPopupMenu> menu_person_printform;

private:
    void CreateMenus();
    void CreateControlTable();
    void SetUpQueries();
    void OpenLists();
    std::vector<std::pair<WObject*, int>> eventTokens_;
};

class PersonForm : public __PersonForm_Base, public ContactPage {
public:
    explicit PersonForm(ContactServices& services);
    ~PersonForm() override;

    bool Create(WWindow* owner);
    void SetHooks(PersonPageHooks hooks) { hooks_ = std::move(hooks); }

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
    bool FocusKeptText() override;
    // The rights test on the record of the given owner, with the page's refusal message.
    bool CheckPriviledges(int operation, RecordOwner owner, bool showMessage);

    // The language of the page's texts: 7 German, otherwise English.
    int GetLanguage() const { return language_; }
    int GetPopupCaller() const { return popup_caller; }
    const std::string& GetOrderByClause() const { return order_by_clause; }
    // The rank list by number or by text, remembered as SortRang.
    void SortRang(bool byText);
    // Shows the dial buttons only while a dial program is set (ExtTools_TAPI_Application).
    void EnableDialButtons();
    // The print-form button and its menu: the page's default form (Person_qorform_DefaultTemplate)
    // with its picture and description, the templates above the menu's separator. False (the
    // button hidden) when the default form is not among the form printer's templates.
    bool PrintForm_Init();
    // The form the print-form button prints with; empty before the first successful set-up.
    const std::string& GetPrintFormTemplate() const { return printFormTemplate_; }
    // A template item of the print-form menu: prints with the item's form.
    bool PrintForm_MenuItem_Click(WObject* source, WEventData* data);
    // The query of the person's address block for the clipboard (parameter 1: the person id).
    WQuery& ClipboardQuery() { return query_person_clipboard; }

protected:
    bool PersonForm_Create(WObject* source, WEventData* data) override;
    void PersonForm_Destroy() override;
    bool PersonForm_User(WObject* source, WEventData* data) override;
    bool grid_person_Select(WObject* source, WEventData* data) override;

    // ---- field saving ----
    bool TextBoxGotFocus(WObject* source, WEventData* data);
    bool TextBoxLostFocus(WObject* source, WEventData* data);
    bool ComboBoxGotFocus(WObject* source, WEventData* data);
    bool ComboBoxSelect(WObject* source, WEventData* data);
    bool CheckBoxClick(WObject* source, WEventData* data);

    // ---- commands ----
    bool NewPerson(WObject* source, WEventData* data) override;
    bool btn_person_delete_Click(WObject* source, WEventData* data) override;
    bool MovePerson(WObject* source, WEventData* data) override;
    bool SetDefaultPerson(WObject* source, WEventData* data) override;
    bool tb_person_birthdate_KeyUp(WObject* source, WEventData* data) override;
    bool FieldPopupRequest(WObject* source, WEventData* data) override;
    bool EngEditList_EditList_Click(WObject* source, WEventData* data) override;
    bool RenameField_Click(WObject* source, WEventData* data) override;
    bool SortRang_Click(WObject* source, WEventData* data) override;
    bool BirthdateRemind_Click(WObject* source, WEventData* data) override;
    bool ChooseColumns_Click(WObject* source, WEventData* data) override;
    bool ChooseSorting_Click(WObject* source, WEventData* data) override;
    bool btn_person_email_Click(WObject* source, WEventData* data) override;
    bool btn_person_email2_Click(WObject* source, WEventData* data) override;
    bool btn_person_www_Click(WObject* source, WEventData* data) override;
    bool tb_person_freefield1_Update(WObject* source, WEventData* data) override;
    bool ShowCompany(WObject* source, WEventData* data) override;
    bool btn_person_print_Click(WObject* source, WEventData* data) override;
    bool btn_person_printform_Click(WObject* source, WEventData* data) override;
    bool btn_person_clipboard_Click(WObject* source, WEventData* data) override;
    bool btn_person_phone_Click(WObject* source, WEventData* data) override;
    bool CopyClipboard_Click(WObject* source, WEventData* data) override;
    bool menu_person_copyclipboard_Popup(WObject* source, WEventData* data) override;
    bool menu_person_printform_Settings_Click(WObject* source, WEventData* data) override;

private:
    using Edits = FieldEdits<WTextBox, WComboBox>;
    using TextBoxRecord = Edits::Text;
    using ComboBoxRecord = Edits::Value;
    using CheckBoxRecord = FieldSlot<WCheckBox>;

    Edits MakeEdits();
    void RegisterFieldControls();
    template <class Table, class Control>
    void RegisterControl(Table& table, Control* control, const char* kind);
    // Writes the statements of one edit as one unit; false when it was not stored.
    bool WriteStatements(const std::vector<std::string>& statements);
    // Saves the text box's edit for the person it was typed for: the leave of the box, and the
    // save before another record is shown. A text that could not be stored stays in the box.
    void SaveTextBox(TextBoxRecord& slot);
    // Saves the birth date typed, on the rules of a date (part of SaveTextBox).
    void SaveBirthdate(TextBoxRecord& slot);
    void SaveText(TextBoxRecord& slot);
    // Whether the user may add a person to the address: its edit or create right.
    bool MayAddPersonTo(int addressId);
    // Takes the values the page shows now, with the shown person, the current address and its
    // owner, as the base of every box's next edit.
    void ArmFieldControls();
    // Puts the grid's row and the list's cursor on the person, without showing another one.
    void ShowGridRowOf(int personId);
    std::optional<std::string> SalutationAfter(bool fromSurname, int personId);
    void ShowBirthdate();
    // Shows the current person (ContactServices::GetPersonId), the one every command acts on; the
    // page keeps no person of its own.
    void ShowDisplayedPerson();
    void FillGrid();
    std::string PersonSql() const;
    std::optional<win::RegistryKey> SettingsKey() const;
    void PostMessageBox(const std::string& captionTag, const std::string& textTag);
    void PostMessageText(const std::string& captionTag, std::string text);
    // The edit right on the address an edit was typed for. Refused while another record is
    // brought up, the message names that address: the page shows the next one by then.
    bool MayEdit(int addressId, RecordOwner owner);
    void PostNoPerson() { PostMessageBox("person_caption", "person_noperson"); }
    void ShowBox(WForm* owner, unsigned flags, const std::string& captionTag, const std::string& text);
    void WriteLog(const std::string& text, int level);
    void LogNotAvailable(const char* function, const std::string& what);
    void ForwardCommand(PersonPageCommand command);
    void OpenLink(const std::optional<std::string>& url, const char* captionTag, const char* noLinkTag,
                  const char* failureLog);
    void AttachLanguageMenus();
    void SetLanguageTexts();
    void SetButtonPictures();
    template <class Chooser>
    void RunChooser();

    ContactServices& services_;
    PersonPageHooks hooks_;
    int bInRefresh = 0;
    int language_ = 9;
    std::string order_by_clause;
    int popup_caller = 0;
    // The field controls with their pending and kept edits, and the check box.
    Edits edits_;
    FieldTable<CheckBoxRecord> checkboxes;
    std::string printFormTemplate_;
    std::vector<int> gridWidths_;
    // The layout's widths wait for the next fill; the fills after it keep what the user dragged.
    bool layoutWidthsPending_ = false;
};
