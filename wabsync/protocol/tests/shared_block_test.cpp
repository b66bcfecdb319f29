// Tests of the shared block: layout at the fixed offsets, little-endian integers, the bounded
// name and key fields (cut on character boundaries, a field without zero read to its end), the
// status tags, the message keys, and the guarded accesses of two holders of the same block.
#include "wabsync/protocol/message_keys.h"
#include "wabsync/protocol/shared_block.h"
#include "wabsync/protocol/shared_objects.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

using wabsync::WabSyncSharedBlock;

// The setters are checked against raw bytes as well as against the getters, because a wrong offset
// or byte order used alike by both would still give the right values back.
TEST(SharedBlock, FieldsStandAtTheirOffsetsLittleEndian)
{
    WabSyncSharedBlock block;
    block.setCommand(wabsync::WabSyncCommand::Terminate);
    // Four different bytes show the order: the lowest, 0x04, must stand at 72 and the highest,
    // 0x01, at 75.
    block.setStatus(0x01020304);
    // In two's complement -2 is FE FF FF FF with the low byte first, so byte 76 is 0xFE and byte
    // 79 is 0xFF.
    block.setStepTotal(-2);
    block.setStepDone(7);
    block.setSkippedFiles(3);
    block.setUserName("anna");
    block.setMessageKey("wabsync_lm_dbopened");
    const std::uint8_t* b = block.data();
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[1] | b[2] | b[3], 0);
    EXPECT_EQ(std::memcmp(b + 4, "anna\0", 5), 0);
    EXPECT_EQ(b[68], 3);
    EXPECT_EQ(b[72], 0x04);
    EXPECT_EQ(b[75], 0x01);
    EXPECT_EQ(b[76], 0xFE);
    EXPECT_EQ(b[79], 0xFF);
    EXPECT_EQ(b[80], 7);
    EXPECT_EQ(std::memcmp(b + 84, "wabsync_lm_dbopened", 19), 0);
    EXPECT_EQ(block.command(), 4);
    EXPECT_EQ(block.status(), 0x01020304);
    EXPECT_EQ(block.stepTotal(), -2);
    EXPECT_EQ(block.stepDone(), 7);

    // Only the fields from byte 68 on are emptied; the command at 0 and the name at 4 must
    // survive.
    block.clearStatusPart();
    EXPECT_EQ(block.skippedFiles(), 0);
    EXPECT_EQ(block.status(), 0);
    EXPECT_EQ(block.messageKey(), "");
    EXPECT_EQ(block.userName(), "anna");
    EXPECT_EQ(block.command(), 4);
}

// The field has 64 bytes and the last one is kept for the zero, so 63 bytes of text fit. A cut may
// not split a UTF-8 character, which can make the stored text shorter still.
TEST(SharedBlock, NamesAreCutToTheFieldOnCharacterBoundaries)
{
    struct Case {
        std::string name;
        std::string stored;
    };
    const std::string ascii63(63, 'a');
    std::string ae;  // 32 times "ä" = 64 bytes: only 31 fit
    for (int i = 0; i < 32; ++i)
        ae += "\xC3\xA4";
    // The 61 letters leave room for two bytes, and the emoji needs four, so it is dropped whole
    // instead of leaving half a character.
    std::string emoji = std::string(61, 'x') + "\xF0\x9F\x98\x80";  // 65 bytes: the emoji goes
    const Case cases[] = {
        {"", ""},
        {ascii63, ascii63},
        {ascii63 + "b", ascii63},
        {ae, ae.substr(0, 62)},
        {emoji, std::string(61, 'x')},
        {std::string("ab\0cd", 5), "ab"},
        {"bad\xC3", "bad\xC3"},  // a byte that begins no whole character counts alone
    };
    for (const Case& c : cases) {
        WabSyncSharedBlock block;
        // Filling the field with 'z' first shows that the setter zeroes all of the rest; in a new
        // block, leftovers of an earlier longer name would go unnoticed.
        std::memset(block.data() + wabsync::kUserNameOffset, 'z', wabsync::kUserNameSize);
        block.setUserName(c.name);
        EXPECT_EQ(block.userName(), c.stored);
        EXPECT_EQ(block.data()[wabsync::kUserNameOffset + 63], 0);  // always zero-terminated
        for (std::size_t i = c.stored.size(); i < wabsync::kUserNameSize; ++i)
            EXPECT_EQ(block.data()[wabsync::kUserNameOffset + i], 0);
    }
}

// The reader may meet a field that was filled by other means than the setters, so it has to stop
// at the field's size: 64 bytes for the name, 1024 for the key. The setter itself never fills the
// last byte, hence 1023 after writing 2000.
TEST(SharedBlock, FieldWithoutZeroIsReadOnlyToItsEnd)
{
    WabSyncSharedBlock block;
    std::memset(block.data() + wabsync::kUserNameOffset, 'n', wabsync::kUserNameSize);
    block.setStatus(0x41414141);  // the bytes after the name field are not zero either
    EXPECT_EQ(block.userName(), std::string(64, 'n'));
    std::memset(block.data() + wabsync::kMessageKeyOffset, 'k', wabsync::kMessageKeySize);
    EXPECT_EQ(block.messageKey(), std::string(1024, 'k'));
    block.setMessageKey(std::string(2000, 'q'));
    EXPECT_EQ(block.messageKey(), std::string(1023, 'q'));
}

TEST(SharedBlock, StatusTagsAndIdleValues)
{
    EXPECT_EQ(wabsync::statusTextTag(1), "wabsync_sta_idle");
    EXPECT_EQ(wabsync::statusTextTag(8), "wabsync_sta_reading_qortarvo");
    EXPECT_EQ(wabsync::statusTextTag(12), "wabsync_sta_failed");
    EXPECT_EQ(wabsync::statusTextTag(13), "wabsync_notrunning");
    EXPECT_EQ(wabsync::statusTextTag(0), "wabsync_sta_invalid");
    EXPECT_EQ(wabsync::statusTextTag(14), "wabsync_sta_invalid");
    EXPECT_EQ(wabsync::statusTextTag(-1), "wabsync_sta_invalid");
    // The range goes one past the known values at both ends. 13 has a text of its own but doesn't
    // count as idle.
    for (int s = -1; s <= 14; ++s)
        EXPECT_EQ(wabsync::isSyncIdleStatus(s), s == 0 || s == 1 || s == 11 || s == 12) << s;
}

// The set drops duplicates, so a key listed twice would make the count fall below 27. Each key
// must also be shorter than its field, or it would be cut when stored.
TEST(SharedBlock, TwentySevenDistinctMessageKeys)
{
    std::set<std::string_view> keys(wabsync::lm::kAll.begin(), wabsync::lm::kAll.end());
    EXPECT_EQ(keys.size(), 27u);
    for (std::string_view key : keys) {
        EXPECT_EQ(key.substr(0, 11), "wabsync_lm_");
        EXPECT_LT(key.size(), wabsync::kMessageKeySize);
    }
}

class SharedObjects : public ::testing::Test {
protected:
    // The variable has to be set before a test opens anything, so that the named objects are made
    // in this test's own folder and not shared with a running program or another test.
    void SetUp() override { setenv("RUR_RUNTIME_DIR", dir_.path().c_str(), 1); }
    void TearDown() override { unsetenv("RUR_RUNTIME_DIR"); }
    testsupport::TempDir dir_;
};

// Both holders live in one process but have their own mapping and mutex object, so whatever one
// sees of the other has gone through the shared block.
TEST_F(SharedObjects, TwoHoldersShareOneBlock)
{
    wabsync::SharedBlockAccess main;
    wabsync::SharedBlockAccess mirror;
    ASSERT_TRUE(main.open());
    ASSERT_TRUE(mirror.open());
    EXPECT_EQ(mirror.read(), WabSyncSharedBlock());  // a new block is zero

    ASSERT_TRUE(main.writeCommand(wabsync::WabSyncCommand::Start, std::string(70, 'u')));
    // The returned copy still has the command, while the block itself already has 0 there. A
    // second take would therefore find no command, but still the name, cut from 70 to 63 bytes.
    WabSyncSharedBlock taken = mirror.takeCommand();
    EXPECT_EQ(taken.command(), 1);
    EXPECT_EQ(taken.userName(), std::string(63, 'u'));
    EXPECT_EQ(mirror.read().command(), 0);
    EXPECT_EQ(mirror.read().userName(), std::string(63, 'u'));  // the name stays

    // A command without a name keeps the name that stands.
    ASSERT_TRUE(main.writeCommand(wabsync::WabSyncCommand::Stop, std::nullopt));
    EXPECT_EQ(mirror.read().userName(), std::string(63, 'u'));
    EXPECT_EQ(mirror.read().command(), 2);

    // The status part is written as one piece and leaves the command part alone.
    WabSyncSharedBlock image;
    // The image carries a command and a name that differ from those in the block, so a write
    // reaching below byte 68 would show up as 3 or "other".
    image.setCommand(3);
    image.setUserName("other");
    image.setStatus(wabsync::WabSyncStatus::UpdatingContacts);
    image.setStepTotal(100);
    image.setStepDone(40);
    image.setMessageKey(wabsync::lm::kWriteChanges);
    ASSERT_TRUE(mirror.writeStatus(image));
    const WabSyncSharedBlock seen = main.read();
    EXPECT_EQ(seen.command(), 2);
    EXPECT_EQ(seen.userName(), std::string(63, 'u'));
    EXPECT_EQ(seen.status(), 9);
    EXPECT_EQ(seen.stepTotal(), 100);
    EXPECT_EQ(seen.stepDone(), 40);
    EXPECT_EQ(seen.messageKey(), "wabsync_lm_writechanges");
}

TEST_F(SharedObjects, ClosedAccessReadsZerosAndWritesNothing)
{
    wabsync::SharedBlockAccess access;
    EXPECT_FALSE(access.isOpen());
    EXPECT_EQ(access.read(), WabSyncSharedBlock());
    EXPECT_FALSE(access.writeCommand(wabsync::WabSyncCommand::Start, std::string("x")));
    EXPECT_FALSE(access.writeStatus(WabSyncSharedBlock()));
}

// Two objects opened under one name stand for the two sides. Setting one wakes the other once; the
// successful wait resets the event, so the next wait with no delay times out.
TEST_F(SharedObjects, SignalEventsAreAutoReset)
{
    win::NamedEvent a;
    win::NamedEvent b;
    ASSERT_TRUE(wabsync::openSignalEvent(a, wabsync::kCommandEventName));
    ASSERT_TRUE(wabsync::openSignalEvent(b, wabsync::kCommandEventName));
    EXPECT_EQ(b.wait(0), win::WaitResult::Timeout);
    a.set();
    EXPECT_EQ(b.wait(0), win::WaitResult::Signaled);
    EXPECT_EQ(b.wait(0), win::WaitResult::Timeout);
}

}  // namespace
