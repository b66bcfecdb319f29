// The settings key of a mirror run's user, and the address-book folder.
#include "wabsync/protocol/run_settings.h"

#include "platform/win/case_fold.h"
#include "platform/win/paths.h"
#include "wabsync/protocol/shared_block.h"

#include <cstdlib>
#include <string>

namespace wabsync {

win::RegistryKey runSettingsKey(win::Hive hive, std::string_view productKey, std::string_view userName)
{
    const win::RegistryKey product(hive, std::string(productKey));
    // The delete-all name is matched in any case, so "deleteall" also stays on the product key.
    if (userName.empty() || win::compareFolded(userName, kDeleteAllUserName) == 0)
        return product;
    // Only a value that is present and reads as 0 leads to the user's subkey. atoi also gives 0
    // for text without a number; a missing value keeps the product key.
    const auto global = product.text("UseGlobalSettings");
    if (global && std::atoi(global->c_str()) == 0)
        return product.subKey("Users").subKey(std::string(userName));
    return product;
}

std::string addressBookFolder(const win::RegistryKey& productKey)
{
    if (const auto folder = productKey.text(kFolderValue); folder && !folder->empty())
        return *folder;
    // Joined directly, so the directory has to end in a separator.
    return win::userDataDirectory() + "rur/addressbook";
}

}  // namespace wabsync
