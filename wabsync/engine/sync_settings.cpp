// The mirror's settings in the registry and its default folder.
#include "wabsync/engine/sync_settings.h"

#include "base/text/db_message.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace wabsync {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeDirectory()
{
    std::string home = environment("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    return home.empty() ? std::string("/") : home;
}

}  // namespace

std::string addressBookFolder(win::Hive hive)
{
    if (const auto folder = win::RegistryKey(hive, kProductKey).text(kFolderValue); folder && !folder->empty())
        return *folder;
    std::string data = environment("XDG_DATA_HOME");
    if (data.empty())
        data = homeDirectory() + "/.local/share";
    return data + "/rur/addressbook";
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
