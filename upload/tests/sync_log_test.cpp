// The debug-log writer of rur.sync: line format, threshold, the mutex it shares with the main
// program, the box when the file cannot be written, and the size limit at start.
#include "upload/sync_log.h"

#include "upload_fixture.h"

#include "base/debuglog/debug_log_file.h"
#include "platform/win/named_mutex.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <regex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using uploadtest::readFile;
using uploadtest::TempDir;

// Another program holding the log's mutex, from its construction until its end.
class MutexHolder {
public:
    MutexHolder()
        : thread_([this] {
              win::NamedMutex other;
              EXPECT_TRUE(other.create(debuglog::kMutexName, false));
              EXPECT_EQ(other.wait(0), win::WaitResult::Signaled);
              held_.set_value();
              release_.get_future().wait();
              other.release();
          })
    {
        held_.get_future().wait();
    }
    ~MutexHolder()
    {
        release_.set_value();
        thread_.join();
    }

private:
    std::promise<void> held_, release_;
    std::thread thread_;
};

class SyncLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uploadtest::useSystemFolders(dir_);
        program_ = dir_.sub("program");
        ASSERT_TRUE(log_.open(program_));
        log_.setMessageBox([this](const std::string& caption, const std::string& text) {
            boxes_.push_back(caption + ": " + text);
        });
    }

    TempDir dir_;
    std::string program_;
    upload::SyncLog log_;
    std::vector<std::string> boxes_;
};

TEST_F(SyncLogTest, WritesStampedLinesUpToLevelFive)
{
    EXPECT_EQ(log_.fileName(), program_ + "logs/DEBUG.LOG");
    log_.WriteDebugLog("Sync::Sync - rur.rorov synchronisation starting", 4);
    log_.WriteDebugLog("level five", 5);
    log_.WriteDebugLog("level six", 6);
    log_.WriteDebugLog("", 1);
    log_.WriteDebugLog("two\r\nlines", 0);
    const std::string content = readFile(log_.fileName());
    // An entry ends at the CR LF that a new time stamp (or the end) follows.
    const std::regex line(R"(\d{8} \d{2}:\d{2}:\d{2}:\d{3} - (\d) - ([^]*?)\r\n(?=\d{8} |$))");
    std::vector<std::string> entries;
    for (auto it = std::sregex_iterator(content.begin(), content.end(), line); it != std::sregex_iterator(); ++it)
        entries.push_back((*it)[1].str() + " " + (*it)[2].str());
    EXPECT_EQ(entries, (std::vector<std::string>{"4 Sync::Sync - rur.rorov synchronisation starting",
                                                 "5 level five", "0 two\r\nlines"}));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(SyncLogTest, LineIsDroppedWhenTheMutexStaysTakenAndWrittenWhenItIsFree)
{
    auto holder = std::make_unique<MutexHolder>();
    const auto start = std::chrono::steady_clock::now();
    log_.WriteDebugLog("dropped", 4);
    const auto waited = std::chrono::steady_clock::now() - start;
    holder.reset();
    log_.WriteDebugLog("written", 4);
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    const std::string content = readFile(log_.fileName());
    EXPECT_EQ(content.find("dropped"), std::string::npos);
    EXPECT_NE(content.find("written"), std::string::npos);
}

TEST_F(SyncLogTest, UnwritableLogShowsABoxPerLine)
{
    // A folder where the file should be: it cannot be opened, whoever runs the test.
    ASSERT_EQ(::mkdir(log_.fileName().c_str(), 0700), 0);
    log_.WriteDebugLog("one", 4);
    log_.WriteDebugLog("two", 4);
    log_.WriteDebugLog("filtered", 6);
    EXPECT_EQ(boxes_, (std::vector<std::string>{"rur.rorov: cannot open log file", "rur.rorov: cannot open log file"}));
}

TEST_F(SyncLogTest, FileAboveTheLimitIsDeletedAtStart)
{
    for (const std::size_t size : {std::size_t{0xFFFFF}, std::size_t{0x100000}}) {
        uploadtest::writeFile(log_.fileName(), std::string(size, 'x'));
        const bool deleted = log_.truncateIfOversized();
        EXPECT_EQ(deleted, size > 0xFFFFF) << size;
        EXPECT_EQ(uploadtest::exists(log_.fileName()), size <= 0xFFFFF) << size;
    }
    EXPECT_FALSE(log_.truncateIfOversized());  // no file at all
}

// An oversized log is kept while another program writes it: one that holds it open (the main
// program's log all the time it runs), or one that holds the log's mutex longer than we wait.
// The lines written meanwhile stay in the one file with ours.
TEST_F(SyncLogTest, OversizedLogIsKeptWhileAnotherProgramHoldsItOrItsMutex)
{
    enum class Other { HoldsTheFileOpen, HoldsTheMutex };
    for (const Other other : {Other::HoldsTheFileOpen, Other::HoldsTheMutex}) {
        SCOPED_TRACE(other == Other::HoldsTheFileOpen ? "file held open" : "mutex held");
        const std::string old(0x100000, 'x');
        uploadtest::writeFile(log_.fileName(), old);
        int held = -1;
        std::unique_ptr<MutexHolder> holder;
        if (other == Other::HoldsTheFileOpen) {
            win::NamedMutex mutex;
            ASSERT_TRUE(mutex.create(debuglog::kMutexName, false));
            ASSERT_EQ(mutex.wait(0), win::WaitResult::Signaled);
            held = debuglog::openHeldLogFile(log_.fileName());
            mutex.release();
            ASSERT_GE(held, 0);
        } else {
            holder = std::make_unique<MutexHolder>();
        }

        EXPECT_FALSE(log_.truncateIfOversized());
        holder.reset();
        if (held >= 0) {
            EXPECT_TRUE(debuglog::writeAtEnd(held, "held line\r\n"));
            ::close(held);
        }
        log_.WriteDebugLog("Sync::Sync - after", 3);
        const std::string content = readFile(log_.fileName());
        ASSERT_GT(content.size(), old.size());
        EXPECT_EQ(content.compare(0, old.size(), old), 0);
        if (other == Other::HoldsTheFileOpen) {
            EXPECT_NE(content.find("held line\r\n"), std::string::npos);
        }
        EXPECT_NE(content.find(" - 3 - Sync::Sync - after\r\n"), std::string::npos);
    }
}

}  // namespace
