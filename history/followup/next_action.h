// NextAction: the modal follow-up window. It lists the follow-up actions of the logged-in user
// (or of all users) filtered by due date and completion, shows the selected action's details,
// saves each changed field at once, completes, repeats, reopens and postpones actions, and
// creates, deletes and opens their addresses. Every write goes through ContactServices after
// the window's rights test.
#pragma once

#include "history/followup/core/action_dates.h"
#include "platform/data/wquery.h"
#include "platform/forms/wform.h"
#include "search/terms/grid_layout.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ContactServices;
class WCheckBox;
class WComboBox;
class WCommandButton;
class WControl;
class WGrid;
class WLabel;
class WMaskedTextBox;
class WPopupMenu;
class WTextBox;

// The generated layer: dialog resource "ID_NextAction", its controls, popup menus and queries.
class __NextAction_Base : public WDialog {
public:
    __NextAction_Base();
    ~__NextAction_Base() override;

    WCheckBox* ch_nextaction_showtoday = nullptr;
    WCheckBox* ch_nextaction_showdone = nullptr;
    WCheckBox* ch_nextaction_showall = nullptr;
    WCommandButton* btn_nextaction_lock = nullptr;
    WGrid* grid_nextaction = nullptr;
    WLabel* lbl_nextaction_count = nullptr;
    WLabel* lbl_nextaction_address = nullptr;
    WLabel* lbl_nextaction_companyname = nullptr;
    WTextBox* tb_nextaction_companyname = nullptr;
    WLabel* lbl_nextaction_firstname = nullptr;
    WTextBox* tb_nextaction_firstname = nullptr;
    WLabel* lbl_nextaction_surname = nullptr;
    WTextBox* tb_nextaction_surname = nullptr;
    WLabel* lbl_nextaction_importance = nullptr;
    WComboBox* cb_nextaction_importance = nullptr;
    WLabel* lbl_nextaction_rythm = nullptr;
    WComboBox* cb_nextaction_rythm = nullptr;
    WLabel* lbl_nextaction_dateaction = nullptr;
    WMaskedTextBox* tb_nextaction_dateaction = nullptr;
    WCommandButton* btn_nextaction_date = nullptr;
    WLabel* lbl_nextaction_info = nullptr;
    WTextBox* tb_nextaction_actiontext = nullptr;
    WLabel* lbl_nextaction_user = nullptr;
    WLabel* lbl_nextaction_kontaktuser = nullptr;
    WComboBox* cb_nextaction_kontaktuser = nullptr;
    WLabel* lbl_nextaction_kontaktgroup = nullptr;
    WComboBox* cb_nextaction_kontaktgroup = nullptr;
    WLabel* lbl_nextaction_status = nullptr;
    WLabel* lbl_nextaction_nextaction = nullptr;
    WLabel* lbl_nextaction_datecreated = nullptr;
    WTextBox* tb_nextaction_datecreated = nullptr;
    WLabel* lbl_nextaction_datedone = nullptr;
    WTextBox* tb_nextaction_datedone = nullptr;
    WLabel* lbl_nextaction_donebyuser = nullptr;
    WTextBox* tb_nextaction_donebyuser = nullptr;
    WCommandButton* btn_nextaction_new = nullptr;
    WCommandButton* btn_nextaction_delete = nullptr;
    WCommandButton* btn_nextaction_done = nullptr;
    WCommandButton* btn_nextaction_gotoaddress = nullptr;
    WCommandButton* btn_nextaction_deletecompleted = nullptr;
    WCommandButton* btn_nextaction_print = nullptr;
    WCommandButton* btn_nextaction_cancel = nullptr;

    WQuery query_nextaction_grid;
    WQuery query_nextaction_display;
    WQuery query_nextaction_rythm;
    WQuery query_nextaction_importance;
    WQuery query_nextaction_kontaktuser;
    WQuery query_nextaction_kontaktgroup;

    WPopupMenu* GetPopupMenu(const std::string& resourceName) const;
    // All of them, under their resource names (NamedPopupMenus of wmenu.h).
    std::vector<std::pair<std::string, WPopupMenu*>> GetPopupMenus() const;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
    virtual bool GridMenu_Click(WObject* source, WEventData* data) = 0;
    virtual bool PrintMenu_Click(WObject* source, WEventData* data) = 0;
    virtual bool DateMenu_Click(WObject* source, WEventData* data) = 0;

    std::unique_ptr<WPopupMenu> menu_EngViewPerson, menu_GerViewPerson;
    std::unique_ptr<WPopupMenu> menu_EngDate, menu_GerDate;
    std::unique_ptr<WPopupMenu> menu_EngPrint, menu_GerPrint;
};

// What the window needs of the main window beyond ContactServices.
struct NextActionHooks {
    // Selects a page of the main window (1 = the address page) once the window has closed.
    std::function<void(int page)> selectPage;
    // The column chooser of the grid; the window lays its grid out again afterwards.
    std::function<void(const std::string& statement, const std::string& gridName, int language)> chooseColumns;
    // Prints the list through its template: the filter and order to append to its statement,
    // and whether the list shows any action.
    std::function<void(const std::string& appendix, bool hasActions)> printList;
};

class NextAction : public __NextAction_Base {
public:
    explicit NextAction(ContactServices& services, NextActionHooks hooks = {});
    ~NextAction() override;

    // Set by the opener before Create.
    bool NewAction = false;
    int AddressId = 0;
    int ActionId = 0;  // afterwards: the displayed action, 0 = none
    std::string ActionText;

    int Create(WForm* owner);

    // The list and its layout.
    void UpdateGrid();
    void Reload();
    std::string GetFilter();
    bool CheckPriviledges(int operation, bool ask);

    // Commands (buttons, grid keys, menus).
    // False when no action was made (refused, its box told why); the shown action stays.
    bool CreateNewAction(int addressId);
    void NewAnonymousAction();
    void DeleteSelected();
    void DeleteCompleted();
    void GoToAddress();
    void ToggleShowAllLock();
    void CompleteSelected();
    void PostponeSelected(followup::Postpone step);
    void ShowDatePicker();

    // Field saves.
    void TextBoxGotFocus(WTextBox* box);
    void TextBoxLostFocus();
    // The edit still pending in the focused box is saved for the action it was typed for, before
    // the window shows another action; the box keeps the focus.
    void SavePendingEdit();
    // Before the window shows another action or closes: the pending edit is saved and one that
    // cannot be stored is asked about (record_leave.h). False: the user stays on the action, also
    // when the due date typed is no date: its box said so, and the user corrects it.
    bool MayLeaveAction();
    // The focus into the first box that keeps a text for the action shown, if one does.
    void FocusKeptEntry();
    void ComboBoxGotFocus(WComboBox* combo);
    void ComboBoxChosen(WComboBox* combo);

    bool ShowAllReleased() const { return showAllReleased_; }

private:
    struct FocusEntry {
        WControl* control = nullptr;
        const char* column = "";
        // The value stored for the action: the text a box shows for it, the value of a list's
        // entry; taken when the window showed the action and renewed by each save.
        std::string storedText;
        int storedValue = 0;
        int forAction = 0;  // the action the window showed then: an edit is written for it
        // A typed text whose save could not be stored: the box keeps showing it for that action,
        // while storedText stays the stored value, so it is saved again.
        std::optional<std::string> kept;
    };
    // The value to write when the box's text changes the value stored for its action (blanks
    // and line ends around it are not written); nullopt when it does not.
    std::optional<std::string> Changed(const FocusEntry& entry) const;

    bool NextAction_Create(WObject* source, WEventData* data);
    bool NextAction_Show(WObject* source, WEventData* data);
    bool NextAction_User(WObject* source, WEventData* data);
    bool NextAction_Destroy(WObject* source, WEventData* data);
    bool NextAction_QueryClose(WObject* source, WEventData* data);
    bool Filter_Click(WObject* source, WEventData* data);
    bool Button_Click(WObject* source, WEventData* data);
    bool grid_nextaction_Select(WObject* source, WEventData* data);
    bool grid_nextaction_DoubleClick(WObject* source, WEventData* data);
    bool Control_KeyDown(WObject* source, WEventData* data);
    bool Control_GotFocus(WObject* source, WEventData* data);
    bool Control_LostFocus(WObject* source, WEventData* data);
    bool Combo_Chosen(WObject* source, WEventData* data);
    bool GridMenu_Click(WObject* source, WEventData* data) override;
    bool PrintMenu_Click(WObject* source, WEventData* data) override;
    bool DateMenu_Click(WObject* source, WEventData* data) override;

    void UpdateLanguageText(int language);
    void ReadSettings();
    void WriteSettings();
    void ShowSelected();
    // Takes the values the window shows now, with the shown action, as the base of every box's
    // next edit.
    void ArmFieldControls();
    void ShowStatus();
    void SaveTextEntry(FocusEntry& entry);
    void SaveDueDate(FocusEntry& entry);
    void SaveHandOver(WComboBox* combo, const FocusEntry& entry, int value);
    std::optional<search::GridLayoutSettings> GridSettings() const;
    int DisplayedInt(const char* column) const;
    std::string DisplayedText(const char* column) const;
    int ComboValue(WComboBox* combo) const;
    void Log(const std::string& text, int level) const;
    void NoActionReply();
    // Tells that a computed due date would lie after the last date one may enter.
    void BeyondLastDateReply();
    void PostMessageBox(const std::string& tag);
    // Reloads the list once the event that ended an edit is handled: a click on another row
    // chooses the row it was aimed at, and the reload keeps that action chosen.
    void PostReload();
    bool IsAdministrator();

    ContactServices& services_;
    NextActionHooks hooks_;
    std::string baseSql_;
    std::vector<search::GridColumn> gridColumns_;
    // The layout's widths wait for the next fill; the fills after it keep what the user dragged.
    bool layoutWidthsPending_ = false;
    std::vector<FocusEntry> entries_;
    WControl* focused_ = nullptr;
    int language_ = 9;
    bool inRefresh_ = false;
    bool dueDateRefused_ = false;  // the last save of the due date refused a text that is no date
    bool reloadPosted_ = false;
    bool firstShown_ = false;
    bool started_ = false;
    bool showAllReleased_ = false;
};
