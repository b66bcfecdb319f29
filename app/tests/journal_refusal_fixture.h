// Test support for the road tests of changes refused because their journal file cannot be
// written: the two Berlin addresses in an installation that journals every change, Alpha
// (address 1) current on a page, the Sync folder, the text of the refusal and the question of a
// way out of the record. Runs under xvfb-run (app/CMakeLists.txt).
#pragma once

#include "app/contact.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/stored_address.h"
#include "app/tests/sync_installation.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/journal/tests/journal_test_support.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/format_message.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace testsupport {

// While it lives, the Sync folder takes no file: the folder is made read-only and the calling
// thread obeys file permissions also when the tests run as root. The folder's write right comes
// back when it ends, however the test's block is left.
class RefusedJournal {
public:
    explicit RefusedJournal(std::string folder) : folder_(std::move(folder))
    {
        EXPECT_EQ(::chmod(folder_.c_str(), 0500), 0) << folder_;
    }
    ~RefusedJournal() { EXPECT_EQ(::chmod(folder_.c_str(), 0700), 0) << folder_; }
    RefusedJournal(const RefusedJournal&) = delete;
    RefusedJournal& operator=(const RefusedJournal&) = delete;

private:
    std::string folder_;
    journaltest::ObeyFilePermissions obey_;
};

// What a box says to do about a journal folder without the right to write: have the right
// given, then do again what was refused (the change saved, unless the run names its own).
inline std::string noWriteAdvice(const char* againTag = "journal_again_change")
{
    return win::formatMessage(GetUiText("journal_nowrite_advice"), {GetUiText(againTag)});
}

// The ways out of a record with a kept text that the road tests take.
enum class Way { RecordKey, CloseBox, Exit, LogOff, Language, OtherPerson };

// How many statements of the journal files in the folder that are not in `before` set the column.
inline int statementsSetting(const std::string& folder, const std::vector<std::string>& before, const std::string& column)
{
    const std::regex setting("\\bset\\s+" + column + "\\s*=", std::regex::icase);
    int count = 0;
    for (const std::string& name : journaltest::journalFolderEntries(folder)) {
        if (std::find(before.begin(), before.end(), name) != before.end())
            continue;
        const std::string text = testsupport::readFile(folder + name);
        count += static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), setting),
                                                std::sregex_iterator()));
    }
    return count;
}

class JournalRefusalXvfbTest : public XvfbContactTest {
protected:
    void layOutProgramFolder() override
    {
        execute(testsupport::kTwoBerlinAddresses);
        testsupport::LayOutSyncInstallation(program_, dir_.sub("server"));
    }

    // Alpha and Beta (kTwoBerlinAddresses) in place of every address, and the statements `also`
    // after them, in a main window made anew if the last one was ended; then start on the page.
    void begin(int page, const std::string& also = {})
    {
        if (!contact_)
            contact_ = std::make_unique<Contact>();
        execute(std::string(testsupport::kTwoBerlinAddresses) + ";" + also);
        start(page);
    }

    // Alpha (address 1) is the current record, on the page.
    void start(int page)
    {
        startOnBerlin();
        ASSERT_TRUE(contact_->IsSyncEnabled());
        ASSERT_EQ(contact_->GetAddressId(), 1);
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(page));
        ProcessPendingEvents();
    }

    std::string journalFolder() const
    {
        const std::string sync = contact_->GetJournalDirectory();
        return sync.back() == '/' ? sync : sync + "/";
    }

    // The text of the refusal for want of the right to write in the Sync folder.
    std::string refusalText() const
    {
        return win::formatMessage(GetUiText("contact_journalfailed"),
                                  {journalFolder(), GetUiText("journal_nowrite"), noWriteAdvice()});
    }

    // The boxes shown, one line each, for a failure message.
    static std::string listed(const std::vector<ShownBoxes::Box>& boxes)
    {
        std::string all;
        for (const ShownBoxes::Box& box : boxes)
            all += (box.stacked ? "[stacked] " : "") + box.text + "\n";
        return all;
    }

    // True when the box shown is the question of a way out, alone: the refusal, then try again /
    // discard / stay in any order.
    bool isQuestion(const ShownBoxes::Box& box) const
    {
        std::vector<std::string> buttons = {GetUiText("contact_leave_tryagain"), GetUiText("contact_leave_discard"),
                                            GetUiText("contact_leave_stay")};
        std::vector<std::string> shown = box.buttons;
        std::sort(buttons.begin(), buttons.end());
        std::sort(shown.begin(), shown.end());
        return box.text.starts_with(refusalText()) && shown == buttons && !box.stacked;
    }

    // True when the box is the question of a way out: the refusal, then try again / discard / stay.
    static bool isLeaveQuestion(const TestDriver::MessageBoxRecord& box, const std::string& refusal)
    {
        const std::vector<std::string> buttons = {GetUiText("contact_leave_tryagain"),
                                                  GetUiText("contact_leave_discard"),
                                                  GetUiText("contact_leave_stay")};
        return box.text.starts_with(refusal) &&
               box.text.find(GetUiText("contact_leave_question")) != std::string::npos && box.buttons == buttons;
    }

    // Whether the way out of Alpha was taken: another address, the window closed, nobody logged
    // in, another language than `language`, another person than Ant.
    bool wayTaken(Way way, int language) const
    {
        switch (way) {
        case Way::RecordKey:
            return contact_->GetAddressId() != 1;
        case Way::CloseBox:
        case Way::Exit:
            return !contact_->GetWidget() || !contact_->GetWidget()->isVisible();
        case Way::LogOff:
            return !contact_->IsLoggedIn();
        case Way::Language:
            return contact_->GetPrimaryLanguage() != language;
        case Way::OtherPerson:
            return contact_->GetPersonId() != 11;
        }
        return false;
    }
};

}  // namespace testsupport
