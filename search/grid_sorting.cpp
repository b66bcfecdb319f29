// The sort chooser.
#include "search/grid_sorting.h"

#include "base/ui/hmessagebox.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "search/terms/search_term_texts.h"

#include <algorithm>
#include <cctype>


// Lets the user choose the columns a grid is sorted by and their directions, in a dialog whose
// controls are built on the Create event. Opening offers the columns on the left and moves the
// stored sort columns to the right; the buttons then only rearrange list entries, and saving turns
// the right list back into stored entries. A direction exists nowhere but at the end of an entry's
// text, so code that builds or changes a right-hand entry must keep that ending. The column number
// kept with the entry leads back to its heading and stored name.
GridSorting::GridSorting(ContactServices& services) : GridChooser(services)
{
    SetUpForm("GridSorting", "Sorting");
    AddEventHandler(WEvent::Create, this, &GridSorting::GridSorting_Create);
}

// When the statement does not open, the handler leaves early: the controls stand, but no stored
// entry is read and nothing is selected.
bool GridSorting::GridSorting_Create(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lb_selected), .id = 101, .rect = {180, 15, 100, 130}, .style = WStyle::VScroll},
        {.slot = W_MEMBER(lbl_selected), .id = 102, .rect = {180, 4, 100, 8}, .text = "Sort by:"},
        {.slot = W_MEMBER(btn_add), .id = 103, .rect = {112, 20, 60, 14}, .text = "Add >"},
        {.slot = W_MEMBER(btn_remove), .id = 104, .rect = {112, 38, 60, 14}, .text = "< Remove"},
        {.slot = W_MEMBER(btn_up), .id = 105, .rect = {112, 62, 60, 14}, .text = "Up"},
        {.slot = W_MEMBER(btn_down), .id = 106, .rect = {112, 80, 60, 14}, .text = "Down"},
        {.slot = W_MEMBER(btn_save), .id = 107, .rect = {112, 130, 60, 14}, .style = WStyle::DefaultButton,
         .text = "Save"},
        {.slot = W_MEMBER(lb_available), .id = 109, .rect = {5, 15, 100, 130}, .style = WStyle::VScroll},
        {.slot = W_MEMBER(lbl_available), .id = 110, .rect = {5, 4, 100, 8}, .text = "Available columns:"},
        {.slot = W_MEMBER(btn_asc), .id = 111, .rect = {112, 104, 28, 14}, .text = "ASC"},
        {.slot = W_MEMBER(btn_desc), .id = 112, .rect = {144, 104, 28, 14}, .text = "DESC"},
    });
    // Tab follows the controls as they stand: the columns, the buttons between the lists from the
    // top down, the sort columns, Save.
    SetTabOrder({lb_available, btn_add, btn_remove, btn_up, btn_down, btn_asc, btn_desc, lb_selected, btn_save});
    SetUpCommon("gridsorting");
    // The direction buttons exist only in this dialog, so the shared set-up does not connect them.
    btn_asc->AddEventHandler(WEvent::Click, this, &GridSorting::btn_asc_Click);
    btn_desc->AddEventHandler(WEvent::Click, this, &GridSorting::btn_desc_Click);

    // The columns not used for sorting stand in alphabetical order, the order a removed sort
    // column goes back into.
    if (!OfferColumns("GridSorting::GridSorting_Create", Order::Alphabetical))
        return false;
    if (auto settings = Settings()) {
        for (const std::string& entry : settings->ReadSortEntries()) {
            const std::string name = search::SortEntryColumn(entry);
            // The search covers the left list alone, so a column stored twice is found once and
            // skipped the second time, its entry having been taken out by then.
            const int index = FindOffered(name);
            if (index < 0)
                continue;  // a column the statement no longer has
            // The heading stands for the column; the stored direction follows it.
            const std::string direction = EntryDirection(entry);
            // With the heading "Last name" over the column Name, the stored "Name DESC" becomes
            // "Last name DESC"; a stored entry without a direction shows the heading alone.
            lb_selected->AddItem(lb_available->GetItemText(index) + (direction.empty() ? "" : " " + direction),
                                 lb_available->GetItemData(index));
            lb_available->RemoveItem(index);
        }
    }
    // Has to follow the moves, which may have taken the first entry out of the left list.
    SelectFirstEntries();
    return false;
}

void GridSorting::AddColumn()
{
    if (const auto entry = TakeSelected(lb_available))
        InsertBehindSelection(lb_selected, {entry->text + " ASC", entry->column});
}

void GridSorting::RemoveColumn()
{
    // Only the number goes back: the entry's text still ends in its direction, which must not
    // reach the left list.
    if (const auto entry = TakeSelected(lb_selected))
        InsertSorted(lb_available, entry->column);
}

// Replaces the entry at its own position, so its rank among the sort columns stays. With "City
// ASC" selected at index 1, "DESC" puts "City DESC" at index 1 and selects it again.
void GridSorting::SetDirection(const std::string& direction)
{
    const int selected = lb_selected->GetSelected();
    if (selected < 0)
        return;
    const std::string entry = lb_selected->GetItemText(selected);
    // An entry without a direction yields an empty string here, differs from both directions and
    // so receives one.
    if (EntryDirection(entry) == direction)
        return;
    // Read before the removal, because the number goes with the entry.
    const auto column = static_cast<int>(lb_selected->GetItemData(selected));
    lb_selected->RemoveItem(selected);
    lb_selected->SetSelected(lb_selected->InsertItem(selected, Heading(column) + " " + direction, column));
}

// The space before the word is part of the match: "Name desc" gives "DESC", while "Namedesc" gives
// nothing.
std::string GridSorting::EntryDirection(const std::string& entry)
{
    std::string upper = entry;
    // The unsigned parameter keeps bytes above 127 from reaching std::toupper as negative values,
    // for which it is undefined.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const char* direction : {"ASC", "DESC"})
        if (upper.ends_with(std::string(" ") + direction))
            return direction;
    return {};
}

std::vector<std::string> GridSorting::StoredEntries() const
{
    std::vector<std::string> entries;
    for (int i = 0; i < lb_selected->GetCount(); ++i) {
        const std::string direction = EntryDirection(lb_selected->GetItemText(i));
        entries.push_back(ColumnName(lb_selected, i) + (direction.empty() ? "" : " " + direction));
    }
    return entries;
}

void GridSorting::SetAscending()
{
    SetDirection("ASC");
}

void GridSorting::SetDescending()
{
    SetDirection("DESC");
}

bool GridSorting::Save()
{
    // Two sort columns pass without a question, a third brings it up; any answer but Yes leaves
    // the dialog open with its lists as they are.
    if (lb_selected->GetCount() > 2
        && HMessageBox::Ask(this, MB_YESNO | MB_ICONWARNING, GetUiText("gridsorting_caption"),
                            GetUiText("gridsorting_more2cols"))
               != IDYES)
        return false;
    if (auto settings = Settings()) {
        if (!settings->SaveSortEntries(StoredEntries(), Logger()))
            Log("GridSorting::btn_save_Click - Writing to registry failed", 1);
    }
    EndDialog(1);
    return true;
}

bool GridSorting::btn_asc_Click(WObject*, WEventData*)
{
    SetAscending();
    return true;
}

bool GridSorting::btn_desc_Click(WObject*, WEventData*)
{
    SetDescending();
    return true;
}
