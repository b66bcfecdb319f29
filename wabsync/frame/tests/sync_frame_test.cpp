// Tests of rur.wabsync's frame over a fake engine: the arguments, the command loop's commands,
// publishing the engine's progress into the block only on change, and "/runonce".
#include "wabsync/frame/sync_frame.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace wabsync;

// Stands in for the sync engine: it notes the calls the frame makes in their order and reports
// whatever the test assigned to its fields, so a test moves the progress along by hand.
class FakeEngine final : public SyncControl {
public:
    void StartSync(const std::string& userName) override { calls.push_back("start " + userName); }
    void StopSync() override { calls.push_back("stop"); }
    std::int32_t GetSyncStatus() const override { return status; }
    std::int32_t GetSyncTotal() const override { return total; }
    std::int32_t GetSyncCurrent() const override { return current; }
    std::string GetSyncMessageKey() const override { return key; }

    std::vector<std::string> calls;
    std::int32_t status = 1;
    std::int32_t total = 0;
    std::int32_t current = 0;
    std::string key = "wabsync_lm_notinit";
};

class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before anything is opened, because the shared objects depend on this folder; the
        // temporary one keeps a test's block and events apart from others.
        setenv("RUR_RUNTIME_DIR", dir_.path().c_str(), 1);
        ASSERT_TRUE(main_.open());
        ASSERT_TRUE(openSignalEvent(command_, kCommandEventName));
        ASSERT_TRUE(openSignalEvent(status_, kStatusEventName));
        ASSERT_TRUE(frame_.OpenSharedObjects());
        // Uses up what opening may have signalled, so a later check sees only what the test itself
        // caused.
        drainStatus();
    }
    void TearDown() override { unsetenv("RUR_RUNTIME_DIR"); }
    void drainStatus()
    {
        // The loop ends because a successful wait takes the signal; a zero limit makes it return
        // at once when there is none.
        while (status_.wait(0) == win::WaitResult::Signaled) {
        }
    }
    // Asking takes the signal too, so a second call after one change gives false.
    bool statusSignalled() { return status_.wait(0) == win::WaitResult::Signaled; }

    testsupport::TempDir dir_;
    SharedBlockAccess main_;  // the main program's side
    win::NamedEvent command_;
    win::NamedEvent status_;
    FakeEngine engine_;
    std::vector<std::string> logLines_;
    std::vector<std::string> echoed_;
    // Declared last, so it is built after the engine and the vectors it refers to and destroyed
    // before them. Log lines are kept as level, blank, text, which the expectations below rely on.
    SyncFrame frame_{engine_, [this](std::string_view t, int level) { logLines_.push_back(std::to_string(level) + " " + std::string(t)); },
                     [this](std::string_view line) { echoed_.emplace_back(line); }};
};

TEST_F(Frame, UserArgumentStartsASyncForTheTrimmedName)
{
    // Upper case still matches, "other" has no effect, and only the outer blanks go: the one
    // inside "anna maria" stays.
    frame_.ParseArguments({"/RUNONCE", "other", "/U:  anna maria  "});
    EXPECT_TRUE(frame_.runOnce());
    EXPECT_EQ(main_.read().command(), 1);
    // The test never sets the command event here, so the wait returns only because parsing the
    // arguments signalled it.
    EXPECT_EQ(frame_.WaitForCommand(), 1);
    EXPECT_EQ(main_.read().command(), 0) << "the command is taken out of the block";
    EXPECT_EQ(main_.read().userName(), "anna maria");
    EXPECT_EQ(frame_.image().userName(), "anna maria");
    EXPECT_FALSE(frame_.ExecuteCommand(1));
    EXPECT_EQ(engine_.calls, std::vector<std::string>{"start anna maria"});
}

TEST_F(Frame, CommandsActOnTheEngine)
{
    struct Case {
        std::int32_t command;
        bool terminates;
        std::vector<std::string> calls;
    };
    // 3 is a stop followed by a start, in that order; 7 is no known command, so it is logged and
    // the engine is left alone; only 4 ends the loop, after stopping the engine.
    const Case cases[] = {
        {0, false, {}},
        {1, false, {"start bernd"}},
        {2, false, {"stop"}},
        {3, false, {"stop", "start bernd"}},
        {7, false, {}},
        {4, true, {"stop"}},
    };
    for (const Case& c : cases) {
        engine_.calls.clear();
        // The block is written before the event is set, since the frame reads the command once it
        // is woken.
        ASSERT_TRUE(main_.writeCommand(c.command, std::string("bernd")));
        command_.set();
        EXPECT_EQ(frame_.WaitForCommand(), c.command);
        EXPECT_EQ(frame_.ExecuteCommand(c.command), c.terminates);
        EXPECT_EQ(engine_.calls, c.calls) << c.command;
    }
    EXPECT_NE(std::find(logLines_.begin(), logLines_.end(), "1 ExecuteCommand - invalid command"), logLines_.end());
    EXPECT_NE(std::find(logLines_.begin(), logLines_.end(), "4 ExecuteCommand - terminate command received"), logLines_.end());
}

TEST_F(Frame, ProgressIsPublishedOnlyWhenItChanges)
{
    engine_.status = 9;
    engine_.total = 100;
    engine_.current = 40;
    engine_.key = "wabsync_lm_writechanges";
    frame_.PublishEngineState();
    EXPECT_TRUE(statusSignalled());
    const WabSyncSharedBlock seen = main_.read();
    EXPECT_EQ(seen.status(), 9);
    EXPECT_EQ(seen.stepTotal(), 100);
    EXPECT_EQ(seen.stepDone(), 40);
    EXPECT_EQ(seen.messageKey(), "wabsync_lm_writechanges");
    EXPECT_EQ(echoed_.back(), "wabsync_lm_writechanges\r\n");

    // The first publish changed several values, so signals may be left beyond the one already
    // taken.
    drainStatus();
    const std::size_t echoes = echoed_.size();
    frame_.PublishEngineState();
    EXPECT_FALSE(statusSignalled()) << "nothing changed";
    EXPECT_EQ(echoed_.size(), echoes) << "the same key is not published again";

    // A single changed number is enough for a new signal, even with status and key as before.
    engine_.total = 120;
    frame_.PublishEngineState();
    EXPECT_TRUE(statusSignalled());
    EXPECT_EQ(main_.read().stepTotal(), 120);
}

TEST_F(Frame, RunOnceTerminatesWhenTheRunEnds)
{
    // With "/runonce" a failed run (12) ends the program just as a completed one (11) does.
    for (const std::int32_t end : {11, 12}) {
        frame_.ParseArguments({"/runonce"});
        engine_.status = 9;
        frame_.PublishEngineState();
        // While the status is 9 the frame must not have sent itself a command.
        EXPECT_EQ(command_.wait(0), win::WaitResult::Timeout);
        engine_.status = end;
        frame_.PublishEngineState();
        EXPECT_EQ(main_.read().command(), 4);
        // Takes the command out and uses up its event, so the next pass starts without a signal
        // and its timeout check can hold.
        EXPECT_EQ(frame_.WaitForCommand(), 4);
        EXPECT_TRUE(frame_.ExecuteCommand(4));
    }
}

}  // namespace
