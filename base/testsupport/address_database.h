// Test support: the built address database installed in a test's program folder (see
// useSystemFolders) and named in the address data source "DARedavadu", as an installation has it.
// The including target defines RUR_PROGRAM_DIR_BUILT and links the registry.
#pragma once

#include "base/testsupport/temp_dir.h"
#include "platform/win/registry.h"

#include <filesystem>
#include <string>

namespace testsupport {

// Copies the built database to <program>/Database/qortarvo_database.DB and registers it; its path.
inline std::string installAddressDatabase(TempDir& dir)
{
    std::filesystem::create_directories(dir.sub("program") + "Database");
    const std::string file = dir.sub("program") + "Database/qortarvo_database.DB";
    std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/qortarvo_database.DB", file);
    win::regSetValue(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DARedavadu", "DatabaseFile",
                     win::RegValue::ofText(file));
    return file;
}

}  // namespace testsupport
