// A stand-in for the main window's services in the synchronisation tests: a program directory
// of the test's own, an administrator or not, the product key, and the debug log collected.
#pragma once

#include "base/core/contact_services.h"

#include <string>
#include <vector>

namespace syncctltest {

// Answers the service calls with fixed values, so code under test runs without a main window or a
// database. The database calls report failure, a null transaction or id 0. A test sets the public
// fields to choose the rights, the registry access and the folders, and afterwards reads the log
// and the popup count that the calls left behind.
class ServicesStandIn : public ContactServices {
public:
    bool UpdateDB(const std::string&) override { return false; }
    bool UpdateDBBatch(const std::vector<std::string>&) override { return false; }
    WTransaction* GetTransaction() override { return nullptr; }
    unsigned GetNextId(const std::string&, const std::string&) override { return 0; }
    // Operation 6 is the one right that depends on the administrator field; others are granted
    // either way.
    bool CheckUserRight(int operation) override { return operation != 6 || administrator; }
    bool IsLoggedIn() const override { return true; }
    int GetUserId() const override { return 1; }
    int GetDefaultGroupId() const override { return 1; }
    void SetAddressId(int) override {}
    int GetAddressId() const override { return 0; }
    void SetPersonId(int) override {}
    int GetPersonId() const override { return 0; }
    void SetOwner(int, int) override {}
    int GetOwnerUserId() const override { return 0; }
    int GetOwnerGroupId() const override { return 0; }
    void WriteDebugLog(std::string_view text, int level) override
    {
        // Lines are kept as level, space, text, for example "2 file name missing", so an expected
        // text must begin with its level.
        log.push_back(std::to_string(level) + " " + std::string(text));
    }
    void ResetIdleTimer() override {}
    bool ModalBusy(bool) override { return true; }
    // The count returns to 0 when registrations and removals balance, and drops below 0 when a
    // removal has no registration.
    void RegisterPopup(WForm*) override { ++popups; }
    void UnregisterPopup(WForm*) override { --popups; }
    bool SetClipboardText(const std::string&) override { return true; }
    int GetPrimaryLanguage() const override { return 9; }
    win::Hive GetRegistryRoot() const override { return win::Hive::CurrentUser; }
    const std::string& GetProductKey() const override { return productKey; }
    // Settings and product share one key here, so a value written under either is found under
    // both.
    const std::string& GetSettingsKey() const override { return productKey; }
    const std::string& GetProgramDirectory() const override { return programDirectory; }
    int GetDatabaseVersion() const override { return 7; }
    bool IsRegistryWritable() const override { return registryWritable; }

    // Matches the beginning of a line, case included; a short text can therefore match several
    // lines, and an empty one matches whatever was logged first.
    bool logged(const std::string& start) const
    {
        for (const std::string& line : log) {
            if (line.starts_with(start))
                return true;
        }
        return false;
    }

    bool administrator = true;
    bool registryWritable = true;
    int popups = 0;
    // Empty until a test sets it; the getter returns a reference, so a later change shows through
    // it.
    std::string programDirectory;
    std::string productKey = "Software\\rur\\rur.rorov";
    std::vector<std::string> log;
};

}  // namespace syncctltest
