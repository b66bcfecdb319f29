// The attachment settings and the clipboard layout as the registry holds them: defaults,
// values outside the lists, what saving writes, and the refusal for a non-administrator.
#include "tools/settings/core/attachment_settings.h"
#include "tools/settings/core/clipboard_settings.h"

#include "product_key_fixture.h"

#include <gtest/gtest.h>

namespace {

using toolsettings::AttachmentChoice;

using SettingsValues = toolsettingstest::ProductKeyTest;

TEST_F(SettingsValues, AttachmentChoiceReadsWithDefaults)
{
    // A null pointer stands for a value missing from the registry, an empty text for one that is
    // present but empty; both must lead to the defaults.
    struct Case {
        const char* mode;
        const char* size;
        const char* admin;
        int expectedMode;
        const char* expectedSize;
        bool expectedAdmin;
    };
    // Numbers are read leniently: " 10240 bytes" counts as 10240, which is 10k at 1024 bytes each.
    // For the admin value "7" is as good as 1, while "abc" counts as 0. In that same row the
    // stored mode 1 gives way to 2 because the admin flag is set.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 1, "400k", false},
        {"", "", "", 1, "400k", false},
        {"2", "204800", "0", 2, "200k", false},
        {"2", "300000", "", 2, "400k", false},  // a size not in the list
        {" 1x", " 10240 bytes", "7", 2, "10k", true},  // admin only: the mode is link
        {"9", "-5", "abc", 1, "400k", false},
    };
    for (const Case& c : cases) {
        // All three values are written or deleted for each case, as the key lives on through the
        // loop and a value of the previous case would otherwise show through.
        for (const auto& [name, value] : {std::pair{"FileAttachDefaultMode", c.mode}, std::pair{"FileAttachSizeError", c.size},
                                          std::pair{"FileAttachAdminMode", c.admin}}) {
            if (value)
                key().setText(name, value);
            else
                key().deleteValue(name);
        }
        const AttachmentChoice choice = toolsettings::ReadAttachmentChoice(services_);
        EXPECT_EQ(choice.defaultMode, c.expectedMode) << c.size;
        // The index is turned into its size text, so the table above can name sizes instead of
        // positions in the list.
        EXPECT_EQ(toolsettings::AttachSizeText(toolsettings::kAttachSizes[choice.sizeIndex]), c.expectedSize) << c.size;
        EXPECT_EQ(choice.adminOnly, c.expectedAdmin) << c.admin;
    }
}

TEST_F(SettingsValues, SavingAttachmentChoiceNeedsTheAdministrator)
{
    AttachmentChoice choice;
    choice.sizeIndex = 4;
    choice.adminOnly = true;
    choice.defaultMode = toolsettings::kAttachLink;
    services_.userId = 0;
    EXPECT_EQ(toolsettings::SaveAttachmentChoice(services_, choice), toolsettings::AttachSave::NeedAdministrator);
    // A refused save must not write even one of the three values.
    EXPECT_TRUE(key().valueNames().empty());

    services_.userId = 1;
    EXPECT_EQ(toolsettings::SaveAttachmentChoice(services_, choice), toolsettings::AttachSave::Saved);
    EXPECT_EQ(key().text("FileAttachDefaultMode"), "2");
    // Index 4 of the size list is 200k, stored in bytes: 200 * 1024 = 204800.
    EXPECT_EQ(key().text("FileAttachSizeError"), "204800");
    EXPECT_EQ(key().text("FileAttachAdminMode"), "1");

    // The defaults of an empty installation are written as they are shown.
    EXPECT_EQ(toolsettings::SaveAttachmentChoice(services_, AttachmentChoice{}), toolsettings::AttachSave::Saved);
    EXPECT_EQ(key().text("FileAttachDefaultMode"), "1");
    EXPECT_EQ(key().text("FileAttachSizeError"), "409600");
    EXPECT_EQ(key().text("FileAttachAdminMode"), "0");
}

TEST_F(SettingsValues, ClipboardDefaultRoundTrip)
{
    // Nothing is stored yet, and a missing value reads as 0.
    EXPECT_EQ(toolsettings::ReadClipboardDefault(services_), 0);
    // 1 to 3 stand for themselves; 0 and values out of range, such as 7 and -2, fall back to
    // option 1.
    const std::pair<int, int> options[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {7, 1}, {-2, 1}};
    for (const auto& [stored, option] : options)
        EXPECT_EQ(toolsettings::ClipboardOptionFor(stored), option) << stored;
    ASSERT_TRUE(toolsettings::WriteClipboardDefault(services_, 3));
    // This value lies under the settings key, not under the product key that key() opens, so the
    // test builds its own RegistryKey.
    EXPECT_EQ(win::RegistryKey(services_.GetRegistryRoot(), services_.GetSettingsKey()).text("CopyClipboardDefault"), "3");
    EXPECT_EQ(toolsettings::ReadClipboardDefault(services_), 3);
}

}  // namespace
