// The print-form button of a record page and its menu: the page's default form (a settings
// value that starts as the parcel label), the button's picture and tool tip from that form's
// template, and the menu's template items above its separator.
#pragma once

#include "platform/win/registry.h"
#include "printforms/start/form_templates.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class WMenu;
class WMenuItem;
class WPictureButton;

namespace formstart {

// The page's default form name from `valueName` of the settings key; an empty or missing value
// is written as kDefaultFormName and read so. None when the settings key does not exist.
std::optional<std::string> PageDefaultFormName(win::Hive root, const std::string& settingsKey,
                                               const std::string& valueName);

// Removes the items above the first separator and puts one item per name there, in order;
// `bind` attaches each new item's click.
void RebuildTemplateItems(WMenuItem& menu, const std::vector<std::string>& names,
                          const std::function<void(WMenuItem&)>& bind);
void RebuildTemplateItems(WMenu& menu, const std::vector<std::string>& names,
                          const std::function<void(WMenuItem&)>& bind);

struct PageFormButton {
    win::Hive root = win::Hive::LocalMachine;
    std::string settingsKey;
    std::string valueName;  // Address_qorform_DefaultTemplate, Person_qorform_DefaultTemplate
    std::string function;   // the page's set-up, for the log line
    WPictureButton* button = nullptr;
    WMenu* menu = nullptr;
    std::function<void(WMenuItem&)> bindItem;
    FormLogLine log;
};

// Sets the button up for the page's default form: found, it shows the template's picture and
// description and `pageForm` becomes its name; not found, the button is hidden and disabled.
// The menu is rebuilt from the table either way. Returns whether the form was found.
bool SetUpPageFormButton(const PageFormButton& page, const FormTemplateTable* table, std::string& pageForm);

}  // namespace formstart
