// A stand-in of the main window's services made of real pieces for the import and export
// tests: a copy of the built address database, the central write path with its journal (on or
// off), ids drawn as the main window draws them, and a login the test sets.
#pragma once

#include "base/core/contact_services.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "base/rights/login_info.h"
#include "base/rights/next_id.h"
#include "base/rights/user_rights.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace importtest {

class RealServices : public ContactServices {
public:
    RealServices(WTransaction& connection, const std::string& journalDir)
        : journal_(journalDir), writePath_(connection, journal_, {}), connection_(connection) {}

    apprights::LoginInfo login;
    std::vector<std::string> log;
    bool failNextIds = false;
    bool openBatches = true;  // false: the services offer only whole batches

    void SetJournal(bool on) { journal_.setEnabled(on); }
    bool UpdateDB(const std::string& statement) override { return writePath_.UpdateDB(statement); }
    bool UpdateDBBatch(const std::vector<std::string>& statements) override
    {
        if (!writePath_.BeginBatch())
            return false;
        for (const std::string& statement : statements) {
            if (!writePath_.UpdateDB(statement)) {
                writePath_.RollbackBatch();
                return false;
            }
        }
        return writePath_.CommitBatch();
    }
    bool BeginBatch() override { return openBatches && writePath_.BeginBatch(); }
    bool CommitBatch() override { return writePath_.CommitBatch(); }
    void RollbackBatch() override { writePath_.RollbackBatch(); }
    WTransaction* GetTransaction() override { return &connection_; }
    unsigned GetNextId(const std::string& table, const std::string& column) override
    {
        return failNextIds ? 0 : apprights::GetNextId(connection_, table, column, 0, {});
    }
    bool CheckUserRight(int operation) override { return apprights::CheckUserRight(login, operation, 0, 0); }
    bool IsLoggedIn() const override { return login.IsLoggedIn(); }
    int GetUserId() const override { return login.UserId; }
    int GetDefaultGroupId() const override { return login.DefaultGroupId(); }
    void SetAddressId(int) override {}
    int GetAddressId() const override { return 0; }
    void SetPersonId(int) override {}
    int GetPersonId() const override { return 0; }
    void SetOwner(int, int) override {}
    int GetOwnerUserId() const override { return 0; }
    int GetOwnerGroupId() const override { return 0; }
    void WriteDebugLog(std::string_view text, int) override { log.emplace_back(text); }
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

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Commits are flushed to disk; a folder in memory keeps the tests quick where there is one.
        const char* previous = std::getenv("TMPDIR");
        const std::string saved = previous ? previous : "";
        if (::access("/dev/shm", W_OK) == 0)
            ::setenv("TMPDIR", "/dev/shm", 1);
        temp_ = std::make_unique<testsupport::TempDir>();
        if (previous)
            ::setenv("TMPDIR", saved.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        dir_ = std::filesystem::path(temp_->path());
        std::filesystem::create_directories(dir_ / "journal");
        database_ = (dir_ / "address.DB").string();
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/qortarvo_database.DB", database_);
        connection_.SetName("Contact::transaction_1");
        connection_.SetDatabaseFile(database_);
        ASSERT_TRUE(connection_.Connect());
        services_ = std::make_unique<RealServices>(connection_, (dir_ / "journal").string());
        LogIn(services_->login, 1, 1, true);
    }

    void TearDown() override
    {
        services_.reset();
        connection_.Disconnect();
    }

    std::int64_t Count(const std::string& sql)
    {
        WQuery query(&connection_);
        EXPECT_TRUE(query.Open(sql)) << sql;
        return query.MoveFirst() ? query.GetLong(1) : -1;
    }

    std::string Text(const std::string& sql)
    {
        WQuery query(&connection_);
        EXPECT_TRUE(query.Open(sql)) << sql;
        return query.MoveFirst() ? query.GetString(1) : "<no row>";
    }

    void Execute(const std::string& sql)
    {
        WQuery query(&connection_);
        ASSERT_TRUE(query.Execute(sql)) << sql;
    }

    std::size_t JournalFiles() const
    {
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "journal"))
            files += entry.path().filename().string().rfind("SQL", 0) == 0;
        return files;
    }

    std::string WriteFile(const std::string& name, const std::string& content) const
    {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<testsupport::TempDir> temp_;
    std::filesystem::path dir_;
    std::string database_;
    WTransaction connection_;
    std::unique_ptr<RealServices> services_;
};

}  // namespace importtest
