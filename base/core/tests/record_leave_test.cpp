// The rule for leaving a record with an edit still kept: each refused attempt is followed by one
// question; try again makes one more attempt, discard drops the text and goes on, stay keeps the
// user; with nobody to ask the kept text is handed on and the way out goes on.
#include "base/core/record_leave.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    int refusedAttempts;  // attempts that still leave the text kept
    std::vector<LeaveAnswer> answers;
    bool canAsk;
    bool leaves;
    int attempts;
    int questions;
    bool discarded;
    bool handedOn;
};

TEST(RecordLeave, EveryRefusedAttemptAsksOnceAndTheAnswerDecides)
{
    const Case cases[] = {
        {"stored at once", 0, {}, true, true, 1, 0, false, false},
        {"refused, stay", 9, {LeaveAnswer::Stay}, true, false, 1, 1, false, false},
        {"refused, discard", 9, {LeaveAnswer::Discard}, true, true, 1, 1, true, false},
        {"refused, try again, stored", 1, {LeaveAnswer::TryAgain}, true, true, 2, 1, false, false},
        {"refused twice, try again, stay", 9, {LeaveAnswer::TryAgain, LeaveAnswer::Stay}, true, false, 2, 2, false,
         false},
        {"refused, nobody to ask", 9, {}, false, true, 1, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int attempts = 0;
        int questions = 0;
        bool discarded = false;
        bool handedOn = false;
        std::deque<LeaveAnswer> answers(c.answers.begin(), c.answers.end());
        LeaveSteps steps;
        steps.save = [&] {
            ++attempts;
            return attempts <= c.refusedAttempts ? std::vector<KeptEdit>{{"PHONE1", 11, "030 1Z7"}}
                                                 : std::vector<KeptEdit>{};
        };
        steps.discard = [&] { discarded = true; };
        if (c.canAsk)
            steps.ask = [&] {
                ++questions;
                const LeaveAnswer answer = answers.front();
                answers.pop_front();
                return answer;
            };
        steps.unasked = [&](const std::vector<KeptEdit>& kept) {
            handedOn = kept.size() == 1 && kept.front().text == "030 1Z7";
        };
        EXPECT_EQ(LeaveRecord(steps), c.leaves);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(discarded, c.discarded);
        EXPECT_EQ(handedOn, c.handedOn);
    }
}

TEST(RecordLeave, TheLogLineKeepsTheTextWithItsColumnAndRecord)
{
    EXPECT_EQ(KeptEditLogLine("Contact::LeaveEdits", {"PHONE1", 11, "030 1Z7"}),
              "Contact::LeaveEdits - change not saved, the program ends: PHONE1 of record 11 = '030 1Z7'");
}

}  // namespace
