// The address page on tab 1 of the main window: the generated layer with its controls, queries,
// popup menus and event map, and AddressForm with the handlers that save each field at once,
// run the address commands and keep the page in step with the current record.
#pragma once

#include "base/core/contact_page.h"
#include "base/core/contact_services.h"
#include "base/core/field_edits.h"
#include "base/core/message_event_data.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wform.h"
#include "records/address/address_page_hooks.h"
#include "records/address/core/database_location.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class WCheckBox;
class WComboBox;
class WCommandButton;
class WFrame;
class WLabel;
class WMaskedTextBox;
class WMenuItem;
class WPictureButton;
class WPopupMenu;
class WTextBox;
struct WUserEventData;

namespace addresscore {
class CityLookup;
class NextActionWatch;
struct NextActionButton;
}  // namespace addresscore

// User events of the page.
inline constexpr int UE_CITYFOUND = 102;
// The follow-up watcher's report: how the follow-up button is to look.
inline constexpr int UE_NEXTACTION = 114;


// The generated layer: controls, queries, popup menus and the event map. The handlers of the
// event map are virtual operations that the page overrides.
class __AddressForm_Base : public WModelessDialog {
public:
    __AddressForm_Base();
    ~__AddressForm_Base() override;

    // Puts the controls into tab order by their dialog ids.
    virtual void SetControlOrder();

    // The popup menus, by their resource names; null before creation and after the teardown.
    WPopupMenu* GetPopupMenu(const std::string& resourceName) const;
    // All of them, under their resource names (NamedPopupMenus of wmenu.h).
    std::vector<std::pair<std::string, WPopupMenu*>> GetPopupMenus() const;

    // The statement of the head-office list, read from the head-office table.
    static const char* const kHeadOfficeListSql;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
    bool DefaultClose(WObject* source, WEventData* data);
    bool DestroyChildren(WObject* source, WEventData* data);
    void RegisterEvents(bool on);

    // The page's creation hook and destroy step.
    virtual bool AddressForm_Create(WObject* source, WEventData* data);
    virtual void AddressForm_Destroy();
    // A failure of the layout, for the debug log before the question is asked.
    virtual void LogLayoutFailure(const std::string& text);

    // ---- the event map's operations ----
    virtual bool AddressForm_User(WObject* source, WEventData* data);
    virtual bool ch_address_Click(WObject* source, WEventData* data);
    virtual bool tb_address_ZIP_TextChanged(WObject* source, WEventData* data);
    virtual bool btn_address_email_Click(WObject* source, WEventData* data);
    virtual bool btn_address_www_Click(WObject* source, WEventData* data);
    virtual bool SetHeadquarter(WObject* source, WEventData* data);
    virtual bool cb_address_headquarter_ListFilled(WObject* source, WEventData* data);
    virtual bool TakeOwnership(WObject* source, WEventData* data);
    virtual bool btn_CatchReturn_Click(WObject* source, WEventData* data);
    virtual bool btn_address_move_Click(WObject* source, WEventData* data);
    virtual bool NewAddress(WObject* source, WEventData* data);
    virtual bool btn_address_delete_Click(WObject* source, WEventData* data);
    virtual bool PrintItem_Click(WObject* source, WEventData* data);
    virtual bool btn_address_nextaction_Click(WObject* source, WEventData* data);
    virtual bool btn_address_newnextaction_Click(WObject* source, WEventData* data);
    virtual bool CopyClipboard(WObject* source, WEventData* data);
    virtual bool btn_address_morefields_Click(WObject* source, WEventData* data);
    virtual bool btn_address_ccard_check_Click(WObject* source, WEventData* data);
    virtual bool btn_address_phone_Click(WObject* source, WEventData* data);
    virtual bool btn_address_rozavez_Click(WObject* source, WEventData* data);
    // Context menus of labels, combo boxes and status boxes: remembers the field number.
    virtual bool Field_ContextMenu(WObject* source, WEventData* data);
    // ---- menu items ----
    virtual bool EngEditList_EditList_Click(WObject* source, WEventData* data);
    virtual bool RenameField_Click(WObject* source, WEventData* data);
    virtual bool SortBranch_Click(WObject* source, WEventData* data);
    virtual bool MoreFields_Click(WObject* source, WEventData* data);
    virtual bool menu_address_copyclipboard_Popup(WObject* source, WEventData* data);
    virtual bool CopyClipboard_Click(WObject* source, WEventData* data);
    virtual bool menu_address_printform_Settings_Click(WObject* source, WEventData* data);

    // Header row
    WTextBox* tb_address_owner = nullptr;
    WTextBox* tb_address_created = nullptr;
    WTextBox* tb_address_changed = nullptr;
    WCheckBox* ch_address_private = nullptr;
    WCommandButton* btn_address_setowner = nullptr;
    WCommandButton* btn_CatchReturn = nullptr;
    WTextBox* tb_address_group = nullptr;
    // Address block and info
    WTextBox* tb_address_customerno = nullptr;
    WTextBox* tb_address_companyname = nullptr;
    WTextBox* tb_address_addressline2 = nullptr;
    WComboBox* cb_address_title = nullptr;
    WComboBox* cb_address_salutation = nullptr;
    WTextBox* tb_address_firstname = nullptr;
    WTextBox* tb_address_surname = nullptr;
    WTextBox* tb_address_saluttext = nullptr;
    WTextBox* tb_address_pobox = nullptr;
    WTextBox* tb_address_zip_pobox = nullptr;
    WTextBox* tb_address_street = nullptr;
    WTextBox* tb_address_ZIP = nullptr;
    WTextBox* tb_address_city = nullptr;
    WComboBox* cb_address_LKZ = nullptr;
    WTextBox* tb_address_county = nullptr;
    WTextBox* tb_address_vatno = nullptr;
    WTextBox* tb_address_info = nullptr;
    // Communication and classification
    WTextBox* tb_address_phone1 = nullptr;
    WTextBox* tb_address_phone2 = nullptr;
    WTextBox* tb_address_fax = nullptr;
    WTextBox* tb_address_mobile = nullptr;
    WTextBox* tb_address_email = nullptr;
    WTextBox* tb_address_www = nullptr;
    WComboBox* cb_address_type = nullptr;
    WComboBox* cb_address_category = nullptr;
    WCheckBox* ch_address_headquarter = nullptr;
    WComboBox* cb_address_headquarter = nullptr;
    WComboBox* cb_address_companysize = nullptr;
    WComboBox* cb_address_branch = nullptr;
    WComboBox* cb_address_interest1 = nullptr;
    WComboBox* cb_address_interest2 = nullptr;
    WComboBox* cb_address_abc = nullptr;
    WComboBox* cb_address_area = nullptr;
    // More-fields panels
    WCheckBox* ch_address_status_new = nullptr;
    WCheckBox* ch_address_status_mailing = nullptr;
    WCheckBox* ch_address_status_active = nullptr;
    WCheckBox* ch_address_status_mailingonce = nullptr;
    WTextBox* tb_address_bank_account = nullptr;
    WTextBox* tb_address_bank_code = nullptr;
    WTextBox* tb_address_bank_name = nullptr;
    WComboBox* cb_address_ccard_institut = nullptr;
    WTextBox* tb_address_ccard_cardno = nullptr;
    WMaskedTextBox* tb_address_ccard_valid = nullptr;
    WPictureButton* btn_address_ccard_check = nullptr;
    WTextBox* tb_address_freefield1 = nullptr;
    WTextBox* tb_address_freefield2 = nullptr;
    WTextBox* tb_address_freefield3 = nullptr;
    WComboBox* cb_address_selfield1 = nullptr;
    WComboBox* cb_address_selfield2 = nullptr;
    WComboBox* cb_address_selfield3 = nullptr;
    // Buttons and frame
    WPictureButton* btn_address_movefirst = nullptr;
    WPictureButton* btn_address_movelast = nullptr;
    WPictureButton* btn_address_moveprevious = nullptr;
    WPictureButton* btn_address_movenext = nullptr;
    WPictureButton* btn_address_email = nullptr;
    WPictureButton* btn_address_www = nullptr;
    WPictureButton* btn_address_new = nullptr;
    WPictureButton* btn_address_delete = nullptr;
    WPictureButton* btn_address_print = nullptr;
    WCommandButton* btn_address_nextaction = nullptr;
    WPictureButton* btn_address_newnextaction = nullptr;
    WPictureButton* btn_address_clipboard = nullptr;
    WFrame* frm_address_morefields = nullptr;
    WCommandButton* btn_address_morefields = nullptr;
    WPictureButton* btn_address_phone1 = nullptr;
    WPictureButton* btn_address_phone2 = nullptr;
    WPictureButton* btn_address_mobile = nullptr;
    WPictureButton* btn_address_printform = nullptr;
    // Labels
    WLabel* lbl_address_address = nullptr;
    WLabel* lbl_address_owner = nullptr;
    WLabel* lbl_address_created = nullptr;
    WLabel* lbl_address_changed = nullptr;
    WLabel* lbl_address_customerno = nullptr;
    WLabel* lbl_address_companyname = nullptr;
    WLabel* lbl_address_title = nullptr;
    WLabel* lbl_address_ref = nullptr;
    WLabel* lbl_address_firstname = nullptr;
    WLabel* lbl_address_surname = nullptr;
    WLabel* lbl_address_saluttext = nullptr;
    WLabel* lbl_address_postbox = nullptr;
    WLabel* lbl_address_poplz = nullptr;
    WLabel* lbl_address_street = nullptr;
    WLabel* lbl_address_plz = nullptr;
    WLabel* lbl_address_city = nullptr;
    WLabel* lbl_address_lkz = nullptr;
    WLabel* lbl_address_county = nullptr;
    WLabel* lbl_address_vatno = nullptr;
    WLabel* lbl_address_communication = nullptr;
    WLabel* lbl_address_phone1 = nullptr;
    WLabel* lbl_address_phone2 = nullptr;
    WLabel* lbl_address_fax = nullptr;
    WLabel* lbl_address_mobile = nullptr;
    WLabel* lbl_address_email = nullptr;
    WLabel* lbl_address_WWW = nullptr;
    WLabel* lbl_address_classification = nullptr;
    WLabel* lbl_address_type = nullptr;
    WLabel* lbl_address_category = nullptr;
    WLabel* lbl_address_headquarter = nullptr;
    WLabel* lbl_address_companysize = nullptr;
    WLabel* lbl_address_branch = nullptr;
    WLabel* lbl_address_interest1 = nullptr;
    WLabel* lbl_address_interest2 = nullptr;
    WLabel* lbl_address_abc = nullptr;
    WLabel* lbl_address_area = nullptr;
    WLabel* lbl_address_info = nullptr;
    WLabel* lbl_address_morefields = nullptr;
    WLabel* lbl_address_bank_account = nullptr;
    WLabel* lbl_address_bank_code = nullptr;
    WLabel* lbl_address_bank_name = nullptr;
    WLabel* lbl_address_ccard_institut = nullptr;
    WLabel* lbl_address_ccard_cardno = nullptr;
    WLabel* lbl_address_ccard_valid = nullptr;
    WLabel* lbl_address_freefield1 = nullptr;
    WLabel* lbl_address_freefield2 = nullptr;
    WLabel* lbl_address_freefield3 = nullptr;
    WLabel* lbl_address_selfield1 = nullptr;
    WLabel* lbl_address_selfield2 = nullptr;
    WLabel* lbl_address_selfield3 = nullptr;

    // The page's own connection for the follow-up query; never connected by the layout.
    std::unique_ptr<WTransaction> transaction_address_nextaction;
    WQuery query_address_display;
    WQuery query_address_title;
    WQuery query_address_salutation;
    WQuery query_address_defaultpersonid;
    WQuery query_address_category;
    WQuery query_address_headquarter;
    WQuery query_address_companysize;
    WQuery query_address_branch;
    WQuery query_address_interest;
    WQuery query_address_abc;
    WQuery query_address_area;
    WQuery query_address_zipcity;
    WQuery query_address_nextaction;
    WQuery query_address_update;
    WQuery query_address_clipboard;
    WQuery query_address_ccard_institut;
    WQuery query_address_selfield1;
    WQuery query_address_selfield2;
    WQuery query_address_selfield3;

    std::unique_ptr<WPopupMenu> menu_GerEditList;
    std::unique_ptr<WPopupMenu> menu_EngEditList;
    std::unique_ptr<WPopupMenu> menu_GerEditBranch;
    std::unique_ptr<WPopupMenu> menu_EngEditBranch;
    std::unique_ptr<WPopupMenu> menu_GerRenameField;
    std::unique_ptr<WPopupMenu> menu_EngRenameField;
    std::unique_ptr<WPopupMenu> menu_GerMoreFields;
    std::unique_ptr<WPopupMenu> menu_EngMoreFields;
    std::unique_ptr<WPopupMenu> menu_address_copyclipboard;
    std::unique_ptr<WPopupMenu> menu_address_printform;

    // The lookup queries the layout opens, in their order, and the combo boxes they fill.
    std::vector<WQuery*> LookupQueries();
    // Every query in table order.
    std::vector<WQuery*> AllQueries();

private:
    void CreateMenus();
    void CreateControlTable();
    void SetUpQueries();
    // Binds each query to its connection by name; the queries whose connection is missing.
    std::vector<WQuery*> BindQueries();
    void OpenLookupQueries(const std::vector<WQuery*>& unbound);
    void FillMainWindowLists();
    // A configuration failure of the layout: the question whether to end the program. Yes ends
    // the process at once; No goes on without the failed component.
    void ReportLayoutFailure(const char* caption, const std::string& text);
    std::vector<std::pair<WObject*, int>> eventTokens_;
    // Each query with the name of the connection it finds by name.
    std::vector<std::pair<WQuery*, std::string>> queryConnections_;
};

class AddressForm : public __AddressForm_Base, public ContactPage {
public:
    explicit AddressForm(ContactServices& services);
    ~AddressForm() override;

    // Creates the page as a child of the tab control (or any parent window).
    bool Create(WWindow* parent);

    // The branch list ordered by name (true) or by number, remembered as SortBranch.
    void SortBranch(bool byName);
    // Shows the three dial buttons only while a dial program is set (ExtTools_TAPI_Application
    // in the product key), hides them otherwise.
    void EnableDialButtons();

    // The print-form button and its menu: the page's default form (Address_qorform_DefaultTemplate)
    // with its picture and description, the templates above the menu's separator. False (the
    // button hidden) when the default form is not among the form printer's templates.
    bool PrintForm_Init();
    // The form the print-form button prints with; empty before the first successful set-up.
    const std::string& GetPrintFormTemplate() const { return printFormTemplate_; }

    // The clipboard query (one parameter: the address id), for the copies the main window makes.
    WQuery& ClipboardQuery() { return query_address_clipboard; }
    const WQuery& BranchQuery() const { return query_address_branch; }

    // ---- page protocol ----
    void GotSelected() override;
    void ShowNoRecord() override;
    void ResubmitQuery(int queryId) override;
    void UpdateLanguageText(int primaryLanguage) override;

    void Reload();
    void Refresh();
    void SavePendingEdit() override;
    std::vector<KeptEdit> KeptEdits() const override;
    void DiscardKeptEdits() override;
    bool DiscardKeptEditsOfDeleted(const RecordExists& exists) override;
    bool FocusKeptText() override;
    // The new-address command as the page's own button runs it, for the main window's callers.
    void RunNewAddress() { NewAddress(this, nullptr); }
    // The default person of the address (0: the current address); 0 when there is none.
    int GetDefaultPersonId(int addressId);
    // The rights test on the record of the given owner, with the page's refusal message.
    bool CheckPriviledges(int operation, RecordOwner owner, bool showMessage);
    void ShowMoreFields(int panel);
    int GetPopupCaller() const { return popup_caller; }

    // Switched on by the main window's post-code check once the post-code database answers.
    void EnableLookupCity(bool enable);
    void EnableLookupCity(bool enable, const addresscore::DatabaseLocation& zipcity);
    // Where the follow-up watcher connects; set before Create (default: the data source).
    void SetAddressDatabase(const addresscore::DatabaseLocation& location) { addressDatabase_ = location; }
    void SetHooks(AddressPageHooks hooks) { hooks_ = std::move(hooks); }
    bool IsLookupCityEnabled() const;

protected:
    bool AddressForm_Create(WObject* source, WEventData* data) override;
    void AddressForm_Destroy() override;
    void LogLayoutFailure(const std::string& text) override;
    bool AddressForm_User(WObject* source, WEventData* data) override;

    // ---- field saving ----
    bool TextBoxCreate(WTextBox* control, bool columnRequired);
    bool ComboBoxCreate(WComboBox* control);
    bool CheckBoxCreate(WCheckBox* control);
    bool TextBoxGotFocus(WObject* source, WEventData* data);
    bool TextBoxLostFocus(WObject* source, WEventData* data);
    bool ComboBoxGotFocus(WObject* source, WEventData* data);
    bool ComboBoxSelect(WObject* source, WEventData* data);
    bool CheckBoxClick(WObject* source, WEventData* data);

    // ---- commands ----
    bool ch_address_Click(WObject* source, WEventData* data) override;
    bool tb_address_ZIP_TextChanged(WObject* source, WEventData* data) override;
    bool btn_address_email_Click(WObject* source, WEventData* data) override;
    bool btn_address_www_Click(WObject* source, WEventData* data) override;
    bool SetHeadquarter(WObject* source, WEventData* data) override;
    bool cb_address_headquarter_ListFilled(WObject* source, WEventData* data) override;
    bool TakeOwnership(WObject* source, WEventData* data) override;
    bool btn_address_move_Click(WObject* source, WEventData* data) override;
    bool NewAddress(WObject* source, WEventData* data) override;
    bool btn_address_delete_Click(WObject* source, WEventData* data) override;
    bool PrintItem_Click(WObject* source, WEventData* data) override;
    bool btn_address_nextaction_Click(WObject* source, WEventData* data) override;
    bool btn_address_newnextaction_Click(WObject* source, WEventData* data) override;
    bool CopyClipboard(WObject* source, WEventData* data) override;
    bool btn_address_morefields_Click(WObject* source, WEventData* data) override;
    bool btn_address_ccard_check_Click(WObject* source, WEventData* data) override;
    bool btn_address_phone_Click(WObject* source, WEventData* data) override;
    bool btn_address_rozavez_Click(WObject* source, WEventData* data) override;
    bool Field_ContextMenu(WObject* source, WEventData* data) override;
    bool EngEditList_EditList_Click(WObject* source, WEventData* data) override;
    bool RenameField_Click(WObject* source, WEventData* data) override;
    bool SortBranch_Click(WObject* source, WEventData* data) override;
    bool MoreFields_Click(WObject* source, WEventData* data) override;
    bool menu_address_copyclipboard_Popup(WObject* source, WEventData* data) override;
    bool CopyClipboard_Click(WObject* source, WEventData* data) override;
    bool menu_address_printform_Settings_Click(WObject* source, WEventData* data) override;
    // A template item of the print-form menu: prints with the item's form.
    bool PrintForm_MenuItem_Click(WObject* source, WEventData* data);

private:
    using Edits = FieldEdits<WTextBox, WComboBox>;
    using TextBoxRecord = Edits::Text;
    using ComboBoxRecord = Edits::Value;
    using CheckBoxRecord = FieldSlot<WCheckBox>;

    Edits MakeEdits();
    void RegisterFieldControls();
    template <class Table, class Control>
    bool RegisterControl(Table& table, Control* control, bool columnRequired, const char* kind);
    // Takes the values the page shows now, with the current address and its owner, as the base
    // of every box's next edit.
    void ArmFieldControls();
    // Writes the statements of one save; the person's id is looked up for person columns.
    // False (with the no-address message posted) when there is no row to write to.
    bool ResolveTarget(bool person, int addressId, std::int64_t& personId);
    // False at the first statement that could not be written (the rest are not tried).
    bool WriteStatements(const std::vector<std::string>& statements);
    // Saves the text box's edit for the address it was typed for: the leave of the box, and the
    // save before another record is shown. A text that could not be stored stays in the box.
    void SaveText(TextBoxRecord& record);
    std::optional<std::string> SalutationAfter(int cause, std::int64_t personId);
    void PostMessageBox(const std::string& captionTag, const std::string& textTag, unsigned flags);
    void PostMessageText(const std::string& captionTag, std::string text, unsigned flags);
    void PostNoAddress();
    // The edit right on the address an edit was typed for. Refused while another record is
    // brought up, the message names that address: the page shows the next one by then.
    bool MayEdit(int addressId, RecordOwner owner);
    // Shows a box at once (through the main window's modal counter).
    int AskBox(unsigned flags, const std::string& captionTag, const std::string& text);
    void WriteLog(const std::string& text, int level);
    // The first column of the first row of a count, on the page's statement query.
    std::optional<std::int64_t> Count(const std::string& sql);
    void RequestCity();
    void ShowNextActionButton(const addresscore::NextActionButton& button);
    void WakeNextActionWatch();
    void AttachLanguageMenus();
    void SetLanguageTexts();
    void SetButtonPictures();
    std::string LoginUserName();
    // Opens the link with the system's program (failureLog is logged when that fails); without a
    // link the text of noLinkTag is shown instead.
    void OpenLink(const std::optional<std::string>& url, const std::string& noLinkTag, const char* failureLog);
    // Hands a command the main window carries out over to it, when it listens.
    void ForwardCommand(AddressPageCommand command);
    // The line of a command whose hook nobody set: it is not available in this program.
    void LogNotAvailable(const char* function, const std::string& what);
    // Whether the stored owner of the address is the logged-in user.
    bool IsOwnedByLoginUser(int addressId);
    // Take-over is offered for a shown address the logged-in user does not own yet.
    void EnableOwnerButton(int addressId);

    ContactServices& services_;
    int bInRefresh = 0;
    int languageId_ = 9;
    int popup_caller = 0;
    WPopupMenu* renameMenu_ = nullptr;
    // The field controls with their pending and kept edits, and the check boxes.
    Edits edits_;
    FieldTable<CheckBoxRecord> checkBoxes_;
    std::optional<std::int64_t> defaultCountry_;
    int moreFieldsPanel_ = 1;
    bool sortBranchByName_ = false;
    std::string printFormTemplate_;
    std::atomic<std::int64_t> firstNextAction_{0};
    addresscore::DatabaseLocation addressDatabase_ =
        addresscore::DatabaseLocation::OfDataSource(addresscore::kAddressDataSource);
    std::unique_ptr<addresscore::CityLookup> cityLookup_;
    std::unique_ptr<addresscore::NextActionWatch> nextActionWatch_;
    AddressPageHooks hooks_;
};
