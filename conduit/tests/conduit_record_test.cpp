// The conduit record: its layout for a path of 40 characters, the records the reader refuses,
// and the conduit manager's registrations with their results.
#include "conduit/conduit_record.h"
#include "conduit/hotsync/registrations.h"
#include "conduit/sync_host.h"

#include "base/testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Checks the byte block that describes a conduit, from building and parsing it to storing it with
// the conduit manager. A small reader takes little-endian 32-bit words out of the block, so the
// layout is checked independently of the parser. Further tests damage a good block in one place at
// a time, compare conduit paths, and take registrations through query, install, replacement and
// removal. In that last test the order of the steps matters, since each one builds on what the
// previous one left registered.
std::uint32_t word(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // Only the top byte needs the cast: as a signed int, a value from 0x80 on would be shifted
    // into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(ConduitRecord, LayoutForAPathOfFortyCharacters)
{
    const std::string path = "/opt/rur/program/dir/xx/libMorlakon.so.1";
    ASSERT_EQ(path.size(), 40u);
    const std::vector<std::uint8_t> block = conduit::BuildConduitRecord("addr", path);
    ASSERT_EQ(block.size(), 2000u);
    // The second word is the number of bytes in use, 108 of the 2000.
    const std::uint32_t expected[] = {1, 108, 0};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(word(block, 4 * i), expected[i]) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[12])), "addr");
    EXPECT_EQ(word(block, 20), 2u);
    // Seven offsets from byte 24 end at 24 + 28 = 52, where the strings begin. The path takes 40
    // bytes and its zero, so the next string starts at 93. "AddressDB" at 95 takes 10 bytes and
    // leads to 105; the strings at 93, 94, 105, 106 and 107 have room for their closing zero only.
    const std::uint32_t offsets[] = {52, 93, 94, 95, 105, 106, 107};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(word(block, 24 + 4 * i), offsets[i]) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[95])), "AddressDB");
    EXPECT_TRUE(std::all_of(block.begin() + 108, block.end(), [](std::uint8_t b) { return b == 0; }));
    conduit::ConduitRecordFields fields;
    std::string error;
    ASSERT_TRUE(conduit::ParseConduitRecord(block, fields, error)) << error;
    EXPECT_EQ(fields.conduitPath, path);
    EXPECT_EQ(fields.database, "AddressDB");
    EXPECT_EQ(fields.creator, "addr");
}

TEST(ConduitRecord, RecordsTheReaderRefuses)
{
    const std::vector<std::uint8_t> good = conduit::BuildConduitRecord("addr", "/x/libMorlakon.so");
    const std::size_t used = word(good, 4);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // With this path 52 + 18 + 2 + 10 + 3 = 85 bytes are in use. Setting b[5] turns that length
    // into 0x1055 = 4181, beyond the 2000 bytes. The path offset becomes 0x03F0 = 1008, inside the
    // block but past the used part, so offsets are held against the used length. Byte 36 starts
    // the fourth offset, that of the database name.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"shorter than its header", [](auto& b) { b.resize(40); }},
        {"cut inside its strings", [used](auto& b) { b.resize(used - 3); }},
        {"length used beyond the block", [](auto& b) { b[5] = 0x10; }},
        {"path offset outside", [](auto& b) { b[24] = 0xF0; b[25] = 0x03; }},
        {"offset into the header", [](auto& b) { b[36] = 8; }},
        {"creator without end", [](auto& b) { std::fill(b.begin() + 12, b.begin() + 20, 'a'); }},
        {"last string without end", [used](auto& b) { b[used - 1] = 'x'; }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        conduit::ConduitRecordFields fields;
        std::string error;
        EXPECT_FALSE(conduit::ParseConduitRecord(bytes, fields, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ConduitRecord, SamePathAfterNormalising)
{
    testsupport::TempDir dir;
    const std::string file = dir.path() + "libMorlakon.so";
    testsupport::writeFile(file, "x");
    // The folder "sub" is not created, so the comparison has to resolve ".." without it.
    EXPECT_TRUE(conduit::SameConduitPath(file, dir.path() + "sub/../libMorlakon.so"));
    EXPECT_TRUE(conduit::SameConduitPath(file, dir.path() + "./libMorlakon.so"));
    EXPECT_FALSE(conduit::SameConduitPath(file, dir.path() + "libMorlakon.so.bak"));
    EXPECT_FALSE(conduit::SameConduitPath(file, ""));
}

TEST(ConduitRecord, RegistrationsOfTheConduitManager)
{
    testsupport::TempDir dir;
    testsupport::useSystemFolders(dir);
    int result = 0;
    EXPECT_FALSE(hotsync::GetConduit("addr", result));
    EXPECT_EQ(result, hotsync::kErrNoConduit);
    // A creator with a backslash, the separator of registry keys, gets its own result, distinct
    // from that of an unknown creator.
    EXPECT_FALSE(hotsync::GetConduit("a\\b", result));
    EXPECT_EQ(result, hotsync::kErrInvalidCreator);
    EXPECT_EQ(hotsync::RemoveConduit("addr"), hotsync::kErrNoConduit);
    EXPECT_EQ(hotsync::InstallConduit({1, 2, 3}), hotsync::kErrBadRecord);

    const std::vector<std::uint8_t> first = conduit::BuildConduitRecord("addr", "/other/conduit.so");
    EXPECT_EQ(hotsync::InstallConduit(first), hotsync::kInstalled);
    // A type other than the export is stored first, so a setting that survived the replacement
    // would show.
    hotsync::SetSyncType("addr", 6);
    const std::vector<std::uint8_t> second = conduit::BuildConduitRecord("addr", "/ours/libMorlakon.so");
    EXPECT_EQ(hotsync::InstallConduit(second), hotsync::kInstalled);
    EXPECT_EQ(hotsync::SyncTypeOf("addr"), RUR_SYNC_EXPORT) << "a new conduit starts with the export";
    const auto stored = hotsync::GetConduit("addr", result);
    ASSERT_TRUE(stored);
    // What comes back is the used part of the record, without the zero bytes that fill the block
    // to 2000.
    EXPECT_EQ(*stored, std::vector<std::uint8_t>(second.begin(), second.begin() + word(second, 4)));
    EXPECT_EQ(hotsync::RegisteredCreators(), std::vector<std::string>{"addr"});
    // The second install replaced the first under the same creator, so one removal empties the
    // list.
    EXPECT_EQ(hotsync::RemoveConduit("addr"), 1);
    EXPECT_TRUE(hotsync::RegisteredCreators().empty());
    win::regCloseStores();
}

}  // namespace
