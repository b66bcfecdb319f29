// Reading and writing the archive settings of the settings wizard.
#include "email/settings/core/archive_settings.h"

#include "platform/secret/stored_password.h"
#include "platform/win/format_message.h"

#include <cstdlib>

namespace emailsettings {

namespace {

// Moves the archive settings between the registry key and ArchiveSettings. ReadArchiveSettings
// fills the structure and notes in storedSenderCount how many senders it found.
// WriteArchiveSettings later uses that count to delete sender values the new list no longer needs,
// so the same structure has to travel from reading to writing. OpenSettingsForWriting comes before
// writing, as it creates a missing key. Passwords go through the stored-password functions, not
// through plain text values.
std::string senderValueName(int index)
{
    // The index has at least two digits: 0 gives "EmailArchive_SenderAddress_00", 12 ends in "_12"
    // and 100 in "_100".
    return win::formatMessage("EmailArchive_SenderAddress_%1!02d!", {index});
}

// A missing value and a text that does not start with a number both count as off; any number other
// than zero is on.
bool flagOf(const win::RegistryKey& key, const std::string& name)
{
    return std::atoi(key.text(name).value_or("0").c_str()) != 0;
}

// An unreadable password is logged at level 1. An error text with any other result is logged at
// level 2 and does not stop the password from being returned.
std::string readPassword(const win::RegistryKey& key, const std::string& name, const apptext::LogSink& log)
{
    std::string plain, error;
    if (secret::ReadStoredPassword(key, name, plain, error) == secret::StoredPassword::Unreadable)
        apptext::writeLog(log, "EmailArchiveSettingsWizard - stored password " + name + " cannot be read: " + error, 1);
    else if (!error.empty())
        apptext::writeLog(log,
                          "EmailArchiveSettingsWizard - stored password " + name +
                              " not taken over for the installation: " + error,
                          2);
    return plain;
}

// A failure is only logged; the caller is not told and goes on with the remaining values.
void writePassword(const win::RegistryKey& key, const std::string& name, const std::string& plain,
                   const apptext::LogSink& log)
{
    std::string error;
    if (!secret::WriteStoredPassword(key, name, plain, error))
        apptext::writeLog(log, "EmailArchiveSettingsWizard - password " + name + " could not be stored protected: " + error,
                          1);
}

}  // namespace

bool ReadArchiveSettings(const win::RegistryKey& key, ArchiveSettings& settings, const apptext::LogSink& log)
{
    if (!key.exists()) {
        apptext::writeLog(log, "EmailArchiveSettingsWizard::EmailArchiveSettingsWizard_Create - failed to read registry", 1);
        return false;
    }
    settings.activated = flagOf(key, "EmailArchive_Activated");
    settings.pop3Username = key.text("EmailArchive_POP3Username").value_or("");
    settings.pop3Server = key.text("EmailArchive_POP3Server").value_or("");
    settings.pop3Port = key.text("EmailArchive_POP3Port").value_or("");
    if (settings.pop3Port.empty())
        settings.pop3Port = "110";
    settings.pop3Password = readPassword(key, "EmailArchive_POP3Password", log);
    settings.useExistingNetwork = flagOf(key, "EmailArchive_UseExistingNetwork");
    settings.rasConnection = key.text("EmailArchive_RASConnection").value_or("");
    settings.rasUsername = key.text("EmailArchive_RASUsername").value_or("");
    settings.rasPassword = readPassword(key, "EmailArchive_RASPassword", log);
    settings.senders.clear();
    const int count = std::atoi(key.text("EmailArchive_SenderCount").value_or("0").c_str());
    // Stops at the first missing or empty value, whatever the count says: with a count of 5 and
    // the third value empty, two senders are read and storedSenderCount becomes 2. A count of zero
    // or less reads none.
    for (int i = 0; i < count; ++i) {
        const std::string address = key.text(senderValueName(i)).value_or("");
        if (address.empty())
            break;
        settings.senders.push_back(address);
    }
    settings.storedSenderCount = static_cast<int>(settings.senders.size());
    // Set without looking at the stored value, so reading never turns the automatic download on.
    settings.downloadAutomatic = false;
    return true;
}

bool OpenSettingsForWriting(const win::RegistryKey& key, bool registryWritable)
{
    // The order matters: create runs last, so no key is made when the flag or the hive forbids
    // writing.
    return registryWritable && win::regHiveWritable(key.hive()) && key.create() == win::RegStatus::Ok;
}

void WriteArchiveSettings(const win::RegistryKey& key, const ArchiveSettings& settings, const apptext::LogSink& log)
{
    // The other values stay in the registry untouched, so mailbox and senders are there again when
    // archiving is switched back on.
    if (!settings.activated) {
        key.setText("EmailArchive_Activated", "0");
        apptext::writeLog(log, "EmailArchiveSettingsWizard::cb_Finish_Click - email archivation deactivated", 4);
        return;
    }
    key.setText("EmailArchive_Activated", "1");
    key.setText("EmailArchive_POP3Username", settings.pop3Username);
    key.setText("EmailArchive_POP3Server", settings.pop3Server);
    key.setText("EmailArchive_POP3Port", settings.pop3Port);
    writePassword(key, "EmailArchive_POP3Password", settings.pop3Password, log);
    // With the existing network the stored dial-up values are left as they are, not cleared.
    if (settings.useExistingNetwork) {
        key.setText("EmailArchive_UseExistingNetwork", "1");
    } else {
        key.setText("EmailArchive_UseExistingNetwork", "0");
        key.setText("EmailArchive_RASConnection", settings.rasConnection);
        key.setText("EmailArchive_RASUsername", settings.rasUsername);
        writePassword(key, "EmailArchive_RASPassword", settings.rasPassword, log);
    }
    key.setText("EmailArchive_DownloadAutomatic", settings.downloadAutomatic ? "1" : "0");
    const int count = static_cast<int>(settings.senders.size());
    key.setText("EmailArchive_SenderCount", std::to_string(count));
    for (int i = 0; i < count; ++i)
        key.setText(senderValueName(i), settings.senders[static_cast<std::size_t>(i)]);
    // Example: 5 senders were stored and 3 remain, so the values with index 3 and 4 are deleted.
    // When the list has grown or kept its length, the loop does nothing.
    for (int i = count; i < settings.storedSenderCount; ++i)
        key.deleteValue(senderValueName(i));
    apptext::writeLog(log, "EmailArchiveSettingsWizard::cb_Finish_Click - email archivation activated", 4);
}

}  // namespace emailsettings
