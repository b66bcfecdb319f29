// GridChooser: what the column chooser and the sort chooser share. The caller names the grid,
// passes its base statement (which finds no row) and its language; the dialog offers the
// statement's result columns from the fifth on, edits two lists, and writes the grid's user
// layout in the registry. The caller lays its grid out again afterwards, whatever was chosen.
// The lists show each column by the heading the grid shows over it; every entry keeps the
// number of its result column as its data, and what is stored names the columns themselves.
#pragma once

#include "platform/data/wquery.h"
#include "platform/forms/wform.h"
#include "search/terms/grid_layout.h"

#include <optional>
#include <string>
#include <vector>

class ContactServices;
class WCommandButton;
class WLabel;
class WListBox;

class GridChooser : public WDialog {
public:
    explicit GridChooser(ContactServices& services);
    ~GridChooser() override;

    bool SetSQL(std::string sql) { sql_ = std::move(sql); return true; }
    bool SetGridName(std::string gridName) { gridName_ = std::move(gridName); return true; }
    // Primary language number: 7 German, otherwise English (9).
    bool SetLanguage(int primaryLanguage) { language_ = primaryLanguage == 7 ? 7 : 9; return true; }
    // Whether the settings key may be written (the program's registry access mask).
    void SetRegistryWritable(bool writable) { writable_ = writable; }

    // Runs the dialog modally; the main window owns it when owner is null.
    int Create(WForm* owner);

    WListBox* lb_available = nullptr;
    WListBox* lb_selected = nullptr;
    WLabel* lbl_available = nullptr;
    WLabel* lbl_selected = nullptr;
    WCommandButton* btn_add = nullptr;
    WCommandButton* btn_remove = nullptr;
    WCommandButton* btn_up = nullptr;
    WCommandButton* btn_down = nullptr;
    WCommandButton* btn_save = nullptr;

    // Editing shared by both dialogs; nothing happens without a selection in the list read.
    void MoveUp();
    void MoveDown();

    // Editing each dialog does its own way: moving the selected column between the lists, and
    // writing the chosen columns (false when nothing was written and the dialog stays open).
    virtual void AddColumn() = 0;
    virtual void RemoveColumn() = 0;
    virtual bool Save() = 0;

    // The entries of the right list as they are stored: column names ("Name"), for the sort
    // chooser with their direction ("Name DESC").
    virtual std::vector<std::string> StoredEntries() const = 0;
    // The result-column name of an entry of either list.
    std::string ColumnName(const WListBox* list, int index) const;

protected:
    // Names the dialog and its query and gives it the fixed size both choosers have.
    void SetUpForm(const std::string& name, const std::string& caption);
    // The result columns of the statement from the fifth on, in statement order; nothing (and
    // a log line of ownerFunction) when the statement does not open.
    std::optional<std::vector<std::string>> OfferedColumns(const std::string& ownerFunction);
    // The grid's layout settings below the user's settings key; nothing without one.
    std::optional<search::GridLayoutSettings> Settings() const;
    void Log(const std::string& text, int level) const;
    search::LogWriter Logger() const;
    // Fills the left list with the offered columns, in statement order or in the alphabetical
    // order of their headings; false when the statement does not open.
    enum class Order { Statement, Alphabetical };
    bool OfferColumns(const std::string& ownerFunction, Order order);
    // The entry of the left list that offers the named column (any case), or -1.
    int FindOffered(const std::string& name) const;
    // The heading of the offered column with that number.
    std::string Heading(int column) const;
    // Selects the first entry of each list, or none in an empty one; an empty list hands the
    // focus to the other.
    void SelectFirstEntries();
    // An entry of a list: its text and the number of its column.
    struct Entry {
        std::string text;
        int column = -1;
    };
    // Removes the selected entry of the list, selects the entry now in its place (or the last
    // one) and returns the removed entry; nothing without a selection.
    static std::optional<Entry> TakeSelected(WListBox* list);
    // Inserts the entry just behind the selected entry of the list, or at its end, and selects it.
    static void InsertBehindSelection(WListBox* list, const Entry& entry);
    // Inserts the column under its heading where alphabetical order puts it (without regard to
    // case) and selects it.
    void InsertSorted(WListBox* list, int column);
    // Registers with the main window and connects the shared buttons and double clicks; the
    // texts come from the tags tagPrefix + "_caption", "_available", "_selected", "_add", "_del",
    // "_up", "_down" and "_save".
    void SetUpCommon(const std::string& tagPrefix);
    // The texts of a tag table, only where the UI texts hold the tag.
    static void SetTextFromTag(WWindow* window, const std::string& tag);

    WQuery query_search;

private:
    // Moves the selected entry of the right list by step places, when there is room.
    void MoveSelected(int step);
    bool Unregister(WObject* source, WEventData* data);
    bool btn_up_Click(WObject* source, WEventData* data);
    bool btn_down_Click(WObject* source, WEventData* data);
    bool btn_add_Click(WObject* source, WEventData* data);
    bool btn_remove_Click(WObject* source, WEventData* data);
    bool btn_save_Click(WObject* source, WEventData* data);

    ContactServices& services_;
    std::vector<std::string> columns_;  // the offered result columns, by number
    std::string sql_;
    std::string gridName_;
    int language_ = 9;
    bool writable_ = true;
};
