// GridChooser: what the column chooser and the sort chooser share. The caller names the grid,
// passes its base statement (which finds no row) and its language; the dialog offers the
// statement's result columns from the fifth on, edits two lists, and writes the grid's user
// layout in the registry. The caller lays its grid out again afterwards, whatever was chosen.
#pragma once

#include "platform/data/wquery.h"
#include "platform/forms/wform.h"
#include "search/terms/grid_layout.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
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
    // How the lists show a result column: the heading its grid gives it in the program's
    // language. Without one the lists show the column names; what is stored are always names.
    void SetColumnCaption(std::function<std::string(const std::string& name)> caption) { caption_ = std::move(caption); }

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
    // Fills the left list with the offered columns; false when the statement does not open.
    bool OfferColumns(const std::string& ownerFunction);
    // Selects the first entry of each list, or none in an empty one.
    void SelectFirstEntries();
    // Removes the selected entry of the list, selects the entry now in its place (or the last
    // one) and returns the removed text; nothing without a selection.
    static std::optional<std::string> TakeSelected(WListBox* list);
    // The texts of the right list, top to bottom.
    std::vector<std::string> ChosenEntries() const;
    // The text the lists show for an offered column, and the column of a text they show (the
    // text itself when no offered column shows it).
    std::string CaptionOf(const std::string& name) const;
    std::string NameOf(const std::string& caption) const;
    // Inserts the text just behind the selected entry of the list, or at its end, and selects it.
    static void InsertBehindSelection(WListBox* list, const std::string& text);
    // Inserts the text where alphabetical order puts it (without regard to case) and selects it.
    static void InsertSorted(WListBox* list, const std::string& text);
    // Registers with the main window and connects the shared buttons and double clicks; the
    // texts come from the tags tagPrefix + "_caption", "_available", "_selected", "_add", "_del",
    // "_up", "_down" and "_save".
    void SetUpCommon(const std::string& tagPrefix);
    // The texts of a tag table, only where the UI texts hold the tag.
    static void SetTextFromTag(WWindow* window, const std::string& tag);

    WQuery query_search;

private:
    bool Unregister(WObject* source, WEventData* data);
    bool btn_up_Click(WObject* source, WEventData* data);
    bool btn_down_Click(WObject* source, WEventData* data);
    bool btn_add_Click(WObject* source, WEventData* data);
    bool btn_remove_Click(WObject* source, WEventData* data);
    bool btn_save_Click(WObject* source, WEventData* data);

    ContactServices& services_;
    std::string sql_;
    std::string gridName_;
    int language_ = 9;
    bool writable_ = true;
    std::function<std::string(const std::string&)> caption_;
    std::vector<std::pair<std::string, std::string>> offered_;  // name and caption of each offered column
};
