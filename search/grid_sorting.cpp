// The sort chooser.
#include "search/grid_sorting.h"

#include "app/ui/hmessagebox.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "search/terms/search_term_texts.h"

#include <algorithm>

GridSorting::GridSorting()
{
    SetName("GridSorting");
    WFormResource resource;
    resource.caption = "Sorting";
    resource.dialogRect = {0, 0, 290, 170};
    resource.sizable = false;
    SetFormResource(resource);
    query_search.SetName("GridSorting::query_search");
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
    SetUpCommon("gridsorting_caption", "gridsorting_available", "gridsorting_selected");
    SetTextFromTag(btn_add, "gridsorting_add");
    SetTextFromTag(btn_remove, "gridsorting_del");
    SetTextFromTag(btn_up, "gridsorting_up");
    SetTextFromTag(btn_down, "gridsorting_down");
    SetTextFromTag(btn_save, "gridsorting_save");
    btn_add->AddEventHandler(WEvent::Click, this, &GridSorting::btn_add_Click);
    lb_available->AddEventHandler(WEvent::DoubleClick, this, &GridSorting::btn_add_Click);
    btn_remove->AddEventHandler(WEvent::Click, this, &GridSorting::btn_remove_Click);
    lb_selected->AddEventHandler(WEvent::DoubleClick, this, &GridSorting::btn_remove_Click);
    btn_asc->AddEventHandler(WEvent::Click, this, &GridSorting::btn_asc_Click);
    btn_desc->AddEventHandler(WEvent::Click, this, &GridSorting::btn_desc_Click);
    btn_save->AddEventHandler(WEvent::Click, this, &GridSorting::btn_save_Click);

    auto offered = OfferedColumns("GridSorting::GridSorting_Create");
    if (!offered)
        return false;
    for (const std::string& name : *offered)
        lb_available->AddItem(name);
    if (auto settings = Settings()) {
        for (const std::string& entry : settings->ReadSortEntries()) {
            const int index = lb_available->FindText(search::SortEntryColumn(entry));
            if (index < 0)
                continue;  // a column the statement no longer has
            lb_available->RemoveItem(index);
            lb_selected->AddItem(entry);
        }
    }
    lb_available->SetSelected(lb_available->GetCount() > 0 ? 0 : -1);
    lb_selected->SetSelected(lb_selected->GetCount() > 0 ? 0 : -1);
    return false;
}

void GridSorting::AddColumn()
{
    const int selected = lb_available->GetSelected();
    if (selected < 0)
        return;
    const std::string name = lb_available->GetItemText(selected);
    lb_available->RemoveItem(selected);
    lb_available->SetSelected(std::min(selected, lb_available->GetCount() - 1));
    InsertBehindSelection(lb_selected, name + " ASC");
}

void GridSorting::RemoveColumn()
{
    const int selected = lb_selected->GetSelected();
    if (selected < 0)
        return;
    const std::string entry = lb_selected->GetItemText(selected);
    lb_selected->RemoveItem(selected);
    lb_selected->SetSelected(std::min(selected, lb_selected->GetCount() - 1));
    InsertSorted(lb_available, search::SortEntryColumn(entry));
}

void GridSorting::SetDirection(const std::string& direction)
{
    const int selected = lb_selected->GetSelected();
    if (selected < 0)
        return;
    const std::string entry = lb_selected->GetItemText(selected);
    if (entry.find(" " + direction) != std::string::npos)
        return;
    lb_selected->RemoveItem(selected);
    lb_selected->SetSelected(lb_selected->InsertItem(selected, search::SortEntryColumn(entry) + " " + direction));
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
    std::vector<std::string> entries;
    for (int i = 0; i < lb_selected->GetCount(); ++i)
        entries.push_back(lb_selected->GetItemText(i));
    if (auto settings = Settings()) {
        if (!settings->SaveSortEntries(entries, Logger()))
            Log("GridSorting::btn_save_Click - Writing to registry failed", 1);
    }
    EndDialog(1);
    return true;
}

bool GridSorting::btn_add_Click(WObject*, WEventData*)
{
    AddColumn();
    return true;
}

bool GridSorting::btn_remove_Click(WObject*, WEventData*)
{
    RemoveColumn();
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

bool GridSorting::btn_save_Click(WObject*, WEventData*)
{
    Save();
    return true;
}
