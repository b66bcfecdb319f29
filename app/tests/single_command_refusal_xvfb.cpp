// Single commands whose write the journal refuses, in real windows on an X server while the Sync
// folder takes no file: deleting a mail on the e-mail page, removing a mail's link in the
// references wizard, and adding, changing and deleting a user. Each tells the refusal in one box,
// the journal's (a user's deletion in its own words, with the addresses it would have handed
// over), counted as real windows beside the questions the command asks first; no second box
// says that the mail, the change or the user could not be saved. Nothing is stored; the
// database is read back once the program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/admin/kontakt_user_form.h"
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/process_until.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "email/email_form.h"
#include "email/references/references_wizard.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;
using testsupport::kXvfbBoundMs;

namespace {

// One mail from Ant (person 11 of Alpha), and the users beside the administrator.
constexpr const char* kMailOfAntAndUsers =
    "delete from EmailAdrRel; delete from email; delete from EmailAdr; delete from EmailHeaderField;"
    "update person set email = 'ant@alpha.de' where personid = 11;"
    "insert into EmailHeaderField values (1, 'FROM'), (2, 'TO'), (3, 'CC');"
    "insert into EmailAdr values (1, 'ant@alpha.de');"
    "insert into email (emailid, createdate, text_ascii, subject) values (1, '2024-01-05 10:00:00', '', 'Erste');"
    "insert into EmailAdrRel values (1, 1, 1);"
    "delete from kontaktuser where userid in (7, 8, 9);";

class SingleCommandRefusalTest : public JournalRefusalXvfbTest {
public:
    using JournalRefusalXvfbTest::journalFolder;

    EmailForm* emailPage() { return dynamic_cast<EmailForm*>(contact_->GetContactPage(PAGE_EMAIL)); }

    // The e-mail page on Alpha with Ant's mail current and its sender listed.
    void showAntsMail()
    {
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_EMAIL));
        auto* grid = dynamic_cast<WGrid*>(emailPage()->FindControl("grid_email"));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(testsupport::processUntil([&] { return !emailPage()->IsLoading() && grid->GetRowCount() == 1; }));
        clickRow(grid, 0);
        auto* senders = dynamic_cast<WListBox*>(emailPage()->FindControl("lb_email_from"));
        ASSERT_NE(senders, nullptr);
        ASSERT_TRUE(testsupport::processUntil([&] { return !emailPage()->IsResolving() && senders->GetCount() == 1; }));
    }

    // The text typed over the whole of the box.
    static void typeOver(WControl* box, const std::string& text)
    {
        clickInto(box);
        press(Qt::Key_A, Qt::ControlModifier);
        type(text);
    }

    // The user form opened from the menu, `script` run in it.
    void onUsers(const std::function<void(KontaktUser&)>& script)
    {
        onDialog<KontaktUser>([script](KontaktUser& users) { script(users); });
        ASSERT_TRUE(choose(MenuCommand::Users));
        ProcessPendingEvents();
    }
};

struct Command {
    const char* name;
    // Runs the command as a user does, with the journal refused; queues its questions' answers.
    std::function<void(SingleCommandRefusalTest&, ShownBoxes&)> run;
    int questions;      // the boxes that ask before the write
    const char* state;  // what the command would change
    // The box that tells the refusal, when the command says it in words of its own.
    std::function<std::string(SingleCommandRefusalTest&)> told = {};
    const char* also = "";  // data the command works on beside the others'
};

// Bert deleted with clicks in the program speaking the language, his two questions answered
// Yes; the refusal's box pictured.
std::function<void(SingleCommandRefusalTest&, ShownBoxes&)> deleteBert(MenuCommand language, const char* picture)
{
    return [language, picture](SingleCommandRefusalTest& t, ShownBoxes& boxes) {
        ASSERT_TRUE(t.choose(language));
        t.onUsers([&t, &boxes, picture](KontaktUser& users) {
            testsupport::XvfbKeysTest::clickRow(users.lb_username, "Bert");
            boxes.Answer(GetUiText("msgbox_yes"));
            boxes.Answer(GetUiText("msgbox_yes"));
            boxes.PictureNext(picture, 2);
            const RefusedJournal refused(t.journalFolder());
            SingleCommandRefusalTest::click(users.btn_user_delete);
        });
    };
}

// Bert owns two addresses and no report: the box of his refused deletion counts them.
constexpr const char* kBertsAddresses = "update address set userid = 7 where addressid in (1, 2)";
constexpr const char* kUsersAndOwners =
    "select group_concat(username, ',') || ' / ' || (select group_concat(userid, ',') from address) "
    "from kontaktuser order by userid";

std::string deletionRefusal(SingleCommandRefusalTest& t)
{
    return win::formatMessage(GetUiText("user_delete_journalrefused"),
                              {t.journalFolder(), GetUiText("journal_nowrite"),
                               testsupport::noWriteAdvice("user_again_delete"), 0, 2});
}

TEST_F(SingleCommandRefusalTest, ACommandWhoseWriteTheJournalRefusesShowsOneBox)
{
    const Command commands[] = {
        {"delete a mail",
         [](SingleCommandRefusalTest& t, ShownBoxes& boxes) {
             ASSERT_NO_FATAL_FAILURE(t.showAntsMail());
             boxes.Answer(GetUiText("msgbox_yes"));
             const RefusedJournal refused(t.journalFolder());
             click(t.emailPage()->FindControl("btn_email_delete"));
         },
         1, "select count(*) from email"},
        {"remove a mail's link in the references wizard",
         [](SingleCommandRefusalTest& t, ShownBoxes&) {
             ASSERT_NO_FATAL_FAILURE(t.showAntsMail());
             onDialog<EmailArchiveReferencesWizard>([](EmailArchiveReferencesWizard& wizard) {
                 press(Qt::Key_Up);
                 ASSERT_TRUE(wizard.page1.rb_removeaddress->GetChecked());
                 press(Qt::Key_Return);
                 ASSERT_TRUE(QTest::qWaitFor(
                     [&] { return wizard.GetActivePage() == EmailArchiveReferencesWizard::kRemove; }, kXvfbBoundMs));
                 press(Qt::Key_Return);
             });
             auto* senders = qobject_cast<QListWidget*>(t.emailPage()->FindControl("lb_email_from")->GetWidget());
             ASSERT_NE(senders, nullptr);
             const QPoint at =
                 senders->viewport()->mapTo(senders->window(), senders->visualItemRect(senders->item(0)).center());
             const RefusedJournal refused(t.journalFolder());
             QTest::mouseClick(senders->window()->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
             ProcessPendingEvents();
         },
         0, "select count(*) from EmailAdrRel"},
        {"add a user",
         [](SingleCommandRefusalTest& t, ShownBoxes&) {
             t.onUsers([&t](KontaktUser& users) {
                 typeOver(users.tb_user_username, "Zeno");
                 const RefusedJournal refused(t.journalFolder());
                 click(users.btn_user_add);
             });
         },
         0, "select group_concat(username, ',') from kontaktuser order by userid"},
        {"change a user",
         [](SingleCommandRefusalTest& t, ShownBoxes&) {
             t.onUsers([&t](KontaktUser& users) {
                 XvfbKeysTest::clickRow(users.lb_username, "Bert");
                 typeOver(users.tb_user_username, "Berta");
                 const RefusedJournal refused(t.journalFolder());
                 click(users.btn_user_modify);
             });
         },
         0, "select group_concat(username, ',') from kontaktuser order by userid"},
        {"delete a user who owns addresses, in German", deleteBert(MenuCommand::German, "user_delete_refusal_de"), 2,
         kUsersAndOwners, deletionRefusal, kBertsAddresses},
        {"delete a user who owns addresses, in English", deleteBert(MenuCommand::English, "user_delete_refusal_en"), 2,
         kUsersAndOwners, deletionRefusal, kBertsAddresses},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        ASSERT_NO_FATAL_FAILURE(
            begin(PAGE_ADDRESS, std::string(kMailOfAntAndUsers) + testsupport::kThreeUsers + ";" + command.also));
        contact_->SetAddressId(1, 11, 1, 1);
        const std::string before = value(command.state);
        std::vector<std::string> told;
        int asked = 0;
        {
            ShownBoxes boxes;
            ASSERT_NO_FATAL_FAILURE(command.run(*this, boxes));
            ProcessPendingEvents();
            for (const ShownBoxes::Box& box : boxes.Shown()) {
                if (box.buttons.size() > 1)
                    ++asked;
                else
                    told.push_back(box.text);
            }
        }
        TestDriver::Reset();
        EXPECT_EQ(asked, command.questions);
        EXPECT_EQ(told, std::vector<std::string>{command.told ? command.told(*this) : refusalText()})
            << "one box, the journal's refusal";
        contact_.reset();
        EXPECT_EQ(value(command.state), before) << "nothing is stored";
    }
}

}  // namespace
