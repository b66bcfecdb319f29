// The column chooser.
#include "search/search_columns.h"

#include "app/ui/hmessagebox.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "search/terms/search_term_texts.h"

SearchColumns::SearchColumns()
{
    SetName("SearchColumns");
    WFormResource resource;
    resource.caption = "Select columns";
    resource.dialogRect = {0, 0, 290, 170};
    resource.sizable = false;
    SetFormResource(resource);
    query_search.SetName("SearchColumns::query_search");
    AddEventHandler(WEvent::Create, this, &SearchColumns::SearchColumns_Create);
}

bool SearchColumns::SearchColumns_Create(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lb_available), .id = 101, .rect = {5, 15, 100, 130}, .style = WStyle::VScroll},
        {.slot = W_MEMBER(lb_selected), .id = 102, .rect = {180, 15, 100, 130}, .style = WStyle::VScroll},
        {.slot = W_MEMBER(lbl_available), .id = 103, .rect = {5, 4, 100, 8}, .text = "Available columns:"},
        {.slot = W_MEMBER(lbl_selected), .id = 104, .rect = {180, 4, 100, 8}, .text = "Shown columns:"},
        {.slot = W_MEMBER(btn_add), .id = 105, .rect = {112, 20, 60, 14}, .text = "Add >"},
        {.slot = W_MEMBER(btn_remove), .id = 106, .rect = {112, 38, 60, 14}, .text = "< Remove"},
        {.slot = W_MEMBER(btn_up), .id = 107, .rect = {112, 66, 60, 14}, .text = "Up"},
        {.slot = W_MEMBER(btn_down), .id = 108, .rect = {112, 84, 60, 14}, .text = "Down"},
        {.slot = W_MEMBER(btn_save), .id = 109, .rect = {112, 130, 60, 14}, .style = WStyle::DefaultButton,
         .text = "Save"},
    });
    SetUpCommon("searchcol_caption", "searchcol_available", "searchcol_selected");
    SetTextFromTag(btn_add, "searchcol_add");
    SetTextFromTag(btn_remove, "searchcol_del");
    SetTextFromTag(btn_up, "searchcol_up");
    SetTextFromTag(btn_down, "searchcol_down");
    SetTextFromTag(btn_save, "searchcol_save");
    btn_add->AddEventHandler(WEvent::Click, this, &SearchColumns::btn_add_Click);
    lb_available->AddEventHandler(WEvent::DoubleClick, this, &SearchColumns::btn_add_Click);
    btn_remove->AddEventHandler(WEvent::Click, this, &SearchColumns::btn_remove_Click);
    lb_selected->AddEventHandler(WEvent::DoubleClick, this, &SearchColumns::btn_remove_Click);
    btn_save->AddEventHandler(WEvent::Click, this, &SearchColumns::btn_save_Click);

    auto offered = OfferedColumns("SearchColumns::SearchColumns_Create");
    if (!offered)
        return false;
    for (const std::string& name : *offered)
        lb_available->AddItem(name);
    if (auto settings = Settings()) {
        for (const std::string& name : settings->ReadUserColumnNames()) {
            const int index = name.empty() ? -1 : lb_available->FindText(name);
            if (index < 0)
                continue;  // a column the statement no longer has
            lb_selected->AddItem(lb_available->GetItemText(index));
            lb_available->RemoveItem(index);
        }
    }
    lb_available->SetSelected(lb_available->GetCount() > 0 ? 0 : -1);
    lb_selected->SetSelected(lb_selected->GetCount() > 0 ? 0 : -1);
    return false;
}

void SearchColumns::AddColumn()
{
    const int selected = lb_available->GetSelected();
    if (selected < 0)
        return;
    const std::string name = lb_available->GetItemText(selected);
    lb_available->RemoveItem(selected);
    lb_available->SetSelected(std::min(selected, lb_available->GetCount() - 1));
    InsertBehindSelection(lb_selected, name);
}

void SearchColumns::RemoveColumn()
{
    const int selected = lb_selected->GetSelected();
    if (selected < 0)
        return;
    const std::string name = lb_selected->GetItemText(selected);
    lb_selected->RemoveItem(selected);
    lb_selected->SetSelected(std::min(selected, lb_selected->GetCount() - 1));
    InsertSorted(lb_available, name);
}

bool SearchColumns::Save()
{
    if (lb_selected->GetCount() == 0) {
        HMessageBox::Message(this, GetUiText("searchcolumns_caption"), GetUiText("searchcolumns_errornocols"));
        Log("SearchColumns::btn_save_Click - no columns selected, cannot save", 3);
        return false;
    }
    std::vector<std::string> names;
    for (int i = 0; i < lb_selected->GetCount(); ++i)
        names.push_back(lb_selected->GetItemText(i));
    if (auto settings = Settings()) {
        if (!settings->SaveUserColumns(names, Logger()))
            Log("SearchColumns::btn_save_Click - Writing to registry failed", 1);
    }
    EndDialog(1);
    return true;
}

bool SearchColumns::btn_add_Click(WObject*, WEventData*)
{
    AddColumn();
    return true;
}

bool SearchColumns::btn_remove_Click(WObject*, WEventData*)
{
    RemoveColumn();
    return true;
}

bool SearchColumns::btn_save_Click(WObject*, WEventData*)
{
    Save();
    return true;
}
