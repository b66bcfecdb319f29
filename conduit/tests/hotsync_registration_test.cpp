// The main program's registration of the sync driver: a folder with the driver and its conduit
// manager is registered as HotSyncPath where none or a stale one is; another working driver is
// left alone; a folder without them is not registered.
#include "base/testsupport/temp_dir.h"
#include "conduit/hotsync/registrations.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(HotSyncRegistration, TheDriverBesideItsConduitManagerIsRegisteredWhereNoWorkingOneIs)
{
    testsupport::TempDir dir;
    testsupport::useSystemFolders(dir);
    const auto hotSyncPath = [] {
        return win::RegistryKey(win::Hive::CurrentUser, hotsync::kDesktopCoreKey)
            .text(hotsync::kHotSyncPathValue)
            .value_or("(none)");
    };
    const auto ship = [&](const std::string& folder) {
        testsupport::writeFile(folder + "rur.hotsync", "#!/bin/sh\n");
        std::filesystem::permissions(folder + "rur.hotsync", std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        testsupport::writeFile(folder + "libCondMgr.so", "");
    };
    const std::string first = dir.sub("first"), second = dir.sub("second");

    EXPECT_FALSE(hotsync::RegisterHotSyncDriver(first)) << "nothing shipped";
    EXPECT_EQ(hotSyncPath(), "(none)");
    ship(first);
    EXPECT_TRUE(hotsync::RegisterHotSyncDriver(first));
    EXPECT_EQ(hotSyncPath(), first + "rur.hotsync");
    ship(second);
    EXPECT_TRUE(hotsync::RegisterHotSyncDriver(second.substr(0, second.size() - 1)));
    EXPECT_EQ(hotSyncPath(), first + "rur.hotsync") << "a working driver stays";
    // The first folder lost its conduit manager (a moved or broken installation): replaced.
    std::filesystem::remove(first + "libCondMgr.so");
    EXPECT_TRUE(hotsync::RegisterHotSyncDriver(second));
    EXPECT_EQ(hotSyncPath(), second + "rur.hotsync");
    win::regCloseStores();
}

}  // namespace
