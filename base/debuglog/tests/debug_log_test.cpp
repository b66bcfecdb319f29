// The debug log: line format, threshold, truncation at start, the writer thread's ordering,
// the shared append of other programs, and the mutex that keeps their lines whole.
#include "base/debuglog/debug_log.h"
#include "base/debuglog/debug_log_file.h"
#include "base/debuglog/debug_log_line.h"
#include "base/testsupport/log_entries.h"
#include "base/testsupport/temp_dir.h"
#include "platform/win/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cctype>
#include <climits>
#include <filesystem>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace debuglog;
using testsupport::TempDir;

namespace {

struct Box {
    std::string caption;
    std::string text;
};

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::useSystemFolders(dir_); }

    std::string programDir() const { return dir_.path() + "program/"; }
    std::string logFile() const { return logFileName(programDir()); }
    std::string content() const { return testsupport::readFile(logFile()); }

    DebugLog::MessageFunction recordBoxes()
    {
        return [this](const std::string& caption, const std::string& text) {
            std::lock_guard lock(boxesMutex_);
            boxes_.push_back({caption, text});
        };
    }

    std::vector<testsupport::LogEntry> entries() const
    {
        const auto parsed = testsupport::parseLogEntries(content());
        EXPECT_TRUE(parsed.has_value()) << "not in the line format:\n" << content();
        return parsed.value_or(std::vector<testsupport::LogEntry>{});
    }

    TempDir dir_;
    std::mutex boxesMutex_;
    std::vector<Box> boxes_;
};

}  // namespace

TEST(DebugLogLineTest, FormatsStampLevelAndTextUnchanged)
{
    struct Case {
        win::SystemTime time;
        int level;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {{2024, 3, 0, 7, 9, 5, 4, 7, 0}, 4, "Contact::UpdateDB - x",
         "20240307 09:05:04:007 - 4 - Contact::UpdateDB - x\r\n"},
        {{1999, 12, 0, 31, 23, 59, 59, 999, 0}, 0, "a\r\nb", "19991231 23:59:59:999 - 0 - a\r\nb\r\n"},
        {{2001, 1, 0, 1, 0, 0, 0, 0, 0}, 12, "%1!s! %d", "20010101 00:00:00:000 - 12 - %1!s! %d\r\n"},
        {{2001, 1, 0, 1, 0, 0, 0, 0, 0}, -1, "", "20010101 00:00:00:000 - -1 - \r\n"},
        // Values outside their fields' widths are printed whole, as printf prints them.
        {{12345, 1, 0, 1, 0, 0, 0, 1000, 0}, INT_MIN, "t", "123450101 00:00:00:1000 - -2147483648 - t\r\n"},
        {{5, 10, 0, 10, 10, 10, 10, -5, 0}, INT_MAX, "t", "00051010 10:10:10:-05 - 2147483647 - t\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatLine(c.time, c.level, c.text), c.expected);
}

TEST_F(DebugLogTest, KeepsLevelsUpToFiveAndDropsEmptyTexts)
{
    DebugLog log(recordBoxes());
    ASSERT_TRUE(log.Start(programDir()));
    for (int level = 0; level <= 7; ++level) {
        EXPECT_EQ(log.Admits(level), level <= 5) << level;
        log.Write("level " + std::to_string(level), level);
    }
    log.Write("", 0);
    log.Write("two\r\nlines", 3);
    ASSERT_TRUE(log.Stop());
    EXPECT_FALSE(log.Admits(0));  // lines after Stop are dropped

    const auto got = entries();
    ASSERT_EQ(got.size(), 7u);
    for (int level = 0; level <= 5; ++level) {
        EXPECT_EQ(got[level].level, level);
        EXPECT_EQ(got[level].text, "level " + std::to_string(level));
    }
    EXPECT_EQ(got[6].text, "two\r\nlines");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(DebugLogTest, TruncatesOnlyFilesAboveTheLimitAtStart)
{
    struct Case {
        std::size_t size;
        bool truncated;
    };
    for (const Case c : {Case{0xFFFFF, false}, Case{0x100000, true}}) {
        SCOPED_TRACE(c.size);
        const std::string old(c.size, 'x');
        testsupport::writeFile(logFile(), old);
        DebugLog log(recordBoxes());
        ASSERT_TRUE(log.Start(programDir()));
        log.Write("Contact::Contact - after start", 3);
        ASSERT_TRUE(log.Stop());

        const std::string now = content();
        if (c.truncated) {
            const auto parsed = testsupport::parseLogEntries(now);
            ASSERT_TRUE(parsed.has_value()) << now.substr(0, 200);
            ASSERT_EQ(parsed->size(), 2u);
            EXPECT_EQ((*parsed)[0].text, "Contact::LogMessageThread - DebugFile truncated");
            EXPECT_EQ((*parsed)[0].level, 3);
            EXPECT_EQ((*parsed)[1].text, "Contact::Contact - after start");
        } else {
            ASSERT_GT(now.size(), old.size());
            EXPECT_EQ(now.compare(0, old.size(), old), 0);
            const auto appended = testsupport::parseLogEntries(now.substr(old.size()));
            ASSERT_TRUE(appended.has_value());
            ASSERT_EQ(appended->size(), 1u);
            EXPECT_EQ((*appended)[0].text, "Contact::Contact - after start");
        }
        std::filesystem::remove(logFile());
    }
}

// A program started while another one writes the log never deletes it, however large: both go
// on writing the one file and no line of either is lost. Once no program holds it, the next
// start begins it anew.
TEST_F(DebugLogTest, ALogAnotherProgramHoldsOpenIsNeverDeletedUnderIt)
{
    DebugLog first(recordBoxes());
    ASSERT_TRUE(first.Start(programDir()));
    first.Write("first line 0", 4);
    // Lines of the running program bring the file above the limit.
    std::string filler;
    std::size_t fillerLines = 0;
    for (; filler.size() <= kTruncateAbove; ++fillerLines)
        filler += formatLineNow(4, "filler " + std::to_string(fillerLines) + std::string(1000, 'f'));
    win::NamedMutex mutex;
    ASSERT_TRUE(mutex.create(kMutexName, false));
    ASSERT_EQ(appendToLogFile(mutex, logFile(), filler), AppendResult::Written);

    DebugLog second(recordBoxes());
    ASSERT_TRUE(second.Start(programDir()));
    for (int i = 1; i <= 3; ++i) {
        first.Write("first line " + std::to_string(i), 4);
        second.Write("second line " + std::to_string(i), 4);
    }
    ASSERT_TRUE(second.Stop());
    first.Write("first line 4", 4);
    ASSERT_TRUE(first.Stop());

    std::vector<std::string> firsts, seconds;
    std::size_t fillers = 0;
    for (const auto& entry : entries()) {
        if (entry.text.rfind("first line ", 0) == 0)
            firsts.push_back(entry.text);
        else if (entry.text.rfind("second line ", 0) == 0)
            seconds.push_back(entry.text);
        else if (entry.text.rfind("filler ", 0) == 0)
            ++fillers;
        else
            ADD_FAILURE() << entry.text;
    }
    EXPECT_GT(content().size(), kTruncateAbove);
    EXPECT_EQ(firsts, (std::vector<std::string>{"first line 0", "first line 1", "first line 2", "first line 3",
                                                "first line 4"}));
    EXPECT_EQ(seconds, (std::vector<std::string>{"second line 1", "second line 2", "second line 3"}));
    EXPECT_EQ(fillers, fillerLines);

    DebugLog next(recordBoxes());
    ASSERT_TRUE(next.Start(programDir()));
    ASSERT_TRUE(next.Stop());
    const auto begun = entries();
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0].text, "Contact::LogMessageThread - DebugFile truncated");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(DebugLogTest, TheLogAndItsFolderGiveOthersNoAccess)
{
    const mode_t oldUmask = ::umask(022);
    const auto modeOf = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777u;
    };
    DebugLog log(recordBoxes());
    const bool started = log.Start(programDir());
    log.Write("Contact::Contact - a line", 3);
    EXPECT_TRUE(log.Stop());
    EXPECT_TRUE(started);
    EXPECT_EQ(modeOf(logDirectory(programDir())), 0700u);
    EXPECT_EQ(modeOf(logFile()), 0600u);

    // A log left readable by an older version is closed to others at the next write.
    ::chmod(logFile().c_str(), 0644);
    win::NamedMutex mutex;
    ASSERT_TRUE(mutex.create(kMutexName, false));
    EXPECT_EQ(appendToLogFile(mutex, logFile(), "line\r\n"), AppendResult::Written);
    EXPECT_EQ(modeOf(logFile()), 0640u);
    ::umask(oldUmask);
}

TEST_F(DebugLogTest, FailedOpenShowsWhyAndDisablesLogging)
{
    // A folder where the file should be cannot be opened for writing.
    std::filesystem::create_directories(logFile());
    DebugLog log(recordBoxes());
    EXPECT_FALSE(log.Start(programDir()));
    EXPECT_EQ(log.Threshold(), -1);
    EXPECT_FALSE(log.Admits(0));
    log.Write("dropped", 0);
    EXPECT_TRUE(log.Stop());

    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "rur.rorov");
    EXPECT_EQ(boxes_[0].text.rfind("Cannot open log file, logging disabled\r\nPossible causes:", 0), 0u);
    EXPECT_NE(boxes_[0].text.find("File: " + logFile() + "\r\n\nMessage from the system: "),
              std::string::npos);
}

TEST_F(DebugLogTest, KeepsTheOrderOfLinesFromEveryThreadAndLosesNone)
{
    DebugLog log(recordBoxes());
    ASSERT_TRUE(log.Start(programDir()));
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i)
                log.Write("thread " + std::to_string(t) + " line " + std::to_string(i), 4);
        });
    }
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(log.Stop());

    std::vector<int> next(kThreads, 0);
    for (const auto& entry : entries()) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(entry.text.c_str(), "thread %d line %d", &t, &i), 2) << entry.text;
        EXPECT_EQ(i, next[t]) << "thread " << t;
        next[t] = i + 1;
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
}

TEST_F(DebugLogTest, LinesOfAnotherProgramNeverMixWithinALine)
{
    DebugLog log(recordBoxes());
    ASSERT_TRUE(log.Start(programDir()));
    std::thread other([this] {
        win::NamedMutex mutex;
        ASSERT_TRUE(mutex.create(kMutexName, false));
        for (int i = 0; i < 200; ++i) {
            const std::string line = formatLineNow(3, "rur.sync - line " + std::to_string(i));
            ASSERT_EQ(appendToLogFile(mutex, logFile(), line), AppendResult::Written);
        }
    });
    for (int i = 0; i < 200; ++i)
        log.Write("Contact::Contact - line " + std::to_string(i), 3);
    other.join();
    ASSERT_TRUE(log.Stop());

    int syncLines = 0, mainLines = 0;
    for (const auto& entry : entries()) {
        if (entry.text.rfind("rur.sync - line ", 0) == 0)
            ++syncLines;
        else if (entry.text.rfind("Contact::Contact - line ", 0) == 0)
            ++mainLines;
        else
            ADD_FAILURE() << "mixed line: " << entry.text;
    }
    EXPECT_EQ(syncLines, 200);
    EXPECT_EQ(mainLines, 200);
}

// Two programs log into one file at once, each through its own buffered log: every line of
// each arrives whole, once, in the order its program wrote it. The second starts while the
// first holds the file (otherwise a first program that already ended could leave a file above
// the limit, which the second would rightly begin anew).
TEST_F(DebugLogTest, TwoProgramsLoggingAtOnceKeepEveryLineWholeAndInOrder)
{
    constexpr int kLines = 20000;
    int start[2];
    int started[2];
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe(started), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(start[1]);
        ::close(started[0]);
        char go = 0;
        DebugLog other({});
        bool ok = ::read(start[0], &go, 1) == 1 && other.Start(programDir());
        ok = ::write(started[1], ok ? "y" : "n", 1) == 1 && ok;
        for (int i = 0; ok && i < kLines; ++i)
            other.Write("program B line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'b'), 4);
        ok = other.Stop() && ok;
        ::_exit(ok ? 0 : 1);
    }
    ::close(start[0]);
    ::close(started[1]);
    DebugLog log(recordBoxes());
    ASSERT_TRUE(log.Start(programDir()));
    ASSERT_EQ(::write(start[1], "x", 1), 1);
    ::close(start[1]);
    char otherStarted = 0;
    ASSERT_EQ(::read(started[0], &otherStarted, 1), 1);
    ::close(started[0]);
    EXPECT_EQ(otherStarted, 'y');
    for (int i = 0; i < kLines; ++i)
        log.Write("program A line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 89), 'a'), 4);
    ASSERT_TRUE(log.Stop());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    int next[2] = {0, 0};
    for (const auto& entry : entries()) {
        char program = 0;
        int i = -1;
        ASSERT_EQ(std::sscanf(entry.text.c_str(), "program %c line %d", &program, &i), 2) << entry.text;
        ASSERT_TRUE(program == 'A' || program == 'B') << entry.text;
        const int p = program - 'A';
        ASSERT_EQ(i, next[p]) << "program " << program;
        EXPECT_EQ(entry.text, "program " + std::string(1, program) + " line " + std::to_string(i) +
                                  std::string(static_cast<std::size_t>(i % (p == 0 ? 89 : 97)), p == 0 ? 'a' : 'b'));
        next[p] = i + 1;
    }
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}

// A program that holds the file longer than a write waits: the shared append of a program that
// writes the file itself gives up, while the buffered log's callers go on at once and its lines
// reach the file in their order once the other program lets go.
TEST_F(DebugLogTest, LinesWaitWhileAnotherProgramHoldsTheFile)
{
    DebugLog log(recordBoxes());
    ASSERT_TRUE(log.Start(programDir()));
    log.Write("before", 3);

    std::promise<void> held;
    std::promise<void> done;
    std::thread holder([&] {
        win::NamedMutex mutex;
        ASSERT_TRUE(mutex.create(kMutexName, false));
        ASSERT_EQ(mutex.wait(win::kInfinite), win::WaitResult::Signaled);
        held.set_value();
        done.get_future().wait();
        mutex.release();
    });
    held.get_future().wait();

    win::NamedMutex mine;
    ASSERT_TRUE(mine.create(kMutexName, false));
    EXPECT_EQ(appendToLogFile(mine, logFile(), "x\r\n", 50), AppendResult::MutexTimeout);
    // Each of these would wait for the other program if a line took the file's mutex.
    for (int i = 0; i < 5; ++i)
        log.Write("while held " + std::to_string(i), 1);
    done.set_value();
    holder.join();
    log.Write("after", 1);
    ASSERT_TRUE(log.Stop());

    std::vector<std::string> texts;
    for (const auto& entry : entries())
        texts.push_back(entry.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"before", "while held 0", "while held 1", "while held 2",
                                               "while held 3", "while held 4", "after"}));
}

namespace {

// The file's bytes with the stamp of each line ("20240307 09:05:04:007") masked, the lines
// found by the lengths of the texts expected in it; empty when a stamp is not in its format.
std::string maskedStamps(const std::string& content, const std::vector<std::string>& expectedLines)
{
    constexpr std::string_view kStampFormat = "dddddddd dd:dd:dd:ddd";
    std::string masked = content;
    std::size_t at = 0;
    for (const std::string& line : expectedLines) {
        if (at + line.size() > masked.size())
            return {};
        for (std::size_t i = 0; i < kStampFormat.size(); ++i) {
            char& c = masked[at + i];
            if (kStampFormat[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != kStampFormat[i])
                return {};
            c = kStampFormat[i];
        }
        at += line.size();
    }
    return masked;
}

}  // namespace

// A fixed run of lines, short ones and ones at, across and far beyond the edge of a block of the
// queue, from two threads in turn: the file holds exactly these lines, byte for byte but the
// stamps, in their order.
TEST_F(DebugLogTest, AFixedRunOfLinesOfEveryLengthIsWrittenByteForByte)
{
    const std::size_t lengths[] = {1, 148, 1053, 65536 - 30, 65536 - 29, 65536, 70000, 3 * 65536 + 5, 9, 200000, 2};
    std::vector<std::string> texts;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        std::string text = "line " + std::to_string(i) + " ";
        for (char c = 'a'; text.size() < lengths[i]; c = c == 'z' ? 'a' : c + 1)
            text += c;
        text.resize(lengths[i]);
        expected.push_back("dddddddd dd:dd:dd:ddd - " + std::to_string(i % 6) + " - " + text + "\r\n");
        texts.push_back(std::move(text));
    }
    DebugLog log(recordBoxes());
    ASSERT_TRUE(log.Start(programDir()));
    for (int round = 0; round < 2; ++round) {  // the second round into the blocks of the first
        std::thread([&] {
            for (std::size_t i = 0; i < texts.size(); i += 2)
                log.Write(texts[i], static_cast<int>(i % 6));
        }).join();
        for (std::size_t i = 1; i < texts.size(); i += 2)
            log.Write(texts[i], static_cast<int>(i % 6));
    }
    ASSERT_TRUE(log.Stop());

    std::vector<std::string> order;
    std::string want;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < texts.size(); i += 2)
            order.push_back(expected[i]);
        for (std::size_t i = 1; i < texts.size(); i += 2)
            order.push_back(expected[i]);
    }
    for (const std::string& line : order)
        want += line;
    const std::string got = maskedStamps(content(), order);
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "the file differs from the lines written";
    EXPECT_TRUE(boxes_.empty());
}
