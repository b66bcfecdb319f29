// The handheld of the sync driver through its services: an empty application-info block, and
// the temporary copies that syncs ended while saving left beside the databases.
#include "conduit/hotsync/handheld.h"
#include "conduit/pdb_file.h"
#include "tests/support/ended_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Creates the database `name` on the handheld and leaves it open; its handle.
std::uint8_t createDatabase(const RurSyncHost& host, const char* name)
{
    RurCreateDatabase request{};
    std::strncpy(request.name, name, sizeof request.name - 1);
    request.creator = 0x61646472;  // "addr"
    request.type = 0x44415441;     // "DATA"
    EXPECT_EQ(host.createDatabase(&request), RUR_SYNC_OK);
    return request.handle;
}

TEST(Handheld, AnEmptyApplicationInfoBlockReadsAsNoBytes)
{
    testsupport::TempDir dir;
    hotsync::Handheld handheld(dir.path());
    const RurSyncHost& host = handheld.Services();
    const std::uint8_t handle = createDatabase(host, "AddressDB");
    std::uint8_t buffer[16];
    std::memset(buffer, 0xAA, sizeof buffer);
    RurAppInfo block{sizeof buffer, 99, buffer};
    EXPECT_EQ(host.readAppInfo(handle, &block), RUR_SYNC_OK);
    EXPECT_EQ(block.bytesUsed, 0u);
    EXPECT_EQ(buffer[0], 0xAA);
    EXPECT_EQ(host.closeDatabase(handle), RUR_SYNC_OK);
}

TEST(Handheld, CopiesThatEndedSavesLeftGoAtTheFirstSave)
{
    testsupport::TempDir dir;
    const std::string ended = dir.path() + ".AddressDB.pdb." + std::to_string(testsupport::endedProcessId()) + "-0.tmp";
    const std::string running = dir.path() + ".AddressDB.pdb." + std::to_string(::getpid()) + "-9.tmp";
    for (const std::string& path : {ended, running})
        std::ofstream(path) << "a whole copy of the database";
    hotsync::Handheld handheld(dir.path());
    const RurSyncHost& host = handheld.Services();
    EXPECT_EQ(host.closeDatabase(createDatabase(host, "AddressDB")), RUR_SYNC_OK);
    EXPECT_FALSE(std::filesystem::exists(ended));
    EXPECT_TRUE(std::filesystem::exists(running)) << "the copy of a process that still runs is not touched";
    conduit::PdbDatabase saved;
    std::string error;
    EXPECT_TRUE(conduit::loadPdbFile(handheld.FileOf("AddressDB"), saved, error)) << error;
}

}  // namespace
