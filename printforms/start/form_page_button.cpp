// The record pages' print-form button and menu.
#include "printforms/start/form_page_button.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wgraphics.h"
#include "platform/forms/wmenu.h"

namespace formstart {

namespace {

// Brings a page's print-form button and menu in line with the default form stored in the settings
// key. SetUpPageFormButton reads that name, looks it up in the table, then dresses or hides the
// button and has the menu's template items replaced. The removal below stops at a separator, at an
// item with empty text or at the end of the menu, so whatever follows the first of these stays.
template <class Menu>
void rebuild(Menu& menu, const std::vector<std::string>& names, const std::function<void(WMenuItem&)>& bind)
{
    while (menu.GetItemCount() > 0 && !menu.GetItem(0)->IsSeparator() && !menu.GetItem(0)->GetText().empty())
        menu.RemoveItem(0);
    int position = 0;
    for (const std::string& name : names) {
        WMenuItem* item = menu.InsertItem(position, WMenuEntry::Item(1, 0, name));
        // A failed insert does not advance the position, so the next name takes that place and no
        // gap arises.
        if (!item)
            continue;
        ++position;
        if (bind)
            bind(*item);
    }
}

}  // namespace

std::optional<std::string> PageDefaultFormName(win::Hive root, const std::string& settingsKey,
                                               const std::string& valueName)
{
    const win::RegistryKey settings(root, settingsKey);
    if (!settings.exists())
        return std::nullopt;
    std::string name = settings.text(valueName).value_or("");
    // The default name is returned even if writing it fails.
    if (name.empty()) {
        name = kDefaultFormName;
        settings.setText(valueName, name);
    }
    return name;
}

void RebuildTemplateItems(WMenuItem& menu, const std::vector<std::string>& names,
                          const std::function<void(WMenuItem&)>& bind)
{
    rebuild(menu, names, bind);
}

void RebuildTemplateItems(WMenu& menu, const std::vector<std::string>& names,
                          const std::function<void(WMenuItem&)>& bind)
{
    rebuild(menu, names, bind);
}

bool SetUpPageFormButton(const PageFormButton& page, const FormTemplateTable* table, std::string& pageForm)
{
    const std::optional<std::string> name = PageDefaultFormName(page.root, page.settingsKey, page.valueName);
    // Without a settings key or a table there is no lookup, and the page is treated as having no
    // form.
    const PrintFormTemplate* found = name && table ? table->Find(*name, page.log) : nullptr;
    if (found && page.button) {
        WBitmap picture(found->buttonPath);
        // An empty picture is not set, so the button keeps the one it had.
        if (!picture.IsEmpty())
            page.button->SetBitmap(picture);
        page.button->SetToolTip(found->description);
        // A button hidden by an earlier set-up comes back with its form.
        page.button->Enable(true);
        page.button->Show(true);
    }
    if (found)
        pageForm = found->formName;
    // No table gives an empty list, which still clears the old template items.
    if (page.menu)
        RebuildTemplateItems(*page.menu, table ? table->Names() : std::vector<std::string>{}, page.bindItem);
    if (!found) {
        if (page.button) {
            page.button->Hide();
            page.button->Disable();
        }
        if (page.log)
            page.log(page.function + " - failed to initialize PrintForm button", 2);
    }
    return found != nullptr;
}

}  // namespace formstart
