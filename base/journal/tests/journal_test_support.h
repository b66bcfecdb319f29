// Fixtures of the journal tests: a temporary folder, small database files made through SQLite,
// a log sink that keeps its lines, and a guard under which even root obeys file permissions.
#pragma once

#include "base/testsupport/sqlite_script.h"
#include "base/testsupport/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace journaltest {

using testsupport::TempDir;

using testsupport::readFile;

using testsupport::writeFile;

using testsupport::namesIn;

// The entries of a journal folder without the record of the commit-mark series, the writers'
// lock file and the folder's counter.
inline std::vector<std::string> journalFolderEntries(const std::string& folder)
{
    std::vector<std::string> names = namesIn(folder);
    std::erase(names, ".commit-series");
    std::erase(names, ".writers");
    std::erase(names, ".counter");
    return names;
}

inline void runSql(const std::string& file, const std::string& statements)
{
    testsupport::runSqlScript(file, statements);
}

// Every row of a query as texts joined by '|', one string per row.
inline std::vector<std::string> rows(const std::string& file, const std::string& query)
{
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                std::string row;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    const auto* text = sqlite3_column_text(stmt, c);
                    row += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "<null>");
                }
                out.push_back(row);
            }
        } else {
            out.push_back(std::string("<error> ") + sqlite3_errmsg(db));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

// Log lines as the sink received them.
class LogLines {
public:
    void add(std::string_view text, int level)
    {
        const std::lock_guard lock(mutex_);
        lines_.emplace_back(std::string(text), level);
    }
    auto sink()
    {
        return [this](std::string_view text, int level) { add(text, level); };
    }
    std::vector<std::pair<std::string, int>> all() const
    {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    // Lines containing the text.
    std::vector<std::pair<std::string, int>> containing(std::string_view part) const
    {
        std::vector<std::pair<std::string, int>> found;
        for (auto& line : all())
            if (line.first.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }
    void clear()
    {
        const std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, int>> lines_;
};

// While it lives, the calling thread loses the capabilities that let root ignore file
// permissions, so a folder made read-only stays read-only also for tests run as root.
class ObeyFilePermissions {
public:
    ObeyFilePermissions()
    {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~ObeyFilePermissions()
    {
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    ObeyFilePermissions(const ObeyFilePermissions&) = delete;
    ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

}  // namespace journaltest
