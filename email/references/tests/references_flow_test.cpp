// The references wizard offscreen: each action's page flow forward and back with the jumps
// between pages and the buttons after every step, Finish carrying out what the wizard shows
// (after going back too), Cancel and "do nothing" writing nothing.
#include "references_wizard_fixture.h"

#include "platform/forms/wlists.h"

#include <algorithm>
#include <cctype>

namespace reftest {
namespace {

using W = EmailArchiveReferencesWizard;

// One step of a flow and what shows after it: the current page and whether Finish is offered.
struct Step {
    // For 'F' and 'C' the page and finish values are not compared, because the wizard has ended;
    // the flows write 0 and false there.
    char what;  // 'N' Next, 'B' Back, 'O' the option `arg`, 'R' the chooser row `arg`, 'F' Finish, 'C' Cancel
    int arg;
    int page;
    bool finish;
};

// The expected values after the steps describe the state once the wizard has closed: boxes,
// database rows, return value and pages brought up.
struct Flow {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> messages;  // the message boxes' tags shown on the way
    std::vector<std::string> users;     // company (or "(new)") and default flag of every person with the address
    std::vector<std::string> links;     // mail and header field of each link of the address
    bool changed;
    std::vector<int> shown;  // the main window's pages brought up
};

// Each entry is the mail id and the header field id, so "10:3" is mail 10 with field 3. The order
// is that of the sorted query result.
const std::vector<std::string> kAllLinks{"10:1", "10:3", "11:3"};
// Removing takes away the single link "10:3": the same address in field 1 of mail 10 and in field
// 3 of mail 11 must survive.
const std::vector<std::string> kCcUnlinked{"10:1", "11:3"};

// The action must be 1 to 5, as the number minus one indexes the array unchecked: 4 gives
// rb_removeaddress. The order has to follow the action numbers of the wizard.
WOptionButton* option(W& w, int action)
{
    WOptionButton* options[] = {w.page1.rb_add_addr2person, w.page1.rb_newperson, w.page1.rb_newaddress,
                                w.page1.rb_removeaddress, w.page1.rb_donothing};
    return options[action - 1];
}

// In the first flow the third step presses Next without a row, so the page stays and one message
// is due. After the confirmation both Back steps still show Finish, until clicking option 1 again
// brings Next back. The last Next needs no 'R' step, because row 3 is current again. The second
// flow goes back and picks row 0 instead of 3, so Finish must write to Müller Bau and not to Acme.
// A new person at an existing address expects default flag 0 and page 2, one with a new address
// flag 1 and page 1.
const Flow kFlows[] = {
    {"add to a person",
     {{'O', 1, W::kChoose, false}, {'N', 0, W::kPerson, false}, {'N', 0, W::kPerson, false},
      {'R', 3, W::kPerson, false}, {'N', 0, W::kConfirmPerson, true}, {'B', 0, W::kPerson, true},
      {'B', 0, W::kChoose, true}, {'O', 1, W::kChoose, false}, {'N', 0, W::kPerson, false},
      {'N', 0, W::kConfirmPerson, true}, {'F', 0, 0, false}},
     {"emailref_needperson"}, {"Acme|1"}, kAllLinks, false, {}},
    {"add: back from the confirmation, another row, Finish",
     {{'O', 1, W::kChoose, false}, {'N', 0, W::kPerson, false}, {'R', 3, W::kPerson, false},
      {'N', 0, W::kConfirmPerson, true}, {'B', 0, W::kPerson, true}, {'R', 0, W::kPerson, true},
      {'F', 0, 0, false}},
     {}, {"Müller Bau|1"}, kAllLinks, false, {}},
    {"new person",
     {{'O', 2, W::kChoose, false}, {'N', 0, W::kAddress, false}, {'N', 0, W::kAddress, false},
      {'R', 1, W::kAddress, false}, {'N', 0, W::kConfirmAddress, true}, {'B', 0, W::kAddress, true},
      {'B', 0, W::kChoose, true}, {'O', 2, W::kChoose, false}, {'N', 0, W::kAddress, false},
      {'N', 0, W::kConfirmAddress, true}, {'F', 0, 0, false}},
     {"emailref_needaddress"}, {"Maier|0"}, kAllLinks, false, {2}},
    {"new person: back from the address, another row, Finish",
     {{'O', 2, W::kChoose, false}, {'N', 0, W::kAddress, false}, {'R', 1, W::kAddress, false},
      {'N', 0, W::kConfirmAddress, true}, {'B', 0, W::kAddress, true}, {'R', 2, W::kAddress, true},
      {'F', 0, 0, false}},
     {}, {"Mair & Co|0"}, kAllLinks, false, {2}},
    {"new address",
     {{'O', 3, W::kChoose, false}, {'N', 0, W::kNewAddress, true}, {'B', 0, W::kChoose, true},
      {'O', 3, W::kChoose, false}, {'N', 0, W::kNewAddress, true}, {'F', 0, 0, false}},
     {}, {"(new)|1"}, kAllLinks, false, {1}},
    {"new address: back to the first page, do nothing, Finish",
     {{'O', 3, W::kChoose, false}, {'N', 0, W::kNewAddress, true}, {'B', 0, W::kChoose, true},
      {'O', 5, W::kChoose, true}, {'F', 0, 0, false}},
     {}, {}, kAllLinks, false, {}},
    {"remove the link",
     {{'O', 4, W::kChoose, false}, {'N', 0, W::kRemove, true}, {'B', 0, W::kChoose, true},
      {'O', 4, W::kChoose, false}, {'N', 0, W::kRemove, true}, {'F', 0, 0, false}},
     {}, {}, kCcUnlinked, true, {}},
    {"remove: back to the first page, Finish with the option shown",
     {{'O', 4, W::kChoose, false}, {'N', 0, W::kRemove, true}, {'B', 0, W::kChoose, true}, {'F', 0, 0, false}},
     {}, {}, kCcUnlinked, true, {}},
    {"do nothing", {{'F', 0, 0, false}}, {}, {}, kAllLinks, false, {}},
    {"cancel on the first page", {{'O', 1, W::kChoose, false}, {'C', 0, 0, false}}, {}, {}, kAllLinks, false, {}},
    {"cancel on the person chooser",
     {{'O', 1, W::kChoose, false}, {'N', 0, W::kPerson, false}, {'R', 3, W::kPerson, false}, {'C', 0, 0, false}},
     {}, {}, kAllLinks, false, {}},
    {"cancel on the person confirmation",
     {{'O', 1, W::kChoose, false}, {'N', 0, W::kPerson, false}, {'R', 3, W::kPerson, false},
      {'N', 0, W::kConfirmPerson, true}, {'C', 0, 0, false}},
     {}, {}, kAllLinks, false, {}},
    {"cancel on the removal",
     {{'O', 4, W::kChoose, false}, {'N', 0, W::kRemove, true}, {'C', 0, 0, false}}, {}, {}, kAllLinks, false, {}},
    {"cancel on the address chooser",
     {{'O', 2, W::kChoose, false}, {'N', 0, W::kAddress, false}, {'R', 1, W::kAddress, false}, {'C', 0, 0, false}},
     {}, {}, kAllLinks, false, {}},
    {"cancel on the chosen address",
     {{'O', 2, W::kChoose, false}, {'N', 0, W::kAddress, false}, {'R', 1, W::kAddress, false},
      {'N', 0, W::kConfirmAddress, true}, {'C', 0, 0, false}},
     {}, {}, kAllLinks, false, {}},
    {"cancel on the new address",
     {{'O', 3, W::kChoose, false}, {'N', 0, W::kNewAddress, true}, {'C', 0, 0, false}}, {}, {}, kAllLinks, false, {}},
};

// Joins the wizard fixture with one row of kFlows per test, so each flow is reported on its own.
class FlowTest : public WizardTest, public ::testing::WithParamInterface<Flow> {};

// Plays the steps inside the running wizard and compares the page and the buttons after each, then
// checks what is left once it has closed: messages, persons, links, return value and journal.
TEST_P(FlowTest, ForwardBackAndFinishOrCancel)
{
    const Flow& flow = GetParam();
    {
        std::vector<std::string> shownTexts;
        run([&](W& w) {
            // Every flow starts from the same state: "do nothing" is preselected, and so Finish is
            // offered at once.
            EXPECT_EQ(w.GetActivePage(), W::kChoose);
            EXPECT_TRUE(w.page1.rb_donothing->GetChecked());
            EXPECT_TRUE(w.IsButtonShown(WWizardButton::Finish));
            EXPECT_TRUE(w.IsButtonShown(WWizardButton::Help));
            for (std::size_t i = 0; i < flow.steps.size(); ++i) {
                const Step& step = flow.steps[i];
                SCOPED_TRACE("step " + std::to_string(i + 1));
                switch (step.what) {
                // The result of the press is not checked, since Next may be refused on purpose;
                // the page compared below tells whether it moved.
                case 'N': press(w, WWizardButton::Next); break;
                case 'B': EXPECT_TRUE(press(w, WWizardButton::Back)); break;
                // Finish and Cancel end the wizard, so the lambda returns at once instead of
                // asking a closed sheet for its page.
                case 'F': EXPECT_TRUE(press(w, WWizardButton::Finish)); return;
                case 'C': EXPECT_TRUE(press(w, WWizardButton::Cancel)); return;
                case 'O': TestDriver::Click(option(w, step.arg)); break;
                case 'R': {
                    // Both choosers have a grid_persons, so the page that is up decides which one
                    // the row number refers to.
                    WGrid* grid = w.GetActivePage() == W::kPerson ? w.page2.grid_persons : w.page5.grid_persons;
                    EXPECT_TRUE(grid->SetCurrentRow(step.arg));
                    break;
                }
                // FAIL returns from the lambda alone; the checks after the run still follow.
                default: FAIL() << step.what;
                }
                EXPECT_EQ(w.GetActivePage(), step.page);
                EXPECT_EQ(w.IsButtonShown(WWizardButton::Finish), step.finish);
                // Next is to be enabled exactly when Finish is not shown, so the two are never on
                // offer together.
                EXPECT_EQ(w.IsButtonEnabled(WWizardButton::Next), !step.finish);
            }
        });
        // The flows hold tags and the boxes hold texts, so the tags are looked up before
        // comparing. An empty list also proves that no box came up.
        for (const std::string& tag : flow.messages)
            shownTexts.push_back(text(tag));
        EXPECT_EQ(boxes(), shownTexts);
        // The address may stand in EMAIL, alone or among others, or in FREEFIELD1, so both are
        // joined with a comma and searched as one string. instr takes "_" literally, where LIKE
        // would match any character. The coalesce calls are needed because joining with NULL gives
        // NULL, which would drop the person; for the company they yield "(new)".
        EXPECT_EQ(rows("select coalesce(address.companyname, '(new)') || '|' || person.defaultperson from person "
                       "join address on address.addressid = person.addressid where instr(coalesce(person.email, '') || "
                       "',' || coalesce(person.freefield1, ''), 'a_b@x.de') > 0 order by 1"),
                  flow.users);
        // Read for every flow, so that adding or cancelling is also shown to leave the links
        // alone.
        EXPECT_EQ(rows("select emailid || ':' || emailheaderfieldid from emailadrrel where emailadrid = 1 order by 1"),
                  flow.links);
        EXPECT_EQ(changed, flow.changed);
        EXPECT_EQ(shownPages, flow.shown);
        // Flows that neither add a person with the address nor change a link, such as Cancel at
        // any page or "do nothing", must not have written a journal file either.
        if (flow.users.empty() && !flow.changed) {
            EXPECT_TRUE(journalFiles().empty());
        }
    }
}

// GoogleTest allows just letters, digits and underscores in these names, so everything else is
// dropped: "add to a person" becomes "addtoaperson". The shortened names must still differ from
// each other.
INSTANTIATE_TEST_SUITE_P(EachAction, FlowTest, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST_F(WizardTest, PagesShowTheAddressItsFieldAndItsUsers)
{
    // Person 3000 uses the address in FREEFIELD1, person 1000 among others in EMAIL; a
    // look-alike that "_" would match as a wildcard is not listed.
    ASSERT_TRUE(connection_.ExecuteDirect(
        "UPDATE PERSON SET FREEFIELD1 = 'a_b@x.de' WHERE PERSONID = 3000;"
        "UPDATE PERSON SET EMAIL = 'x@y.de,a_b@x.de', FIRSTNAME = '' WHERE PERSONID = 1000;"
        "UPDATE PERSON SET EMAIL = 'axb@x.de' WHERE PERSONID = 1001;"));
    run([&](W& w) {
        EXPECT_EQ(w.page1.lbl_emailaddr->GetText(), "a_b@x.de");
        EXPECT_EQ(w.page1.lbl_headerfield->GetText(), text("emailref_hf_cc"));
        std::vector<std::string> names;
        for (int i = 0; i < w.page1.lb_names->GetCount(); ++i)
            names.push_back(w.page1.lb_names->GetItemText(i));
        // Sorting keeps the test independent of the order in which the page lists the persons.
        std::sort(names.begin(), names.end());
        // The first name of person 1000 was set to empty above, so its entry ends after the
        // surname, without a trailing comma.
        EXPECT_EQ(names, (std::vector<std::string>{"Acme, Main", "Müller Bau, Huber, Anna"}));
        TestDriver::Click(w.page1.rb_removeaddress);
        press(w, WWizardButton::Next);
        press(w, WWizardButton::Back);
        press(w, WWizardButton::Next);  // entering page 4 again rebuilds its list
        // Still two entries after the second visit: the list was cleared before filling, otherwise
        // there would be four.
        EXPECT_EQ(w.page4.lb_names->GetCount(), 2);
        EXPECT_EQ(w.page4.lbl_headerfield->GetText(), text("emailref_hf_cc"));
        press(w, WWizardButton::Cancel);
    });
    // An address nobody uses: page 1's list stays empty, page 4 says so.
    run(
        [&](W& w) {
            EXPECT_EQ(w.page1.lb_names->GetCount(), 0);
            EXPECT_EQ(w.page1.lbl_headerfield->GetText(), text("emailref_hf_from"));
            TestDriver::Click(w.page1.rb_removeaddress);
            press(w, WWizardButton::Next);
            // The notice is itself a list entry, so the count is 1 here although page 1 shows 0
            // for the same address.
            ASSERT_EQ(w.page4.lb_names->GetCount(), 1);
            EXPECT_EQ(w.page4.lb_names->GetItemText(0), text("emailref_p4_nopersons"));
            press(w, WWizardButton::Cancel);
        },
        "p%q@x.de", "from");
    // Page 6: company, main contact and the further contacts of the chosen address.
    run([&](W& w) {
        TestDriver::Click(w.page1.rb_newperson);
        press(w, WWizardButton::Next);
        // The row alone decides what page 6 shows: leaving the chooser stores its address id, and
        // the confirmation is filled from that id.
        w.page5.grid_persons->SetCurrentRow(0);  // Acme
        press(w, WWizardButton::Next);
        EXPECT_EQ(w.page6.lbl_company_data->GetText(), "Acme");
        EXPECT_EQ(w.page6.lbl_maincontact_data->GetText(), "Main");
        // The main contact is not repeated among the further contacts, so one entry remains.
        ASSERT_EQ(w.page6.lb_additional_contacts_data->GetCount(), 1);
        EXPECT_EQ(w.page6.lb_additional_contacts_data->GetItemText(0), "Other");
        EXPECT_EQ(w.page6.lbl_emailaddr->GetText(), "a_b@x.de");
        press(w, WWizardButton::Cancel);
    });
}

}  // namespace
}  // namespace reftest
