// Birthdate: the modal birthday list. It lists the persons whose birthdays fall into the chosen
// period (the coming reminder days, a calendar month, or everybody with a birthdate), limited
// to the addresses the user may read, ordered by how soon the birthday comes. A row makes that
// person the current record; Enter or a double click goes to the person page. The dialog
// result is the period selected at closing, which the main window offers the next time.
#pragma once

#include "platform/data/wquery.h"
#include "platform/forms/wform.h"
#include "search/terms/grid_layout.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContactServices;
class WComboBox;
class WCommandButton;
class WGrid;
class WLabel;
class WPopupMenu;

class __Birthdate_Base : public WDialog {
public:
    __Birthdate_Base();
    ~__Birthdate_Base() override;

    WComboBox* cb_daterange = nullptr;
    WCommandButton* btn_config = nullptr;
    WCommandButton* btn_close = nullptr;
    WGrid* grid_birthdate = nullptr;
    WLabel* lbl_birthdate_count = nullptr;
    WCommandButton* btn_birthdate_print = nullptr;

    WQuery query_birthdate_grid;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
    virtual bool Menu_Click(WObject* source, WEventData* data) = 0;

    std::unique_ptr<WPopupMenu> menu_GerViewPerson, menu_EngViewPerson, menu_GerPrint, menu_EngPrint;
};

struct BirthdateHooks {
    // Selects a page of the main window (2 = the person page).
    std::function<void(int page)> selectPage;
    // The reminder-days dialog of the main window.
    std::function<void()> configureReminder;
    std::function<void(const std::string& statement, const std::string& gridName, int language)> chooseColumns;
    // Prints the list through its template with the owner condition and order to append.
    std::function<void(const std::string& appendix)> printList;
};

class Birthdate : public __Birthdate_Base {
public:
    explicit Birthdate(ContactServices& services, BirthdateHooks hooks = {});
    ~Birthdate() override;

    int StartPeriod = 0;

    // Runs the list modally; the period selected at closing (0 after the close box).
    int Create(WForm* owner);

    void SelectPeriod(int period);
    void UpdateGrid();
    int ReminderDays() const { return reminderDays_; }
    int DayOfYear() const { return dayOfYear_; }
    const std::string& PeriodFilter() const { return filter_; }

private:
    bool Birthdate_Create(WObject* source, WEventData* data);
    bool Birthdate_Destroy(WObject* source, WEventData* data);
    bool cb_daterange_Change(WObject* source, WEventData* data);
    bool Button_Click(WObject* source, WEventData* data);
    bool grid_birthdate_Select(WObject* source, WEventData* data);
    bool grid_birthdate_DoubleClick(WObject* source, WEventData* data);
    bool grid_birthdate_KeyDown(WObject* source, WEventData* data);
    bool Menu_Click(WObject* source, WEventData* data) override;
    // Hands the print of the whole list (alphabetical or by calendar day) to the main window.
    void PrintList(bool calendar);

    void BuildFilter();
    void ReadList();
    void ToPersonPage();
    // Puts the list on the row of the record the pages show, or on no row when it does not list
    // that person.
    void ShowRowOfCurrentRecord();
    std::optional<search::GridLayoutSettings> GridSettings() const;

    ContactServices& services_;
    BirthdateHooks hooks_;
    std::string baseSql_;
    std::string filter_;
    std::vector<search::GridColumn> gridColumns_;
    int language_ = 9;
    int dayOfYear_ = 0;
    int reminderDays_ = -1;
    bool inSearch_ = false;
};
