// The column chooser.
#include "search/search_columns.h"

#include "base/ui/hmessagebox.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "search/terms/search_term_texts.h"

// Lets the user choose which columns a grid shows and in what order. Opening offers the
// statement's columns on the left and moves the stored ones to the right in their stored order;
// saving reads the right list from the top down. Adding or removing a column takes its entry out
// of one list and puts it into the other, so a column is not offered while it is shown.
SearchColumns::SearchColumns(ContactServices& services) : GridChooser(services)
{
    SetUpForm("SearchColumns", "Select columns");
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
    // Needs the controls created above, since it connects their events and sets their texts.
    SetUpCommon("searchcol");

    if (!OfferColumns("SearchColumns::SearchColumns_Create", Order::Statement))
        return false;
    if (auto settings = Settings()) {
        for (const std::string& name : settings->ReadShownColumnNames()) {
            // Looked up afresh for each name because every removal shifts the entries behind it.
            // With A, B, C offered and C, A stored, C is found at 2 and A at 0, which leaves B on
            // the left.
            const int index = FindOffered(name);
            if (index < 0)
                continue;  // a column the statement no longer has
            lb_selected->AddItem(lb_available->GetItemText(index), lb_available->GetItemData(index));
            lb_available->RemoveItem(index);
        }
    }
    SelectFirstEntries();
    return false;
}

void SearchColumns::AddColumn()
{
    // With A and B shown and A selected, adding C gives A, C, B; C is then selected, so the next
    // column lands behind it.
    if (const auto entry = TakeSelected(lb_available))
        InsertBehindSelection(lb_selected, *entry);
}

void SearchColumns::RemoveColumn()
{
    if (const auto entry = TakeSelected(lb_selected))
        InsertSorted(lb_available, entry->column);
}

bool SearchColumns::Save()
{
    // Checked before the settings are touched, so a refused save leaves the stored layout as it
    // was.
    if (lb_selected->GetCount() == 0) {
        HMessageBox::Message(this, GetUiText("searchcolumns_caption"), GetUiText("searchcolumns_errornocols"));
        Log("SearchColumns::btn_save_Click - no columns selected, cannot save", 3);
        return false;
    }
    if (auto settings = Settings()) {
        if (!settings->SaveUserColumns(StoredEntries(), Logger()))
            Log("SearchColumns::btn_save_Click - Writing to registry failed", 1);
    }
    EndDialog(1);
    return true;
}

// The names come from the column numbers, as the entries' texts are headings meant for display.
std::vector<std::string> SearchColumns::StoredEntries() const
{
    std::vector<std::string> names;
    for (int i = 0; i < lb_selected->GetCount(); ++i)
        names.push_back(ColumnName(lb_selected, i));
    return names;
}
