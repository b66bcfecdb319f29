// What the main window says after a mail import, and the references wizard's help: the import
// through the menu tells how many mails were archived and names the addresses whose mails no
// page shows (the senders, or the recipients of a mail sent from an own address); once such an
// address is stored at a person, a further mail from it is archived without being named. The
// summary box is pictured in German and English. "Help" in the references wizard, opened from
// a mail on the e-mail page, opens the help file as the "?" menu's help does.
#include "app/contact.h"
#include "app/html_help.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/mail_of_fink.h"
#include "app/tests/process_until.h"
#include "base/ui/ui_text.h"
#include "email/email_form.h"
#include "email/references/references_wizard.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/tests/message_box_picture.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using testsupport::ContactTest;
using testsupport::processUntil;

namespace {

constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";

// A mail file of its own Message-ID from the sender to the recipient.
std::string mail(const std::string& id, const std::string& from, const std::string& to)
{
    return "From: " + from + "\r\nTo: " + to + "\r\nSubject: Anfrage " + id + "\r\nMessage-ID: <" + id +
           "@x.de>\r\nDate: Mon, 14 Mar 2005 12:15:00 +0100\r\n\r\nText\r\n";
}

class MailImportSummaryTest : public ContactTest {
protected:
    // Imports the files through the menu command and returns the boxes it showed.
    std::vector<std::string> import(const std::vector<std::string>& files)
    {
        TestDriver::Reset();
        TestDriver::QueueFileDialogAnswer({files});
        EXPECT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::ImportEmlFiles)));
        std::vector<std::string> texts;
        for (const auto& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    std::string file(const std::string& name, const std::string& content)
    {
        const std::string path = dir_.path() + name;
        testsupport::writeFile(path, content);
        return path;
    }
    // The lines naming addresses after the box's explanation, up to its closing paragraph.
    static std::vector<std::string> named(const std::string& box)
    {
        const std::string head = GetUiText("emaildownload_unassigned");
        const std::string intro = head.substr(0, head.find("%1"));
        const std::size_t start = box.find(intro);
        if (start == std::string::npos)
            return {};
        std::vector<std::string> lines;
        std::size_t at = start + intro.size();
        while (box.compare(at, 2, "\r\n") == 0) {
            at += 2;
            const std::size_t end = box.find("\r\n", at);
            const std::string line = box.substr(at, end - at);
            if (line.empty())
                break;
            lines.push_back(line);
            at = end;
        }
        return lines;
    }
};

TEST_F(MailImportSummaryTest, TheImportTellsWhatWasArchivedAndNamesTheAddressesNoPersonHolds)
{
    win::RegistryKey(win::Hive::LocalMachine, kProductKey).setText("EmailArchive_POP3Username", "archiv@firma.de");
    execute("insert into address (addressid, userid, groupid, companyname) values (1, 1, 1, 'Holzbau Fink');"
            "insert into person (personid, addressid, defaultperson, surname, email, freefield1) "
            "values (11, 1, 1, 'Fink', 'info@holz.de, Fink@Holz.de', 'privat@fink.de')");
    createLoggedIn();
    const std::string count3 = win::formatMessage(GetUiText("emaildownload_archived_many"), {3});
    struct Case {
        std::vector<std::string> files;
        std::string count;
        std::vector<std::string> named;
    } cases[] = {
        // Two unknown senders (one of them twice) and a sender stored at a person: the first two
        // are named, once each; the recipient of a mail with a sender is not.
        {{file("a.eml", mail("a", "kunde@x.de", "archiv@firma.de")), file("b.eml", mail("b", "Kunde@x.de", "neu@y.de")),
          file("c.eml", mail("c", "fink@holz.de", "archiv@firma.de")), file("d.eml", mail("d", "lieferant@y.de", "archiv@firma.de"))},
         win::formatMessage(GetUiText("emaildownload_archived_many"), {4}),
         {"kunde@x.de", "lieferant@y.de"}},
        // A mail sent from the own address names its recipients; one held in the free field
        // makes the mail show.
        {{file("e.eml", mail("e", "archiv@firma.de", "neu@kunde.de")), file("f.eml", mail("f", "archiv@firma.de", "privat@fink.de")),
          file("g.eml", mail("g", "fink@holz.de", "neu@kunde.de"))},
         count3,
         {"neu@kunde.de"}},
        // A sender stored at a person since: nothing left to name.
        {{file("h.eml", mail("h", "kunde@x.de", "archiv@firma.de"))}, GetUiText("emaildownload_archived_one"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        if (&c == &cases[2])
            execute("update person set email = 'info@holz.de, kunde@X.de' where personid = 11");
        const std::vector<std::string> boxes = import(c.files);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].starts_with(c.count)) << boxes[0];
        EXPECT_EQ(named(boxes[0]), c.named) << boxes[0];
        EXPECT_EQ(boxes[0] == c.count, c.named.empty()) << boxes[0];
    }
    EXPECT_EQ(value("select count(*) from email"), "8");
}

TEST_F(MailImportSummaryTest, PicturesOfTheSummaryBox)
{
    createLoggedIn();
    const std::pair<MenuCommand, std::string> languages[] = {{MenuCommand::German, "de"}, {MenuCommand::English, "en"}};
    for (const auto& [command, suffix] : languages) {
        SCOPED_TRACE(suffix);
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(command)));
        TestDriver::QueueFileDialogAnswer({{file(suffix + "1.eml", mail(suffix + "1", "kunde@x.de", "archiv@firma.de")),
                                            file(suffix + "2.eml", mail(suffix + "2", "lieferant@y.de", "archiv@firma.de"))}});
        const formstest::ShownBox box = formstest::pictureOfNextMessageBox("mail_import_summary_" + suffix, [&] {
            TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::ImportEmlFiles));
        });
        EXPECT_EQ(box.caption, GetUiText("emaildownload_caption"));
        EXPECT_TRUE(box.text.starts_with(win::formatMessage(GetUiText("emaildownload_archived_many"), {2}))) << box.text;
    }
}

// The e-mail page of an address whose person wrote one archived mail.
class ReferencesHelpTest : public ContactTest {
protected:
    void TearDown() override
    {
        SetHelpViewer({});
        ContactTest::TearDown();
    }
    EmailForm* page() { return dynamic_cast<EmailForm*>(contact_->GetContactPage(PAGE_EMAIL)); }
    WGrid* grid() { return dynamic_cast<WGrid*>(page()->FindControl("grid_email")); }
};

TEST_F(ReferencesHelpTest, HelpInTheReferencesWizardOpensTheHelpFile)
{
    execute(testsupport::kMailOfFink);
    createLoggedIn();
    std::vector<std::string> opened;
    SetHelpViewer([&opened](WWindow*, const std::string& helpFile, int, std::uintptr_t) {
        opened.push_back(helpFile);
        return true;
    });
    QCoreApplication::processEvents();
    contact_->SetAddressId(1, 11, 1, 1);
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_EMAIL));
    ASSERT_TRUE(processUntil([this] { return !page()->IsLoading() && grid()->GetRowCount() == 1; }));
    grid()->SetCurrentRow(0);
    auto* senders = dynamic_cast<WListBox*>(page()->FindControl("lb_email_from"));
    ASSERT_TRUE(processUntil([&] { return !page()->IsResolving() && senders->GetCount() == 1; }));
    senders->PickEntry(0);

    bool wizardShown = false;
    TestDriver::Reset();
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* wizard = dynamic_cast<EmailArchiveReferencesWizard*>(dialog);
        ASSERT_NE(wizard, nullptr);
        wizardShown = true;
        ProcessPendingEvents();
        EXPECT_TRUE(TestDriver::PressWizardButton(wizard, WWizardButton::Help));
        EXPECT_TRUE(TestDriver::PressWizardButton(wizard, WWizardButton::Cancel));
    });
    ASSERT_TRUE(TestDriver::RightClick(senders));
    EXPECT_TRUE(wizardShown);
    EXPECT_EQ(opened, std::vector<std::string>{program_ + GetUiText("contact_helpfilename")});
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

}  // namespace
