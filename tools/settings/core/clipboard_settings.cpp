// Reading and writing the default clipboard layout.
#include "tools/settings/core/clipboard_settings.h"

#include <cstdlib>
#include <string>

namespace toolsettings {

// Keeps the default clipboard layout as one value of the user's settings key: reading accepts a
// number or a text, writing stores a decimal text, and ClipboardOptionFor maps what was read to
// one of the three options.
int ReadClipboardDefault(const ContactServices& services)
{
    const win::RegistryKey key(services.GetRegistryRoot(), services.GetSettingsKey());
    const std::optional<win::RegValue> stored = key.value("CopyClipboardDefault");
    if (!stored)
        return 0;
    if (stored->type == win::RegType::Number)
        return static_cast<int>(stored->number);
    if (stored->type != win::RegType::Text)
        return 0;
    // strtol takes the leading number: "2x" gives 2, and "x" gives 0, the same as a missing value.
    return static_cast<int>(std::strtol(stored->text.c_str(), nullptr, 10));
}

int ClipboardOptionFor(int storedNumber)
{
    return storedNumber == 2 || storedNumber == 3 ? storedNumber : 1;
}

bool WriteClipboardDefault(ContactServices& services, int layout)
{
    const win::RegistryKey key(services.GetRegistryRoot(), services.GetSettingsKey());
    // Unlike reading, writing first makes sure that the key exists.
    if (!services.IsRegistryWritable() || key.create() != win::RegStatus::Ok)
        return false;
    const std::string text = std::to_string(layout);
    if (key.setText("CopyClipboardDefault", text) != win::RegStatus::Ok)
        return false;
    services.WriteDebugLog("AddressForm::menu_person_copyclipboard_Settings_Click - new clipboard default: " + text, 4);
    return true;
}

}  // namespace toolsettings
