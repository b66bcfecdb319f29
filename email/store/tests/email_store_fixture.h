// Fixture of the mail store tests: a temporary program folder with registry, an address
// database made from the schema, the main window's write path with synchronisation on over a
// stand-in for its services, and the worker connection the archive opens on other threads.
#pragma once

#include "base/core/contact_services.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "base/rights/next_id.h"
#include "email/store/attachment_folder.h"
#include "email/store/email.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace emailtest {

// Each test gets a fresh folder, registry and database, and hands the mail store an environment
// whose callbacks lead back into the fixture. Statements given to Services go through one
// WritePath over the same connection and journal that rows() and journal() read afterwards, so a
// test judges the store by its traces: rows, journal files, attachment files, log lines and
// lookupEvents. SetUp must finish before the store is used, and TearDown detaches the store again
// before the members behind those callbacks are destroyed.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

class Services : public ContactServices {
public:
    // The log callback captures this, so what the write path reports lands in log. logLock and log
    // are declared before path_, so they exist before it is built and outlive it.
    Services(WTransaction& connection, journal::SqlJournal& journal)
        : connection_(connection),
          path_(connection, journal, [this](std::string_view text, int level) { WriteDebugLog(text, level); })
    {
    }
    bool UpdateDB(const std::string& statement) override { return path_.UpdateDB(statement); }
    bool UpdateDBBatch(const std::vector<std::string>& statements) override
    {
        // All or nothing: if the second of three statements fails, the first is rolled back and
        // the third is not tried. An empty list still begins and commits a batch.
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
        // Counts calls, not ids, so a request that fails is counted too.
        ++nextIdCalls;
        return apprights::GetNextId(connection_, table, column, clientNumber, {}, &idMarks);
    }
    // From here on the answers are mostly fixed: user 1 of group 1 is logged in with every right.
    // The setters accept a value without keeping it, so GetAddressId still gives 0 after
    // SetAddressId(5).
    bool CheckUserRight(int) override { return true; }
    bool IsLoggedIn() const override { return true; }
    int GetUserId() const override { return 1; }
    int GetDefaultGroupId() const override { return 1; }
    bool SetAddressId(int) override { return true; }
    int GetAddressId() const override { return 0; }
    bool SetPersonId(int) override { return true; }
    int GetPersonId() const override { return 0; }
    void SetOwner(int, int) override {}
    int GetOwnerUserId() const override { return 0; }
    int GetOwnerGroupId() const override { return 0; }
    void WriteDebugLog(std::string_view text, int level) override
    {
        // The store also works on other threads, so log is touched only under logLock. The level
        // goes in front: text "x" at level 4 is kept as "4 x".
        std::lock_guard lock(logLock);
        log.push_back(std::to_string(level) + " " + std::string(text));
    }
    void ResetIdleTimer() override {}
    bool ModalBusy(bool) override { return true; }
    void RegisterPopup(WForm*) override {}
    void UnregisterPopup(WForm*) override {}
    bool SetClipboardText(const std::string&) override { return true; }
    int GetPrimaryLanguage() const override { return primaryLanguage; }
    int primaryLanguage = 9;
    win::Hive GetRegistryRoot() const override { return win::Hive::LocalMachine; }
    const std::string& GetProductKey() const override { return key_; }
    const std::string& GetSettingsKey() const override { return key_; }
    const std::string& GetProgramDirectory() const override { return programDirectory; }
    int GetDatabaseVersion() const override { return databaseVersion; }

    // Matches any part of an entry, the level in front included.
    bool logHas(const std::string& part)
    {
        std::lock_guard lock(logLock);
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    int clientNumber = 1;
    // The ids handed out, shared with the worker connection as the main window shares them.
    apprights::IdMarks idMarks{win::Hive::LocalMachine, "Software\\RUR\\rur.rorov"};
    // Read at each GetDatabaseVersion call, so a test can change it after SetUp.
    int databaseVersion = 7;
    std::atomic<int> nextIdCalls{0};
    std::string programDirectory;
    std::mutex logLock;
    std::vector<std::string> log;

private:
    WTransaction& connection_;
    journal::WritePath path_;
    std::string key_ = "Software\\RUR\\rur.rorov";
};

class EmailStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The paths below are joined by plain concatenation, so the root has to end in a slash.
        const std::string root = dir_.path();
        for (const char* sub : {"program/Database", "program/Sync", "registry", "runtime", "attachments"})
            std::filesystem::create_directories(root + sub);
        ::setenv("RUR_PROGRAM_DIR", (root + "program/").c_str(), 1);
        ::setenv("RUR_REGISTRY_DIR", (root + "registry/").c_str(), 1);
        ::setenv("RUR_RUNTIME_DIR", (root + "runtime/").c_str(), 1);
        // Comes after the variables are set, so that no store opened under an earlier folder stays
        // in use.
        win::regCloseStores();
        databaseFile_ = root + "program/Database/address.db";
        connection_.SetDatabaseFile(databaseFile_);
        connection_.SetCreateIfMissing(true);
        ASSERT_TRUE(connection_.Connect());
        for (const char* source : {"data/schema/address.sql", "data/schema/seed.sql"})
            ASSERT_TRUE(connection_.ExecuteDirect(readFile(std::string(RUR_SOURCE_DIR) + source))) << source;
        // Schema and seed ran directly on the connection, before the journal existed, so journal()
        // holds none of their statements.
        journal_ = std::make_unique<journal::SqlJournal>(root + "program/Sync/");
        journal_->setEnabled(true);
        services_ = std::make_unique<Services>(connection_, *journal_);
        services_->programDirectory = root + "program/";
        emailstore::Email::ResetProcessState();
        emailstore::EmailEnvironment environment;
        environment.services = services_.get();
        // Evaluated when a worker connection is opened, so a clientNumber changed by the test
        // until then counts.
        environment.openWorkerWriter = [this] {
            return emailstore::MakeWorkerWriter(databaseFile_, *journal_, services_->clientNumber, services_->idMarks, {});
        };
        environment.lookupListChanged = [this](int id) { lookupEvents.push_back(id); };
        emailstore::Email::SetMainWindow(std::move(environment));
        attachmentFolder_ = root + "attachments";
    }

    void TearDown() override
    {
        // Must come first: the store's environment holds a plain pointer to services_ and lambdas
        // that capture this fixture.
        emailstore::Email::ResetProcessState();
        win::regCloseStores();
    }

    // Every row of the query, columns joined by '|'.
    std::vector<std::string> rows(const std::string& sql)
    {
        // Columns count from 1. A row of 5, NULL and an empty text becomes "5|<null>|", so NULL
        // and empty stay apart. A failed query throws, so it cannot pass for one without rows.
        WQuery query(&connection_);
        if (!query.Open(sql))
            throw std::runtime_error("query failed: " + sql);
        std::vector<std::string> out;
        for (bool on = query.MoveFirst(); on; on = query.MoveNext()) {
            std::string row;
            for (int c = 1; c <= query.GetColumnCount(); ++c)
                row += (c > 1 ? "|" : "") + (query.IsNull(c) ? std::string("<null>") : query.GetString(c));
            out.push_back(row);
        }
        return out;
    }

    // The journal's statements in the order of their numbers.
    std::vector<std::string> journal()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path() + "program/Sync/"))
            if (entry.path().filename().string().rfind("SQL", 0) == 0)
                names.push_back(entry.path().string());
        // A directory listing has no fixed order. Sorting the names as text gives the order of the
        // numbers as long as they have equally many digits.
        std::sort(names.begin(), names.end());
        std::vector<std::string> out;
        for (const std::string& name : names)
            out.push_back(readFile(name));
        return out;
    }

    // The attachment files stored with the mail of the message id, name and content; none when
    // there is no such mail.
    std::map<std::string, std::string> storedAttachments(const std::string& messageId)
    {
        std::map<std::string, std::string> files;
        // The id is pasted into the SQL text, so it must not contain a single quote.
        const std::vector<std::string> mail = rows("select emailid from email where messageid = '" + messageId + "'");
        // Two mails with the same message id also give an empty result.
        if (mail.size() != 1)
            return files;
        const std::string folder = emailstore::MailAttachmentFolder(attachmentFolder_ + "/", std::stoul(mail[0]));
        // With the error code, a folder that does not exist yields no entries instead of an
        // exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            files[entry.path().filename().string()] = readFile(entry.path().string());
        return files;
    }

    // Switches storing attachments on with the folder (or off for an empty one).
    void storeAttachmentsIn(const std::string& folder) { ASSERT_TRUE(emailstore::Email::SetAttachmentPath(folder)); }

    // Members are destroyed in reverse order: services_ goes before the journal and connection it
    // refers to, and the folder goes last, after the database in it is closed.
    testsupport::TempDir dir_;
    std::string databaseFile_;
    std::string attachmentFolder_;
    WTransaction connection_;
    std::unique_ptr<journal::SqlJournal> journal_;
    std::unique_ptr<Services> services_;
    std::vector<int> lookupEvents;
};

}  // namespace emailtest
