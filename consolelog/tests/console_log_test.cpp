// The console log: which lines are written and in which format, the truncation of an oversized
// file at start, a file that cannot be opened, and lines queued before the writer opened the
// file or right before the end.
#include "consolelog/console_log.h"

#include "base/debuglog/debug_log_file.h"
#include "base/debuglog/debug_log_line.h"
#include "base/testsupport/log_entries.h"
#include "base/testsupport/temp_dir.h"
#include "platform/win/named_mutex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <future>
#include <string>
#include <unistd.h>
#include <vector>

using consolelog::ConsoleLog;

namespace {

// Runs the real log, writer thread included, against files in a temporary folder and compares what
// ends up on disk. The fixture supplies the paths, a callback that collects message boxes, and a
// reader that turns a log file back into short "level text" strings. A test calls Init, queues
// lines, and calls Exit before it looks at the file or the boxes, since the writer reports its end
// only after it has closed the file.
struct Box {
    std::string caption;
    std::string text;
};

class ConsoleLogTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::useSystemFolders(dir_); }

    // Must end in '/', because the log joins it to the logs folder and the file name by plain
    // concatenation.
    std::string programDir() const { return dir_.path() + "program/"; }
    std::string logFile(const std::string& name = "rur.filesec") const
    {
        return programDir() + "logs/" + name + ".LOG";
    }
    // The callback can run on the writer thread, and boxes_ has no lock. Read boxes_ only after
    // Exit has returned true: the writer marks its end after its last box, under the mutex Exit
    // waits on.
    ConsoleLog::MessageBox recordBoxes()
    {
        return [this](const std::string& caption, const std::string& text) { boxes_.push_back({caption, text}); };
    }
    // An entry of level 4 with the text "trace line" becomes "4 trace line". Content that does not
    // parse fails the test here and yields an empty list, so callers check the size before they
    // index.
    std::vector<std::string> texts(const std::string& file) const
    {
        const std::string content = testsupport::readFile(file);
        const auto entries = testsupport::parseLogEntries(content);
        EXPECT_TRUE(entries.has_value()) << "not in the line format:\n" << content;
        std::vector<std::string> out;
        for (const auto& entry : entries.value_or(std::vector<testsupport::LogEntry>{}))
            out.push_back(std::to_string(entry.level) + " " + entry.text);
        return out;
    }

    testsupport::TempDir dir_;
    std::vector<Box> boxes_;
};

TEST_F(ConsoleLogTest, WritesLevelsUpToFourInTheDebugLogFormatUnderTheProgramsName)
{
    ConsoleLog log(programDir(), recordBoxes());
    log.Init("rur.filesec");
    log.Message("trace line", 4);
    // The threshold starts at 4 and only levels above it are dropped: 4 > 4 is false, so the line
    // before is kept, while 5 > 4 drops this one.
    log.Message("level five", 5);
    // Level 1 would pass; the empty text alone keeps this line out.
    log.Message("", 1);
    log.Message("first\r\nsecond", 1);
    ASSERT_TRUE(log.Exit());
    EXPECT_EQ(log.FileName(), logFile());
    EXPECT_EQ(texts(logFile()),
              (std::vector<std::string>{"4 trace line", "1 first\r\nsecond", "3 LogExit - terminating"}));
    // Exit has set the stopped flag, so the line is dropped before it reaches the queue and the
    // count stays at 3.
    log.Message("after the end", 1);
    EXPECT_EQ(texts(logFile()).size(), 3u);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ConsoleLogTest, WithoutANameTheLogIsUnnamed)
{
    ConsoleLog log(programDir(), recordBoxes());
    log.Init("");
    log.Message("x", 2);
    ASSERT_TRUE(log.Exit());
    EXPECT_EQ(texts(logFile("unnamed")), (std::vector<std::string>{"2 x", "3 LogExit - terminating"}));
}

TEST_F(ConsoleLogTest, AFileOfOneMebibyteIsBegunAnewOneByteLessIsAppendedTo)
{
    // The writer passes 1048575 as the size limit for deletion, so 1048576 bytes lead to a new
    // file and 1048575 bytes are kept.
    for (const std::uint64_t size : {consolelog::kTruncateAt, consolelog::kTruncateAt - 1}) {
        SCOPED_TRACE(size);
        testsupport::writeFile(logFile(), std::string(size, 'x'));
        ConsoleLog log(programDir(), recordBoxes());
        std::promise<void> queued;
        std::shared_future<void> go = queued.get_future().share();
        // Holds the writer just before it opens the file. The hook has to be set before Init,
        // which starts the thread that reads it, and std::function needs a copyable callable,
        // hence the shared future.
        log.SetBeforeOpen([go] { go.wait(); });
        log.Init("rur.filesec");
        // Queued while the writer has not opened the file yet.
        for (int i = 0; i < 50; ++i)
            log.Message("line " + std::to_string(i), 3);
        // Has to precede Exit, which would otherwise wait out its ten seconds for a blocked writer
        // and return false.
        queued.set_value();
        ASSERT_TRUE(log.Exit());

        std::string content = testsupport::readFile(logFile());
        // The old x bytes are not in the line format, so they are checked, cut off and the rest
        // written back before texts() parses the file.
        if (size == consolelog::kTruncateAt - 1) {
            ASSERT_EQ(content.substr(0, size), std::string(size, 'x'));
            content.erase(0, size);
            testsupport::writeFile(logFile(), content);
        }
        auto lines = texts(logFile());
        // 50 queued lines plus the end line make 51; the truncation line makes it 52.
        ASSERT_EQ(lines.size(), size == consolelog::kTruncateAt ? 52u : 51u);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(lines[static_cast<std::size_t>(i)], "3 line " + std::to_string(i));
        // The end line is queued by Exit, the truncation line by the writer: either may be first.
        std::vector<std::string> rest(lines.begin() + 50, lines.end());
        std::sort(rest.begin(), rest.end());
        if (size == consolelog::kTruncateAt) {
            EXPECT_EQ(rest, (std::vector<std::string>{"3 LogExit - terminating",
                                                      "3 LogMessageThread - DebugFile truncated"}));
        } else {
            EXPECT_EQ(rest, (std::vector<std::string>{"3 LogExit - terminating"}));
        }
        std::filesystem::remove(logFile());
    }
}

// Another instance of the program holds its log open: however large the file, this one keeps
// it and both write their lines into it.
TEST_F(ConsoleLogTest, AnOversizedFileAnotherInstanceHoldsOpenIsKeptAndSharedByBoth)
{
    const std::string old(consolelog::kTruncateAt, 'x');
    testsupport::writeFile(logFile(), old);
    // The test plays the other instance: it takes the mutex of the same name and opens the file
    // under it, as the writer does. It must release the mutex before Init, because the log waits
    // for it without a time limit.
    win::NamedMutex mutex;
    ASSERT_TRUE(mutex.create("rur.filesec_Mutex", false));
    ASSERT_EQ(mutex.wait(0), win::WaitResult::Signaled);
    const int other = debuglog::openHeldLogFile(logFile());
    mutex.release();
    ASSERT_GE(other, 0);

    ConsoleLog log(programDir(), recordBoxes());
    log.Init("rur.filesec");
    log.Message("line of this one", 3);
    ASSERT_TRUE(log.Exit());
    // Written after Exit, so this line is certain to come last in the file.
    ASSERT_TRUE(debuglog::writeAtEnd(other, debuglog::formatLineNow(3, "line of the other")));
    ::close(other);

    std::string content = testsupport::readFile(logFile());
    ASSERT_EQ(content.substr(0, old.size()), old);
    testsupport::writeFile(logFile(), content.substr(old.size()));
    EXPECT_EQ(texts(logFile()), (std::vector<std::string>{"3 line of this one", "3 LogExit - terminating",
                                                          "3 line of the other"}));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ConsoleLogTest, AFileThatCannotBeOpenedIsReportedOnceAndDisablesTheLog)
{
    // A folder in the file's place: refused to everyone, root included.
    std::filesystem::create_directories(logFile());
    ConsoleLog log(programDir(), recordBoxes());
    log.Init("rur.filesec");
    log.Message("lost", 1);
    // True even without a file: the writer marks its end whether or not the open succeeded.
    ASSERT_TRUE(log.Exit());
    // At -1 the levels 0 to 4 all lie above the threshold, so later lines are dropped.
    EXPECT_EQ(log.Threshold(), -1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "rur.filesec");
    EXPECT_NE(boxes_[0].text.find("Cannot open log file, logging disabled"), std::string::npos);
    EXPECT_NE(boxes_[0].text.find("File: " + logFile()), std::string::npos);
    EXPECT_NE(boxes_[0].text.find("\r\n\nMessage from the system: Is a directory"), std::string::npos) << boxes_[0].text;
    EXPECT_TRUE(std::filesystem::is_directory(logFile()));

    // rur.wabsync's box always carries the system's part in its own words.
    boxes_.clear();
    std::filesystem::create_directories(logFile("rur.wabsync"));
    ConsoleLog wab(programDir(), recordBoxes());
    wab.Init("rur.wabsync");
    ASSERT_TRUE(wab.Exit());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "rur.wabsync");
    // This name takes its own branch, worded "Message from system" after a single line break,
    // where the others say "Message from the system" after a blank line.
    EXPECT_NE(boxes_[0].text.find("\r\nMessage from system: Is a directory"), std::string::npos) << boxes_[0].text;
}

TEST_F(ConsoleLogTest, TheErrorTextNamesTheLastErrorOrSaysThereIsNone)
{
    // The function reads errno first, so it is set directly before the call, with nothing in
    // between that could change it.
    errno = ENOENT;
    EXPECT_EQ(consolelog::GetWindowsErrorText(), "No such file or directory");
    errno = 0;
    EXPECT_EQ(consolelog::GetWindowsErrorText(), "failed to retrieve windows error message");
}

}  // namespace
