// The log queue's lines: their time stamps read once a second, and their bytes formatted
// straight into blocks, across block edges, for lines larger than a block, from two threads
// while the writer writes, and in blocks written before and used again without taking memory;
// an idle queue keeps only a few blocks.
#include "base/debuglog/debug_log_file.h"
#include "base/debuglog/debug_log_line.h"
#include "base/debuglog/line_clock.h"
#include "base/debuglog/log_queue.h"
#include "base/testsupport/log_entries.h"
#include "base/testsupport/temp_dir.h"
#include "platform/win/named_mutex.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace debuglog;

namespace {

// The local time zone for one test.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace

// One clock stamps lines one after another; each must carry the local time of its own moment,
// also when the second, the day or the daylight-saving time changes between two lines, or the
// clock was set back.
TEST(LineClockTest, EveryLineCarriesTheLocalTimeOfItsOwnMoment)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    struct Case {
        std::time_t second;
        long nanoseconds;
        const char* expected;
    };
    const Case cases[] = {
        {1704063599, 123456789, "20231231 23:59:59:123 - 4 - x\r\n"},
        {1704063599, 999999999, "20231231 23:59:59:999 - 4 - x\r\n"},
        {1704063600, 0, "20240101 00:00:00:000 - 4 - x\r\n"},
        {1704063600, 7000000, "20240101 00:00:00:007 - 4 - x\r\n"},
        {1704063601, 500000000, "20240101 00:00:01:500 - 4 - x\r\n"},
        {1711846799, 999000000, "20240331 01:59:59:999 - 4 - x\r\n"},  // summer time begins
        {1711846800, 0, "20240331 03:00:00:000 - 4 - x\r\n"},
        {1711846799, 1000000, "20240331 01:59:59:001 - 4 - x\r\n"},   // the clock set back
        {1729990799, 500000000, "20241027 02:59:59:500 - 4 - x\r\n"},  // summer time ends
        {1729990800, 500000000, "20241027 02:00:00:500 - 4 - x\r\n"},
        {1729990861, 60000000, "20241027 02:01:01:060 - 4 - x\r\n"},
    };
    LineClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const timespec time{c.second, c.nanoseconds};
        const SecondStamp& stamp = clock.stampOf(time);
        const LineParts parts(stamp, LineClock::millisecondsOf(time), 4);
        std::string line(parts.size(1), '?');
        EXPECT_EQ(parts.write(line.data(), "x"), line.data() + line.size());
        EXPECT_EQ(line, c.expected);
    }
}

namespace {

class LogQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useSystemFolders(dir_);
        ASSERT_TRUE(mutex_.create(kMutexName, false));
        fileName_ = dir_.path() + "queue.log";
        fd_ = openLogFile(fileName_);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override { ::close(fd_); }

    testsupport::TempDir dir_;
    win::NamedMutex mutex_;
    std::string fileName_;
    int fd_ = -1;
};

// The text of line i of a thread: every length from empty to over twice the block, so lines
// fill a block exactly, stop just short of its end, or need a block of their own.
std::string lineText(int thread, int i)
{
    const std::string head = "t" + std::to_string(thread) + " line " + std::to_string(i) + " ";
    return head + std::string(static_cast<std::size_t>(i * 7 % 300), static_cast<char>('a' + i % 26));
}

}  // namespace

TEST_F(LogQueueTest, LinesAcrossBlockEdgesAndLargerThanABlockArriveWholeAndInOrder)
{
    constexpr std::size_t kSmallBlock = 128;
    constexpr int kThreads = 2;
    constexpr int kLinesPerRound = 400;
    constexpr int kRounds = 3;  // each round's writer writes into blocks the one before used
    LogQueue queue(mutex_, kSmallBlock);
    int next[kThreads] = {0, 0};
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<bool> stop{false};
        std::thread writer([&] { queue.runWriter(fd_, [&] { return stop.load(); }); });
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&queue, &next, t] {
                for (int n = 0; n < kLinesPerRound; ++n, ++next[t])
                    ASSERT_EQ(queue.append(t + 1, lineText(t, next[t])), LogQueue::Append::Queued);
            });
        }
        for (auto& thread : threads)
            thread.join();
        stop = true;
        queue.wake();
        writer.join();
        EXPECT_FALSE(queue.pending());
    }

    const std::string content = testsupport::readFile(fileName_);
    const auto entries = testsupport::parseLogEntries(content);
    ASSERT_TRUE(entries.has_value()) << "not in the line format:\n" << content;
    int seen[kThreads] = {0, 0};
    for (const auto& entry : *entries) {
        const int t = entry.level - 1;
        ASSERT_TRUE(t >= 0 && t < kThreads) << entry.level;
        ASSERT_EQ(entry.text, lineText(t, seen[t]));
        ++seen[t];
    }
    EXPECT_EQ(seen[0], kRounds * kLinesPerRound);
    EXPECT_EQ(seen[1], kRounds * kLinesPerRound);
}

namespace {

// Bytes of the heap in use by this process, mapped blocks included.
std::size_t heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

// Once the queue has held lines, appending more takes its memory from the blocks written or
// dropped before, whatever their lengths: a short line, one across a block's edge, one many
// blocks long. No line costs memory of its own.
TEST_F(LogQueueTest, LinesOfEveryLengthReuseTheBlocksOfEarlierLines)
{
    constexpr std::size_t kSmallBlock = 256;
    LogQueue queue(mutex_, kSmallBlock);
    const std::string texts[] = {"short", std::string(200, 's'), std::string(kSmallBlock * 5 + 17, 'l'),
                                 std::string(kSmallBlock - 40, 'e'), std::string(kSmallBlock * 2, 'h')};
    auto appendAll = [&] {
        for (int repeat = 0; repeat < 3; ++repeat) {
            for (const std::string& text : texts)
                ASSERT_EQ(queue.append(4, text), LogQueue::Append::Queued);
        }
    };
    appendAll();
    queue.clear();

    const std::size_t before = heapInUse();
    appendAll();
    EXPECT_EQ(heapInUse(), before);
}

// The blocks of a burst stay for the next lines while the log is busy; once it has been idle for
// a while, only a few are kept.
TEST_F(LogQueueTest, AnIdleLogKeepsOnlyAFewBlocks)
{
    constexpr std::size_t kSmallBlock = 128;
    LogQueue queue(mutex_, kSmallBlock);
    constexpr int kLines = 200;  // far more blocks than are kept
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(queue.append(4, lineText(0, i)), LogQueue::Append::Queued);
    const std::size_t burst = queue.blocksHeld();
    ASSERT_GT(burst, 4 * LogQueue::kKeptSpares);

    std::atomic<bool> stop{false};
    std::thread writer([&] { queue.runWriter(fd_, [&] { return stop.load(); }); });
    queue.wake();
    // Waits for the writer to write the burst and, idle, free the blocks beyond those kept. While
    // it writes, the blocks it took are held by none of the queue's lists, so the count is judged
    // only once every line is in the file.
    const auto written = [this] {
        const auto entries = testsupport::parseLogEntries(testsupport::readFile(fileName_));
        return entries && entries->size() == static_cast<std::size_t>(kLines);
    };
    for (int tries = 0; tries < 6000 && !(written() && queue.blocksHeld() == LogQueue::kKeptSpares); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(queue.blocksHeld(), LogQueue::kKeptSpares);
    stop = true;
    queue.wake();
    writer.join();

    const auto entries = testsupport::parseLogEntries(testsupport::readFile(fileName_));
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ((*entries)[static_cast<std::size_t>(i)].text, lineText(0, i));
}
