// Fixtures shared by the tests of rur.sync: a temporary folder that also serves as program,
// registry and runtime folder, journal files with chosen times, a server database file made
// with SQLite and registered as the server data source, and a collector of log lines.
#pragma once

#include "base/testsupport/temp_dir.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <mutex>
#include <sqlite3.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace uploadtest {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::useSystemFolders;

inline bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Writes a file and sets its last-write time to `seconds` since the epoch (0: leave it now).
inline void writeFile(const std::string& path, std::string_view content, std::time_t seconds = 0)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    if (seconds != 0) {
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
}

using testsupport::namesIn;

// Runs the work in a child process of the account, with the group as its only one (the tests run
// as root); true when the work returned 0.
inline bool inProcessOf(uid_t account, gid_t group, const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const gid_t groups[] = {group};
        if (::setgroups(1, groups) != 0 || ::setgid(group) != 0 || ::setuid(account) != 0)
            ::_exit(3);
        ::_exit(work());
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A SQLite file the tests run statements on and read back.
class Database {
public:
    explicit Database(std::string path) : path_(std::move(path))
    {
        if (sqlite3_open(path_.c_str(), &db_) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path_);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const std::string& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(text + " in: " + sql);
        }
    }
    // The rows of a query, each as its columns joined by '|'.
    std::vector<std::string> rows(const std::string& sql)
    {
        std::vector<std::string> result;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row += (i ? "|" : "") + std::string(text ? text : "NULL");
            }
            result.push_back(row);
        }
        sqlite3_finalize(statement);
        return result;
    }
    long long scalar(const std::string& sql)
    {
        const std::vector<std::string> result = rows(sql);
        return result.empty() ? -1 : std::stoll(result.front());
    }
    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

// Registers a data source's database file in the registry of the running test.
inline void registerDataSource(const std::string& dataSource, const std::string& file)
{
    win::regSetValue(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\" + dataSource, "DatabaseFile",
                     win::RegValue::ofText(file));
}

// The log lines a component wrote, for checks by text and level.
class LogLines {
public:
    void add(std::string_view text, int level)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.emplace_back(std::string(text), level);
    }
    auto function()
    {
        return [this](std::string_view text, int level) { add(text, level); };
    }
    // Level of the first line containing the text, or -1.
    int levelOf(std::string_view part) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [text, level] : lines_) {
            if (text.find(part) != std::string::npos)
                return level;
        }
        return -1;
    }
    int count(std::string_view part) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const auto& line : lines_)
            n += line.first.find(part) != std::string::npos;
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }
    std::string all() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string text;
        for (const auto& [line, level] : lines_)
            text += std::to_string(level) + " " + line + "\n";
        return text;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, int>> lines_;
};

}  // namespace uploadtest
