// The archive settings in the product key, the protected passwords among them.
#include "email/archive/email_download.h"

#include "base/core/contact_services.h"
#include "platform/secret/stored_password.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"

#include <cstdlib>

namespace emailarchive {

// Reads the archive settings as text from the product key and turns them into switches, numbers
// and passwords. Nothing is kept between calls: each read builds its own key object, so a changed
// value counts from the next call. Yes/no settings go through flag, plain ones through setting,
// which gives empty text for a missing value, and the two passwords through password, which also
// tells whether the stored form was still clear text. The download run uses that to write a clear
// POP3 password back through SetProtectedPassword once the mailbox has accepted it.
bool EmailDownload::flag(const std::string& name, const char* getter) const
{
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetProductKey());
    if (!key.exists()) {
        log(std::string(getter) + " - failed to open registry", 1);
        return false;
    }
    // A missing value and text that does not begin with a number both give 0 and read as off; any
    // other number, "2" or "-1" as well, is on.
    return std::atoi(key.text(name).value_or("0").c_str()) != 0;
}

bool EmailDownload::GetIsActivated() const { return flag("EmailArchive_Activated", "EmailDownload::GetIsActivated"); }
bool EmailDownload::GetUseExistingNetwork() const
{
    return flag("EmailArchive_UseExistingNetwork", "EmailDownload::GetUseExistingNetwork");
}
bool EmailDownload::GetDownloadAutomatic() const
{
    return flag("EmailArchive_DownloadAutomatic", "EmailDownload::GetDownloadAutomatic");
}
std::string EmailDownload::GetRASConnection() const { return setting("EmailArchive_RASConnection"); }
std::string EmailDownload::GetRASUsername() const { return setting("EmailArchive_RASUsername"); }
std::string EmailDownload::GetPOP3Server() const { return setting("EmailArchive_POP3Server"); }
std::string EmailDownload::GetPOP3Username() const { return setting("EmailArchive_POP3Username"); }

int EmailDownload::GetPOP3Port() const
{
    const std::string text = setting("EmailArchive_POP3Port");
    if (text.empty())
        return 110;
    // The remainder keeps the port within 0 to 65535: "70000" gives 4464. The default 110 stands
    // only for a missing or empty value.
    return static_cast<int>(std::strtoul(text.c_str(), nullptr, 10) % 65536);
}

// A missing count gives 0, and FillAddressLists then reads no sender.
int EmailDownload::GetSenderAddressCount() const { return std::atoi(setting("EmailArchive_SenderCount").c_str()); }

std::string EmailDownload::GetSenderAddress(int index) const
{
    // Padded to two digits: index 3 reads EmailArchive_SenderAddress_03, index 100 takes three
    // digits.
    return setting(win::formatMessage("EmailArchive_SenderAddress_%1!02d!", {index}));
}

bool EmailDownload::password(const std::string& name, std::string& value, bool* legacy) const
{
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetProductKey());
    std::string error;
    const secret::StoredPassword stored = secret::ReadStoredPassword(key, name, value, error);
    // A clear value was written by an earlier installation.
    if (legacy != nullptr)
        *legacy = stored == secret::StoredPassword::Clear && !value.empty();
    if (stored == secret::StoredPassword::Unreadable) {
        log("EmailDownload - stored password " + name + " cannot be read: " + error, 1);
        return false;
    }
    // An error beside a readable password is only a warning: the value is filled in and the call
    // succeeds.
    if (!error.empty())
        log("EmailDownload - stored password " + name + " not taken over for the installation: " + error, 2);
    return true;
}

bool EmailDownload::GetRASPassword(std::string& value, bool* legacy) const
{
    return password("EmailArchive_RASPassword", value, legacy);
}

bool EmailDownload::GetPOP3Password(std::string& value, bool* legacy) const
{
    return password("EmailArchive_POP3Password", value, legacy);
}

bool EmailDownload::SetProtectedPassword(const std::string& valueName, const std::string& value) const
{
    std::string error;
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetProductKey());
    if (!secret::WriteStoredPassword(key, valueName, value, error)) {
        log("EmailDownload - password " + valueName + " could not be stored protected: " + error, 1);
        return false;
    }
    return true;
}

}  // namespace emailarchive
