// The list-driven dialogs driven as a user does: a click on a row, then a move with the keys
// (Down, End or a typed letter), then the dialog's command. The database read back shows the
// command done on the row the keys highlighted and nothing done to the row clicked first. The
// lists of the history and e-mail pages take the same road, their commands given by keys too.
#include "app/admin/kontakt_user_form.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/stored_address.h"
#include "base/core/contact_page.h"
#include "email/email_form.h"
#include "history/report_form.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "records/address/admin/grant_address_dialog.h"
#include "records/address/admin/grant_all_single_address_dialog.h"
#include "records/person/lists/address_country_code.h"
#include "records/person/lists/detail_dialog.h"
#include "records/person/lists/person_rang.h"
#include "search/grid_chooser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

using testsupport::ContactTest;

namespace {

constexpr int kDown = 40;
constexpr int kEnd = 35;
constexpr int kUp = 38;
constexpr int kPageUp = 33;
constexpr int kPageDown = 34;
constexpr int kSpace = 32;
constexpr int kDelete = 46;

// Users, groups, ranks and a country beyond the shipped rows; every name starts with its own
// letter, so a typed letter finds one row.
constexpr const char* kRows =
    "delete from group_user_rel where userid > 1; delete from kontaktuser where userid > 1;"
    "delete from kontaktgroup where groupid > 1; delete from rang;"
    "insert into kontaktuser (userid, username, rightownread, rightalledit) values (7, 'Bert', 1, 0);"
    "insert into kontaktuser (userid, username, rightownread, rightalledit) values (8, 'Carl', 1, 0);"
    "insert into kontaktuser (userid, username, rightownread, rightalledit) values (9, 'Dora', 1, 0);"
    "insert into kontaktuser (userid, username, rightownread, rightalledit) values (10, 'Emil', 1, 0);"
    "insert into kontaktgroup (groupid, groupname) values (20, 'Buchhaltung');"
    "insert into kontaktgroup (groupid, groupname) values (21, 'Einkauf');"
    "insert into kontaktgroup (groupid, groupname) values (22, 'Sales');"
    "insert into kontaktgroup (groupid, groupname) values (23, 'Tech');"
    "insert into rang (rangid, rangvalue, rangtext) values (1, 1, 'Chef');"
    "insert into rang (rangid, rangvalue, rangtext) values (2, 5, 'Leiter');"
    "insert into rang (rangid, rangvalue, rangtext) values (3, 7, 'Referent');"
    "insert into rang (rangid, rangvalue, rangtext) values (4, 9, 'Sachbearbeiter');"
    "delete from countrycode where code = 'XK';"
    "insert into countrycode (ccodeid, code, country) values (2000, 'XK', 'Kosovo');"
    "update address set ccodeid = 2";

// A move of the keys after the click: the key, or (0) a typed letter.
struct Move {
    const char* name;
    int key;
};

// The first letter of the last row but the one clicked whose first letter no other row has.
std::string uniqueLetter(const WListBox* list, int clicked)
{
    auto initial = [list](int row) {
        const std::string text = list->GetItemText(row);
        return text.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    };
    for (int row = list->GetCount() - 1; row >= 0; --row) {
        int same = 0;
        for (int other = 0; other < list->GetCount(); ++other)
            same += initial(other) == initial(row);
        if (row != clicked && same == 1 && initial(row) != '\0')
            return std::string(1, initial(row));
    }
    return {};
}

void move(WListBox* list, const Move& m, int clicked)
{
    if (m.key == 0)
        TestDriver::TypeText(list, uniqueLetter(list, clicked));
    else
        TestDriver::PressKey(list, m.key);
}

// What the dialog's command did: the row clicked first and the row highlighted when the
// command was given, as their list texts and ids.
struct Rows {
    std::string clicked, acted;
    std::int64_t clickedId = 0, actedId = 0;
};

Rows clickAndMove(WListBox* list, const std::string& clickedText, const Move& m)
{
    Rows rows;
    const int clicked = list->FindText(clickedText);
    EXPECT_GE(clicked, 0) << clickedText;
    TestDriver::ClickListRow(list, clicked);
    rows.clicked = list->GetItemText(clicked);
    rows.clickedId = list->GetItemData(clicked);
    move(list, m, clicked);
    const int acted = list->GetSelected();
    EXPECT_NE(acted, clicked) << m.name;
    rows.acted = list->GetItemText(acted);
    rows.actedId = list->GetItemData(acted);
    return rows;
}

class ListKeysRoadTest : public ContactTest {
public:
    using ContactTest::value;

    bool choose(MenuCommand command) { return TestDriver::ChooseMenuCommand(contact_.get(), MenuId(command)); }

    // Opens the dialog by the menu command; the script drives it and ends it.
    template <class Dialog>
    Rows run(MenuCommand command, std::function<Rows(Dialog*)> script)
    {
        Rows rows;
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto* typed = dynamic_cast<Dialog*>(dialog);
            ASSERT_NE(typed, nullptr);
            rows = script(typed);
            dialog->EndDialog(0);
        });
        EXPECT_TRUE(choose(command));
        return rows;
    }
};

TEST_F(ListKeysRoadTest, EachListDialogActsOnTheRowTheKeysHighlighted)
{
    const Move moves[] = {{"Down", kDown}, {"End", kEnd}, {"a typed letter", 0}};
    struct Dialog {
        const char* name;
        std::function<void(ListKeysRoadTest&, const Move&)> road;
    };
    const Dialog dialogs[] = {
        {"country editor: Delete",
         [](ListKeysRoadTest& t, const Move& m) {
             const Rows rows = t.run<AddressCountryCode>(MenuCommand::CountryCodes, [&m](AddressCountryCode* d) {
                 const Rows r = clickAndMove(d->lb_lbset, "A    Österreich", m);
                 TestDriver::QueueMessageBoxAnswer(IDYES);
                 TestDriver::Click(d->btn_lbset_delete);
                 return r;
             });
             EXPECT_EQ(t.value("select count(*) from countrycode where ccodeid = " + std::to_string(rows.actedId)), "0");
             EXPECT_EQ(t.value("select country from countrycode where ccodeid = 2"), "Österreich");
             EXPECT_EQ(t.value("select count(*) from address where ccodeid is null or ccodeid <> 2"), "0");
         }},
        {"country editor: Modify",
         [](ListKeysRoadTest& t, const Move& m) {
             const Rows rows = t.run<AddressCountryCode>(MenuCommand::CountryCodes, [&m](AddressCountryCode* d) {
                 const Rows r = clickAndMove(d->lb_lbset, "A    Österreich", m);
                 TestDriver::SetText(d->tb_lbset_country_name, d->tb_lbset_country_name->GetText() + "2");
                 TestDriver::Click(d->btn_lbset_modify);
                 return r;
             });
             EXPECT_EQ(t.value("select country from countrycode where ccodeid = " + std::to_string(rows.actedId)),
                       rows.acted.substr(5) + "2");
             EXPECT_EQ(t.value("select country from countrycode where ccodeid = 2"), "Österreich");
         }},
        {"group list editor: Modify",
         [](ListKeysRoadTest& t, const Move& m) {
             const Rows rows = t.run<DetailDialog1>(MenuCommand::Groups, [&m](DetailDialog1* d) {
                 const Rows r = clickAndMove(d->lb_lbset, "Einkauf", m);
                 TestDriver::SetText(d->tb_lbset, d->tb_lbset->GetText() + "2");
                 TestDriver::Click(d->btn_lbset_modify);
                 return r;
             });
             EXPECT_EQ(t.value("select groupname from kontaktgroup where groupid = " + std::to_string(rows.actedId)),
                       rows.acted + "2");
             EXPECT_EQ(t.value("select groupname from kontaktgroup where groupid = 21"), "Einkauf");
         }},
        {"group list editor: Delete",
         [](ListKeysRoadTest& t, const Move& m) {
             const Rows rows = t.run<DetailDialog1>(MenuCommand::Groups, [&m](DetailDialog1* d) {
                 const Rows r = clickAndMove(d->lb_lbset, "Einkauf", m);
                 TestDriver::QueueMessageBoxAnswer(IDYES);
                 TestDriver::QueueMessageBoxAnswer(IDOK);
                 TestDriver::Click(d->btn_lbset_delete);
                 return r;
             });
             EXPECT_EQ(t.value("select count(*) from kontaktgroup where groupid = " + std::to_string(rows.actedId)), "0");
             EXPECT_EQ(t.value("select groupname from kontaktgroup where groupid = 21"), "Einkauf");
         }},
        {"rank editor: Modify",
         [](ListKeysRoadTest& t, const Move& m) {
             const Rows rows = t.run<PersonRang>(MenuCommand::Ranks, [&m](PersonRang* d) {
                 const Rows r = clickAndMove(d->lb_lbset, "5      Leiter", m);
                 TestDriver::SetText(d->tb_lbset_description, d->tb_lbset_description->GetText() + "!");
                 TestDriver::Click(d->btn_lbset_modify);
                 return r;
             });
             EXPECT_EQ(t.value("select rangtext from rang where rangid = " + std::to_string(rows.actedId)),
                       rows.acted.substr(7) + "!");
             EXPECT_EQ(t.value("select rangvalue || ' ' || rangtext from rang where rangid = 2"), "5 Leiter");
         }},
        {"user administration: a right and Change",
         [](ListKeysRoadTest& t, const Move& m) {
             const Rows rows = t.run<KontaktUser>(MenuCommand::Users, [&m](KontaktUser* d) {
                 const Rows r = clickAndMove(d->lb_username, "Bert", m);
                 TestDriver::Click(d->cb_user_rightsalledit);
                 TestDriver::Click(d->btn_user_modify);
                 return r;
             });
             EXPECT_EQ(t.value("select rightalledit from kontaktuser where username = '" + rows.acted + "'"), "1");
             EXPECT_EQ(t.value("select rightalledit from kontaktuser where userid = 7"), "0");
         }},
        {"user administration: Delete",
         [](ListKeysRoadTest& t, const Move& m) {
             const Rows rows = t.run<KontaktUser>(MenuCommand::Users, [&m](KontaktUser* d) {
                 const Rows r = clickAndMove(d->lb_username, "Bert", m);
                 TestDriver::QueueMessageBoxAnswer(IDYES);
                 TestDriver::QueueMessageBoxAnswer(IDYES);
                 TestDriver::Click(d->btn_user_delete);
                 return r;
             });
             EXPECT_EQ(t.value("select count(*) from kontaktuser where username = '" + rows.acted + "'"), "0");
             EXPECT_EQ(t.value("select userid from address where addressid = 1"), "7");
         }},
        {"user administration: join a group",
         [](ListKeysRoadTest& t, const Move& m) {
             const Rows rows = t.run<KontaktUser>(MenuCommand::Users, [&m](KontaktUser* d) {
                 d->lb_username->PickEntry(d->lb_username->FindText("Bert"));
                 const Rows r = clickAndMove(d->lb_user_groups_avail, "Einkauf", m);
                 TestDriver::Click(d->btn_user_addgroup);
                 return r;
             });
             EXPECT_EQ(t.value("select group_concat(groupid) from group_user_rel where userid = 7"),
                       std::to_string(rows.actedId));
         }},
        {"search columns: remove a column",
         [](ListKeysRoadTest& t, const Move& m) {
             std::vector<std::string> chosen;
             const Rows rows = t.run<GridChooser>(MenuCommand::SearchColumns, [&](GridChooser* d) {
                 const Rows r = clickAndMove(d->lb_selected, d->lb_selected->GetItemText(0), m);
                 TestDriver::Click(d->btn_remove);
                 for (int i = 0; i < d->lb_selected->GetCount(); ++i)
                     chosen.push_back(d->lb_selected->GetItemText(i));
                 return r;
             });
             EXPECT_EQ(std::find(chosen.begin(), chosen.end(), rows.acted), chosen.end());
             EXPECT_NE(std::find(chosen.begin(), chosen.end(), rows.clicked), chosen.end());
         }},
    };
    createLoggedIn();
    for (const Dialog& dialog : dialogs) {
        for (const Move& m : moves) {
            SCOPED_TRACE(std::string(dialog.name) + ", " + m.name);
            TestDriver::Reset();
            execute(testsupport::kTwoBerlinAddresses);
            execute("update address set userid = 7");
            execute(kRows);
            dialog.road(*this, m);
        }
    }
}

// Three history entries (7 newest, 5 oldest) and three mails of Alpha, address 1 of
// kTwoBerlinAddresses; Beta keeps its one entry and has no mail.
constexpr const char* kEntriesAndMails =
    "update report set datechanged = '2024-03-01 09:30:00' where reportid = 5;"
    "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
    "values (7, 1, 11, 1001, 1, '2024-03-03 09:30:00', '2024-03-05 09:30:00', 'Angebot A');"
    "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
    "values (8, 1, 11, 1001, 1, '2024-03-02 09:30:00', '2024-03-04 09:30:00', 'Besuch A');"
    "update person set email = 'ant@alpha.de' where personid = 11;"
    "delete from EmailAdrRel; delete from email; delete from EmailAdr; delete from EmailHeaderField;"
    "insert into EmailHeaderField values (1, 'FROM');"
    "insert into EmailHeaderField values (2, 'TO');"
    "insert into EmailHeaderField values (3, 'CC');"
    "insert into EmailAdr values (1, 'ant@alpha.de');"
    "insert into email (emailid, createdate, text_ascii, subject) values (1, '2024-01-05 10:00:00', '', 'Erste');"
    "insert into email (emailid, createdate, text_ascii, subject) values (2, '2024-01-06 10:00:00', '', 'Zweite');"
    "insert into email (emailid, createdate, text_ascii, subject) values (3, '2024-01-07 10:00:00', '', 'Dritte');"
    "insert into EmailAdrRel values (1, 1, 1); insert into EmailAdrRel values (2, 1, 1);"
    "insert into EmailAdrRel values (3, 1, 1)";

// The lists of the history and e-mail pages: a click on an entry, then Down, Page Down, Up or
// Page Up (in a grid Home and End go to the first and last column of the row), then the page's
// command by a key: Space on the history's Delete, Up in its type list, the
// Delete key in the list of mails. The database read back shows the command done on the entry
// the keys highlighted and nothing done to the entry clicked first.
TEST_F(ListKeysRoadTest, TheRecordPagesListsActOnTheEntryTheKeysHighlighted)
{
    struct GridMove {
        const char* name;
        int key;
        bool fromLast;  // the click is on the last row, else on the first
        int highlighted;  // the row the key highlights
    };
    const GridMove moves[] = {{"Down", kDown, false, 1},
                              {"Page Down", kPageDown, false, 2},
                              {"Up", kUp, true, 1},
                              {"Page Up", kPageUp, true, 0}};
    struct Page {
        const char* name;
        int index;
        const char* grid;
        // The id of the entry the page shows as the current one.
        std::function<std::int64_t(WForm*)> current;
        // Gives the command on the current entry by keys.
        std::function<void(WForm*)> command;
        // What the command did to an entry: the text read back for its id.
        std::function<std::string(ListKeysRoadTest&, std::int64_t)> stored;
        std::string untouched;  // what `stored` reads of an entry the command left alone
    };
    const auto entryType = [](ListKeysRoadTest& t, std::int64_t id) {
        return t.value("select typeid from report where reportid = " + std::to_string(id));
    };
    const Page pages[] = {
        {"history: Delete", PAGE_REPORT, "grid_report",
         [](WForm* page) { return dynamic_cast<ReportForm*>(page)->GetCurrentReportId(); },
         [](WForm* page) {
             TestDriver::QueueMessageBoxAnswer(IDYES);
             WControl* button = page->FindControl("btn_report_delete");
             button->SetFocus();
             TestDriver::PressKey(button, kSpace);
         },
         [](ListKeysRoadTest& t, std::int64_t id) {
             return t.value("select count(*) from report where reportid = " + std::to_string(id));
         },
         "1"},
        {"history: type", PAGE_REPORT, "grid_report",
         [](WForm* page) { return dynamic_cast<ReportForm*>(page)->GetCurrentReportId(); },
         [](WForm* page) {
             auto* type = dynamic_cast<WComboBox*>(page->FindControl("cb_report_type"));
             ASSERT_NE(type, nullptr);
             TestDriver::FocusIn(type);
             TestDriver::PressKey(type, kUp);
             TestDriver::FocusOut(type);
         },
         entryType, "1001"},
        {"e-mail: the Delete key", PAGE_EMAIL, "grid_email",
         [](WForm* page) { return dynamic_cast<EmailForm*>(page)->CurrentMailId(); },
         [](WForm* page) {
             TestDriver::QueueMessageBoxAnswer(IDYES);
             TestDriver::PressKey(page->FindControl("grid_email"), kDelete);
         },
         [](ListKeysRoadTest& t, std::int64_t id) {
             return t.value("select count(*) from email where emailid = " + std::to_string(id));
         },
         "1"},
    };
    execute(testsupport::kTwoBerlinAddresses);
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    for (const Page& page : pages) {
        for (const GridMove& m : moves) {
            SCOPED_TRACE(std::string(page.name) + ", " + m.name);
            TestDriver::Reset();
            execute(testsupport::kTwoBerlinAddresses);
            execute(kEntriesAndMails);
            const std::string beta = testsupport::StoredAddress(program_ + "Database/qortarvo_database.DB", 2);
            ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_SEARCH));
            ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
            ASSERT_EQ(contact_->GetAddressId(), 1);
            ASSERT_TRUE(contact_->GetTabControl()->SetSelected(page.index));
            ProcessPendingEvents();
            auto* form = dynamic_cast<WForm*>(contact_->GetContactPage(page.index));
            ASSERT_NE(form, nullptr);
            auto* grid = dynamic_cast<WGrid*>(form->FindControl(page.grid));
            ASSERT_NE(grid, nullptr);
            // The mails are loaded beside the window; a bound against a hanging load only.
            QElapsedTimer timer;
            timer.start();
            while (grid->GetRowCount() < 3 && timer.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ASSERT_EQ(grid->GetRowCount(), 3);

            ASSERT_TRUE(TestDriver::ClickGridRow(grid, m.fromLast ? 2 : 0));
            ProcessPendingEvents();
            const std::int64_t clicked = page.current(form);
            TestDriver::PressKey(grid, m.key);
            ProcessPendingEvents();
            const std::int64_t acted = page.current(form);
            ASSERT_NE(acted, 0);
            ASSERT_NE(acted, clicked);
            EXPECT_EQ(grid->GetCurrentRow(), m.highlighted);
            page.command(form);
            ProcessPendingEvents();
            // The history entry the page shows, which its next command acts on, is the one the
            // list highlights, wherever a change of its change date moved it.
            if (auto* history = dynamic_cast<ReportForm*>(form); history && history->GetCurrentReportId() != 0) {
                const std::string created =
                    value("select datecreated from report where reportid = " + std::to_string(history->GetCurrentReportId()));
                bool highlighted = false;
                for (int c = 0; c < grid->GetColumnCount(); ++c)
                    highlighted = highlighted || grid->GetCell(grid->GetCurrentRow(), c) == created;
                EXPECT_TRUE(highlighted) << "entry " << history->GetCurrentReportId() << " shown, row "
                                         << grid->GetCurrentRow() << " highlighted";
            }
            EXPECT_NE(page.stored(*this, acted), page.untouched) << acted;
            EXPECT_EQ(page.stored(*this, clicked), page.untouched) << clicked;
            EXPECT_EQ(testsupport::StoredAddress(program_ + "Database/qortarvo_database.DB", 2), beta);
        }
    }
}

// The hand-over dialog by keys alone: the Tab key into the user list, a move with the keys,
// then Grant; the address goes to the user highlighted.
TEST_F(ListKeysRoadTest, TheHandOverDialogIsDoneByKeysAlone)
{
    execute(testsupport::kTwoBerlinAddresses);
    execute(kRows);
    createLoggedIn();
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_SEARCH));
    ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
    ASSERT_EQ(contact_->GetAddressId(), 1);

    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* scope = dynamic_cast<GrantAllSingleAdressDialog*>(dialog);
        ASSERT_NE(scope, nullptr);
        TestDriver::Click(scope->btn_ok);
    });
    std::string chosen;
    TestDriver::QueueDialogScript([&chosen](WDialog* dialog) {
        auto* grant = dynamic_cast<GrantAddressDialog*>(dialog);
        ASSERT_NE(grant, nullptr);
        grant->lb_users->SetFocus();
        EXPECT_EQ(grant->lb_users->GetSelected(), -1);
        for (int key : {kDown, kDown, kDown})
            TestDriver::PressKey(grant->lb_users, key);
        chosen = grant->lb_users->GetItemText(grant->lb_users->GetSelected());
        EXPECT_EQ(grant->tb_user->GetText(), chosen);
        TestDriver::Click(grant->btn_ok);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::HandOverAddresses)));
    ASSERT_EQ(chosen, "Carl");
    EXPECT_EQ(value("select userid from address where addressid = 1"), "8");
    EXPECT_EQ(value("select userid from address where addressid = 2"), "1");
}

}  // namespace
