// Test support: what a run of the program killed as the commit of its batch began leaves behind
// (the batch's journal files and its record, naming its run; a database without the batch), made
// by a process of its own that ends there.
#pragma once

#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "platform/data/wtransaction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>

#include <sys/wait.h>
#include <unistd.h>

namespace journaltest {

// The batch records in the journal folder (their names, no temporary of one).
inline std::vector<std::string> batchRecordsIn(const std::string& sync)
{
    std::vector<std::string> records;
    if (DIR* dir = ::opendir(sync.c_str())) {
        while (const dirent* item = ::readdir(dir)) {
            const std::string name = item->d_name;
            if (name.rfind(".batch-", 0) == 0 && name.find(".tmp") == std::string::npos)
                records.push_back(name);
        }
        ::closedir(dir);
    }
    return records;
}

// Runs `cut` in a process of its own, as a run of the program on the database with its journal
// in `sync` (connected, the journal on); `cut` ends the process with 0 where it cuts the run
// short. The test fails if the set-up fails or the run goes on past `cut`.
template <typename Cut>
void cutInChild(const std::string& database, const std::string& sync, Cut cut)
{
    std::filesystem::create_directories(sync);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WTransaction connection;
        connection.SetDatabaseFile(database);
        journal::SqlJournal journal(sync);
        journal.setEnabled(true);
        journal::WritePath writer(connection, journal, {});
        if (!connection.Connect())
            ::_exit(2);
        cut(connection, writer);
        ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

inline void cutBatch(const std::string& database, const std::string& sync, const std::string& runKind,
                     const std::vector<std::string>& statements)
{
    cutInChild(database, sync, [&runKind, &statements](WTransaction& connection, journal::WritePath& writer) {
        writer.setRunKind(runKind);
        connection.SetCommitHook([&writer] {
            if (writer.InBatch())
                ::_exit(0);  // ended as the batch's commit begins
        });
        if (!writer.BeginBatch())
            ::_exit(3);
        for (const std::string& statement : statements)
            if (!writer.UpdateDB(statement))
                ::_exit(4);
        writer.CommitBatch();
    });
}

// What a run of the program killed as the commit of one change began leaves behind: the change's
// journal file and its record, a database without the change.
inline void cutChange(const std::string& database, const std::string& sync, const std::string& statement)
{
    cutInChild(database, sync, [&statement](WTransaction& connection, journal::WritePath& writer) {
        // The first change of a run commits the start of its series first, then itself.
        int commits = 0;
        connection.SetCommitHook([&commits] {
            if (++commits == 2)
                ::_exit(0);  // ended as the change's commit begins
        });
        writer.UpdateDB(statement);
    });
}

}  // namespace journaltest
