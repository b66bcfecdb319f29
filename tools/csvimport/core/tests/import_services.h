// A stand-in of the main window's services made of real pieces for the import and export tests
// and the import benchmark: the central write path with its journal (on or off) over a
// connection, ids drawn as the main window draws them, and a login the caller sets.
#pragma once

#include "base/core/contact_services.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "base/rights/id_marks.h"
#include "base/rights/login_info.h"
#include "base/rights/next_id.h"
#include "base/rights/user_rights.h"
#include "platform/data/wtransaction.h"

#include <string>
#include <vector>

namespace importtest {

class RealServices : public ContactServices {
public:
    RealServices(WTransaction& connection, const std::string& journalDir)
        : journal_(journalDir), writePath_(connection, journal_, {}), connection_(connection) {}
    // With the lines going to a debug log that keeps the levels `admits` lets pass, as the
    // main window's write path logs.
    RealServices(WTransaction& connection, const std::string& journalDir, journal::LogSink sink,
                 journal::WritePath::LogFilter admits)
        : journal_(journalDir), writePath_(connection, journal_, sink), connection_(connection), sink_(sink)
    {
        writePath_.setLogFilter(std::move(admits));
    }

    apprights::LoginInfo login;
    std::vector<std::string> log;
    bool failNextIds = false;
    // The ids handed out, in the machine hive of the running test's program folder.
    apprights::IdMarks idMarks{win::Hive::LocalMachine, "Software\\RUR\\rur.rorov"};
    bool openBatches = true;  // false: the services offer only whole batches

    void SetJournal(bool on) { journal_.setEnabled(on); }
    journal::SqlJournal& Journal() { return journal_; }
    bool UpdateDB(const std::string& statement) override { return writePath_.UpdateDB(statement); }
    bool UpdateDBBatch(const std::vector<std::string>& statements) override
    {
        return UpdateBuiltBatch(statements, journal::Secrets::Maybe);
    }
    bool UpdateBuilt(const std::string& statement, journal::Secrets secrets) override
    {
        return writePath_.UpdateDB(statement, secrets);
    }
    bool UpdateBound(const std::string& statement, const journal::BoundChange& bound,
                     journal::Secrets secrets) override
    {
        return writePath_.UpdateBound(statement, bound, secrets);
    }
    bool UpdateBuiltBatch(const std::vector<std::string>& statements, journal::Secrets secrets) override
    {
        return writePath_.UpdateBatch(statements, nullptr, secrets);
    }
    // Without open batches (openBatches false) the services offer the statements alone.
    bool UpdateBoundBatch(const std::vector<std::string>& statements, const std::vector<journal::BoundChange>& bound,
                          journal::Secrets secrets) override
    {
        return writePath_.UpdateBatch(statements, openBatches ? &bound : nullptr, secrets);
    }
    void NameRun(const std::string& kind) override { writePath_.setRunKind(kind); }
    bool BeginBatch() override { return openBatches && writePath_.BeginBatch(); }
    bool CommitBatch() override { return writePath_.CommitBatch(); }
    void RollbackBatch() override { writePath_.RollbackBatch(); }
    WTransaction* GetTransaction() override { return &connection_; }
    unsigned GetNextId(const std::string& table, const std::string& column) override
    {
        return GetNextIds(table, column, 1);
    }
    unsigned GetNextIds(const std::string& table, const std::string& column, unsigned count) override
    {
        return failNextIds ? 0 : apprights::GetNextId(connection_, table, column, 0, {}, &idMarks, count);
    }
    bool CheckUserRight(int operation) override { return apprights::CheckUserRight(login, operation, 0, 0); }
    bool IsLoggedIn() const override { return login.IsLoggedIn(); }
    int GetUserId() const override { return login.UserId; }
    int GetDefaultGroupId() const override { return login.DefaultGroupId(); }
    bool SetAddressId(int) override { return true; }
    int GetAddressId() const override { return 0; }
    bool SetPersonId(int) override { return true; }
    int GetPersonId() const override { return 0; }
    void SetOwner(int, int) override {}
    int GetOwnerUserId() const override { return 0; }
    int GetOwnerGroupId() const override { return 0; }
    void WriteDebugLog(std::string_view text, int level) override
    {
        if (sink_)
            sink_(text, level);
        else
            log.emplace_back(text);
    }
    void ResetIdleTimer() override {}
    bool ModalBusy(bool) override { return true; }
    void RegisterPopup(WForm*) override {}
    void UnregisterPopup(WForm*) override {}
    bool SetClipboardText(const std::string&) override { return true; }
    const apprights::LoginInfo* GetCurrentLogin() const override { return &login; }
    int GetPrimaryLanguage() const override { return 9; }
    win::Hive GetRegistryRoot() const override { return win::Hive::CurrentUser; }
    const std::string& GetProductKey() const override { return key_; }
    const std::string& GetSettingsKey() const override { return key_; }
    const std::string& GetProgramDirectory() const override { return programDir_; }
    int GetDatabaseVersion() const override { return 7; }

private:
    journal::SqlJournal journal_;
    journal::WritePath writePath_;
    WTransaction& connection_;
    journal::LogSink sink_;
    std::string key_ = "Software\\rur\\rur.rorov\\Settings";
    std::string programDir_ = "/";
};

// Administrator 1 of the built database with every right, or a user with the given rights.
inline void LogIn(apprights::LoginInfo& login, std::int32_t userId, std::int32_t groupId, bool allRights)
{
    login.Clear();
    login.UserId = userId;
    login.UserName = "user" + std::to_string(userId);
    login.GroupIds[0] = groupId;
    for (std::size_t right = 0; right < apprights::kRightCount; ++right)
        login.Rights[right] = allRights ? 1 : 0;
}

}  // namespace importtest
