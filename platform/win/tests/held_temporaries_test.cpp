// The held temporary files of whole-file writers in a folder that writers of several processes
// and accounts share: a writer killed while it writes leaves its temporary file, which the next
// cleaning of the folder takes away whatever its target's name, whichever account wrote it and
// whatever process now has the id its name carries; a writer still writing keeps its file and
// puts it in place afterwards. Writers are child processes, killed at a point they signal
// through a pipe; the other account's need the tests to run as root.
#include "platform/win/files.h"
#include "platform/win/held_file.h"
#include "platform/win/left_temporaries.h"

#include "tests/support/child_writer.h"
#include "tests/support/ended_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// An account of the folder's group beside the one the tests run as; no name is needed.
constexpr gid_t kGroup = 47160;
constexpr uid_t kOtherAccount = 47161;

// Becomes the other account, with the folder's group as its only group (in a child process).
bool becomeOtherAccount()
{
    return testsupport::becomeAccount(kOtherAccount, kGroup);
}

using testsupport::ChildWriter;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The held temporary files of the folder made for the target name.
std::vector<std::string> temporariesOf(const std::string& folder, const std::string& name)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("." + name + ".", 0) == 0 && win::isHeldTemporaryFile(file))
            found.push_back(file);
    }
    return found;
}

// Runs the folder's cleaning in a child process as the other account; the number removed, or
// nothing when the child could not run it.
std::optional<std::size_t> cleanAsOtherAccount(const std::string& folder)
{
    int result[2];
    if (::pipe(result) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(result[0]);
        std::size_t removed = 0;
        if (becomeOtherAccount())
            removed = win::removeUnheldTemporaries(folder);
        (void)!::write(result[1], &removed, sizeof removed);
        ::_exit(0);
    }
    ::close(result[1]);
    std::size_t removed = 0;
    const bool read = ::read(result[0], &removed, sizeof removed) == sizeof removed;
    ::close(result[0]);
    ::waitpid(child, nullptr, 0);
    return read ? std::optional<std::size_t>(removed) : std::nullopt;
}

class HeldTemporariesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        asRoot_ = ::geteuid() == 0;
        folder_ = temp_.path() + "export";
        fs::create_directory(folder_);
        if (asRoot_) {
            // The folder a group of accounts shares; the folders above let them through.
            ASSERT_EQ(::chmod(temp_.directory().c_str(), 0711), 0);
            ASSERT_EQ(::chown(folder_.c_str(), 0, kGroup), 0);
            ASSERT_EQ(::chmod(folder_.c_str(), 02770), 0);
        } else if (GetParam()) {
            GTEST_SKIP() << "two accounts need the tests to run as root";
        }
    }
    std::string target(const std::string& name) const { return folder_ + "/" + name; }

    testsupport::TempDir temp_;
    std::string folder_;
    bool asRoot_ = false;
};

// The cleaning (by this account, or by the other one of the folder's group) takes away the files
// of killed writers of either account, whatever their target, and of a name whose process runs
// when nobody holds it; the files of writers still writing, in another process or this one, of
// either account, stay and are put in place; temporary files of another kind are left alone.
TEST_P(HeldTemporariesTest, TheFolderLosesTheFilesOfDeadWritersOnly)
{
    const bool cleanedByOtherAccount = GetParam();
    struct Writer {
        const char* name;
        bool otherAccount;
        bool killed;
    };
    std::vector<Writer> writers = {
        {"killed.csv", false, true},
        {"writing.csv", false, false},
    };
    if (asRoot_) {
        writers.push_back({"killed-other.csv", true, true});
        writers.push_back({"writing-other.csv", true, false});
    }
    std::vector<std::unique_ptr<ChildWriter>> children;
    for (const Writer& w : writers) {
        children.push_back(std::make_unique<ChildWriter>(target(w.name), w.otherAccount ? becomeOtherAccount : nullptr));
        ASSERT_TRUE(children.back()->writing()) << w.name;
        ASSERT_EQ(temporariesOf(folder_, w.name).size(), 1u) << w.name;
        if (w.killed)
            children.back()->kill();
    }
    // A writer of this process, still writing.
    win::AtomicFileWriter own;
    ASSERT_TRUE(own.open(target("own.csv")));
    ASSERT_TRUE(own.write("Name\r\n"));
    // A held temporary file nobody holds, its name carrying a process that runs (this test's
    // parent): its writer died, and the process that now has the id is another.
    const std::string running = "unheld.csv." + std::to_string(::getppid()) + "-5.held.tmp";
    std::ofstream(target("." + running)) << "x";
    // A temporary file of another kind, its process ended: not judged by a lock, not taken.
    const std::string otherKind = ".other.csv." + std::to_string(testsupport::endedProcessId()) + "-2.tmp";
    std::ofstream(target(otherKind)) << "x";

    const std::optional<std::size_t> removed =
        cleanedByOtherAccount ? cleanAsOtherAccount(folder_) : std::optional(win::removeUnheldTemporaries(folder_));
    ASSERT_TRUE(removed.has_value());
    std::size_t killed = 1;  // the unheld one
    for (std::size_t i = 0; i < writers.size(); ++i) {
        SCOPED_TRACE(writers[i].name);
        killed += writers[i].killed;
        EXPECT_EQ(temporariesOf(folder_, writers[i].name).size(), writers[i].killed ? 0u : 1u);
        if (!writers[i].killed) {
            EXPECT_TRUE(children[i]->commit()) << "the writer still writing lost its file";
        }
        EXPECT_EQ(fs::exists(target(writers[i].name)), !writers[i].killed);
    }
    EXPECT_EQ(*removed, killed);
    EXPECT_FALSE(fs::exists(target("." + running)));
    EXPECT_TRUE(fs::exists(target(otherKind)));
    ASSERT_TRUE(own.commit());
    EXPECT_EQ(readFile(target("own.csv")), "Name\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cleaners, HeldTemporariesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ByTheOtherAccount") : std::string("ByThisAccount");
                         });

}  // namespace
