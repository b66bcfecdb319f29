// The e-mail archive settings as the settings wizard edits them: read from the product key at
// the start, written back at Finish (passwords only protected), and the sender list's stored
// count whose surplus values Finish deletes.
#pragma once

#include "base/text/log_sink.h"
#include "platform/win/registry.h"

#include <string>
#include <vector>

namespace emailsettings {

struct ArchiveSettings {
    bool activated = false;
    std::string pop3Username, pop3Server, pop3Port, pop3Password;
    bool useExistingNetwork = false;
    std::string rasConnection, rasUsername, rasPassword;
    std::vector<std::string> senders;
    // The number of sender values read (cut at the first missing or empty one).
    int storedSenderCount = 0;
    bool downloadAutomatic = false;
};

// Reads the settings; false with a log line when the key cannot be read, and the settings
// stay as they were. A protected password that cannot be opened reads as empty (logged
// without its value); a text value is a password stored in the clear by an earlier version.
bool ReadArchiveSettings(const win::RegistryKey& key, ArchiveSettings& settings, const apptext::LogSink& log);

// Opens the key for writing (made when missing); false when the program may not write it.
bool OpenSettingsForWriting(const win::RegistryKey& key, bool registryWritable);

// Writes what Finish writes: archiving off writes only the activated flag "0"; archiving on
// writes every value (the dial-up values only with a dial-up connection), the sender count and
// values, and deletes the sender values from the new count up to the stored count.
void WriteArchiveSettings(const win::RegistryKey& key, const ArchiveSettings& settings, const apptext::LogSink& log);

}  // namespace emailsettings
