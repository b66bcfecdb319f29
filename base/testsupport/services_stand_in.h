// A stand-in for the main window's services in the dialog tests: the write path runs each
// statement on a real connection (when given one) and remembers it, the logged-in user and
// the administrator right are set by the test, and the debug log is collected.
#pragma once

#include "base/core/contact_services.h"
#include "base/rights/user_rights.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace admintest {

class ServicesStandIn : public ContactServices {
public:
    // Without a connection every write fails and GetTransaction gives null.
    ServicesStandIn() = default;
    explicit ServicesStandIn(WTransaction& transaction) : transaction_(&transaction) {}

    bool UpdateDB(const std::string& statement) override
    {
        written.push_back(statement);
        if (!transaction_)
            return false;
        WQuery query(transaction_);
        return query.Execute(statement);
    }
    // All statements in one transaction, as the write path's batch: all of them or none.
    bool UpdateDBBatch(const std::vector<std::string>& statements) override
    {
        ++batches;
        if (!transaction_)
            return false;
        transaction_->SetAutoCommit(false);
        for (const std::string& statement : statements) {
            if (!UpdateDB(statement)) {
                transaction_->Rollback();
                transaction_->SetAutoCommit(true);
                return false;
            }
        }
        const bool committed = transaction_->Commit();
        transaction_->SetAutoCommit(true);
        return committed;
    }
    WTransaction* GetTransaction() override { return transaction_; }
    unsigned GetNextId(const std::string&, const std::string&) override { return 0; }
    bool CheckUserRight(int operation) override
    {
        return userId != 0 && (operation != apprights::RIGHT_ADMIN || administrator);
    }
    bool IsLoggedIn() const override { return userId != 0; }
    int GetUserId() const override { return userId; }
    int GetDefaultGroupId() const override { return groupId; }
    bool SetAddressId(int id) override
    {
        addressId = id;
        return true;
    }
    int GetAddressId() const override { return addressId; }
    bool SetPersonId(int) override { return true; }
    int GetPersonId() const override { return 0; }
    void SetOwner(int, int) override {}
    int GetOwnerUserId() const override { return 0; }
    int GetOwnerGroupId() const override { return 0; }
    // Pages' worker threads log too, beside the GUI thread.
    void WriteDebugLog(std::string_view text, int level) override
    {
        std::lock_guard lock(logMutex_);
        log.push_back(std::to_string(level) + " " + std::string(text));
    }
    void ResetIdleTimer() override {}
    bool ModalBusy(bool) override { return true; }
    void RegisterPopup(WForm*) override { ++popups; }
    void UnregisterPopup(WForm*) override { --popups; }
    bool SetClipboardText(const std::string&) override { return true; }
    int GetPrimaryLanguage() const override { return primaryLanguage; }
    win::Hive GetRegistryRoot() const override { return win::Hive::CurrentUser; }
    const std::string& GetProductKey() const override { return productKey; }
    const std::string& GetSettingsKey() const override { return productKey; }
    const std::string& GetProgramDirectory() const override { return programDirectory; }
    int GetDatabaseVersion() const override { return 7; }
    const apprights::LoginInfo* GetCurrentLogin() const override { return login; }
    bool IsRegistryWritable() const override { return registryWritable; }

    // True when a line of the debug log ("level text") starts with `start`.
    bool logged(const std::string& start) const
    {
        for (const std::string& line : log) {
            if (line.starts_with(start))
                return true;
        }
        return false;
    }

    int userId = 1;
    int groupId = 1;
    int addressId = 0;
    int popups = 0;
    int batches = 0;
    const apprights::LoginInfo* login = nullptr;  // the logged-in user's rights and groups, when set
    bool administrator = true;
    int primaryLanguage = 9;  // the program's language: 7 German, 9 English
    bool registryWritable = true;
    std::string programDirectory = std::getenv("RUR_PROGRAM_DIR") ? std::getenv("RUR_PROGRAM_DIR") : "";
    std::vector<std::string> written;
    std::vector<std::string> log;
    std::string productKey = "Software\\RUR\\rur.rorov";

private:
    std::mutex logMutex_;
    WTransaction* transaction_ = nullptr;
};

}  // namespace admintest
