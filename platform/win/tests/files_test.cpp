// Files and folders: exclusive use across processes, name patterns, listings, whole-file writes
// and copies, the desktop trash, file facts and parent directories, each in a temporary folder.
#include "platform/win/files.h"
#include "platform/win/file_batch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/win/oledate.h"
#include "tests/support/ended_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> entriesOf(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int modeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = temp_.directory();
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    }
    std::string path(const std::string& name) const { return root + "/" + name; }

    testsupport::TempDir temp_;
    std::string root;
};

// Runs fn in a child process and returns its exit code.
template <typename Fn>
int inChild(Fn fn)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(fn());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FilesTest, ExclusiveUseIsRefusedToOtherProcessesWhileHeld)
{
    const std::string file = path("Address.DB");
    writeFile(file, "data");
    const auto childCanTake = [&] { return inChild([&] { return win::canOpenExclusively(file) ? 1 : 0; }); };
    const auto childError = [&] {
        return inChild([&] {
            int error = 0;
            win::ExclusiveFile other;
            return other.open(file, win::ExclusiveFile::Access::ReadWrite, &error) ? 0 : error;
        });
    };

    EXPECT_EQ(childCanTake(), 1);
    {
        win::ExclusiveFile held;
        ASSERT_TRUE(held.open(file, win::ExclusiveFile::Access::ReadWrite));
        EXPECT_EQ(childCanTake(), 0);
        EXPECT_EQ(childError(), EWOULDBLOCK);
        EXPECT_FALSE(win::canOpenExclusively(file)) << "a second open in the same process is refused too";

        win::ExclusiveFile moved = std::move(held);
        EXPECT_FALSE(held.isOpen());
        EXPECT_TRUE(moved.isOpen());
        EXPECT_EQ(childCanTake(), 0) << "the lock moves with the object";
        char buffer[4];
        EXPECT_EQ(::pread(moved.fd(), buffer, 4, 0), 4) << "the holder can use the file";
    }
    EXPECT_EQ(childCanTake(), 1);
    EXPECT_TRUE(win::canOpenExclusively(file));

    EXPECT_FALSE(win::canOpenExclusively(path("missing.DB")));
    int error = 0;
    win::ExclusiveFile created;
    ASSERT_TRUE(created.open(path("new.lock"), win::ExclusiveFile::Access::CreateReadWrite, &error));
    EXPECT_TRUE(fs::exists(path("new.lock")));
    win::ExclusiveFile missing;
    EXPECT_FALSE(missing.open(path("absent"), win::ExclusiveFile::Access::ReadOnly, &error));
    EXPECT_EQ(error, ENOENT);
}

TEST_F(FilesTest, ExclusiveUseEndsWhenTheHoldingProcessDies)
{
    const std::string file = path("Address.DB");
    writeFile(file, "data");
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        auto* held = new win::ExclusiveFile;  // never closed: the process just ends
        const char ok = held->open(file) ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        char dummy;
        (void)!::read(release[0], &dummy, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    EXPECT_FALSE(win::canOpenExclusively(file));
    ::close(release[1]);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(win::canOpenExclusively(file));
    ::close(ready[0]);
}

TEST(FilePattern, MatchesWithoutRegardToCase)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"SQL0001A.TMP", "SQL*.tmp", true},  {"sql1.tmp", "SQL*.TMP", true},
        {"SQL.tmp", "SQL*.tmp", true},       {"SQL1.tmpx", "SQL*.tmp", false},
        {"XSQL1.tmp", "SQL*.tmp", false},    {"SQL1.tm", "SQL*.tmp", false},
        {"a.b", "?.?", true},                {"ab.b", "?.?", false},
        {"äb", "?b", true},                  {"Ärger.txt", "ä*.TXT", true},
        {"ÄRGER", "ärger", true},            {"Ärger", "arger", false},
        {"SQL0001", "SQL*.*", true},         {"SQL0001.tmp", "SQL*.*", true},
        {"QL0001", "SQL*.*", false},         {"anything", "*", true},
        {"", "*", true},                     {"", "?", false},
        {"abcbc", "a*bc", true},             {"aXbXc", "a*b", false},
        {"a*b", "a*b", true},                {"report.pdf", "*.pdf", true},
        {"report.pdf.bak", "*.pdf", false},  {"x.y.z", "*.*", true},
        {"\xff\xfe.tmp", "*.TMP", true},     {"\xff.tmp", "?.tmp", true},
        // An overlong form is no character: its bytes stand for themselves, never for a wildcard.
        {"abc.tmp", "\xE0\x80\xAA.tmp", false}, {"\xE0\x80\xAA.tmp", "\xE0\x80\xAA.tmp", true},
        {"\xE0\x80\xAA", "???", true},           {"\xED\xA0\x80", "?", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::matchesFilePattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST_F(FilesTest, ListingAndNoFileMatches)
{
    writeFile(path("SQL0002.tmp"), "b");
    writeFile(path("sql0001.TMP"), "a");
    writeFile(path("other.txt"), "c");
    fs::create_directory(path("SQLdir.tmp"));

    EXPECT_EQ(win::listMatchingFiles(root, "SQL*.tmp"), (std::vector<std::string>{"SQL0002.tmp", "sql0001.TMP"}));
    EXPECT_EQ(win::listMatchingFiles(root, "sql*.TMP", win::ListKind::FilesAndDirectories),
              (std::vector<std::string>{"SQL0002.tmp", "SQLdir.tmp", "sql0001.TMP"}));
    int error = 0;
    EXPECT_TRUE(win::listMatchingFiles(path("missing"), "*", win::ListKind::FilesOnly, &error).empty());
    EXPECT_EQ(error, ENOENT);

    EXPECT_FALSE(win::NoFileMatches(""));
    EXPECT_FALSE(win::NoFileMatches(path("SQL*.*")));
    EXPECT_FALSE(win::NoFileMatches(path("SQL0001.TMP"))) << "plain names match without regard to case";
    EXPECT_FALSE(win::NoFileMatches(path("SQLdir.*"))) << "folders count as matches";
    EXPECT_TRUE(win::NoFileMatches(path("*.DB")));
    EXPECT_TRUE(win::NoFileMatches(path("missing/*.*")));
    EXPECT_TRUE(win::NoFileMatches(path("SQLdir.tmp/*")));
}

TEST_F(FilesTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile)
{
    const std::string file = path("settings.ini");
    ASSERT_TRUE(win::writeFileAtomically(file, "first"));
    EXPECT_EQ(readFile(file), "first");
    ::chmod(file.c_str(), 0640);

    const std::string binary("line\r\n\0end\xe2\x82\xac", 13);
    ASSERT_TRUE(win::writeFileAtomically(file, binary));
    EXPECT_EQ(readFile(file), binary);
    EXPECT_EQ(modeOf(file), 0640) << "a replaced file keeps its mode";
    ASSERT_TRUE(win::writeFileAtomically(file, ""));
    EXPECT_EQ(win::fileSize(file), 0u);
    EXPECT_EQ(entriesOf(root), std::vector<std::string>{"settings.ini"});

    int error = 0;
    EXPECT_FALSE(win::writeFileAtomically(path("missing/file"), "x", &error));
    EXPECT_EQ(error, ENOENT);
    fs::create_directory(path("locked"));
    writeFile(path("locked/file"), "old");
    ::chmod(path("locked").c_str(), 0500);
    if (::access(path("locked").c_str(), W_OK) != 0) {  // root may write anyway
        EXPECT_FALSE(win::writeFileAtomically(path("locked/file"), "new", &error));
        EXPECT_EQ(error, EACCES);
        EXPECT_EQ(readFile(path("locked/file")), "old");
    }
    ::chmod(path("locked").c_str(), 0700);
}

TEST_F(FilesTest, CopyGoesThroughATemporaryNameAndKeepsTheMode)
{
    const std::string source = path("Address.DB");
    std::string content(200000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    writeFile(source, content);
    ::chmod(source.c_str(), 0750);

    ASSERT_TRUE(win::copyFile(source, path("server/share/Address.DB")));
    EXPECT_EQ(readFile(path("server/share/Address.DB")), content);
    EXPECT_EQ(modeOf(path("server/share/Address.DB")), 0750);

    writeFile(path("server/share/Address.DB"), "older copy");
    ASSERT_TRUE(win::CopyFiles(source, path("server/share/Address.DB")));
    EXPECT_EQ(readFile(path("server/share/Address.DB")), content);
    ASSERT_TRUE(win::CopyFiles(source, path("server")));
    EXPECT_EQ(readFile(path("server/Address.DB")), content) << "a folder target receives the file by name";
    EXPECT_EQ(entriesOf(path("server/share")), std::vector<std::string>{"Address.DB"});

    int error = 0;
    EXPECT_FALSE(win::copyFile(path("missing"), path("x"), &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(win::copyFile(path("server"), path("x"), &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(win::CopyFiles("", path("x")));
    EXPECT_FALSE(win::CopyFiles(source, ""));
    EXPECT_FALSE(fs::exists(path("x")));
}

TEST_F(FilesTest, TrashKeepsTheFileAndItsRecord)
{
    fs::create_directory(path("work"));
    const std::string name = "Bericht März 100%.pdf";
    const std::string file = path("work/" + name);
    writeFile(file, "first");
    ASSERT_TRUE(win::RecycleFiles(file));
    EXPECT_FALSE(fs::exists(file));

    const std::string trash = path("data/Trash");
    EXPECT_EQ(readFile(trash + "/files/" + name), "first");
    const std::string info = readFile(trash + "/info/" + name + ".trashinfo");
    const std::regex layout("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(info, match, layout)) << info;
    EXPECT_TRUE(match[1].str().ends_with("/work/Bericht%20M%C3%A4rz%20100%25.pdf")) << match[1];
    EXPECT_EQ(match[1].str().front(), '/');

    // A second file of the same name gets a numbered name; folders go to the trash as well.
    writeFile(file, "second");
    ASSERT_TRUE(win::moveToTrash(file));
    EXPECT_EQ(readFile(trash + "/files/Bericht März 100%.2.pdf"), "second");
    EXPECT_TRUE(fs::exists(trash + "/info/Bericht März 100%.2.pdf.trashinfo"));
    fs::create_directory(path("work/folder"));
    writeFile(path("work/folder/inside"), "x");
    ASSERT_TRUE(win::moveToTrash(path("work/folder/")));
    EXPECT_EQ(readFile(trash + "/files/folder/inside"), "x");

    int error = 0;
    EXPECT_FALSE(win::moveToTrash(path("work/missing"), &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(fs::exists(trash + "/info/missing.trashinfo"));
    EXPECT_FALSE(win::RecycleFiles(""));
}

TEST_F(FilesTest, TrashOnAnotherFileSystemFailsCleanly)
{
    const std::string other = "/dev/shm";
    struct stat a {}, b {};
    if (::stat(other.c_str(), &a) != 0 || ::stat(root.c_str(), &b) != 0 || a.st_dev == b.st_dev
        || ::access(other.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second writable file system";
    const std::string file = other + "/files_test_trash_" + std::to_string(::getpid());
    writeFile(file, "keep");
    int error = 0;
    EXPECT_FALSE(win::moveToTrash(file, &error));
    EXPECT_EQ(error, EXDEV);
    EXPECT_EQ(readFile(file), "keep");
    EXPECT_TRUE(fs::is_empty(path("data/Trash/info")));
    ::unlink(file.c_str());
}

TEST_F(FilesTest, FileFacts)
{
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string file = path("file.bin");
    writeFile(file, "12345");
    const timespec times[2] = {{946684800, 250000000}, {946684800 + 43200, 250000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    EXPECT_EQ(win::lastWriteTimeNs(file), (946684800LL + 43200) * 1000000000LL + 250000000);
    const auto ole = win::lastWriteTimeOle(file);
    ASSERT_TRUE(ole.has_value());
    EXPECT_NEAR(*ole, 36526.5 + 0.25 / 86400.0, 1e-9);
    EXPECT_EQ(win::fileSize(file), 5u);
    EXPECT_TRUE(win::pathExists(file));
    EXPECT_TRUE(win::pathExists(root));
    EXPECT_FALSE(win::isDirectory(file));
    EXPECT_TRUE(win::isDirectory(root));

    EXPECT_FALSE(win::lastWriteTimeNs(path("missing")).has_value());
    EXPECT_FALSE(win::lastWriteTimeOle(path("missing")).has_value());
    EXPECT_FALSE(win::fileSize(path("missing")).has_value());
    EXPECT_FALSE(win::pathExists(path("missing")));
    EXPECT_FALSE(win::pathExists(""));

    ASSERT_TRUE(win::createDirectories(path("a/b/c")));
    EXPECT_TRUE(win::isDirectory(path("a/b/c")));
    EXPECT_TRUE(win::createDirectories(path("a/b/c"))) << "an existing folder is no error";
    int error = 0;
    EXPECT_FALSE(win::createDirectories(file + "/sub", &error));
    EXPECT_NE(error, 0);
}

TEST(ParentDirectory, FollowsPosixDirname)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/c", "/a/b"}, {"/a/b/", "/a"}, {"c", "."}, {"/", "/"},  {"/a", "/"},   {"a/b", "a"},
        {"//a", "/"},       {"", "."},        {"a//b", "a"}, {"///", "/"}, {"Sync/SQL*.tmp", "Sync"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(win::parentDirectory(input), expected) << "'" << input << "'";
}

}  // namespace

namespace {

TEST_F(FilesTest, BatchPutsFilesInPlaceOnlyAtCommit)
{
    writeFile(path("old.txt"), "old");
    ::chmod(path("old.txt").c_str(), 0640);
    {
        win::AtomicFileBatch batch;
        ASSERT_TRUE(batch.add(path("old.txt"), "first"));
        ASSERT_TRUE(batch.add(path("old.txt"), "second"));  // the later write of a path wins
        ASSERT_TRUE(batch.add(path("new.txt"), "new"));
        ASSERT_TRUE(batch.add(path("dropped.txt"), "never"));
        batch.cancel(path("dropped.txt"));
        EXPECT_EQ(batch.pending(), 2u);
        EXPECT_EQ(readFile(path("old.txt")), "old") << "nothing replaced before the commit";
        EXPECT_EQ(entriesOf(root).size(), 3u) << "old.txt and two hidden temporaries";
        ASSERT_TRUE(batch.commit());
        EXPECT_EQ(batch.pending(), 0u);
        EXPECT_EQ(readFile(path("old.txt")), "second");
        EXPECT_EQ(modeOf(path("old.txt")), 0640);
        EXPECT_EQ(entriesOf(root), (std::vector<std::string>{"new.txt", "old.txt"}));
        ASSERT_TRUE(batch.add(path("late.txt"), "late"));
    }  // the destructor commits what is pending
    EXPECT_EQ(readFile(path("late.txt")), "late");
    EXPECT_EQ(entriesOf(root), (std::vector<std::string>{"late.txt", "new.txt", "old.txt"}));
}

// The copy to a target the user chose keeps the mode of the file it replaces, whatever mode the
// source has; the system's own copy keeps the source's mode less others' access.
TEST_F(FilesTest, TheUsersCopyKeepsTheModeOfTheFileItReplaces)
{
    const std::string source = path("anhang.txt");
    writeFile(source, "neu");
    ::chmod(source.c_str(), 0600);
    for (const int mode : {0644, 0664, 0600}) {
        SCOPED_TRACE(mode);
        const std::string target = path("ablage" + std::to_string(mode) + ".txt");
        writeFile(target, "alt");
        ::chmod(target.c_str(), static_cast<mode_t>(mode));
        ASSERT_TRUE(win::CopyFiles(source, target));
        EXPECT_EQ(readFile(target), "neu");
        EXPECT_EQ(modeOf(target), mode);
    }
    writeFile(path("system.DB"), "alt");
    ::chmod(path("system.DB").c_str(), 0664);
    ASSERT_TRUE(win::copyFile(source, path("system.DB")));
    EXPECT_EQ(modeOf(path("system.DB")), 0600);
}

// A writer of many new files gives the mode it decided once; each file gets exactly that mode,
// whatever the umask, and reaches its name only at the commit.
TEST_F(FilesTest, BatchGivesAFileTheModeItIsToldOf)
{
    const mode_t previous = ::umask(077);
    win::AtomicFileBatch batch;
    const bool added = batch.addWithMode(path("shared.txt"), "shared", 0660);
    ::umask(previous);
    ASSERT_TRUE(added);
    EXPECT_FALSE(fs::exists(path("shared.txt")));
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(readFile(path("shared.txt")), "shared");
    EXPECT_EQ(modeOf(path("shared.txt")), 0660);
}

// Each file of a batch gets exactly the mode it is told of under any umask, also after the
// batch has learnt what mode a new file comes out with: one the umask leaves as it is, one it
// takes bits off (so the mode must still be set), in two folders.
TEST_F(FilesTest, BatchGivesEveryFileItsModeWhateverTheUmask)
{
    fs::create_directory(path("sub"));
    const std::vector<std::pair<std::string, unsigned>> files = {
        {"a.txt", 0600}, {"b.txt", 0640}, {"c.txt", 0600}, {"sub/d.txt", 0600}, {"sub/e.txt", 0400}, {"f.txt", 0660}};
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)}) {
        const mode_t previous = ::umask(mask);
        bool added = true;
        win::AtomicFileBatch batch;
        for (const auto& [name, mode] : files)
            added = added && batch.addWithMode(path(name), name, mode);
        ::umask(previous);
        ASSERT_TRUE(added) << "umask " << std::oct << mask;
        ASSERT_TRUE(batch.commit());
        for (const auto& [name, mode] : files)
            EXPECT_EQ(modeOf(path(name)), static_cast<int>(mode)) << name << " under umask " << std::oct << mask;
    }
}

// Whether the folder's file system makes files without a name (O_TMPFILE).
bool makesUnnamedFiles(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// A file of known mode is written without any name where the file system allows: before the
// commit the folder shows nothing of it, afterwards it stands whole under its own name, also
// over a file that was there, with no temporary name left.
TEST_F(FilesTest, BatchShowsAFileOfKnownModeOnlyWholeUnderItsName)
{
    writeFile(path("old.txt"), "old");
    win::AtomicFileBatch batch;
    ASSERT_TRUE(batch.addWithMode(path("new.txt"), "new", 0660));
    ASSERT_TRUE(batch.addWithMode(path("old.txt"), "replaced", 0640));
    ASSERT_TRUE(batch.addWithMode(path("dropped.txt"), "never", 0600));
    batch.cancel(path("dropped.txt"));
    EXPECT_EQ(readFile(path("old.txt")), "old");
    if (makesUnnamedFiles(root))
        EXPECT_EQ(entriesOf(root), (std::vector<std::string>{"old.txt"})) << "no name of any kind before the commit";
    else
        EXPECT_EQ(entriesOf(root).size(), 3u) << "old.txt and two hidden temporaries";
    ASSERT_TRUE(batch.commitLeavingFoldersUnflushed());
    EXPECT_EQ(entriesOf(root), (std::vector<std::string>{"new.txt", "old.txt"}));
    EXPECT_EQ(readFile(path("new.txt")), "new");
    EXPECT_EQ(readFile(path("old.txt")), "replaced");
    EXPECT_EQ(modeOf(path("new.txt")), 0660);
    EXPECT_EQ(modeOf(path("old.txt")), 0640);
    EXPECT_TRUE(batch.commit());
}

// The files this process may open lowered to 64 while it lives, the hard limit left alone.
struct OpenFilesLowered {
    rlimit previous{};
    bool lowered = false;
    OpenFilesLowered()
    {
        if (::getrlimit(RLIMIT_NOFILE, &previous) != 0)
            return;
        rlimit less = previous;
        less.rlim_cur = std::min<rlim_t>(previous.rlim_cur, 64);
        lowered = ::setrlimit(RLIMIT_NOFILE, &less) == 0;
    }
    ~OpenFilesLowered()
    {
        if (lowered)
            ::setrlimit(RLIMIT_NOFILE, &previous);
    }
    OpenFilesLowered(const OpenFilesLowered&) = delete;
    OpenFilesLowered& operator=(const OpenFilesLowered&) = delete;
};

// A batch of more files than the process may hold open writes every one of them: past a share
// of that limit the files go through temporary names.
TEST_F(FilesTest, BatchOfMoreFilesThanMayBeOpenWritesThemAll)
{
    std::optional<OpenFilesLowered> lowered(std::in_place);
    ASSERT_TRUE(lowered->lowered);
    std::vector<std::string> expected;
    bool added = true;
    {
        win::AtomicFileBatch batch;
        for (int i = 0; i < 100 && added; ++i) {
            expected.push_back("card-" + std::to_string(1000 + i) + ".vcf");
            added = batch.addWithMode(path(expected.back()), "card " + std::to_string(i), 0600);
        }
        added = added && batch.commit();
    }
    lowered.reset();
    ASSERT_TRUE(added);
    EXPECT_EQ(entriesOf(root), expected);
    EXPECT_EQ(readFile(path("card-1099.vcf")), "card 99");
}

// A commit that leaves the folder's flush to the next one still puts every file in place whole.
TEST_F(FilesTest, BatchCommitLeavingTheFolderUnflushedPutsFilesInPlace)
{
    win::AtomicFileBatch batch;
    ASSERT_TRUE(batch.add(path("a.txt"), "a"));
    ASSERT_TRUE(batch.add(path("b.txt"), "b"));
    ASSERT_TRUE(batch.commitLeavingFoldersUnflushed());
    EXPECT_EQ(batch.pending(), 0u);
    EXPECT_EQ(readFile(path("a.txt")), "a");
    EXPECT_EQ(entriesOf(root), (std::vector<std::string>{"a.txt", "b.txt"})) << "no temporary file left";
    EXPECT_TRUE(batch.commit()) << "the folder's flush, with nothing pending";
}

// Files handed to the background are put in place while the next ones are written; a later
// write of a path handed over wins, and cancel() returns only once the handed files have their
// names, so that a file removed next stays removed.
TEST_F(FilesTest, BatchHandedToTheBackgroundReachesItsNamesInOrder)
{
    win::AtomicFileBatch batch;
    ASSERT_TRUE(batch.addWithMode(path("card-1000.vcf"), "first", 0600));
    ASSERT_TRUE(batch.add(path("named.txt"), "named"));
    batch.commitInBackground();
    EXPECT_EQ(batch.pending(), 0u);
    std::vector<std::string> expected = {"card-1000.vcf"};
    ASSERT_TRUE(batch.addWithMode(path("card-1000.vcf"), "second", 0600));
    ASSERT_TRUE(batch.add(path("named.txt"), "named again"));
    for (int i = 1; i < 300; ++i) {
        expected.push_back("card-" + std::to_string(1000 + i) + ".vcf");
        ASSERT_TRUE(batch.addWithMode(path(expected.back()), "card " + std::to_string(i), 0600));
    }
    batch.commitInBackground();
    ASSERT_TRUE(batch.addWithMode(path("late.vcf"), "late", 0600));
    batch.cancel(path("card-1299.vcf"));  // handed over already: it is not pending any more
    const std::vector<std::string> shown = entriesOf(root);
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::string& name) { return name[0] != '.'; }), 301)
        << "every handed file in place once cancel() returned";
    ASSERT_EQ(::unlink(path("card-1299.vcf").c_str()), 0);
    ASSERT_TRUE(batch.commit());
    expected.pop_back();
    expected.push_back("late.vcf");
    expected.push_back("named.txt");
    EXPECT_EQ(entriesOf(root), expected) << "no temporary name left, the removed file not back";
    EXPECT_EQ(readFile(path("card-1000.vcf")), "second");
    EXPECT_EQ(readFile(path("card-1001.vcf")), "card 1");
    EXPECT_EQ(readFile(path("named.txt")), "named again");
}

// A file the background cannot put in place is told by the next call that commits, once; the
// batch goes on with the next files.
TEST_F(FilesTest, AnErrorOfTheBackgroundIsToldByTheNextCommit)
{
    fs::create_directory(path("taken.txt"));  // a folder where a file is to go
    win::AtomicFileBatch batch;
    ASSERT_TRUE(batch.addWithMode(path("taken.txt"), "cannot go there", 0600));
    batch.commitInBackground();
    ASSERT_TRUE(batch.addWithMode(path("next.txt"), "next", 0600));
    batch.commitInBackground();
    int error = 0;
    EXPECT_FALSE(batch.commit(&error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(readFile(path("next.txt")), "next");
    EXPECT_EQ(entriesOf(root), (std::vector<std::string>{"next.txt", "taken.txt"})) << "no temporary name left";
    error = 0;
    EXPECT_TRUE(batch.commit(&error)) << "told once";
    EXPECT_EQ(error, 0);

    ASSERT_TRUE(batch.add(path("taken.txt"), "cannot go there either"));
    batch.commitInBackground();
    EXPECT_FALSE(batch.commitLeavingFoldersUnflushed(&error));
    EXPECT_EQ(error, EISDIR);
}

// A program's start lets it hold open as many files as the system allows it, up to 65,536.
TEST_F(FilesTest, AProgramMayHoldOpenAsManyFilesAsItsHardLimitAllows)
{
    std::optional<OpenFilesLowered> lowered(std::in_place);
    ASSERT_TRUE(lowered->lowered);
    const rlimit previous = lowered->previous;
    const std::size_t allowed = win::allowManyOpenFiles();
    rlimit now{};
    ::getrlimit(RLIMIT_NOFILE, &now);
    lowered.reset();
    const rlim_t expected = previous.rlim_max == RLIM_INFINITY ? 65536 : std::min<rlim_t>(previous.rlim_max, 65536);
    EXPECT_EQ(now.rlim_cur, expected);
    EXPECT_EQ(now.rlim_max, previous.rlim_max);
    EXPECT_EQ(allowed, static_cast<std::size_t>(expected));
}

TEST_F(FilesTest, BatchIntoAMissingFolderFailsCleanly)
{
    win::AtomicFileBatch batch;
    int error = 0;
    EXPECT_FALSE(batch.add(path("missing/x.txt"), "x", &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(batch.pending(), 0u);
}

// A writer killed before its rename leaves its temporary file; the next whole-file write of the
// same target, through either writer, removes it, and leaves those of other names, of writers
// still running and of other users. A folder is read for them once.
TEST_F(FilesTest, AWriteRemovesTheTemporaryFilesKilledWritersLeftForItsTarget)
{
    const std::string ended = std::to_string(testsupport::endedProcessId());
    const std::string running = std::to_string(::getppid());
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "AtomicFileWriter" : "writeFileAtomically");
        // Each in a folder of its own: a folder is read once per process.
        const std::string folder = streamed ? "shared" : "chosen";
        fs::create_directory(path(folder));
        const std::string target = folder + "/" + (streamed ? "kontakte.csv" : "export.csv");
        const std::string name = fs::path(target).filename().string();
        // The writer is killed between its first part and its rename.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            win::AtomicFileWriter file;
            const bool written = file.open(path(target)) && file.write("Name;Mail\r\n");
            (void)!::write(ready[1], written ? "x" : "-", 1);
            for (;;)
                ::pause();
        }
        char answer = 0;
        (void)!::read(ready[0], &answer, 1);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        ASSERT_EQ(answer, 'x');
        const std::string killed = "." + name + "." + std::to_string(child);
        const std::pair<std::string, bool> cases[] = {  // name, removed
            {folder + "/." + name + "." + ended + "-9.tmp", true},
            {folder + "/." + name + "." + running + "-3.tmp", false},  // a writer that still runs
            {folder + "/.x" + name + "." + ended + "-1.tmp", false},
            {folder + "/." + name + ".old." + ended + "-1.tmp", false},
        };
        for (const auto& [file, removed] : cases)
            writeFile(path(file), "x");
        const auto left = [&] {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(path(folder)))
                if (entry.path().filename().string().rfind(killed + "-", 0) == 0)
                    names.push_back(entry.path().filename().string());
            return names;
        };
        ASSERT_EQ(left().size(), 1u);

        if (streamed) {
            win::AtomicFileWriter file;
            ASSERT_TRUE(file.open(path(target)));
            ASSERT_TRUE(file.write("new"));
            ASSERT_TRUE(file.commit());
        } else {
            ASSERT_TRUE(win::writeFileAtomically(path(target), "new"));
        }
        EXPECT_EQ(readFile(path(target)), "new");
        EXPECT_EQ(left(), std::vector<std::string>{});
        for (const auto& [file, removed] : cases)
            EXPECT_EQ(fs::exists(path(file)), !removed) << file;
    }
}

// A part written in pieces can be taken back: the next piece follows what was kept, and the
// target gets only that. Taking back more than was written keeps everything.
TEST_F(FilesTest, AStreamedWriteTakesBackItsLastPart)
{
    win::AtomicFileWriter file;
    ASSERT_TRUE(file.open(path("error.csv")));
    ASSERT_TRUE(file.write("Kopf\r\n"));
    const std::uint64_t kept = file.size();
    ASSERT_TRUE(file.write(std::string(200000, 'x')));
    EXPECT_EQ(file.size(), kept + 200000);
    ASSERT_TRUE(file.truncate(kept));
    EXPECT_EQ(file.size(), kept);
    EXPECT_TRUE(file.truncate(kept + 10));
    ASSERT_TRUE(file.write("Ende\r\n"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(path("error.csv")), "Kopf\r\nEnde\r\n");
}

// A head decided after the rest was written goes before it; the writer goes on after the rest,
// with one temporary file throughout, and the target gets all of it.
TEST_F(FilesTest, AStreamedWriteTakesAHeadBeforeWhatItWrote)
{
    const std::string rest = std::string(200000, 'x') + "\r\n" + std::string(70000, 'y');
    win::AtomicFileWriter file;
    ASSERT_TRUE(file.open(path("comment.txt")));
    ASSERT_TRUE(file.write(rest.substr(0, 100000)));
    ASSERT_TRUE(file.write(rest.substr(100000)));
    ASSERT_TRUE(file.prepend("Kopf\r\n"));
    EXPECT_EQ(file.size(), 6 + rest.size());
    ASSERT_TRUE(file.write("Ende\r\n"));
    EXPECT_EQ(entriesOf(root).size(), 1u) << "one temporary file";
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(path("comment.txt")), "Kopf\r\n" + rest + "Ende\r\n");
    EXPECT_EQ(entriesOf(root), std::vector<std::string>{"comment.txt"});
}

TEST_F(FilesTest, TemporaryFilesOfEndedWritersAreRemovedAndNoOthers)
{
    const std::string ended = std::to_string(testsupport::endedProcessId());
    const std::string self = std::to_string(::getpid());
    const std::pair<std::string, bool> cases[] = {  // name, removed
        {".AddressDB.pdb." + ended + "-12.tmp", true},
        {"..batch-pending." + ended + "-0.tmp", true},
        {".a b.vcf." + ended + "-4294967295.tmp", true},
        {".a.vcf." + self + "-3.tmp", false},  // a writer that still runs
        {".a.vcf.1-3.tmp", false},             // the system's first process runs as long as it does
        {"a.vcf." + ended + "-3.tmp", false},
        {".a.vcf." + ended + ".tmp", false},
        {"." + ended + "-3.tmp", false},
        {".a.vcf." + ended + "-x.tmp", false},
        {".a.vcf.0" + ended + "-3.tmp", false},
        {".a.vcf." + ended + "-3.TMP", false},
        {"SQL00001.TMP", false},
    };
    for (const auto& [name, removed] : cases)
        writeFile(path(name), "x");
    // A folder of that form is no temporary file; the file of another user is not ours to take.
    fs::create_directory(path(".folder." + ended + "-1.tmp"));
    const std::string foreign = path(".foreign.vcf." + ended + "-2.tmp");
    writeFile(foreign, "x");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }
    // A temporary file as a write of this process makes it is known by its name and kept.
    win::AtomicFileBatch batch;
    ASSERT_TRUE(batch.add(path("pending.vcf"), "x"));

    EXPECT_EQ(win::removeLeftTemporaries(root), asRoot ? 3u : 4u);
    for (const auto& [name, removed] : cases)
        EXPECT_EQ(fs::exists(path(name)), !removed) << name;
    EXPECT_TRUE(fs::is_directory(path(".folder." + ended + "-1.tmp")));
    EXPECT_EQ(fs::exists(foreign), asRoot);
    std::vector<std::string> pending;
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".pending.vcf.", 0) == 0)
            pending.push_back(name);
    }
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(win::temporaryFileProcess(pending[0]), ::getpid());
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(readFile(path("pending.vcf")), "x");
}

}  // namespace
