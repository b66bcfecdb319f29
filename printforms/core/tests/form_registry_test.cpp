// The form printer's registry functions: what each answers for missing keys, missing values,
// values of another type and a store that cannot be written, and what it logs.
#include "printforms/core/form_registry.h"

#include "base/testsupport/temp_dir.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>

using formcore::FormLog;
using formcore::FormRegistry;
using formcore::kFormRegistryKey;
using win::Hive;

namespace {

class FormRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("RUR_REGISTRY_DIR", dir_.sub("registry").c_str(), 1);
        setenv("RUR_PROGRAM_DIR", dir_.sub("program").c_str(), 1);  // the machine hive
    }
    void TearDown() override { win::regCloseStores(); }
    bool logged(const std::string& text) const
    {
        return testsupport::readFile(log_.filePath()).find(text) != std::string::npos;
    }

    testsupport::TempDir dir_;
    FormLog log_{dir_.file("logs")};
    FormRegistry registry_{log_};
};

TEST_F(FormRegistryTest, MissingKeyAndMissingValues)
{
    std::string text = "old";
    std::int32_t number = 7;
    bool yes = true;
    // No key at all: every read fails and clears its out value.
    EXPECT_FALSE(registry_.ReadString("Name", text));
    EXPECT_FALSE(registry_.ReadInteger("DeltaX", number));
    EXPECT_FALSE(registry_.ReadBoolean("Kopie", yes));
    EXPECT_EQ(text, "");
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(yes);
    EXPECT_FALSE(registry_.ValueExists("DeltaX"));
    // A text is written only into an existing key; numbers make the key.
    EXPECT_FALSE(registry_.WriteString("Name", "Meier"));
    EXPECT_FALSE(win::regKeyExists(Hive::LocalMachine, kFormRegistryKey));
    EXPECT_TRUE(logged("WriteRegValue (String) - could not open registry key\r\n"));
    EXPECT_TRUE(registry_.WriteInteger("DeltaX", -20));
    EXPECT_TRUE(registry_.WriteString("Name", "Meier"));
    EXPECT_TRUE(registry_.WriteBoolean("Kopie", true));
    // Key there, values missing: an empty text succeeds, numbers and yes/no fail.
    text = "old";
    number = 7;
    yes = true;
    EXPECT_TRUE(registry_.ReadString("Other", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(registry_.ReadInteger("Other", number));
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(registry_.ReadBoolean("Other", yes));
    EXPECT_FALSE(yes);
    // Values round trip; a text read as a number fails with 0.
    EXPECT_TRUE(registry_.ReadInteger("DeltaX", number));
    EXPECT_EQ(number, -20);
    EXPECT_TRUE(registry_.ReadString("Name", text));
    EXPECT_EQ(text, "Meier");
    EXPECT_TRUE(registry_.ReadBoolean("Kopie", yes));
    EXPECT_TRUE(yes);
    EXPECT_FALSE(registry_.ReadInteger("Name", number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(registry_.ValueExists("deltax"));
    EXPECT_EQ(win::regGetValue(Hive::LocalMachine, kFormRegistryKey, "Kopie")->number, 1u);
    EXPECT_TRUE(logged(" - 4 - WriteRegValue (Integer) - (DeltaX, -20)\r\n"));
    EXPECT_TRUE(logged(" - 3 - ReadRegValue (Integer) - could not read registry key\r\n"));
}

TEST_F(FormRegistryTest, AnyNonZeroNumberReadsAsYes)
{
    ASSERT_EQ(win::regSetValue(Hive::LocalMachine, kFormRegistryKey, "Flag", win::RegValue::ofNumber(5)),
              win::RegStatus::Ok);
    bool yes = false;
    EXPECT_TRUE(registry_.ReadBoolean("Flag", yes));
    EXPECT_TRUE(yes);
}

TEST_F(FormRegistryTest, AStoreThatCannotBeWrittenFailsEveryWrite)
{
    testsupport::writeFile(dir_.file("plain"), "x");
    setenv("RUR_REGISTRY_DIR", (dir_.file("plain") + "/registry").c_str(), 1);
    setenv("RUR_PROGRAM_DIR", (dir_.file("plain") + "/program").c_str(), 1);
    EXPECT_FALSE(registry_.WriteInteger("DeltaX", 1));
    EXPECT_FALSE(registry_.WriteBoolean("Kopie", true));
    EXPECT_FALSE(registry_.WriteString("Name", "x"));
    std::int32_t number = 3;
    EXPECT_FALSE(registry_.ReadInteger("DeltaX", number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(logged("WriteRegValue (Integer) - could not open registry key\r\n"));
    EXPECT_TRUE(logged("WriteRegValue (Boolean) - could not open registry key\r\n"));
}

}  // namespace
