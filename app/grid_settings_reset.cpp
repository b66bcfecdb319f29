// Deleting the saved grid layouts of the product key and of every user.
#include "app/grid_settings_reset.h"

namespace {

// Deletes the "Grid" subkeys of one key; false when any stayed.
bool resetBelow(win::Hive hive, const std::string& key, const std::string& failureText,
                const std::function<void(std::string_view, int)>& log)
{
    bool ok = true;
    for (const std::string& name : win::regSubKeys(hive, key)) {
        if (name.find("Grid") == std::string::npos)
            continue;
        if (win::regDeleteKey(hive, key + "\\" + name) != win::RegStatus::Ok) {
            ok = false;
            if (log)
                log(failureText + name, 1);
        }
    }
    return ok;
}

}  // namespace

bool ResetGridSettings(win::Hive hive, const std::string& productKey,
                       const std::function<void(std::string_view text, int level)>& log)
{
    bool ok = resetBelow(hive, productKey, "Contact::menu_eng_DbRestore_Click - failed to delete registry key: ", log);
    const std::string users = productKey + "\\Users";
    for (const std::string& user : win::regSubKeys(hive, users))
        ok = resetBelow(hive, users + "\\" + user, "Contact::~Contact - failed to delete user registry key: ", log) && ok;
    return ok;
}
