// A mail dropped on the window is kept in a private file, in a folder only its user may enter,
// whatever the process's file-creation mask.
#include "email/archive/dropped_mail.h"
#include "base/testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(DroppedMail, TheFolderAndTheFileArePrivateUnderAnOpenMask)
{
    testsupport::TempDir dir;
    const mode_t previous = ::umask(022);
    const std::string folder = dir.path() + "drop/mails";
    const std::string path = emailarchive::WriteDroppedMail(folder, "From: a@b.de\r\n\r\nText\r\n");
    ::umask(previous);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(testsupport::readFile(path), "From: a@b.de\r\n\r\nText\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((dir.path() + "drop").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
