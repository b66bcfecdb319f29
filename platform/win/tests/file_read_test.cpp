// Reading a named file: a regular file (also through a link) is read whole; a folder, a named
// pipe, a device, a missing name and a file over the limit are refused with their reason, without
// an exception and without waiting on the pipe.
#include "platform/win/file_read.h"
#include "platform/win/files.h"

#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(FileRead, OnlyARegularFileIsReadAndEveryOtherKindIsRefusedWithItsReason)
{
    testsupport::TempDir dir;
    std::ofstream(dir.file("letter.txt"), std::ios::binary) << "Hallo";
    std::ofstream(dir.file("empty.txt"), std::ios::binary);
    fs::create_directory(dir.file("folder.pdb"));
    fs::create_symlink(dir.file("letter.txt"), dir.file("link.txt"));
    fs::create_directory_symlink(dir.file("folder.pdb"), dir.file("folderlink.pdb"));
    // Opening a named pipe for reading normally blocks until some process opens it for writing, so
    // a reader that opened it like a file could hang here.
    const testsupport::NamedPipe pipe(dir.file("pipe.eml"));
    struct Case {
        std::string path;
        win::ReadProblem problem;
        const char* content;
        // Looked for as a part of the problem's text; an empty string is found in any text, so the
        // rows that succeed ask nothing of the wording.
        const char* text;
    };
    // The less obvious rows: a trailing slash still names the folder, a link to a folder counts as
    // the folder, and a path that goes on below a regular file (letter.txt/inner) is told as
    // missing, just like an empty path.
    const std::vector<Case> cases = {
        {dir.file("letter.txt"), win::ReadProblem::None, "Hallo", ""},
        {dir.file("empty.txt"), win::ReadProblem::None, "", ""},
        {dir.file("link.txt"), win::ReadProblem::None, "Hallo", ""},
        {dir.file("folder.pdb"), win::ReadProblem::Folder, "", "is a folder, not a file"},
        {dir.file("folder.pdb/"), win::ReadProblem::Folder, "", "is a folder, not a file"},
        {dir.file("folderlink.pdb"), win::ReadProblem::Folder, "", "is a folder, not a file"},
        {pipe.path(), win::ReadProblem::NotAFile, "", "is not a regular file"},
        {"/dev/null", win::ReadProblem::NotAFile, "", "is not a regular file"},
        {dir.file("missing.eml"), win::ReadProblem::Missing, "", "does not exist"},
        {dir.file("letter.txt/inner"), win::ReadProblem::Missing, "", "does not exist"},
        {"", win::ReadProblem::Missing, "", "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        win::FileRead read;
        std::optional<std::string> whole;
        // Both readers run inside the pipe's check for every row, so one that waited on the pipe
        // would fail its own case. The results are declared outside because the lambda fills them
        // by reference.
        ASSERT_TRUE(pipe.endsUnaided([&] {
            read = win::readRegularFile(c.path);
            whole = win::readWholeFile(c.path);
        }));
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.content, c.content);
        EXPECT_NE(win::readProblemText(read).find(c.text), std::string::npos) << win::readProblemText(read);
        // The optional tells an empty file from a refused one: empty.txt gives a value holding "",
        // folder.pdb gives no value, though value_or("") below is the same for both.
        EXPECT_EQ(whole.has_value(), c.problem == win::ReadProblem::None);
        EXPECT_EQ(whole.value_or(""), c.content);
    }
}

TEST(FileRead, AFileOverTheLimitIsRefusedWithItsSize)
{
    testsupport::TempDir dir;
    std::ofstream(dir.file("mail.eml"), std::ios::binary) << "12345";
    // The limit is inclusive: five bytes pass with a limit of 5 and are refused with a limit of 4.
    EXPECT_EQ(win::readRegularFile(dir.file("mail.eml"), 5).content, "12345");
    const win::FileRead over = win::readRegularFile(dir.file("mail.eml"), 4);
    EXPECT_EQ(over.problem, win::ReadProblem::TooLarge);
    EXPECT_EQ(over.size, 5u);
    EXPECT_TRUE(over.content.empty());
    EXPECT_EQ(over.limit, 4u);
    EXPECT_EQ(win::readProblemText(over), "is too large (5 bytes, at most 4)");
}

// A kind of file names its limit and whether it may be empty: an empty template is refused, an
// empty file where nothing is asked of it is read as empty.
TEST(FileRead, AKindRefusesAnEmptyFileWhereItNeedsContent)
{
    testsupport::TempDir dir;
    std::ofstream(dir.file("empty.ini"), std::ios::binary).flush();
    const win::FileRead empty = win::readRegularFile(dir.file("empty.ini"), win::kFormTemplateFile);
    EXPECT_EQ(empty.problem, win::ReadProblem::Empty);
    EXPECT_EQ(win::readProblemText(empty), "is empty");
    // The same file without a kind is read as empty, so the refusal comes from the kind and not
    // from the reader.
    EXPECT_TRUE(win::readRegularFile(dir.file("empty.ini")).ok());
    // One byte over the kind's limit, the smallest size that must be refused.
    std::ofstream(dir.file("big.ini"), std::ios::binary) << std::string(win::kFormTemplateFile.maxBytes + 1, ';');
    const win::FileRead big = win::readRegularFile(dir.file("big.ini"), win::kFormTemplateFile);
    EXPECT_EQ(big.problem, win::ReadProblem::TooLarge);
    EXPECT_EQ(big.limit, win::kFormTemplateFile.maxBytes);
}

TEST(FileRead, TheDescriptorOfARegularFileReadsWithoutWaitingFlags)
{
    testsupport::TempDir dir;
    std::ofstream(dir.file("data.csv"), std::ios::binary) << "a;b";
    // Starts as a failure so that None afterwards proves that the call set it.
    win::ReadProblem problem = win::ReadProblem::Unreadable;
    const int fd = win::openRegularFile(dir.file("data.csv"), &problem);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(problem, win::ReadProblem::None);
    // O_NONBLOCK is a status flag, read with F_GETFL; close-on-exec belongs to the descriptor and
    // needs F_GETFD. It keeps the file from being inherited by a program started through exec.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
}

}  // namespace
