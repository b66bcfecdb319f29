// Fixtures of the window-free services' tests: a temporary folder removed afterwards, the
// system's registry, runtime and program folders pointed into it, and database files made from
// the address schema or from given statements.
#pragma once

#include "base/testsupport/sqlite_script.h"
#include "base/testsupport/temp_dir.h"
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

using TempFolder = testsupport::TempDir;
using testsupport::readFile;
using testsupport::useSystemFolders;
using testsupport::writeFile;

inline void runStatements(const std::string& file, const std::string& statements)
{
    testsupport::runSqlScript(file, statements);
}

// A new, empty address database made from the shipped schema.
inline void makeAddressDatabase(const std::string& file)
{
    const std::string schema = readFile(RUR_SOURCE_DIR "data/schema/address.sql");
    ASSERT_FALSE(schema.empty());
    runStatements(file, schema);
}

}  // namespace testfolders
