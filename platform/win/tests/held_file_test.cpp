// Held files: a file is taken back only once no process holds it, however its holder ended;
// one held by a process that still runs, in this process or another, stays.
#include "platform/win/held_file.h"

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A child process that holds the file as a writer does and waits to be killed; it has told the
// parent through the pipe once it holds it.
pid_t holdInChild(const std::string& path)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const char byte = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &byte, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    const bool holds = ::read(ready[0], &byte, 1) == 1 && byte == 1;
    ::close(ready[0]);
    if (!holds && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

TEST(HeldFile, IsTakenBackOnlyOnceItsHolderEnded)
{
    testsupport::TempDir dir;
    const std::string path = dir.path() + "record";

    // Held by another process: it stays while that process runs, and goes once it was killed.
    const pid_t child = holdInChild(path);
    ASSERT_GT(child, 0);
    EXPECT_FALSE(win::removeLeftFile(path));
    EXPECT_TRUE(fs::exists(path));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(win::removeLeftFile(path));
    EXPECT_FALSE(fs::exists(path));

    // Held by a writer of this process: it stays until the writer lets go.
    win::HeldFile writer;
    ASSERT_TRUE(writer.create(path));
    EXPECT_FALSE(win::removeLeftFile(path));
    EXPECT_TRUE(fs::exists(path));
    writer.release();
    EXPECT_TRUE(win::removeLeftFile(path));

    // A writer that finishes removes its own file.
    ASSERT_TRUE(writer.create(path));
    EXPECT_TRUE(writer.remove());
    EXPECT_FALSE(fs::exists(path));
}

TEST(HeldFile, TakesBackNothingButARegularFile)
{
    testsupport::TempDir dir;
    std::ofstream(dir.path() + "target") << "kept";
    fs::create_symlink(dir.path() + "target", dir.path() + "link");
    fs::create_directory(dir.path() + "folder");
    for (const char* name : {"link", "folder", "missing"}) {
        EXPECT_FALSE(win::removeLeftFile(dir.path() + name)) << name;
        EXPECT_EQ(fs::exists(fs::symlink_status(dir.path() + name)), std::string(name) != "missing") << name;
    }
    EXPECT_TRUE(fs::exists(dir.path() + "target"));
}

}  // namespace
