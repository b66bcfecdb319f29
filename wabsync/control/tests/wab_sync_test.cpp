// The sync control against fake rur.wabsync programs that speak through the real shared block
// and events: start and status copy, the end reports, the restart and close questions, stop,
// delete-all over a program that ignores the terminate command, the automatic mode on a manual
// clock (also after another user logged on), the user name rules, the settings and the end of
// the control.
#include "wabsync/control/tests/wab_sync_fixture.h"

#include "wabsync/protocol/shared_objects.h"

namespace wabsynctest {
namespace {

// Drives a real control against program threads that share its block and events. A call on the
// control goes through the launcher to a new fake program, which records the command; the test
// then publishes statuses in the program's place and checks the control's copy and the boxes
// collected by the hooks. Answers must be queued before the call that asks, since the question
// hook answers at once and says No when the queue is empty. Commands, status changes and boxes can
// arrive on other threads, so the tests wait for them before they look.
constexpr int kStart = 1, kStop = 2, kTerminate = 4;
constexpr int kYes = 6, kNo = 7;

TEST_F(WabSyncTest, WithoutAProcessTheCopyReadsNotRunning)
{
    // Make only builds the control in manual mode; no program is launched, so the values below
    // come from the control alone.
    Make();
    EXPECT_EQ(sync_->GetStatus(), WabSync::kStatusNotRunning);
    EXPECT_EQ(sync_->GetStepTotal(), 0);
    EXPECT_EQ(sync_->GetStepDone(), 0);
    EXPECT_EQ(sync_->GetLastMessage(), "");
    EXPECT_FALSE(sync_->GetIsSynchronizing());
    EXPECT_FALSE(sync_->QueryClose());
    EXPECT_EQ(launcher_.Started(), 0u);
}

TEST_F(WabSyncTest, AUserRunStartsTheProgramAndItsStatusReachesTheCopy)
{
    Make();
    std::shared_ptr<FakeProgram> program = StartByUser();
    // The launcher's Program gives null for an index it has not started, so the pointer is checked
    // before use.
    ASSERT_TRUE(program);
    EXPECT_FALSE(program->idlePriority());
    const std::vector<ReceivedCommand> commands = program->Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, kStart);
    EXPECT_EQ(commands[0].userName, "anna");

    Publish(*program, 8, 200, 50, "wabsync_lm_readingqortarvo");
    EXPECT_EQ(sync_->GetLastMessage(), "<wabsync_lm_readingqortarvo>");
    // Nothing is published between the two reads, so the changed text proves that the key is kept
    // and looked up at each call, not translated when the status arrives.
    english_ = true;  // the program switched its language: the message follows
    EXPECT_EQ(sync_->GetLastMessage(), "<en:wabsync_lm_readingqortarvo>");
    english_ = false;
    EXPECT_TRUE(sync_->GetIsSynchronizing());
    EXPECT_TRUE(Posted().empty());

    Publish(*program, 11);
    // Publish returns as soon as the copy shows status 11. The box is posted separately and may
    // come later, hence the second wait.
    ASSERT_TRUE(WaitPosted(1));
    const Box box = Posted()[0];
    EXPECT_EQ(box.caption, "<wabsync_caption>");
    EXPECT_EQ(box.text, "<wabsync_synccomplete_ok>");
    EXPECT_EQ(box.flags, kWabSyncBoxIconInformation);
    EXPECT_EQ(sync_->GetLastMessage(), "") << "an empty key empties the last message";
    EXPECT_FALSE(sync_->GetIsSynchronizing());
    EXPECT_FALSE(sync_->QueryClose()) << "the reported run no longer asks";
    EXPECT_FALSE(program->Ended()) << "the program stays, idle, until the next start";
}

TEST_F(WabSyncTest, AFailedUserRunIsReportedOnceWithTheErrorIcon)
{
    Make();
    std::shared_ptr<FakeProgram> program = StartByUser();
    Publish(*program, 4);
    // The message key belongs to the last message only; the box below carries the general failure
    // text.
    Publish(*program, 12, 0, 0, "wabsync_lm_dbopenfailed");
    ASSERT_TRUE(WaitPosted(1));
    EXPECT_EQ(Posted()[0].text, "<wabsync_synccomplete_failed>");
    EXPECT_EQ(Posted()[0].flags, kWabSyncBoxIconError);
    // A later change of the same process reports nothing more.
    Publish(*program, 1);
    EXPECT_EQ(Posted().size(), 1u);
}

TEST_F(WabSyncTest, DeactivatedModeRefusesStartAndDeleteAllWithoutStartingAnything)
{
    SetMode(kWabSyncDeactivated);
    Make();
    EXPECT_FALSE(sync_->Start(true, true, false));
    EXPECT_FALSE(sync_->DeleteAll());
    // Read without waiting: both refusals must have posted their box by the time the calls return.
    ASSERT_EQ(Posted().size(), 2u);
    for (const Box& box : Posted()) {
        EXPECT_EQ(box.text, "<wabsync_nosync>");
        EXPECT_EQ(box.flags, kWabSyncBoxIconError);
    }
    EXPECT_EQ(launcher_.Started(), 0u);
}

TEST_F(WabSyncTest, TheRestartQuestionKeepsOrReplacesTheRunningProgram)
{
    Make();
    std::shared_ptr<FakeProgram> first = StartByUser();
    Publish(*first, 4);

    answers_ = {kNo};
    EXPECT_FALSE(sync_->Start(true, true, false));
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0].text, "<wabsync_queryrestart>");
    EXPECT_EQ(questions_[0].flags, kWabSyncBoxIconWarning | kWabSyncBoxYesNo);
    EXPECT_EQ(launcher_.Started(), 1u);
    // One command is the start from StartByUser; a second would mean that the refused restart had
    // still disturbed the running program.
    EXPECT_EQ(first->Commands().size(), 1u) << "No sends nothing";
    EXPECT_TRUE(Logged("WabSync::Start - user aborted start,sync already running"));

    answers_ = {kYes};
    // Index 1 is the second program launched. StartByUser returns once that one has taken its
    // first command, so it can be read below without another wait.
    std::shared_ptr<FakeProgram> second = StartByUser(1);
    ASSERT_TRUE(first->WaitEnded());
    // A fake that obeys terminate lets the control's wait succeed, so the control has no reason to
    // kill it.
    EXPECT_FALSE(first->Killed());
    EXPECT_EQ(first->Commands().back().command, kTerminate);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Commands()[0].command, kStart);
    // The new program found the status part cleared and published idle.
    EXPECT_TRUE(watch_.WaitUntil([&] { return sync_->GetStatus() == 1; }));
}

// Start pressed as a run ends: the restart question is open when the end arrives. One box at a
// time: the end box waits for the answer. No keeps the run, which has ended, so its end box
// follows; Yes starts a new run, which replaces the ended one and its report.
TEST_F(WabSyncTest, ARunThatEndsWhileTheRestartQuestionIsOpenIsToldAfterTheAnswer)
{
    for (const int answer : {kNo, kYes}) {
        SCOPED_TRACE(answer == kYes ? "Yes" : "No");
        questions_.clear();
        posted_.clear();
        Make();
        // The launcher keeps the programs of earlier rounds, so indexes count on from here: the No
        // round uses program 0, the Yes round programs 1 and 2.
        const std::size_t before = launcher_.Started();
        std::shared_ptr<FakeProgram> running = StartByUser(before);
        Publish(*running, 4);
        // Any value but 0 would do: if the hook below did not run, the check for 0 boxes would
        // fail instead of passing by accident.
        std::size_t postedWhileAsked = 99;
        // Runs once inside the question hook, on the thread that called Start, after the hook has
        // released the fixture's mutex; Posted locks that mutex again. Publish waits for the copy,
        // so the end has reached the control before the answer is given.
        whileAsked_ = [&] {
            Publish(*running, 11);  // the run ends under the open question
            postedWhileAsked = Posted().size();
        };
        answers_ = {answer};
        EXPECT_EQ(sync_->Start(true, true, false), answer == kYes);
        ASSERT_EQ(questions_.size(), 1u);
        EXPECT_EQ(questions_[0].text, "<wabsync_queryrestart>");
        EXPECT_EQ(postedWhileAsked, 0u) << "no box over the open question";
        if (answer == kNo) {
            ASSERT_EQ(Posted().size(), 1u) << "the end box follows the answer";
            EXPECT_EQ(Posted()[0].text, "<wabsync_synccomplete_ok>");
            EXPECT_EQ(launcher_.Started(), before + 1);
        } else {
            EXPECT_TRUE(Posted().empty()) << "the new run replaces the ended one's report";
            ASSERT_TRUE(launcher_.WaitStarted(before + 2));
            std::shared_ptr<FakeProgram> next = launcher_.Program(before + 1);
            ASSERT_TRUE(next && next->WaitCommands(1));
            EXPECT_EQ(next->Commands()[0].command, kStart);
            Publish(*next, 11);
            ASSERT_TRUE(WaitPosted(1));
            EXPECT_EQ(Posted().size(), 1u) << "one end box: the new run's";
        }
        // The old control must be gone before the next Make: assigning to sync_ builds the new one
        // first and destroys the old one afterwards, so two controls would share one block and its
        // events for a while.
        sync_.reset();
    }
}

TEST_F(WabSyncTest, AFinishedRunIsReplacedWithoutTheRestartQuestion)
{
    for (const int end : {11, 12}) {
        SCOPED_TRACE(end);
        questions_.clear();
        posted_.clear();
        Make();
        // Each round launches two programs, so this is 0 in the first round and 2 in the second.
        const std::size_t before = launcher_.Started();
        std::shared_ptr<FakeProgram> finished = StartByUser(before);
        Publish(*finished, end);
        ASSERT_TRUE(WaitPosted(1));
        // A question here would be answered No and start nothing.
        answers_ = {kNo};
        std::shared_ptr<FakeProgram> next = StartByUser(before + 1);
        EXPECT_TRUE(questions_.empty());
        ASSERT_TRUE(finished->WaitEnded());
        ASSERT_TRUE(next);
        EXPECT_EQ(next->Commands()[0].command, kStart);
        answers_.clear();
        sync_.reset();
    }
}

TEST_F(WabSyncTest, StopSendsTheStopCommandAndTheEndOfTheRunIsNotReported)
{
    Make();
    std::shared_ptr<FakeProgram> program = StartByUser();
    Publish(*program, 9, 10, 3);
    sync_->Stop();
    // Stop does not wait for the program to take the command. The count includes the start, which
    // StartByUser has already seen taken, so the stop stands at index 1.
    ASSERT_TRUE(program->WaitCommands(2));
    EXPECT_EQ(program->Commands()[1].command, kStop);
    EXPECT_EQ(program->Commands()[1].userName, "anna");
    // The fake only records the stop, so the test publishes the failed end itself. The same status
    // 12 brings an error box when the user did not stop the run.
    Publish(*program, 12, 0, 0, "wabsync_lm_syncaborted");
    EXPECT_EQ(sync_->GetLastMessage(), "<wabsync_lm_syncaborted>");
    EXPECT_TRUE(Posted().empty());
    EXPECT_FALSE(program->Ended());
}

TEST_F(WabSyncTest, TheCloseQuestionIsAskedOnlyForARunningRunOfTheUser)
{
    Make();
    std::shared_ptr<FakeProgram> program = StartByUser();
    EXPECT_FALSE(sync_->QueryClose()) << "idle: no run in progress";
    Publish(*program, 6);
    // Answers are taken from the front, one for each question. QueryClose returns true when the
    // window must stay open, so No gives true and Yes gives false.
    answers_ = {kNo, kYes};
    EXPECT_TRUE(sync_->QueryClose()) << "No keeps the main window open";
    EXPECT_FALSE(sync_->QueryClose()) << "Yes closes";
    // Two questions for three calls: the call made while the program was idle asked nothing.
    ASSERT_EQ(questions_.size(), 2u);
    EXPECT_EQ(questions_[0].text, "<wabsync_queryclose>");
    EXPECT_EQ(questions_[0].flags, kWabSyncBoxYesNo);
}

TEST_F(WabSyncTest, DeleteAllEndsAnAutomaticRunThatIgnoresTerminateAndRunsForDeleteAll)
{
    struct Case {
        int end;
        const char* text;
        unsigned flags;
    } cases[] = {
        {11, "<wabsync_syncdelete_ok>", kWabSyncBoxIconInformation},
        {12, "<wabsync_syncdelete_failed>", kWabSyncBoxIconError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        posted_.clear();
        questions_.clear();
        // Each fake copies this flag when it is launched. Clearing it before DeleteAll therefore
        // leaves the running program deaf to terminate, while the one launched next obeys.
        launcher_.ignoreTerminate = true;
        Make();
        const std::size_t before = launcher_.Started();
        // A run nobody asked for: no report, no questions.
        ASSERT_TRUE(sync_->Start(false, false, true));
        ASSERT_TRUE(launcher_.WaitStarted(before + 1));
        std::shared_ptr<FakeProgram> automatic = launcher_.Program(before);
        ASSERT_TRUE(automatic->WaitCommands(1));
        Publish(*automatic, 9);
        EXPECT_FALSE(sync_->QueryClose()) << "an automatic run never asks";

        launcher_.ignoreTerminate = false;
        ASSERT_TRUE(sync_->DeleteAll());
        EXPECT_TRUE(questions_.empty());
        // No wait is needed: the fake records terminate but goes on, its wait reports that it has
        // not ended, and the kill that follows joins its thread before DeleteAll launches the next
        // program.
        EXPECT_TRUE(automatic->Ended());
        EXPECT_TRUE(automatic->Killed());
        EXPECT_EQ(automatic->Commands().back().command, kTerminate);
        EXPECT_TRUE(Logged("WabSync::TerminateWabSync - process did not end, process killed"));
        ASSERT_TRUE(launcher_.WaitStarted(before + 2));
        std::shared_ptr<FakeProgram> deleting = launcher_.Program(before + 1);
        ASSERT_TRUE(deleting->WaitCommands(1));
        // The program learns of a delete-all through the user name field of its command, not
        // through the login name.
        EXPECT_EQ(deleting->Commands()[0].userName, "DeleteAll");
        EXPECT_FALSE(deleting->idlePriority());
        Publish(*deleting, 6);
        Publish(*deleting, c.end);
        ASSERT_TRUE(WaitPosted(1));
        EXPECT_EQ(Posted()[0].text, c.text);
        EXPECT_EQ(Posted()[0].flags, c.flags);
        EXPECT_EQ(sync_->GetUserName(), "anna") << "the delete-all flag ends with the report";
        sync_.reset();
        EXPECT_TRUE(deleting->Ended());
    }
}

TEST_F(WabSyncTest, AFailedStartIsLoggedAndShownOnlyForARunTheUserAskedFor)
{
    // The launcher now returns no process and an error text, so no fake program exists in this
    // test.
    launcher_.failStarts = true;
    Make();
    EXPECT_FALSE(sync_->Start(false, false, true));
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(sync_->Start(true, true, false));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "<wabsync_failstartprocess>");
    EXPECT_FALSE(sync_->DeleteAll());
    // The second box comes from DeleteAll, which counts as asked for by the user.
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_EQ(sync_->GetUserName(), "anna") << "a delete-all that never started leaves no flag";
    // The leading 1 is the log level, which the fixture's log hook puts before each line.
    EXPECT_TRUE(Logged("1 WabSync::Start - StartProcess failed"));
    EXPECT_EQ(sync_->GetStatus(), WabSync::kStatusNotRunning);
}

TEST_F(WabSyncTest, AutomaticModeStartsAfterItsDelayAndThenHourly)
{
    SetMode(kWabSyncAutomatic);
    // The last run ended 30 seconds ago: the first run is due more than three minutes after it.
    settings().setText("WabSync_LastUpload", win::oleDateText(ClockDate() - 30.0 / 86400.0));
    Make();
    // The stored time is 30 seconds old at the start, so the checks find it 90 and then 150
    // seconds old, both under three minutes. The third check finds 210 seconds and starts the run.
    for (int minute = 1; minute <= 2; ++minute) {
        Tick(std::chrono::seconds(60));
        EXPECT_EQ(launcher_.Started(), 0u) << "minute " << minute;
    }
    Tick(std::chrono::seconds(60));
    ASSERT_EQ(launcher_.Started(), 1u);
    std::shared_ptr<FakeProgram> first = launcher_.Program(0);
    EXPECT_TRUE(first->idlePriority());
    ASSERT_TRUE(first->WaitCommands(1));
    EXPECT_EQ(first->Commands()[0].command, kStart);

    // While it runs no due test is made; its end is not reported.
    Publish(*first, 9);
    Tick(std::chrono::minutes(2));
    EXPECT_EQ(launcher_.Started(), 1u);
    Publish(*first, 11);
    // The fake stores no end time, so the test writes it in its place. The hour counts from here:
    // the check after 59 minutes starts nothing, the one at 61 minutes does.
    settings().setText("WabSync_LastUpload", win::oleDateText(ClockDate()));
    EXPECT_TRUE(Posted().empty());

    // From now on an hour after the last completed run.
    Tick(std::chrono::minutes(59));
    EXPECT_EQ(launcher_.Started(), 1u);
    Tick(std::chrono::minutes(2));
    ASSERT_EQ(launcher_.Started(), 2u);
    ASSERT_TRUE(first->WaitEnded()) << "the idle program of the earlier run was ended";
    EXPECT_FALSE(first->Killed());
    EXPECT_TRUE(launcher_.Program(1)->idlePriority());
}

TEST_F(WabSyncTest, AFailedAutomaticRunIsRetriedAtEveryCheckOnceTheIntervalHasPassed)
{
    SetMode(kWabSyncAutomatic);
    Make();
    Tick(std::chrono::seconds(60));
    ASSERT_EQ(launcher_.Started(), 1u) << "no run so far: due at the first check";
    std::shared_ptr<FakeProgram> first = launcher_.Program(0);
    // No last run is stored and a failed end stores none, so the next check finds a run due again.
    // Publish waits for the copy, so that check no longer sees a run in progress.
    Publish(*first, 12);
    Tick(std::chrono::seconds(60));
    ASSERT_EQ(launcher_.Started(), 2u);
}

TEST_F(WabSyncTest, AfterAnotherLogOnTheLastRunIsReadWhereTheProgramStoredIt)
{
    // The mode stays in the settings key of the user who started the main program.
    SetMode(kWabSyncAutomatic);
    Make();
    sync_->SetLogin("bert", false);
    Tick(std::chrono::seconds(60));
    ASSERT_EQ(launcher_.Started(), 1u) << "no run for bert so far";
    std::shared_ptr<FakeProgram> run = launcher_.Program(0);
    ASSERT_TRUE(run->WaitCommands(1));
    EXPECT_EQ(run->Commands()[0].userName, "bert");
    // rur.wabsync stores the end of bert's run in bert's settings key.
    Publish(*run, 11);
    const win::RegistryKey bert(win::Hive::LocalMachine, std::string(kProductKey) + "\\Users\\bert");
    // The fixture creates only anna's settings key, so bert's has to be created before a value is
    // written to it.
    ASSERT_EQ(bert.create(), win::RegStatus::Ok);
    ASSERT_EQ(bert.setText("WabSync_LastUpload", win::oleDateText(ClockDate())), win::RegStatus::Ok);
    EXPECT_GT(sync_->GetLastSyncTime(), 0.0);
    // Anna's key holds no last run. Were it read instead of bert's, a run would be due at the
    // first of these checks.
    for (int minute = 1; minute <= 3; ++minute) {
        Tick(std::chrono::seconds(60));
        EXPECT_EQ(launcher_.Started(), 1u) << "minute " << minute;
    }
}

TEST_F(WabSyncTest, ManualModeNeverStartsByItself)
{
    // No last run is stored, which in automatic mode makes a run due at the first check, so only
    // the mode holds it back here.
    Make();
    for (int minute = 0; minute < 5; ++minute)
        Tick(std::chrono::seconds(60));
    EXPECT_EQ(launcher_.Started(), 0u);
}

TEST_F(WabSyncTest, TheUserNameRules)
{
    Make();
    EXPECT_EQ(sync_->GetUserName(), "anna");
    product().setText("WabSync_UserName", "bert");
    EXPECT_EQ(sync_->GetUserName(), "anna") << "only an administrator's setting names another user";
    // The same product setting that was ignored above now counts, because this login is an
    // administrator's; emptying it brings back the login name.
    sync_->SetLogin("anna", true);
    EXPECT_EQ(sync_->GetUserName(), "bert");
    product().setText("WabSync_UserName", "");
    EXPECT_EQ(sync_->GetUserName(), "anna");
    sync_->SetLogin("carl", false);
    EXPECT_EQ(sync_->GetUserName(), "carl");

    // A name too long for the block arrives cut to 63 bytes, on a character boundary.
    sync_->SetLogin(std::string(62, 'x') + "\xc3\xa4" + "yyy", false);
    std::shared_ptr<FakeProgram> program = StartByUser();
    // 62 letters and the two bytes of the umlaut make 64. A cut at 63 would split the umlaut, so
    // it is dropped whole and 62 bytes remain.
    EXPECT_EQ(program->Commands()[0].userName, std::string(62, 'x'));
}

TEST_F(WabSyncTest, ModeAndLastSyncTimeSettings)
{
    Make();
    // The setting is changed under a living control, so each GetMode must read it anew. A missing
    // value, text that is not wholly a number and a number outside 0 to 2 all give 0.
    struct ModeCase {
        const char* stored;  // null: no value
        int mode;
    } modes[] = {{nullptr, 0}, {"", 0}, {"1", 1}, {"2", 2}, {"0", 0}, {"abc", 0}, {"7", 0}, {"-1", 0}, {"2x", 0}};
    for (const ModeCase& c : modes) {
        if (c.stored)
            settings().setText("WabSync_Mode", c.stored);
        else
            settings().deleteValue("WabSync_Mode");
        // The label replaces a null text, which must not be streamed.
        EXPECT_EQ(sync_->GetMode(), c.mode) << (c.stored ? c.stored : "(none)");
    }
    EXPECT_TRUE(sync_->SetMode(2));
    EXPECT_EQ(settings().text("WabSync_Mode").value_or(""), "2");

    EXPECT_EQ(sync_->GetLastSyncTime(), 0.0);
    settings().setText("WabSync_LastUpload", "45000.500000");
    // The date number counts days, so the fraction .5 is noon; it has an exact double value.
    EXPECT_DOUBLE_EQ(sync_->GetLastSyncTime(), 45000.5);
    settings().setText("WabSync_LastUpload", "gestern");
    EXPECT_EQ(sync_->GetLastSyncTime(), 0.0);
}

TEST_F(WabSyncTest, TheEndOfTheControlEndsTheMonitorAndTheProgram)
{
    struct Case {
        bool ignoreTerminate;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ignoreTerminate ? "program ignores terminate" : "program ends");
        // Logged searches all lines collected so far, so the first round's lines would otherwise
        // satisfy the checks of the second.
        log_.clear();
        launcher_.ignoreTerminate = c.ignoreTerminate;
        Make();
        const std::size_t index = launcher_.Started();
        std::shared_ptr<FakeProgram> program = StartByUser(index);
        Publish(*program, 5);
        // The destructor must finish the monitor and the program before it returns, as the lines
        // below look without waiting. The hooks write into the fixture, which outlives the
        // control, so the last log lines can still be read.
        sync_.reset();
        EXPECT_TRUE(program->Ended());
        EXPECT_EQ(program->Killed(), c.ignoreTerminate);
        EXPECT_EQ(program->Commands().back().command, kTerminate);
        EXPECT_TRUE(Logged("WabSync::MonitorThread - thread ended normally"));
        EXPECT_EQ(Logged("WabSync::~WabSync - rur.wabsync did not terminate, process killed"), c.ignoreTerminate);
        EXPECT_FALSE(Logged("MonitorThread did not end"));
    }
}

TEST_F(WabSyncTest, TheControlTellsAProgramLeftFromAnEarlierRunToEnd)
{
    // A program of an earlier main program still waits for commands.
    auto leftOver = std::make_shared<FakeProgram>(false, false);
    // Publish first waits until the program has opened the block and the events, so it is already
    // listening when the control is built.
    leftOver->Publish(1);
    Make();
    // The control did not launch this program and holds no process for it; the terminate command
    // can reach it only through the shared block and the command event.
    ASSERT_TRUE(leftOver->WaitEnded());
    EXPECT_EQ(leftOver->Commands().back().command, kTerminate);
}

}  // namespace
}  // namespace wabsynctest
