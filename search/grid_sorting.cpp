// The sort chooser.
#include "search/grid_sorting.h"

#include "base/ui/hmessagebox.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "search/terms/search_term_texts.h"


namespace {

// A sort entry as the lists show it: the column's caption, then a blank and the direction
// unless the entry was stored without one.
struct ShownSortEntry {
    std::string caption;
    std::string direction;
};

ShownSortEntry splitShownEntry(const std::string& text)
{
    for (const std::string direction : {"ASC", "DESC"})
        if (text.size() > direction.size() && text.ends_with(" " + direction))
            return {text.substr(0, text.size() - direction.size() - 1), direction};
    return {text, ""};
}

}  // namespace

GridSorting::GridSorting(ContactServices& services) : GridChooser(services)
{
    SetUpForm("GridSorting", "Sorting");
    AddEventHandler(WEvent::Create, this, &GridSorting::GridSorting_Create);
}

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
    SetUpCommon("gridsorting");
    btn_asc->AddEventHandler(WEvent::Click, this, &GridSorting::btn_asc_Click);
    btn_desc->AddEventHandler(WEvent::Click, this, &GridSorting::btn_desc_Click);

    if (!OfferColumns("GridSorting::GridSorting_Create"))
        return false;
    if (auto settings = Settings()) {
        for (const std::string& entry : settings->ReadSortEntries()) {
            const std::string column = search::SortEntryColumn(entry);
            const int index = lb_available->FindText(CaptionOf(column));
            if (index < 0)
                continue;  // a column the statement no longer has
            lb_selected->AddItem(lb_available->GetItemText(index) + entry.substr(column.size()));
            lb_available->RemoveItem(index);
        }
    }
    SelectFirstEntries();
    return false;
}

void GridSorting::AddColumn()
{
    if (const auto name = TakeSelected(lb_available))
        InsertBehindSelection(lb_selected, *name + " ASC");
}

void GridSorting::RemoveColumn()
{
    if (const auto entry = TakeSelected(lb_selected))
        InsertSorted(lb_available, splitShownEntry(*entry).caption);
}

void GridSorting::SetDirection(const std::string& direction)
{
    const int selected = lb_selected->GetSelected();
    if (selected < 0)
        return;
    const ShownSortEntry entry = splitShownEntry(lb_selected->GetItemText(selected));
    if (entry.direction == direction)
        return;
    lb_selected->RemoveItem(selected);
    lb_selected->SetSelected(lb_selected->InsertItem(selected, entry.caption + " " + direction));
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
    if (lb_selected->GetCount() > 2
        && HMessageBox::Ask(this, MB_YESNO | MB_ICONWARNING, GetUiText("gridsorting_caption"),
                            GetUiText("gridsorting_more2cols"))
               != IDYES)
        return false;
    if (auto settings = Settings()) {
        std::vector<std::string> entries;
        for (const std::string& text : ChosenEntries()) {
            const ShownSortEntry entry = splitShownEntry(text);
            entries.push_back(NameOf(entry.caption) + (entry.direction.empty() ? "" : " " + entry.direction));
        }
        if (!settings->SaveSortEntries(entries, Logger()))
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
