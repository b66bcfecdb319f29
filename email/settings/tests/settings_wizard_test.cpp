// The archive settings wizard offscreen: the page flow forward and back for each choice, the
// mailbox page's checks and the 995 question, the test dial and its "already tested" rule, the
// sender page's editing, Finish writing exactly its values and Cancel writing nothing, and the
// network preselected by whether the machine has dial-up entries.
#include "settings_wizard_fixture.h"

#include "base/testsupport/temp_dir.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"

namespace settingstest {
namespace {

using Strings = std::vector<std::string>;
using B = WWizardButton;

// Drives the wizard offscreen as a user would: a script passed to run clicks, types and presses
// buttons while the wizard is shown, and the test then compares message boxes, log, dials and
// registry. The helpers here bring the wizard to a given page with valid input. A script that ends
// without Finish leaves as Cancel does, giving result 0. Calling boxes returns only the messages
// since its last call, so a script calls it once beforehand to discard earlier ones. Values
// changed by one run remain in the registry for the next run of the same test.
void fillMailbox(EmailArchiveSettingsWizard& w, const std::string& port = "110")
{
    TestDriver::SetText(w.page3.tb_emailadr, "anna@firma.de");
    TestDriver::SetText(w.page3.tb_pop3server, "pop.firma.de");
    TestDriver::SetText(w.page3.tb_pop3port, port);
    TestDriver::SetText(w.page3.tb_password, "Geheim-Ä1");
}

// Switches archiving on and goes to the mailbox page.
void activate(EmailArchiveSettingsWizard& w)
{
    TestDriver::Click(w.page1.rb_activate);
    // Whether the button took effect is not checked, as one test uses this where the wizard must
    // stay on its first page.
    TestDriver::PressWizardButton(&w, WWizardButton::Next);
    // The page for switched-off archiving comes next in order; it is passed over while these
    // events are handled.
    ProcessPendingEvents();
}

// Switches archiving on, fills the mailbox and chooses dial-up: the dial-up page is current.
void toDialUpPage(EmailArchiveSettingsWizard& w)
{
    activate(w);
    fillMailbox(w);
    TestDriver::PressWizardButton(&w, WWizardButton::Next);
    // Has no effect when dial-up is disabled. Next then leads to the sender page, which the test
    // without a dial-up service relies on.
    TestDriver::Click(w.page4.rb_dfuenetwork);
    TestDriver::PressWizardButton(&w, WWizardButton::Next);
    ProcessPendingEvents();
}

void fillDialUp(EmailArchiveSettingsWizard& w, const std::string& password = "wähl")
{
    // Picks the second entry, "Zuhause" in these tests, so a caller needs at least two entries.
    TestDriver::PickComboEntry(w.page5.cb_ras, 1);
    TestDriver::SetText(w.page5.tb_username, "anna");
    TestDriver::SetText(w.page5.tb_password, password);
}

TEST_F(SettingsWizardTest, PageFlowForwardAndBackForEachChoice)
{
    dialUp.entries = {"Büro", "Zuhause"};
    struct Case {
        bool activate, existingNetwork;
        // With archiving on and an existing network, Next gives 0, 2, 3, 6, 7: page 1 is passed
        // over because archiving is on, page 4 because nothing is dialled, and page 5 in any case.
        std::vector<int> forward, back;  // the current page after each Next, then after each Back
    } cases[] = {
        {false, true, {0, 1}, {0}},
        {true, true, {0, 2, 3, 6, 7}, {6, 3, 2, 0}},
        {true, false, {0, 2, 3, 4, 6, 7}, {6, 4, 3, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.activate ? "on" : "off") + (c.existingNetwork ? " existing" : " dial-up"));
        std::vector<int> forward, back;
        bool finishOnLast = false, nextOnLast = true;
        run([&](EmailArchiveSettingsWizard& w) {
            forward.push_back(w.GetActivePage());
            TestDriver::Click(c.activate ? w.page1.rb_activate : w.page1.rb_deactivate);
            // Next disappears on the last page of either path, index 1 or 7, and that ends the
            // loop.
            while (w.IsButtonShown(B::Next)) {
                switch (w.GetActivePage()) {
                case emailsettings::kPageMailbox: fillMailbox(w); break;
                case emailsettings::kPageNetwork:
                    TestDriver::Click(c.existingNetwork ? w.page4.rb_existing : w.page4.rb_dfuenetwork);
                    break;
                // The scripted service has no error set, so the test dial on leaving this page
                // succeeds.
                case emailsettings::kPageDialUp: fillDialUp(w); break;
                default: break;
                }
                // Without this way out a refused Next would repeat the loop on the same page for
                // ever.
                if (!press(w, B::Next))
                    break;
                forward.push_back(w.GetActivePage());
            }
            // Noted before going back, since the earlier pages show other buttons.
            finishOnLast = w.IsButtonShown(B::Finish) && w.IsButtonEnabled(B::Finish);
            nextOnLast = w.IsButtonShown(B::Next);
            // On the first page Back cannot be pressed, press returns false and the loop ends.
            while (press(w, B::Back))
                back.push_back(w.GetActivePage());
            EXPECT_FALSE(w.IsButtonShown(B::Back));
        });
        EXPECT_EQ(forward, c.forward);
        EXPECT_EQ(back, c.back);
        EXPECT_TRUE(finishOnLast);
        EXPECT_FALSE(nextOnLast);
        // The script pressed neither Finish nor Cancel, which counts as cancelled.
        EXPECT_EQ(result, 0);
    }
    EXPECT_TRUE(snapshot().empty());  // Cancel wrote nothing
}

TEST_F(SettingsWizardTest, MailboxPageChecksThePortAndAsksAbout995)
{
    struct Case {
        std::string user, server, port;
        // The value 0 means that no question is expected and no answer is queued.
        int answer;          // to the 995 question
        // The first row expects two boxes from a single Next: missing fields and a bad port are
        // reported separately, in this order.
        Strings messages;    // tags of the boxes shown
        bool leaves;
        std::string stored;  // the port kept
    } cases[] = {
        {"", "", "abc", 0, {"emailarchive_p3_incomplete", "emailarchive_p3_portinvalid"}, false, ""},
        {"a@x.de", "pop.x.de", "0", 0, {"emailarchive_p3_portinvalid"}, false, ""},
        {"a@x.de", "pop.x.de", "65536", 0, {"emailarchive_p3_portinvalid"}, false, ""},
        {"a@x.de", "pop.x.de", "-110", 0, {"emailarchive_p3_portinvalid"}, false, ""},
        {"a@x.de", "pop.x.de", "  0110 ", 0, {}, true, "110"},
        {" a@x.de ", "pop.x.de", "   ", 0, {}, true, "110"},
        {"a@x.de", "pop.x.de", "995", IDNO, {"emailarchive_p3_sslport"}, false, ""},
        {"a@x.de", "pop.x.de", "0995", IDYES, {"emailarchive_p3_sslport"}, true, "995"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.port + "'");
        // The key is deleted at the end of each row, so it is created afresh here and holds no
        // port from the row before.
        ASSERT_TRUE(key().create() == win::RegStatus::Ok);
        std::vector<std::string> shown;
        int pageAfter = -1;
        std::string userAfter;
        const bool now = run([&](EmailArchiveSettingsWizard& w) {
            activate(w);
            ASSERT_EQ(w.GetActivePage(), emailsettings::kPageMailbox);
            // Discards whatever was shown up to here, so that shown holds only what the next
            // button press brings up.
            boxes();
            TestDriver::SetText(w.page3.tb_emailadr, c.user);
            TestDriver::SetText(w.page3.tb_pop3server, c.server);
            TestDriver::SetText(w.page3.tb_pop3port, c.port);
            // Queued before the press, because the question is asked and answered while Next is
            // being handled.
            if (c.answer != 0)
                TestDriver::QueueMessageBoxAnswer(c.answer);
            press(w, B::Next);
            shown = boxes();
            pageAfter = w.GetActivePage();
            // Leaves the wizard without Finish, so no port may be found in the registry
            // afterwards.
            if (!c.leaves)
                return;
            // Through to the end and Finish: the port is stored as kept.
            TestDriver::Click(w.page4.rb_existing);
            // From the network page to the sender page, with the dial-up and automatic pages
            // passed over; the second Next reaches the last page.
            press(w, B::Next);
            press(w, B::Next);
            TestDriver::Click(w.page8.ch_doitnow);
            press(w, B::Finish);
        });
        Strings expected;
        for (const std::string& tag : c.messages)
            expected.push_back(text(tag));
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(pageAfter, c.leaves ? emailsettings::kPageNetwork : emailsettings::kPageMailbox);
        // Download now was ticked only in the rows that went through to Finish.
        EXPECT_EQ(now, c.leaves);
        EXPECT_EQ(key().text("EmailArchive_POP3Port"), c.leaves ? std::optional(c.stored) : std::nullopt);
        if (c.leaves) {
            EXPECT_EQ(key().text("EmailArchive_POP3Username"), "a@x.de");
        }
        // Otherwise the port stored by this row would be the starting value of the next one.
        ASSERT_EQ(win::regDeleteKey(key().hive(), key().path()), win::RegStatus::Ok);
    }
    // The question has to name the port it is about; this looks at the message text itself.
    EXPECT_FALSE(text("emailarchive_p3_sslport").find("995") == std::string::npos);
}

TEST_F(SettingsWizardTest, TestDialOnLeavingTheDialUpPageAndItsAlreadyTestedRule)
{
    // Both "Zuhause" and "ZUHAUSE 2" begin with the stored "zuh" without regard to case; the first
    // of them has to win.
    dialUp.entries = {"Büro", "Zuhause", "ZUHAUSE 2"};
    dialUp.dialError = "Leitung besetzt";
    key().setText("EmailArchive_RASConnection", "zuh");  // selects the first entry beginning so
    Strings first, second, third, fourth, fifth;
    std::string selected;
    run([&](EmailArchiveSettingsWizard& w) {
        toDialUpPage(w);
        selected = w.page5.GetEntry();
        EXPECT_EQ(w.page5.cb_ras->GetCount(), 3);
        boxes();
        // Entry and user name are now set but the password is empty, so Next must complain without
        // dialling.
        TestDriver::SetText(w.page5.tb_username, "anna");
        press(w, B::Next);
        first = boxes();  // no password: no dial
        fillDialUp(w);
        press(w, B::Next);  // fails
        second = boxes();
        EXPECT_EQ(w.GetActivePage(), emailsettings::kPageDialUp);
        dialUp.dialError.clear();
        // The values are the same as in the failed attempt, yet the service dials again, since
        // only a successful test is remembered.
        press(w, B::Next);  // succeeds
        third = boxes();
        EXPECT_EQ(w.GetActivePage(), emailsettings::kPageSenders);
        // Goes back past the automatic page to the dial-up page, with the successful test still
        // remembered.
        press(w, B::Back);
        EXPECT_EQ(w.GetActivePage(), emailsettings::kPageDialUp);
        press(w, B::Next);  // unchanged: no dial, no message
        EXPECT_EQ(w.GetActivePage(), emailsettings::kPageSenders);
        EXPECT_TRUE(boxes().empty());
        press(w, B::Back);
        // One changed value is enough to drop the remembered test.
        TestDriver::SetText(w.page5.tb_password, "neu");
        press(w, B::Next);  // changed password: dialled again
        fourth = boxes();
        press(w, B::Back);
        dialUp.hangUpError = "Gerät belegt";
        TestDriver::SetText(w.page5.tb_password, "neuer");
        press(w, B::Next);  // the test passes; the failed hang-up is reported
        fifth = boxes();
        EXPECT_EQ(w.GetActivePage(), emailsettings::kPageSenders);
    });
    EXPECT_EQ(selected, "Zuhause");
    EXPECT_EQ(first, Strings{text("emailarchive_p5_incomplete")});
    // The service's own error text follows directly after the message, with nothing put between
    // them.
    EXPECT_EQ(second, (Strings{text("emailarchive_p5_checking"), text("emailarchive_p5_dialfailed") + "Leitung besetzt"}));
    EXPECT_EQ(third, (Strings{text("emailarchive_p5_checking"), text("emailarchive_p5_dialok")}));
    EXPECT_EQ(fourth, third);
    // The failed hang-up comes between the two usual messages and does not turn the test into a
    // failure.
    EXPECT_EQ(fifth, (Strings{text("emailarchive_p5_checking"), text("hras_hangupfailed"), text("emailarchive_p5_dialok")}));
    // Four dials: the failed one, the successful repeat, and one for each changed password. The
    // incomplete and the unchanged attempt are absent.
    EXPECT_EQ(dialUp.dials,
              (Strings{"Zuhause|anna|wähl", "Zuhause|anna|wähl", "Zuhause|anna|neu", "Zuhause|anna|neuer"}));
    // One hang-up for each of the three connections made; the dial that failed is not hung up.
    EXPECT_EQ(dialUp.hangUps, 3);
    const auto& log = services.log;
    EXPECT_NE(std::find(log.begin(), log.end(), "2 EmailArchiveSettingsPage5::TestConnection - test failed"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "4 EmailArchiveSettingsPage5::TestConnection - test successfull"), log.end());
    // The error, success and hang-up messages all went through this log, and none may carry the
    // password used for dialling.
    for (const std::string& line : log)
        EXPECT_EQ(line.find("wähl"), std::string::npos) << line;
}

// A machine with a peer but without pppd has no dial-up service: the peer is no entry, dial-up
// cannot be chosen, and Next never leads to an empty entry list.
TEST_F(SettingsWizardTest, WithoutDialUpServiceDialUpCannotBeChosen)
{
    // The fixture owns the service, so it outlives the wizard that only gets a pointer to it. The
    // pppd path names a file that is never created.
    otherDialUp = std::make_unique<emailarchive::PppDialUp>(
        emailarchive::PppPaths{.peersFolder = dir_.sub("peers"), .pppd = dir_.path() + "no/pppd"});
    testsupport::writeFile(dir_.path() + "peers/provider", "");
    // Must be set before run, which copies the pointer into the wizard's hooks.
    dialUpService = otherDialUp.get();
    Strings shown;
    int page = -1;
    // Starts as the opposite of what is expected, so a script that never ran cannot pass.
    bool dialUpEnabled = true;
    run([&](EmailArchiveSettingsWizard& w) {
        boxes();
        // The helper's click on dial-up is ignored here, so in spite of its name it ends on the
        // sender page.
        toDialUpPage(w);
        EXPECT_EQ(w.page5.cb_ras->GetCount(), 0);
        dialUpEnabled = w.page4.rb_dfuenetwork->IsEnabled();
        shown = boxes();
        page = w.GetActivePage();
    });
    EXPECT_FALSE(dialUpEnabled);
    EXPECT_EQ(shown, Strings{});
    EXPECT_EQ(page, emailsettings::kPageSenders);
}

// On a fresh installation the network page offers dial-up only when the machine has PPP peers
// to dial; otherwise the existing network is chosen, dial-up is shown disabled with the reason
// beside it, and Next passes over the dial-up page.
TEST_F(SettingsWizardTest, AnEmptyPhoneBookPreselectsTheExistingNetwork)
{
    // Only a program that exists is needed here: the dial-up page is never left with Next, so
    // nothing is dialled.
    otherDialUp = std::make_unique<emailarchive::PppDialUp>(
        emailarchive::PppPaths{.peersFolder = dir_.sub("peers"), .pppd = "/bin/true"});
    dialUpService = otherDialUp.get();
    // Without a peer first, because the file written for the second round stays in the folder.
    for (const bool withPeer : {false, true}) {
        SCOPED_TRACE(withPeer ? "a peer" : "no peer");
        if (withPeer)
            testsupport::writeFile(dir_.path() + "peers/provider", "/dev/ttyS0\n");
        bool existing = false, dialUpChecked = false, dialUpEnabled = false, reasonShown = true, clickTaken = false;
        std::string reason;
        int afterNext = -1;
        run([&](EmailArchiveSettingsWizard& w) {
            activate(w);
            fillMailbox(w);
            press(w, B::Next);
            ASSERT_EQ(w.GetActivePage(), emailsettings::kPageNetwork);
            // Read before any click, so these are the wizard's own preselection and not the test's
            // choice.
            existing = w.page4.rb_existing->GetChecked();
            dialUpChecked = w.page4.rb_dfuenetwork->GetChecked();
            dialUpEnabled = w.page4.rb_dfuenetwork->IsEnabled();
            // The label is looked up by its control name; renaming the control would end the
            // script here.
            WWindow* label = w.page4.FindControl("lbl_nodialup");
            ASSERT_NE(label, nullptr);
            reasonShown = label->IsVisible();
            reason = label->GetText();
            // A click on the disabled option changes nothing.
            TestDriver::Click(w.page4.rb_dfuenetwork);
            // With a peer, dial-up was already chosen and stays so; without one, the click must
            // not have moved the choice.
            clickTaken = w.page4.rb_dfuenetwork->GetChecked();
            press(w, B::Next);
            afterNext = w.GetActivePage();
        });
        EXPECT_EQ(existing, !withPeer);
        EXPECT_EQ(dialUpChecked, withPeer);
        EXPECT_EQ(dialUpEnabled, withPeer);
        EXPECT_EQ(clickTaken, withPeer);
        EXPECT_EQ(reasonShown, !withPeer);
        EXPECT_EQ(reason, text("emailarchive_p4_nodialup"));
        // The page reached confirms that the choice shown is also the one the page flow uses.
        EXPECT_EQ(afterNext, withPeer ? emailsettings::kPageDialUp : emailsettings::kPageSenders);
        EXPECT_TRUE(snapshot().empty()) << "nothing stored before the wizard's Finish";
    }
}

TEST_F(SettingsWizardTest, SenderPageEditsTheListWithoutDuplicatesAndWithoutBlanks)
{
    // The count covers the blank entry too, which matters for what Finish deletes at the end.
    key().setText("EmailArchive_SenderCount", "3");
    key().setText("EmailArchive_SenderAddress_00", "Chef@Firma.de");
    key().setText("EmailArchive_SenderAddress_01", "   ");  // only blanks: read, not shown, dropped at Finish
    key().setText("EmailArchive_SenderAddress_02", "alt@firma.de");
    run([&](EmailArchiveSettingsWizard& w) {
        activate(w);
        fillMailbox(w);
        press(w, B::Next);
        TestDriver::Click(w.page4.rb_existing);
        press(w, B::Next);
        ASSERT_EQ(w.GetActivePage(), emailsettings::kPageSenders);
        EmailArchiveSettingsPage7& p = w.page7;
        // A value of blanks is not a gap: unlike a missing one it does not end the reading, so the
        // third address still appears.
        EXPECT_EQ(p.GetAddresses(), (Strings{"Chef@Firma.de", "alt@firma.de"}));
        TestDriver::SetText(p.tb_newaddress, "chef@FIRMA.de");
        EXPECT_FALSE(p.btn_add->IsEnabled());
        // Clicked although disabled, to show that the list does not change; the comparison below
        // covers this click and the later one.
        TestDriver::Click(p.btn_add);
        TestDriver::SetText(p.tb_newaddress, "  neu@firma.de ");
        EXPECT_TRUE(p.btn_add->IsEnabled());
        TestDriver::Click(p.btn_add);
        // Adding empties the box, ready for the next address.
        EXPECT_EQ(p.tb_newaddress->GetText(), "");
        TestDriver::SetText(p.tb_newaddress, "neu@firma.de");
        EXPECT_FALSE(p.btn_add->IsEnabled());
        TestDriver::Click(p.btn_add);
        EXPECT_EQ(p.GetAddresses(), (Strings{"Chef@Firma.de", "alt@firma.de", "neu@firma.de"}));

        // Picking an entry copies it into the box. The text then equals a listed entry, so neither
        // Add nor Change has anything to do.
        p.lb_addresses->PickEntry(0);
        EXPECT_EQ(p.tb_newaddress->GetText(), "Chef@Firma.de");
        EXPECT_FALSE(p.btn_add->IsEnabled());
        EXPECT_FALSE(p.btn_change->IsEnabled());
        EXPECT_TRUE(p.btn_remove->IsEnabled());
        TestDriver::SetText(p.tb_newaddress, "boss@firma.de");
        EXPECT_TRUE(p.btn_change->IsEnabled());
        TestDriver::Click(p.btn_change);
        EXPECT_EQ(p.GetAddresses(), (Strings{"boss@firma.de", "alt@firma.de", "neu@firma.de"}));
        // Changing clears the selection but leaves the text in the box, unlike adding.
        EXPECT_EQ(p.lb_addresses->GetSelected(), -1);
        EXPECT_EQ(p.tb_newaddress->GetText(), "boss@firma.de");

        p.lb_addresses->PickEntry(2);
        TestDriver::Click(p.btn_remove);
        p.lb_addresses->PickEntry(1);
        TestDriver::Click(p.btn_remove);
        EXPECT_EQ(p.GetAddresses(), Strings{"boss@firma.de"});
        // Nothing is selected after a removal, so a second click cannot take away another entry.
        EXPECT_FALSE(p.btn_remove->IsEnabled());
        press(w, B::Next);
        press(w, B::Finish);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(key().text("EmailArchive_SenderCount"), "1");
    EXPECT_EQ(key().text("EmailArchive_SenderAddress_00"), "boss@firma.de");
    // The values beyond the new count, up to the stored count, are deleted.
    EXPECT_EQ(key().text("EmailArchive_SenderAddress_01"), std::nullopt);
    // Three values were read and one is left, so 01 and 02 both go. Had the blank entry not been
    // counted, this one would have stayed.
    EXPECT_EQ(key().text("EmailArchive_SenderAddress_02"), std::nullopt);
}

TEST_F(SettingsWizardTest, FinishWritesExactlyTheValuesAndCancelWritesNothing)
{
    dialUp.entries = {"Büro", "Zuhause"};
    // Set to on so that the test can tell a cancelled run, which keeps "1", from a finished one,
    // which writes "0".
    key().setText("EmailArchive_DownloadAutomatic", "1");
    key().setText("EmailArchive_POP3Password", "klar");  // stored in the clear by an earlier version
    key().setText("EmailArchive_SenderCount", "2");
    key().setText("EmailArchive_SenderAddress_00", "a@x.de");
    key().setText("EmailArchive_SenderAddress_01", "b@x.de");
    // Taken before the first run; the two runs that must write nothing are both compared with it.
    const auto before = snapshot();

    std::string passwordShown;
    EXPECT_FALSE(run([&](EmailArchiveSettingsWizard& w) {
        activate(w);
        // Read before fillMailbox overwrites it, to show that a password stored in the clear is
        // still accepted.
        passwordShown = w.page3.tb_password->GetText();
        fillMailbox(w, " 0110 ");
        press(w, B::Next);
        TestDriver::Click(w.page4.rb_existing);
        press(w, B::Next);
        press(w, B::Next);
        EXPECT_EQ(w.GetActivePage(), emailsettings::kPageFinish);
        // Ticked and then cancelled: the run must still return false, as Cancel drops the wish to
        // download.
        TestDriver::Click(w.page8.ch_doitnow);
        EXPECT_TRUE(press(w, B::Cancel));
    }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(passwordShown, "klar");
    EXPECT_EQ(snapshot(), before);

    // A registry that cannot be written: nothing is written, but download now still holds.
    services.registryWritable = false;
    EXPECT_TRUE(run([&](EmailArchiveSettingsWizard& w) {
        activate(w);
        fillMailbox(w);
        press(w, B::Next);
        TestDriver::Click(w.page4.rb_existing);
        press(w, B::Next);
        press(w, B::Next);
        TestDriver::Click(w.page8.ch_doitnow);
        EXPECT_TRUE(press(w, B::Finish));
    }));
    // The wizard still ends as finished, although none of its values could be stored.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(snapshot(), before);
    services.registryWritable = true;

    EXPECT_TRUE(run([&](EmailArchiveSettingsWizard& w) {
        activate(w);
        fillMailbox(w, " 0110 ");
        press(w, B::Next);
        TestDriver::Click(w.page4.rb_dfuenetwork);
        press(w, B::Next);
        fillDialUp(w);
        // Leaving the page makes a test dial, which succeeds because no error is set in the
        // scripted service.
        press(w, B::Next);
        // Joins the two stored senders as the third, so it has to end up under number 02.
        TestDriver::SetText(w.page7.tb_newaddress, "c@x.de");
        TestDriver::Click(w.page7.btn_add);
        press(w, B::Next);
        // Each run builds a new wizard, so the tick from the runs before must not carry over.
        EXPECT_FALSE(w.page8.ch_doitnow->GetChecked());
        TestDriver::Click(w.page8.ch_doitnow);
        press(w, B::Finish);
    }));
    EXPECT_EQ(result, 1);
    const auto after = snapshot();
    Strings names;
    for (const auto& [name, value] : after)
        names.push_back(name);
    // The snapshot is an ordered map, so the names come out sorted and can be compared as a list.
    EXPECT_EQ(names, (Strings{"EmailArchive_Activated", "EmailArchive_DownloadAutomatic", "EmailArchive_POP3Password",
                              "EmailArchive_POP3Port", "EmailArchive_POP3Server", "EmailArchive_POP3Username",
                              "EmailArchive_RASConnection", "EmailArchive_RASPassword", "EmailArchive_RASUsername",
                              "EmailArchive_SenderAddress_00", "EmailArchive_SenderAddress_01",
                              "EmailArchive_SenderAddress_02", "EmailArchive_SenderCount",
                              "EmailArchive_UseExistingNetwork"}));
    EXPECT_EQ(after.at("EmailArchive_Activated"), "1");
    EXPECT_EQ(after.at("EmailArchive_DownloadAutomatic"), "0");
    EXPECT_EQ(after.at("EmailArchive_POP3Port"), "110");
    EXPECT_EQ(after.at("EmailArchive_UseExistingNetwork"), "0");
    // The entry at index 1, as picked by fillDialUp.
    EXPECT_EQ(after.at("EmailArchive_RASConnection"), "Zuhause");
    EXPECT_EQ(after.at("EmailArchive_SenderCount"), "3");
    EXPECT_EQ(after.at("EmailArchive_SenderAddress_02"), "c@x.de");
    for (const char* name : {"EmailArchive_POP3Password", "EmailArchive_RASPassword"}) {
        // The value was just found in the snapshot's names, so it exists and can be read directly.
        const win::RegValue value = *key().value(name);
        // For the POP3 password this also shows that the clear text "klar" was replaced by a
        // protected value.
        ASSERT_EQ(value.type, win::RegType::Binary) << name;
        const std::string bytes(value.bytes.begin(), value.bytes.end());
        // "Geheim" is searched for as well as the whole password, so a readable part of it would
        // be noticed too.
        for (const std::string plain : {"Geheim-Ä1", "wähl", "Geheim"})
            EXPECT_EQ(bytes.find(plain), std::string::npos) << name;
    }
    // Covers the log of all three runs, the cancelled and the unwritable one included.
    for (const std::string& line : services.log)
        EXPECT_EQ(line.find("Geheim"), std::string::npos) << line;
    EXPECT_EQ(services.popups, 0);  // registered and unregistered again
}

TEST_F(SettingsWizardTest, FirstPageGuardsAndARegistryThatCannotBeWritten)
{
    downloadRunning = true;
    bool nextOn = true, finishOn = true;
    run([&](EmailArchiveSettingsWizard& w) {
        // Read while the wizard is shown; with a download running, the first page must offer no
        // way onward.
        nextOn = w.IsButtonEnabled(B::Next);
        finishOn = w.IsButtonEnabled(B::Finish);
        EXPECT_FALSE(press(w, B::Next));
    });
    EXPECT_EQ(boxes(), Strings{text("emailarchive_isrunning")});
    EXPECT_FALSE(nextOn);
    EXPECT_FALSE(finishOn);
    downloadRunning = false;

    // One below the version that switching on requires, so activate cannot leave the first page.
    services.databaseVersion = 6;
    int page = -1;
    run([&](EmailArchiveSettingsWizard& w) {
        activate(w);
        page = w.GetActivePage();
        TestDriver::Click(w.page1.rb_deactivate);
        press(w, B::Next);  // switching off needs no database version
        EXPECT_TRUE(w.IsButtonShown(B::Finish));
        EXPECT_FALSE(w.IsButtonShown(B::Next));
        // Switched off only while the wizard is open, so the message below shows that the registry
        // is checked when Finish is pressed.
        services.registryWritable = false;
        press(w, B::Finish);
    });
    EXPECT_EQ(page, emailsettings::kPageActivate);
    // One box from the refused switching on and one from Finish; switching off added none in
    // between.
    EXPECT_EQ(boxes(), (Strings{text("emailarchive_needdbver7"), text("emailarchive_failregistry")}));
    EXPECT_TRUE(snapshot().empty());
    const auto& log = services.log;
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "1 EmailArchiveSettingsWizard::cb_Finish_Click - failed to open registry, cannot save settings"),
              log.end());

    services.registryWritable = true;
    run([&](EmailArchiveSettingsWizard& w) {
        TestDriver::Click(w.page1.rb_deactivate);
        press(w, B::Next);
        press(w, B::Finish);
    });
    // With archiving off only this one value is written, so a key that was empty before holds
    // nothing else. The database version is still 6 and does not prevent it.
    EXPECT_EQ(snapshot(), (std::map<std::string, std::string>{{"EmailArchive_Activated", "0"}}));
}

}  // namespace
}  // namespace settingstest
