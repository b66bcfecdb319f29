// Fixtures of the window-free services' tests: a temporary folder removed afterwards, the
// system's registry, runtime and program folders pointed into it, and database files made from
// the address schema or from given statements.
#pragma once

#include "platform/win/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testfolders {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rur-apptest-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern + "/";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }
    // A subfolder, created, ending in '/'.
    std::string sub(const std::string& name) const
    {
        std::filesystem::create_directories(path_ + name);
        return path_ + name + "/";
    }

private:
    std::string path_;
};

// Points RUR_REGISTRY_DIR, RUR_RUNTIME_DIR and RUR_PROGRAM_DIR into the folder; the registry
// reopens its stores there at the next call.
inline void useSystemFolders(const TempFolder& folder)
{
    ::setenv("RUR_REGISTRY_DIR", folder.sub("registry").c_str(), 1);
    ::setenv("RUR_RUNTIME_DIR", folder.sub("runtime").c_str(), 1);
    ::setenv("RUR_PROGRAM_DIR", folder.sub("program").c_str(), 1);
    win::regCloseStores();
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// Runs the statements on a raw connection to the file, creating it when missing.
inline void runStatements(const std::string& file, const std::string& statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

// A new, empty address database made from the shipped schema.
inline void makeAddressDatabase(const std::string& file)
{
    const std::string schema = readFile(RUR_SOURCE_DIR "data/schema/address.sql");
    ASSERT_FALSE(schema.empty());
    runStatements(file, schema);
}

}  // namespace testfolders
