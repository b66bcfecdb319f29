// The modes of what the system creates: folders, whole-file writes, copies, exclusively created
// files and the registry hives give others no access, whatever the umask; a folder shared by
// an installation's group shares its new files and folders with that group.
#include "platform/win/file_modes.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"
#include "tests/support/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

unsigned modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

class FileModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = temp_.directory();
        oldUmask_ = ::umask(022);  // the usual default, under which files came out readable by all
    }
    void TearDown() override
    {
        ::umask(oldUmask_);
        win::regCloseStores();
        unsetenv("RUR_REGISTRY_DIR");
        unsetenv("RUR_PROGRAM_DIR");
    }
    std::string path(const std::string& name) const { return root_ + "/" + name; }

    struct Made {
        std::string path;
        const char* what;
        unsigned privateMode;  // below a private folder
        unsigned sharedMode;   // below a folder shared by an installation's group
    };
    static constexpr unsigned kFolder[] = {0700, 02770};
    static constexpr unsigned kFile[] = {0600, 0660};

    // Creates each kind of file and folder below the folder.
    std::vector<Made> createEveryKind(const std::string& folder)
    {
        std::vector<Made> made;
        const auto add = [&made](std::string path, const char* what, const unsigned (&modes)[2]) {
            made.push_back({std::move(path), what, modes[0], modes[1]});
        };
        EXPECT_TRUE(win::createDirectories(folder + "/Sync/deep"));
        add(folder + "/Sync", "folder", kFolder);
        add(folder + "/Sync/deep", "nested folder", kFolder);
        EXPECT_TRUE(win::writeFileAtomically(folder + "/Sync/SQL00001.TMP", "insert ..."));
        add(folder + "/Sync/SQL00001.TMP", "whole-file write", kFile);
        std::ofstream(folder + "/source.DB") << "data";
        ::chmod((folder + "/source.DB").c_str(), 0664);
        EXPECT_TRUE(win::copyFile(folder + "/source.DB", folder + "/Database/copy.DB"));
        add(folder + "/Database", "folder made by a copy", kFolder);
        // A copy keeps the owner's and the group's part of the source's mode.
        made.push_back({folder + "/Database/copy.DB", "copy of a file anybody could read", 0660, 0660});
        win::ExclusiveFile held;
        EXPECT_TRUE(held.open(folder + "/held.DB", win::ExclusiveFile::Access::CreateReadWrite));
        add(folder + "/held.DB", "exclusively created file", kFile);
        EXPECT_TRUE(win::createPrivateFile(folder + "/empty.DB"));
        add(folder + "/empty.DB", "file made for a database", kFile);

        setenv("RUR_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
        setenv("RUR_PROGRAM_DIR", folder.c_str(), 1);
        win::regCloseStores();
        EXPECT_EQ(win::regSetValue(win::Hive::LocalMachine, "Key", "V", win::RegValue::ofNumber(1)), win::RegStatus::Ok);
        EXPECT_EQ(win::regSetValue(win::Hive::CurrentUser, "Key", "V", win::RegValue::ofNumber(1)), win::RegStatus::Ok);
        win::regCloseStores();
        add(folder + "/registry", "registry folder", kFolder);
        add(folder + "/Registry", "installation's registry folder", kFolder);
        add(folder + "/Registry/HKLM.db", "machine hive", kFile);
        add(folder + "/registry/HKCU.db", "user hive", kFile);
        return made;
    }

    testsupport::TempDir temp_;
    std::string root_;
    mode_t oldUmask_ = 0;
};

TEST_F(FileModes, WhatTheSystemCreatesGivesOthersNoAccess)
{
    ASSERT_FALSE(win::isSharedFolder(root_));
    for (const Made& made : createEveryKind(root_))
        EXPECT_EQ(modeOf(made.path), made.privateMode) << made.what << ": " << made.path;

    // A replaced file keeps its owner's and group's access, never that of others.
    ::chmod(path("Sync/SQL00001.TMP").c_str(), 0664);
    ASSERT_TRUE(win::writeFileAtomically(path("Sync/SQL00001.TMP"), "update ..."));
    EXPECT_EQ(modeOf(path("Sync/SQL00001.TMP")), 0660u);
    // An existing file of this user opened for creation loses the access of others.
    ::chmod(path("empty.DB").c_str(), 0644);
    ASSERT_TRUE(win::createPrivateFile(path("empty.DB")));
    EXPECT_EQ(modeOf(path("empty.DB")), 0640u);
}

TEST_F(FileModes, AFolderSharedByItsGroupSharesWithTheGroupOnly)
{
    const std::string shared = path("installation");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
    ASSERT_TRUE(win::isSharedFolder(shared));
    ::umask(077);  // the modes are exact, not what the umask leaves of them
    // New folders are shared in turn (0770, set-group-id kept), so the rule reaches down.
    for (const Made& made : createEveryKind(shared))
        EXPECT_EQ(modeOf(made.path), made.sharedMode) << made.what << ": " << made.path;
    // A folder others may enter is no shared installation folder.
    ASSERT_EQ(::chmod(shared.c_str(), 0775), 0);
    EXPECT_FALSE(win::isSharedFolder(shared));
    EXPECT_EQ(win::newFileMode(shared), 0600u);
}

// A file found in a folder its group shares (one an earlier version or another account left
// closed to the group) is the group's to read and write after any of the system's writes of it;
// in any other folder it keeps only its owner's and group's part. Every writer passes the same
// rule, and a new file made exclusively gets the folder's mode.
TEST_F(FileModes, EveryWriterLeavesAFileOfASharedFolderToTheGroup)
{
    const std::string shared = path("installation");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
    const std::string own = path("account");
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    const std::string source = path("source.txt");
    std::ofstream(source) << "copied";
    const struct {
        const char* writer;
        std::function<bool(const std::string&)> write;
    } writers[] = {
        {"whole-file write", [](const std::string& file) { return win::writeFileAtomically(file, "new"); }},
        {"write in parts",
         [](const std::string& file) {
             win::AtomicFileWriter writer;
             return writer.open(file) && writer.write("new") && writer.commit();
         }},
        {"copy over it", [&source](const std::string& file) { return win::copyFile(source, file); }},
        {"opened again",
         [](const std::string& file) {
             const int fd = win::openPrivateFile(file, O_WRONLY);
             return fd >= 0 && ::close(fd) == 0;
         }},
        {"made when missing", [](const std::string& file) { return win::createPrivateFile(file); }},
    };
    const struct {
        std::string folder;
        unsigned found;
        unsigned after;
    } cases[] = {
        {shared, 0600, 0660}, {shared, 0640, 0660}, {shared, 0644, 0660}, {shared, 0660, 0660},
        {own, 0600, 0600},    {own, 0644, 0640},    {own, 0660, 0660},
    };
    for (const auto& writer : writers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(writer.writer) + " in " + c.folder + ", found " + std::to_string(c.found));
            const std::string file = c.folder + "/PrintData.CSV";
            std::ofstream(file) << "old";
            ASSERT_EQ(::chmod(source.c_str(), c.found), 0);
            ASSERT_EQ(::chmod(file.c_str(), c.found), 0);
            ASSERT_TRUE(writer.write(file));
            EXPECT_EQ(modeOf(file), c.after);
            std::filesystem::remove(file);
        }
    }
    // An exclusive create: the folder's mode, whatever the umask; never over what is there.
    ::umask(0);
    for (const auto& [folder, mode] : {std::pair{shared, 0660u}, std::pair{own, 0600u}}) {
        const std::string file = folder + "/failed.eml";
        const int fd = win::createNewFile(file, O_WRONLY);
        ASSERT_GE(fd, 0) << folder;
        ::close(fd);
        EXPECT_EQ(modeOf(file), mode) << folder;
        EXPECT_EQ(win::createNewFile(file, O_WRONLY), -1);
        EXPECT_EQ(errno, EEXIST);
    }
}

TEST_F(FileModes, DataFoldersAreClosedToOthersWhenMadeOrFound)
{
    const std::pair<unsigned, unsigned> cases[] = {  // mode found, mode after
        {0755, 0700}, {0750, 0700}, {0700, 0700}, {0777, 0770},
        {0775, 0770}, {02775, 02770}, {02770, 02770}, {0770, 0770},
    };
    for (const auto& [found, after] : cases) {
        const std::string folder = path("found");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), found), 0);
        EXPECT_TRUE(win::createDataFolder(folder));
        EXPECT_EQ(modeOf(folder), after) << std::oct << found;
        fs::remove(folder);
    }
    ASSERT_TRUE(win::createDataFolder(path("made/logs")));
    EXPECT_EQ(modeOf(path("made")), 0700u);
    EXPECT_EQ(modeOf(path("made/logs")), 0700u);
    std::ofstream(path("plain")) << "x";
    EXPECT_FALSE(win::createDataFolder(path("plain/logs")));
}

TEST(BuiltProgramFolders, HoldingRecordsTheyAreTheOwnersAlone)
{
    for (const char* folder : {"Database", "logs", "Sync", "Files"})
        EXPECT_EQ(modeOf(std::string(RUR_PROGRAM_DIR_BUILT) + folder) & 077, 0u) << folder;
}

}  // namespace
