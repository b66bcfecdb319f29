// The part the column and sort choosers share.
#include "search/grid_chooser.h"

#include "app/core/contact_services.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "search/search_form.h"
#include "search/terms/search_term_texts.h"

#include <QString>

GridChooser::GridChooser()
{
    query_search.SetTransactionName("Contact::transaction_1");
    AddEventHandler(WEvent::Destroy, this, &GridChooser::Unregister);
}

GridChooser::~GridChooser() = default;

int GridChooser::Create(WForm* owner)
{
    return WDialog::Create(owner);
}

void GridChooser::Log(const std::string& text, int level) const
{
    if (ContactServices* services = GetContactServices())
        services->WriteDebugLog(text, level);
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

std::optional<search::GridLayoutSettings> GridChooser::Settings() const
{
    ContactServices* services = GetContactServices();
    if (!services || services->GetSettingsKey().empty())
        return std::nullopt;
    return search::GridLayoutSettings(win::RegistryKey(services->GetRegistryRoot(), services->GetSettingsKey()),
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
    const QString key = QString::fromStdString(text);
    int index = 0;
    while (index < list->GetCount()
           && QString::fromStdString(list->GetItemText(index)).compare(key, Qt::CaseInsensitive) <= 0)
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

void GridChooser::SetUpCommon(const std::string& captionTag, const std::string& availableTag,
                              const std::string& selectedTag)
{
    if (ContactServices* services = GetContactServices())
        services->RegisterPopup(this);
    SetTextFromTag(this, captionTag);
    SetTextFromTag(lbl_available, availableTag);
    SetTextFromTag(lbl_selected, selectedTag);
    btn_up->AddEventHandler(WEvent::Click, this, &GridChooser::btn_up_Click);
    btn_down->AddEventHandler(WEvent::Click, this, &GridChooser::btn_down_Click);
}

bool GridChooser::Unregister(WObject*, WEventData*)
{
    if (ContactServices* services = GetContactServices())
        services->UnregisterPopup(this);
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
