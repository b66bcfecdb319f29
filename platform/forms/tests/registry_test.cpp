// Registry keys through the class library: access masks, typed values, subkey enumeration and
// the Windows rule that a key with subkeys is not deleted.
#include "forms_fixture.h"

#include "platform/forms/wregistrykey.h"

namespace {

using FormsRegistry = FormsTest;
// Both tests build below this key. The first expects it to be absent at its start, so keys must
// not carry over from one test to the next.
const std::string product = "Software\\RUR\\rur.rorov";

TEST_F(FormsRegistry, ReadOnlyKeyRefusesWritesAndReadWriteKeyTakesThem) {
    WRegistryKey missing;
    EXPECT_FALSE(missing.Open(win::Hive::LocalMachine, product, KEY_READ));
    EXPECT_FALSE(missing.Create(win::Hive::LocalMachine, product, KEY_READ));  // cannot create without write

    WRegistryKey writer;
    ASSERT_TRUE(writer.Create(win::Hive::LocalMachine, product, KEY_READ_WRITE));
    EXPECT_TRUE(writer.SetStringValue("UseGlobalSettings", "0"));
    EXPECT_TRUE(writer.SetNumberValue("Language", 7));

    WRegistryKey reader;
    // The path differs from the created one in letter case only; key and value names are matched
    // without regard to case.
    ASSERT_TRUE(reader.Open(win::Hive::LocalMachine, "software\\rur\\RUR.RorOv", KEY_READ));
    EXPECT_EQ(reader.GetStringValue("usegloBalSettings"), "0");
    EXPECT_EQ(reader.GetNumberValue("Language"), 7u);
    // Values convert on reading: the number 7 reads as "7", and the string "0" below reads as 0.
    // The stored type stays Number.
    EXPECT_EQ(reader.GetStringValue("Language"), "7");
    EXPECT_EQ(reader.GetValue("Language")->type, win::RegType::Number);
    EXPECT_EQ(reader.GetNumberValue("UseGlobalSettings"), 0u);
    EXPECT_FALSE(reader.GetStringValue("Missing").has_value());
    // The access mask belongs to the open key object, so the reader is refused while the writer,
    // open on the same key, may still change the value.
    EXPECT_FALSE(reader.SetStringValue("Language", "9"));
    EXPECT_FALSE(reader.DeleteValue("Language"));
    EXPECT_EQ(reader.GetNumberValue("Language"), 7u);

    EXPECT_TRUE(writer.DeleteValue("Language"));
    // The reader was opened before the deletion and sees it without being opened again.
    EXPECT_FALSE(reader.ValueExists("Language"));
    reader.Close();
    // The value still exists; it is the closed key that yields nothing.
    EXPECT_FALSE(reader.GetStringValue("UseGlobalSettings").has_value());
}

TEST_F(FormsRegistry, SubkeysEnumerateByIndexAndOnlyLeavesAreDeleted) {
    WRegistryKey setup;
    // Create also makes the missing keys on the way, here Users and anna.
    ASSERT_TRUE(setup.Create(win::Hive::LocalMachine, product + "\\Users\\anna\\SearchGrid9"));
    ASSERT_TRUE(setup.Create(win::Hive::LocalMachine, product + "\\Users\\bert"));

    WRegistryKey users;
    ASSERT_TRUE(users.Open(win::Hive::LocalMachine, product + "\\Users", KEY_READ_WRITE));
    std::vector<std::string> names;
    // EnumKey gives an empty optional past the last subkey, which ends the loop. The names are
    // sorted afterwards, so the test does not depend on their order.
    for (int i = 0; auto name = users.EnumKey(i); ++i) names.push_back(*name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"anna", "bert"}));
    EXPECT_FALSE(users.EnumKey(-1).has_value());

    EXPECT_FALSE(users.DeleteKey("anna"));  // still has SearchGrid9
    EXPECT_FALSE(users.DeleteKey(""));
    EXPECT_FALSE(users.DeleteKey("nobody"));
    EXPECT_TRUE(users.DeleteKey("bert"));

    WRegistryKey anna;
    ASSERT_TRUE(anna.Open(win::Hive::LocalMachine, product + "\\Users\\anna", KEY_READ_WRITE));
    EXPECT_TRUE(anna.DeleteKey("searchgrid9"));
    // With its only subkey gone, anna is a leaf and can be deleted, even while the object anna
    // still has it open.
    EXPECT_TRUE(users.DeleteKey("anna"));
    EXPECT_FALSE(users.EnumKey(0).has_value());

    WRegistryKey readOnly;
    ASSERT_TRUE(readOnly.Open(win::Hive::LocalMachine, product, KEY_READ));
    // Users has no subkeys left, so the refusal comes from the read-only mask and not from the
    // rule about subkeys.
    EXPECT_FALSE(readOnly.DeleteKey("Users"));
    EXPECT_EQ(readOnly.EnumKey(0), "Users");
}

}  // namespace
