// Fixture of the references wizard's window tests: the action tests' database with a few more
// addresses and persons to choose from, the UI texts of the built message database, a clock
// the test moves by hand for the type-ahead rest, and a helper that runs the wizard with a
// script driving it.
#pragma once

#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "email/references/core/tests/references_fixture.h"
#include "email/references/references_wizard.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wgrid.h"
#include "platform/win/tests/manual_clock.h"

#include <functional>
#include <map>

namespace reftest {

// Addresses 300 to 302 of user 1 in group 5, each with a default person; the persons list
// orders them Huber, Mai, Maier, Main, Other and the addresses Acme, Maier, Mair & Co, Müller Bau.
inline const char* kChooserRows = R"SQL(
INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, CITY, STREET) VALUES
  (300, 1, 5, 'Müller Bau', 'Graz', 'Hauptplatz 1'), (301, 1, 5, 'Maier', 'Linz', 'Ring 2'),
  (302, 1, 5, 'Mair & Co', 'Wien', 'Gasse 3');
INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME, FIRSTNAME, EMAIL) VALUES
  (3000, 300, 1, 'Huber', 'Anna', 'anna@mueller.at'), (3010, 301, 1, 'Maier', 'Max', ''),
  (3020, 302, 1, 'Mai', 'Eva', '');
)SQL";

class WizardTest : public ReferencesTest {
protected:
    void SetUp() override
    {
        ReferencesTest::SetUp();
        ASSERT_TRUE(connection_.ExecuteDirect(kChooserRows));
        EnsureGuiApplication();
        TestDriver::Reset();
        loadTexts(apptext::DBMessage::kEnglish);
    }
    void TearDown() override
    {
        ProcessPendingEvents();
        TestDriver::Reset();
        SetUiTextLookup(nullptr);
        ReferencesTest::TearDown();
    }
    void loadTexts(int language)
    {
        if (!messageConnection_.IsConnected()) {
            messageConnection_.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
            messageConnection_.SetAccessMode(WTransaction::AccessMode::ReadOnly);
            ASSERT_TRUE(messageConnection_.Connect());
        }
        messages_.SetTransaction(&messageConnection_);
        messages_.UpdateMessages(language);
        SetUiTextLookup([this](const std::string& tag) {
            const auto replaced = replacedTexts.find(tag);
            return replaced != replacedTexts.end() ? replaced->second : messages_.GetMessage(tag);
        });
    }
    std::string text(const std::string& tag) const { return messages_.GetMessage(tag); }

    // Runs the wizard for the address in the header field of mail 10; the script drives it.
    void run(const std::function<void(EmailArchiveReferencesWizard&)>& script,
             const std::string& address = "a_b@x.de", const std::string& headerField = "cc")
    {
        ReferencesWizardHooks hooks;
        hooks.showPage = [this](int page) { shownPages.push_back(page); };
        EmailArchiveReferencesWizard wizard(*services_, hooks, clock);
        wizard.SetEmailId(10);
        wizard.emailAddress = address;
        wizard.headerField = headerField;
        TestDriver::QueueDialogScript([&](WDialog*) {
            ProcessPendingEvents();
            script(wizard);
        });
        wizard.Create(nullptr);
        changed = wizard.changed;
    }
    // Presses a button and lets the wizard make its jumps; false when it could not be pressed.
    static bool press(EmailArchiveReferencesWizard& wizard, WWizardButton button)
    {
        const bool pressed = TestDriver::PressWizardButton(&wizard, button);
        ProcessPendingEvents();
        return pressed;
    }
    // The message boxes' texts since the last call.
    std::vector<std::string> boxes()
    {
        std::vector<std::string> texts;
        const auto all = TestDriver::GetMessageBoxes();
        for (std::size_t i = boxesSeen_; i < all.size(); ++i)
            texts.push_back(all[i].text);
        boxesSeen_ = all.size();
        return texts;
    }
    // The grid's cells of a row, joined by '|'.
    static std::string gridRow(WGrid* grid, int row)
    {
        std::string cells;
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            cells += (c > 0 ? "|" : "") + grid->GetCell(row, c);
        return cells;
    }

    wintest::ManualClock clock;
    std::map<std::string, std::string> replacedTexts;
    std::vector<int> shownPages;
    bool changed = false;
    WTransaction messageConnection_;
    apptext::DBMessage messages_;
    std::size_t boxesSeen_ = 0;
};

}  // namespace reftest
