// The mirror's settings in the registry and its default folder.
#include "wabsync/engine/sync_settings.h"

#include "base/text/db_message.h"

namespace wabsync {

std::string addressBookFolder(win::Hive hive)
{
    return addressBookFolder(win::RegistryKey(hive, kProductKey));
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
