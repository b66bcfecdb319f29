// The upload of a program folder that the accounts of an installation share, as a property: a
// seeded model draws random interleavings of two or three accounts' changes (single changes, the
// two-file change a form's save makes, batches of a run), written through the real write path and
// journal by each account's own process, some of them in the form an earlier version wrote (the
// account's alone), and uploads by the accounts in random order, each killed at a random point or
// not. After every account has uploaded in turn a bounded number of rounds, the server holds
// exactly what the database committed, which the model holds as well (every committed statement
// applied in commit order), and no journal file waits.
//
// Two accounts need the tests to run as root. RUR_UPLOAD_PROPERTY_SEEDS runs that many seeds
// instead of the fixed set, from RUR_UPLOAD_PROPERTY_FIRST_SEED on.
#include "upload/journal_replay.h"

#include "upload_fixture.h"

#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "platform/data/wtransaction.h"
#include "tests/support/shared_account.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using uploadtest::Database;
using uploadtest::namesIn;
using uploadtest::TempDir;

constexpr gid_t kGroup = 47300;
constexpr uid_t kFirstAccount = 47301;
// Uploads in turn after the random part: every account this many times.
constexpr int kFinalRounds = 3;
constexpr const char* kSchema = "CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL);";

// One step of an interleaving.
struct Step {
    enum class Kind { Write, Upload } kind = Kind::Write;
    int account = 0;
    std::vector<std::string> statements;  // Write: one file each; one statement is a single change
    bool batch = false;                   // Write: the statements as one batch
    bool earlierVersion = false;          // Write: its files for the account alone (0600)
    int killAtLine = 0;                   // Upload: dies at its log line of this number (0: never)
    std::size_t batchFiles = 0;           // Upload: files per server transaction (0: by time)
};

std::string describe(const Step& step)
{
    std::ostringstream out;
    if (step.kind == Step::Kind::Upload) {
        out << "upload by " << step.account << " (kill at line " << step.killAtLine << ", " << step.batchFiles
            << " file(s) per transaction)";
        return out.str();
    }
    out << "account " << step.account << (step.batch ? " batch" : " change") << (step.earlierVersion ? " (0600)" : "")
        << ":";
    for (const std::string& statement : step.statements)
        out << " [" << statement << "]";
    return out.str();
}

// A statement that does not commute with the others on the few keys they share.
std::string randomStatement(std::mt19937& random, int account, int serial)
{
    const int key = std::uniform_int_distribution<int>(1, 6)(random);
    const std::string value = "'" + std::to_string(account) + "." + std::to_string(serial) + "'";
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0:
        return "insert or replace into t (k, v) values (" + std::to_string(key) + ", " + value + ")";
    case 1:
        return "update t set v = v || " + value + " where k = " + std::to_string(key);
    case 2:
        return "delete from t where k = " + std::to_string(key);
    default:
        return "insert or ignore into t (k, v) values (" + std::to_string(key) + ", " + value + ")";
    }
}

std::vector<Step> interleaving(unsigned seed, int accounts)
{
    std::mt19937 random(seed);
    std::vector<Step> steps;
    const int count = std::uniform_int_distribution<int>(6, 16)(random);
    int serial = 0;
    for (int i = 0; i < count; ++i) {
        Step step;
        step.account = std::uniform_int_distribution<int>(0, accounts - 1)(random);
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
            step.kind = Step::Kind::Upload;
            step.killAtLine = std::uniform_int_distribution<int>(0, 1)(random) == 0
                                  ? 0
                                  : std::uniform_int_distribution<int>(1, 30)(random);
            step.batchFiles = std::uniform_int_distribution<std::size_t>(0, 2)(random);
        } else {
            // A single change, the two files of a form's save, or a run's batch.
            const int shape = std::uniform_int_distribution<int>(0, 2)(random);
            const int files = shape == 0 ? 1 : shape == 1 ? 2 : std::uniform_int_distribution<int>(3, 6)(random);
            step.batch = files > 1;
            step.earlierVersion = std::uniform_int_distribution<int>(0, 4)(random) == 0;
            for (int f = 0; f < files; ++f)
                step.statements.push_back(randomStatement(random, step.account, ++serial));
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

class SharedUploadPropertyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "two accounts need the tests to run as root";
        // On a RAM disk where there is one: each change flushes its files and folder.
        if (std::filesystem::is_directory("/dev/shm"))
            ::setenv("TMPDIR", "/dev/shm", 1);
        TempDir& dir = dir_.emplace();
        uploadtest::useSystemFolders(dir);
        journal_ = dir.sub("program/Sync");
        local_ = dir.sub("program/Database") + "local.DB";
        server_ = dir.sub("server") + "server.db";
        model_ = dir.sub("model") + "model.db";
    }

    // A fresh installation: the database and the server copy alike, the tree the group's.
    void install()
    {
        for (const std::string& file : {local_, server_, model_})
            std::filesystem::remove(file);
        for (const std::string& name : namesIn(journal_))
            std::filesystem::remove_all(journal_ + name);
        Database(local_).exec(kSchema);
        Database(server_).exec(kSchema);
        Database(model_).exec(kSchema);
        testsupport::shareWithGroup(dir_->path(), kGroup);
    }

    static bool asAccount(int account, const std::function<int()>& work)
    {
        return uploadtest::inProcessOf(kFirstAccount + static_cast<uid_t>(account), kGroup, work);
    }

    // The account's program writes the change through the write path, as a new program run.
    bool write(const Step& step)
    {
        return asAccount(step.account, [&] {
            const std::vector<std::string> before = namesIn(journal_);
            WTransaction connection;
            connection.SetDatabaseFile(local_);
            connection.SetBusyTimeout(10000);
            if (!connection.Connect())
                return 4;
            journal::SqlJournal journal(journal_, "SQL");
            journal.setEnabled(true);
            journal::WritePath writer(connection, journal, {});
            const bool ok = step.batch ? writer.UpdateBatch(step.statements, nullptr, journal::Secrets::None)
                                       : writer.UpdateDB(step.statements.front(), journal::Secrets::None);
            connection.Disconnect();
            if (!ok)
                return 5;
            if (step.earlierVersion) {
                // As an earlier version wrote them: for the account alone.
                const std::set<std::string> earlier(before.begin(), before.end());
                for (const std::string& name : namesIn(journal_)) {
                    if (name.rfind("SQL", 0) == 0 && earlier.count(name) == 0)
                        ::chmod((journal_ + name).c_str(), 0600);
                }
            }
            return 0;
        });
    }

    // The account's upload, killed at its log line of the step's number when it has one.
    bool upload(const Step& step)
    {
        return asAccount(step.account, [&] {
            upload::ReplaySettings settings;
            settings.journalDirectory = journal_;
            settings.localDatabaseFile = local_;
            settings.databaseFile = server_;
            settings.batchFiles = step.batchFiles;
            upload::ReplayHost host;
            int lines = 0;
            host.log = [&](std::string_view, int) {
                if (step.killAtLine != 0 && ++lines == step.killAtLine)
                    ::_exit(0);  // killed: nothing is closed, rolled back or deleted
            };
            upload::JournalReplay(settings, host).SynchronizeThread();
            return 0;
        });
    }

    // Runs one interleaving; an empty string when the property holds, else what differs.
    std::string check(unsigned seed, int accounts)
    {
        install();
        const std::vector<Step> steps = interleaving(seed, accounts);
        std::string story;
        for (const Step& step : steps) {
            story += "  " + describe(step) + "\n";
            if (step.kind == Step::Kind::Upload) {
                if (!upload(step))
                    return "upload failed\n" + story;
                continue;
            }
            if (!write(step))
                return "write failed\n" + story;
            // Committed: the model applies it.
            Database model(model_);
            for (const std::string& statement : step.statements)
                model.exec(statement);
        }
        for (int round = 0; round < kFinalRounds; ++round) {
            for (int account = 0; account < accounts; ++account) {
                Step last;
                last.kind = Step::Kind::Upload;
                last.account = account;
                if (!upload(last))
                    return "final upload failed\n" + story;
            }
        }
        const std::string query = "SELECT k, v FROM t ORDER BY k";
        const std::vector<std::string> server = Database(server_).rows(query);
        const std::vector<std::string> local = Database(local_).rows(query);
        const std::vector<std::string> model = Database(model_).rows(query);
        std::vector<std::string> waiting = namesIn(journal_);
        std::erase_if(waiting, [](const std::string& name) { return name.rfind("SQL", 0) != 0; });
        // Set aside may be only edits of a row the server does not have, which change nothing
        // on the database either (an edit of a record deleted meanwhile).
        std::vector<std::string> setAside = namesIn(journal_ + "rejected");
        std::erase_if(setAside, [this](const std::string& name) {
            return uploadtest::readFile(journal_ + "rejected/" + name).rfind("update ", 0) == 0;
        });
        if (server == model && local == model && waiting.empty() && setAside.empty())
            return {};
        const auto join = [](const std::vector<std::string>& rows) {
            std::string text;
            for (const std::string& row : rows)
                text += " " + row;
            return text;
        };
        return "server:" + join(server) + "\nmodel: " + join(model) + "\nlocal: " + join(local) +
               "\nwaiting:" + join(waiting) + "\nset aside:" + join(namesIn(journal_ + "rejected")) + "\n" + story;
    }

    std::optional<TempDir> dir_;
    std::string journal_;
    std::string local_;
    std::string server_;
    std::string model_;
};

TEST_F(SharedUploadPropertyTest, EveryAccountUploadingInTurnBringsTheServerToWhatTheDatabaseCommitted)
{
    unsigned first = 1, seeds = 40;
    if (const char* more = std::getenv("RUR_UPLOAD_PROPERTY_SEEDS"))
        seeds = static_cast<unsigned>(std::strtoul(more, nullptr, 10));
    if (const char* from = std::getenv("RUR_UPLOAD_PROPERTY_FIRST_SEED"))
        first = static_cast<unsigned>(std::strtoul(from, nullptr, 10));
    unsigned failed = 0;
    for (unsigned seed = first; seed < first + seeds; ++seed) {
        const int accounts = 2 + static_cast<int>(seed % 2);
        const std::string differs = check(seed, accounts);
        if (!differs.empty() && ++failed <= 3)
            ADD_FAILURE() << "seed " << seed << " (" << accounts << " accounts):\n" << differs;
    }
    EXPECT_EQ(failed, 0u) << "of " << seeds << " interleavings from seed " << first;
    std::cout << "[ property ] " << seeds << " interleavings from seed " << first << ", " << failed << " failed"
              << std::endl;
}

}  // namespace
