// An installation several accounts of one group share, for tests running as root: the tree given
// to the group, each account's own registry and runtime folders, and the command that runs a
// program as one of the accounts (through setpriv, so the test process itself never forks).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

// Gives the tree to the group as a shared installation has it: root's, folders 2770 (what is
// made in them stays the group's), files 0660.
inline void shareWithGroup(const std::string& root, gid_t group)
{
    const auto share = [group](const std::filesystem::path& path) {
        ASSERT_EQ(::lchown(path.c_str(), 0, group), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), std::filesystem::is_directory(path) ? 02770 : 0660), 0) << path;
    };
    share(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        share(entry.path());
}

// Registry and runtime folders of the account's own below `parent` (ending in '/'), 0700 and
// the account's: the environment values that point a program at them.
inline std::map<std::string, std::string> accountFolders(const std::string& parent, uid_t account, gid_t group)
{
    std::map<std::string, std::string> environment;
    for (const auto& [kind, variable] : {std::pair{"registry", "RUR_REGISTRY_DIR"}, std::pair{"runtime", "RUR_RUNTIME_DIR"}}) {
        const std::string folder = parent + kind + "-" + std::to_string(account) + "/";
        std::filesystem::create_directories(folder);
        EXPECT_EQ(::chown(folder.c_str(), account, group), 0) << folder;
        EXPECT_EQ(::chmod(folder.c_str(), 0700), 0) << folder;
        environment[variable] = folder;
    }
    return environment;
}

// The command line that runs a program (appended after it) as `account` with `group` as its
// only group, with the environment values added to or replacing the caller's for the program
// alone.
inline std::vector<std::string> asAccount(uid_t account, gid_t group,
                                          const std::map<std::string, std::string>& environment)
{
    std::vector<std::string> command{"/usr/bin/env"};
    for (const auto& [name, value] : environment)
        command.push_back(name + "=" + value);
    command.insert(command.end(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(account),
                                   "--regid=" + std::to_string(group), "--groups=" + std::to_string(group)});
    return command;
}

}  // namespace testsupport
