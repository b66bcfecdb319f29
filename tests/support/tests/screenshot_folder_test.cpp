// The folder of the picture tests: a folder named outside the source and build trees is taken,
// one inside either tree (also reached through "..") is not, and without one the pictures go
// into a temporary folder.
#include "tests/support/screenshot_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenshotFolder, OnlyAFolderOutsideTheSourceAndBuildTreesIsTaken)
{
    const testsupport::TempDir dir;
    const std::string source = dir.sub("source");
    const std::string build = dir.sub("source/build");
    const std::string outside = dir.sub("pictures");
    const struct {
        std::string named;
        std::optional<std::string> taken;
    } cases[] = {
        {outside, outside},
        {outside + "new", outside + "new/"},
        {source, std::nullopt},
        {build + "screenshots", std::nullopt},
        {outside + "../source/build", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testsupport::namedScreenshotFolder(c.named.c_str(), source, build), c.taken) << c.named;
    EXPECT_EQ(testsupport::namedScreenshotFolder(nullptr, source, build), std::nullopt);
}

TEST(ScreenshotFolder, TheTestProgramsFolderLiesOutsideTheBuildTree)
{
    const std::string& folder = testsupport::screenshotFolder();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(testsupport::liesWithin(folder, RUR_SOURCE_DIR));
    EXPECT_FALSE(testsupport::liesWithin(folder, std::string(RUR_TEST_BIN_DIR) + ".."));
}

}  // namespace
