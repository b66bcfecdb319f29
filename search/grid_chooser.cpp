// The part the column and sort choosers share.
#include "search/grid_chooser.h"

#include "base/core/contact_services.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/win/case_fold.h"
#include "search/column_heading.h"
#include "search/search_form.h"
#include "search/terms/search_term_texts.h"

#include <algorithm>

GridChooser::GridChooser(ContactServices& services) : services_(services)
{
    query_search.SetTransactionName("Contact::transaction_1");
    // Takes back the registration made in SetUpCommon when the window is destroyed, so the
    // services do not keep a pointer to a closed dialog.
    AddEventHandler(WEvent::Destroy, this, &GridChooser::Unregister);
}

GridChooser::~GridChooser() = default;

int GridChooser::Create(WForm* owner)
{
    return WDialog::Create(owner);
}

// The caption given here is the fallback: SetUpCommon replaces it only when a UI text exists for
// the caption tag.
void GridChooser::SetUpForm(const std::string& name, const std::string& caption)
{
    SetName(name);
    WFormResource resource;
    resource.caption = caption;
    resource.dialogRect = {0, 0, 290, 170};
    resource.sizable = false;
    SetFormResource(resource);
    query_search.SetName(name + "::query_search");
}

void GridChooser::Log(const std::string& text, int level) const
{
    services_.WriteDebugLog(text, level);
}

search::LogWriter GridChooser::Logger() const
{
    // The writer captures this, so it must not be used after the chooser is gone.
    return [this](const std::string& text, int level) { Log(text, level); };
}

// Opens the statement only to read its column names; no row is fetched. A failed open gives
// nullopt, while a result without columns to offer gives an empty vector, so callers can tell the
// two apart.
std::optional<std::vector<std::string>> GridChooser::OfferedColumns(const std::string& ownerFunction)
{
    SearchReadGuard guard(query_search);
    if (!query_search.Open(sql_)) {
        Log(ownerFunction + " - open query failed", 1);
        return std::nullopt;
    }
    std::vector<std::string> names;
    // Positions count from 1 and the first four columns are not offered: a result of seven named
    // columns yields those at 5, 6 and 7, which become entries 0, 1 and 2 of the vector.
    for (int c = 5; c <= query_search.GetColumnCount(); ++c) {
        std::string name = query_search.GetColumnName(c);
        // The first column without a name ends the list; named columns behind it are not offered
        // either.
        if (name.empty())
            break;
        names.push_back(std::move(name));
    }
    query_search.Close();
    return names;
}

bool GridChooser::OfferColumns(const std::string& ownerFunction, Order order)
{
    auto offered = OfferedColumns(ownerFunction);
    if (!offered)
        return false;
    // Has to be stored before the loop, since Heading and InsertSorted look up the names in
    // columns_. The list entries carry indexes into this vector as item data, so replacing or
    // reordering it while entries exist would make them point at other columns.
    columns_ = std::move(*offered);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (order == Order::Alphabetical)
            InsertSorted(lb_available, static_cast<int>(c));
        else
            lb_available->AddItem(Heading(static_cast<int>(c)), static_cast<std::int64_t>(c));
    }
    return true;
}

// Takes an index into columns_, not a line of a list; an index out of range gives an empty text.
std::string GridChooser::Heading(int column) const
{
    return column >= 0 && column < static_cast<int>(columns_.size())
               ? ColumnHeading(columns_[static_cast<std::size_t>(column)])
               : std::string();
}

std::string GridChooser::ColumnName(const WListBox* list, int index) const
{
    // Goes from the line to its item data and from there to columns_, so the result does not
    // depend on the order of the list: a line with item data 7 names columns_[7] wherever it
    // stands. A bad line becomes -1 and ends as an empty name.
    const std::int64_t column = index >= 0 && index < list->GetCount() ? list->GetItemData(index) : -1;
    return column >= 0 && column < static_cast<std::int64_t>(columns_.size())
               ? columns_[static_cast<std::size_t>(column)]
               : std::string();
}

int GridChooser::FindOffered(const std::string& name) const
{
    // Searches only what is still in the available list and returns the line there, not the column
    // index. Case is ignored. An empty name is refused because ColumnName also returns an empty
    // text for an entry it cannot resolve, and the two would match.
    for (int i = 0; i < lb_available->GetCount(); ++i)
        if (!name.empty() && win::compareFolded(ColumnName(lb_available, i), name) == 0)
            return i;
    return -1;
}

void GridChooser::SelectFirstEntries()
{
    // Index -1 leaves an empty list without a selection. With entries in both lists, or in
    // neither, the focus stays where it is.
    lb_available->SetSelected(lb_available->GetCount() > 0 ? 0 : -1);
    lb_selected->SetSelected(lb_selected->GetCount() > 0 ? 0 : -1);
    // The dialog opens in a list that has entries, so the arrow keys move in it at once.
    if (lb_selected->GetCount() == 0 && lb_available->GetCount() > 0)
        lb_available->SetFocus();
    else if (lb_available->GetCount() == 0 && lb_selected->GetCount() > 0)
        lb_selected->SetFocus();
}

std::optional<GridChooser::Entry> GridChooser::TakeSelected(WListBox* list)
{
    const int selected = list->GetSelected();
    if (selected < 0)
        return std::nullopt;
    // Text and column index are copied before the removal, since the line is gone afterwards.
    Entry entry{list->GetItemText(selected), static_cast<int>(list->GetItemData(selected))};
    list->RemoveItem(selected);
    list->SetSelected(std::min(selected, list->GetCount() - 1));
    return entry;
}

std::optional<search::GridLayoutSettings> GridChooser::Settings() const
{
    // Without a settings key there is no place to read from or write to, so callers have to handle
    // nullopt.
    if (services_.GetSettingsKey().empty())
        return std::nullopt;
    return search::GridLayoutSettings(win::RegistryKey(services_.GetRegistryRoot(), services_.GetSettingsKey()),
                                      gridName_, language_, writable_);
}

void GridChooser::InsertBehindSelection(WListBox* list, const Entry& entry)
{
    const int selected = list->GetSelected();
    const int index = list->InsertItem(selected < 0 ? list->GetCount() : selected + 1, entry.text, entry.column);
    list->SetSelected(index);
}

void GridChooser::InsertSorted(WListBox* list, int column)
{
    const std::string text = Heading(column);
    int index = 0;
    while (index < list->GetCount() && win::compareFolded(list->GetItemText(index), text) <= 0)
        ++index;
    list->SetSelected(list->InsertItem(index, text, column));
}

void GridChooser::MoveUp()
{
    MoveSelected(-1);
}

void GridChooser::MoveDown()
{
    MoveSelected(1);
}

void GridChooser::MoveSelected(int step)
{
    const int selected = lb_selected->GetSelected();
    const int target = selected + step;
    // The selection is checked on its own because no selection moved down gives -1 + 1 = 0, which
    // would pass as a valid target. At either end of the list nothing happens.
    if (selected < 0 || target < 0 || target >= lb_selected->GetCount())
        return;
    const std::string text = lb_selected->GetItemText(selected);
    const std::int64_t column = lb_selected->GetItemData(selected);
    lb_selected->RemoveItem(selected);
    // The target counts in the list after the removal, which is right in both directions: moving A
    // down in A, B, C leaves B, C, and inserting at 1 gives B, A, C. The item data goes along, so
    // the entry keeps its column.
    lb_selected->SetSelected(lb_selected->InsertItem(target, text, column));
}

void GridChooser::SetTextFromTag(WWindow* window, const std::string& tag)
{
    std::string text = GetUiText(tag);
    if (window && text.rfind("???: ", 0) != 0)
        window->SetText(text);
}

void GridChooser::SetUpCommon(const std::string& tagPrefix)
{
    services_.RegisterPopup(this);
    SetTextFromTag(this, tagPrefix + "_caption");
    SetTextFromTag(lbl_available, tagPrefix + "_available");
    SetTextFromTag(lbl_selected, tagPrefix + "_selected");
    SetTextFromTag(btn_add, tagPrefix + "_add");
    SetTextFromTag(btn_remove, tagPrefix + "_del");
    SetTextFromTag(btn_up, tagPrefix + "_up");
    SetTextFromTag(btn_down, tagPrefix + "_down");
    SetTextFromTag(btn_save, tagPrefix + "_save");
    // Unlike the texts above, the handlers are attached without a null check, so the buttons and
    // both lists must exist before this is called.
    btn_up->AddEventHandler(WEvent::Click, this, &GridChooser::btn_up_Click);
    btn_down->AddEventHandler(WEvent::Click, this, &GridChooser::btn_down_Click);
    btn_add->AddEventHandler(WEvent::Click, this, &GridChooser::btn_add_Click);
    // A double click in a list does the same as the button that moves its entry to the other side,
    // through the same handler.
    lb_available->AddEventHandler(WEvent::DoubleClick, this, &GridChooser::btn_add_Click);
    btn_remove->AddEventHandler(WEvent::Click, this, &GridChooser::btn_remove_Click);
    lb_selected->AddEventHandler(WEvent::DoubleClick, this, &GridChooser::btn_remove_Click);
    btn_save->AddEventHandler(WEvent::Click, this, &GridChooser::btn_save_Click);
}

bool GridChooser::Unregister(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

bool GridChooser::btn_up_Click(WObject*, WEventData*)
{
    MoveUp();
    return true;
}

bool GridChooser::btn_down_Click(WObject*, WEventData*)
{
    MoveDown();
    return true;
}

bool GridChooser::btn_add_Click(WObject*, WEventData*)
{
    AddColumn();
    return true;
}

bool GridChooser::btn_remove_Click(WObject*, WEventData*)
{
    RemoveColumn();
    return true;
}

bool GridChooser::btn_save_Click(WObject*, WEventData*)
{
    Save();
    return true;
}
