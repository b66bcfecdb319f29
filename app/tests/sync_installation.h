// Test support: lays out an installation that synchronises with a server copy of its database
// (a copy of the program's database as it stands), with a stand-in upload program that uploads
// nothing, so every change the program stores is journalled in its Sync folder.
#pragma once

#include "base/testsupport/temp_dir.h"
#include "platform/win/registry.h"

#include <filesystem>
#include <string>
#include <utility>

namespace testsupport {

// program: the program folder (ending in '/'), whose database is in place; serverFolder: an
// empty folder for the server copy (ending in '/').
inline void LayOutSyncInstallation(const std::string& program, const std::string& serverFolder)
{
    const std::string server = serverFolder + "server.DB";
    std::filesystem::copy_file(program + "Database/qortarvo_database.DB", server);
    writeFile(program + "rur.sync", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(program + "rur.sync", std::filesystem::perms::owner_all);
    const auto key = [](const char* name) { return std::string("Software\\ODBC\\ODBC.INI\\") + name; };
    for (const auto& [source, file] : {std::pair{key("DARedavadu"), program + "Database/qortarvo_database.DB"},
                                       std::pair{key("DARedavaduserver"), server}}) {
        win::regCreateKey(win::Hive::LocalMachine, source);
        win::RegistryKey(win::Hive::LocalMachine, source).setText("DatabaseFile", file);
    }
    win::regCreateKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("SyncClientId", "2");
}

}  // namespace testsupport
