// Fixture of the references wizard's action tests: an address database made from the schema
// with a few addresses, persons and mail links, the main window's write path with its journal
// on, and a stand-in of the main window's services over them whose rights test, current record
// and id drawing work as the main window's do.
#pragma once

#include "base/core/contact_services.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "base/rights/login_info.h"
#include "base/rights/next_id.h"
#include "base/rights/user_rights.h"
#include "base/testsupport/sqlite_script.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace reftest {

class Services : public ContactServices {
public:
    Services(WTransaction& connection, journal::SqlJournal& journal)
        : connection_(connection), path_(connection, journal, {})
    {
    }
    bool UpdateDB(const std::string& statement) override { return path_.UpdateDB(statement); }
    bool UpdateDBBatch(const std::vector<std::string>& statements) override
    {
        if (!path_.BeginBatch())
            return false;
        for (const std::string& statement : statements)
            if (!path_.UpdateDB(statement)) {
                path_.RollbackBatch();
                return false;
            }
        return path_.CommitBatch();
    }
    WTransaction* GetTransaction() override { return &connection_; }
    unsigned GetNextId(const std::string& table, const std::string& column) override
    {
        return failNextIds ? 0 : apprights::GetNextId(connection_, table, column, 0, {});
    }
    bool CheckUserRight(int operation) override
    {
        return apprights::CheckUserRight(login, operation, ownerUser, ownerGroup);
    }
    bool IsLoggedIn() const override { return login.IsLoggedIn(); }
    int GetUserId() const override { return login.UserId; }
    int GetDefaultGroupId() const override { return login.DefaultGroupId(); }
    bool SetAddressId(int id) override
    {
        addressId = id;
        return true;
    }
    int GetAddressId() const override { return addressId; }
    bool SetPersonId(int id) override
    {
        personId = id;
        return true;
    }
    int GetPersonId() const override { return personId; }
    void SetOwner(int user, int group) override
    {
        ownerUser = user;
        ownerGroup = group;
    }
    int GetOwnerUserId() const override { return ownerUser; }
    int GetOwnerGroupId() const override { return ownerGroup; }
    void WriteDebugLog(std::string_view text, int level) override
    {
        log.push_back(std::to_string(level) + " " + std::string(text));
    }
    void ResetIdleTimer() override {}
    bool ModalBusy(bool) override { return true; }
    void RegisterPopup(WForm*) override {}
    void UnregisterPopup(WForm*) override {}
    bool SetClipboardText(const std::string&) override { return true; }
    int GetPrimaryLanguage() const override { return 9; }
    win::Hive GetRegistryRoot() const override { return win::Hive::CurrentUser; }
    const std::string& GetProductKey() const override { return key_; }
    const std::string& GetSettingsKey() const override { return key_; }
    const std::string& GetProgramDirectory() const override { return key_; }
    int GetDatabaseVersion() const override { return 7; }
    const apprights::LoginInfo* GetCurrentLogin() const override { return &login; }

    apprights::LoginInfo login;
    bool failNextIds = false;
    int addressId = 0;
    int personId = 0;
    int ownerUser = 0;
    int ownerGroup = 0;
    std::vector<std::string> log;

private:
    WTransaction& connection_;
    journal::WritePath path_;
    std::string key_ = "Software\\RUR\\rur.rorov\\Settings";
};

// User 1 (administrator of group 1) and user 2 (group 5), the address 100 of user 1 in group 5
// with its default person 1000 and a further person 1001, and the address 200 of user 2; mail
// 10 holds "a_b@x.de" as sender and copy recipient, "axb@x.de" as copy recipient, "p%q@x.de",
// "pzzq@x.de" and "o'neil@x.de" as recipients; mail 11 holds "a_b@x.de" as copy recipient.
inline const char* kFixtureRows = R"SQL(
INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (100, 1, 5, 'Acme');
INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (200, 2, 0, 'Beta');
INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME) VALUES (1000, 100, 1, 'Main');
INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME) VALUES (1001, 100, 0, 'Other');
INSERT INTO EmailHeaderField (EmailHeaderFieldID, HeaderField) VALUES (1, 'FROM'), (2, 'TO'), (3, 'CC');
INSERT INTO EmailAdr (EmailAdrID, Adresse) VALUES (1, 'a_b@x.de'), (2, 'axb@x.de'), (3, 'p%q@x.de'),
  (4, 'pzzq@x.de'), (5, 'o''neil@x.de');
INSERT INTO EmailAdrRel (EmailID, EmailAdrID, EmailHeaderFieldID) VALUES (10, 1, 1), (10, 1, 3), (10, 2, 3),
  (10, 3, 2), (10, 4, 2), (10, 5, 2), (11, 1, 3);
)SQL";

class ReferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string root = dir_.path();
        for (const char* sub : {"Database", "Sync", "registry", "runtime"})
            std::filesystem::create_directories(root + sub);
        ::setenv("RUR_REGISTRY_DIR", (root + "registry/").c_str(), 1);
        ::setenv("RUR_PROGRAM_DIR", root.c_str(), 1);  // the machine hive
        ::setenv("RUR_RUNTIME_DIR", (root + "runtime/").c_str(), 1);
        win::regCloseStores();
        databaseFile_ = root + "Database/address.db";
        connection_.SetDatabaseFile(databaseFile_);
        connection_.SetCreateIfMissing(true);
        ASSERT_TRUE(connection_.Connect());
        for (const char* source : {"data/schema/address.sql", "data/schema/seed.sql"})
            ASSERT_TRUE(connection_.ExecuteDirect(readFile(std::string(RUR_SOURCE_DIR) + source))) << source;
        ASSERT_TRUE(connection_.ExecuteDirect(kFixtureRows));
        journal_ = std::make_unique<journal::SqlJournal>(root + "Sync/");
        journal_->setEnabled(true);
        services_ = std::make_unique<Services>(connection_, *journal_);
        LogIn(1, 1, true);
    }
    void TearDown() override { win::regCloseStores(); }

    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Logs in a user of one group (0: none) with every right or none.
    void LogIn(std::int32_t userId, std::int32_t groupId, bool allRights)
    {
        apprights::LoginInfo& login = services_->login;
        login.Clear();
        login.UserId = userId;
        login.UserName = "user" + std::to_string(userId);
        login.GroupIds[0] = groupId;
        for (std::size_t right = 0; right < apprights::kRightCount; ++right)
            login.Rights[right] = allRights ? 1 : 0;
    }

    // Every row of the query, columns joined by '|', NULL as "<null>".
    std::vector<std::string> rows(const std::string& sql)
    {
        WQuery query(&connection_);
        EXPECT_TRUE(query.Open(sql)) << sql;
        std::vector<std::string> out;
        for (bool on = query.MoveFirst(); on; on = query.MoveNext()) {
            std::string row;
            for (int c = 1; c <= query.GetColumnCount(); ++c)
                row += (c > 1 ? "|" : "") + (query.IsNull(c) ? std::string("<null>") : query.GetString(c));
            out.push_back(row);
        }
        return out;
    }

    // The journal files written so far, oldest first: one per statement that changed the database.
    std::vector<std::string> journalFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path() + "Sync/"))
            if (entry.path().filename().string().rfind("SQL", 0) == 0)
                names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Fails every insert of a person carrying this address, as a broken database would.
    void FailPersonInsertsWith(const std::string& address)
    {
        testsupport::runSqlScript(databaseFile_, "CREATE TRIGGER fail_person BEFORE INSERT ON PERSON WHEN NEW.EMAIL = '" +
                                                     address + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }

    testsupport::TempDir dir_;
    std::string databaseFile_;
    WTransaction connection_;
    std::unique_ptr<journal::SqlJournal> journal_;
    std::unique_ptr<Services> services_;
};

}  // namespace reftest
