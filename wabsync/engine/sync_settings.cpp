// The mirror's settings in the registry and its default folder.
#include "wabsync/engine/sync_settings.h"

#include "base/text/db_message.h"
#include "platform/win/paths.h"

#include <cstdlib>

namespace wabsync {

std::string addressBookFolder(win::Hive hive)
{
    if (const auto folder = win::RegistryKey(hive, kProductKey).text(kFolderValue); folder && !folder->empty())
        return *folder;
    return win::userDataDirectory() + "rur/addressbook";
}

win::RegistryKey settingsKeyFor(win::Hive hive, std::string_view userName)
{
    const win::RegistryKey product(hive, kProductKey);
    const auto global = product.text("UseGlobalSettings");
    if (global && std::atoi(global->c_str()) == 0 && !userName.empty())
        return product.subKey("Users").subKey(std::string(userName));
    return product;
}

std::string renamedStatusCaption(std::string_view statusName)
{
    const win::RegistryKey renames =
        win::RegistryKey(win::Hive::CurrentUser, apptext::kRenamesParentKey).subKey(apptext::kRenamesSubKey);
    const auto caption = renames.text(std::string(statusName));
    if (!caption || caption->size() >= 511)
        return {};
    return *caption;
}

}  // namespace wabsync
