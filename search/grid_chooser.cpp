// The part the column and sort choosers share.
#include "search/grid_chooser.h"

#include "base/core/contact_services.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/win/case_fold.h"
#include "search/search_form.h"
#include "search/terms/search_term_texts.h"

#include <algorithm>

GridChooser::GridChooser(ContactServices& services) : services_(services)
{
    query_search.SetTransactionName("Contact::transaction_1");
    AddEventHandler(WEvent::Destroy, this, &GridChooser::Unregister);
}

GridChooser::~GridChooser() = default;

int GridChooser::Create(WForm* owner)
{
    return WDialog::Create(owner);
}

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
    return [this](const std::string& text, int level) { Log(text, level); };
}

std::optional<std::vector<std::string>> GridChooser::OfferedColumns(const std::string& ownerFunction)
{
    SearchReadGuard guard(query_search);
    if (!query_search.Open(sql_)) {
        Log(ownerFunction + " - open query failed", 1);
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (int c = 5; c <= query_search.GetColumnCount(); ++c) {
        std::string name = query_search.GetColumnName(c);
        if (name.empty())
            break;
        names.push_back(std::move(name));
    }
    query_search.Close();
    return names;
}

bool GridChooser::OfferColumns(const std::string& ownerFunction)
{
    auto offered = OfferedColumns(ownerFunction);
    if (!offered)
        return false;
    offered_.clear();
    for (const std::string& name : *offered) {
        offered_.emplace_back(name, caption_ ? caption_(name) : name);
        lb_available->AddItem(offered_.back().second);
    }
    return true;
}

std::string GridChooser::CaptionOf(const std::string& name) const
{
    for (const auto& [offeredName, caption] : offered_)
        if (win::compareFolded(offeredName, name) == 0)
            return caption;
    return name;
}

std::string GridChooser::NameOf(const std::string& caption) const
{
    for (const auto& [name, offeredCaption] : offered_)
        if (offeredCaption == caption)
            return name;
    return caption;
}

void GridChooser::SelectFirstEntries()
{
    lb_available->SetSelected(lb_available->GetCount() > 0 ? 0 : -1);
    lb_selected->SetSelected(lb_selected->GetCount() > 0 ? 0 : -1);
}

std::optional<std::string> GridChooser::TakeSelected(WListBox* list)
{
    const int selected = list->GetSelected();
    if (selected < 0)
        return std::nullopt;
    std::string text = list->GetItemText(selected);
    list->RemoveItem(selected);
    list->SetSelected(std::min(selected, list->GetCount() - 1));
    return text;
}

std::vector<std::string> GridChooser::ChosenEntries() const
{
    std::vector<std::string> entries;
    for (int i = 0; i < lb_selected->GetCount(); ++i)
        entries.push_back(lb_selected->GetItemText(i));
    return entries;
}

std::optional<search::GridLayoutSettings> GridChooser::Settings() const
{
    if (services_.GetSettingsKey().empty())
        return std::nullopt;
    return search::GridLayoutSettings(win::RegistryKey(services_.GetRegistryRoot(), services_.GetSettingsKey()),
                                      gridName_, language_, writable_);
}

void GridChooser::InsertBehindSelection(WListBox* list, const std::string& text)
{
    const int selected = list->GetSelected();
    const int index = list->InsertItem(selected < 0 ? list->GetCount() : selected + 1, text);
    list->SetSelected(index);
}

void GridChooser::InsertSorted(WListBox* list, const std::string& text)
{
    int index = 0;
    while (index < list->GetCount() && win::compareFolded(list->GetItemText(index), text) <= 0)
        ++index;
    list->SetSelected(list->InsertItem(index, text));
}

void GridChooser::MoveUp()
{
    const int selected = lb_selected->GetSelected();
    if (selected <= 0)
        return;
    const std::string text = lb_selected->GetItemText(selected);
    lb_selected->RemoveItem(selected);
    lb_selected->SetSelected(lb_selected->InsertItem(selected - 1, text));
}

void GridChooser::MoveDown()
{
    const int selected = lb_selected->GetSelected();
    if (selected < 0 || selected + 1 >= lb_selected->GetCount())
        return;
    const std::string text = lb_selected->GetItemText(selected);
    lb_selected->RemoveItem(selected);
    lb_selected->SetSelected(lb_selected->InsertItem(selected + 1, text));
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
    btn_up->AddEventHandler(WEvent::Click, this, &GridChooser::btn_up_Click);
    btn_down->AddEventHandler(WEvent::Click, this, &GridChooser::btn_down_Click);
    btn_add->AddEventHandler(WEvent::Click, this, &GridChooser::btn_add_Click);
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
