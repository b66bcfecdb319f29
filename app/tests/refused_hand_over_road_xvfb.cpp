// A hand-over of 3,000 addresses whose journal is refused while the files of one of its batches
// are written, as a user meets it in a real window on an X server, in an installation with a
// server database: logged on by keys, the 3,000 addresses of Berlin found and handed over to
// Bert from the menu. After the 250th journal file of the run has its name, and before the next
// one is begun, the Sync folder is made read-only (the program is held at its flush of the folder,
// an event, not a time); the run stops with one box. The folder takes files again, a company name
// is typed on the address page and the box left, and the program is ended with Datei > Beenden
// by keys; its end starts the real upload. Then the server is read back against the local
// database: it holds the edit and every batch of the hand-over the database committed, and
// nothing the database did not commit; the upload's notice of a take-back, if it shows one,
// counts the journal files it removed. Runs under xvfb-run as root (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/login.h"
#include "app/menu_command.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/stored_address.h"
#include "app/tests/sync_installation.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/journal/taken_back.h"
#include "base/journal/taken_back_text.h"
#include "base/journal/tests/journal_test_support.h"
#include "base/testsupport/program_run.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wmenu.h"
#include "platform/win/registry.h"
#include "records/address/admin/grant_address_dialog.h"
#include "records/address/admin/grant_all_single_address_dialog.h"
#include "search/search_form.h"
#include "tests/support/folder_opens.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

using testsupport::FolderOpens;
using testsupport::ShownBoxes;
using testsupport::XvfbContactTest;
using testsupport::kXvfbBoundMs;

namespace {

constexpr int kAddresses = 3000;
// The journal files of the run that get their names before the folder refuses the next one:
// the hand-over commits a hundredth of its addresses per batch, so this is within its third.
constexpr std::size_t kPlacedBeforeRefusal = 250;
constexpr const char* kEdited = "Alpha Neu GmbH";

// Beside Alpha and Beta, 2,998 more addresses of Berlin with a person each, and the users.
const std::string kMoreBerlin =
    "insert into address (addressid, userid, groupid, companyname, city, statusnew, datechanged) "
    "with recursive n(i) as (select 3 union all select i + 1 from n where i < " +
    std::to_string(kAddresses) +
    ") select i, 1, 1, 'Firma ' || i, 'Berlin', 0, '2020-01-01 10:00:00' from n;"
    "insert into person (personid, addressid, defaultperson, surname) "
    "with recursive n(i) as (select 3 union all select i + 1 from n where i < " +
    std::to_string(kAddresses) + ") select 100000 + i, i, 1, 'Person ' || i from n;";

bool isJournalFile(const std::string& name) { return name.rfind("SQL", 0) == 0; }

std::vector<std::string> journalFiles(const std::string& folder)
{
    std::vector<std::string> files;
    for (const std::string& name : testsupport::namesIn(folder))
        if (isJournalFile(name))
            files.push_back(name);
    return files;
}

// The letter a caption marks with "&", in lower case; 0 when none.
QChar keyLetter(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == u'&' && caption[i + 1] != u'&')
            return caption[i + 1].toLower();
        if (caption[i] == u'&')
            ++i;
    }
    return QChar();
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); !part.empty() && at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class RefusedHandOverRoadTest : public XvfbContactTest {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the folder's watch for the run's files needs the tests to run as root";
        XvfbContactTest::SetUp();
    }

    void layOutProgramFolder() override
    {
        execute(testsupport::kTwoBerlinAddresses);
        execute(kMoreBerlin);
        execute(testsupport::kThreeUsers);
        setPassword(1, "nav-pw");
        testsupport::LayOutSyncInstallation(program_, dir_.sub("server"));
        server_ = dir_.sub("server") + "server.DB";
        // The installation's upload, as the program's end starts it: the built one, its boxes
        // (unattended) and its end kept in files of the test.
        win::regCreateKey(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DSNmessage");
        win::RegistryKey(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DSNmessage")
            .setText("DatabaseFile", program_ + "Database/Message.DB");
        uploadBoxes_ = dir_.path() + "upload-boxes.txt";
        uploadRuns_ = dir_.path() + "upload-runs.txt";
        testsupport::writeFile(program_ + "rur.sync", "#!/bin/sh\nRUR_UNATTENDED=1 '" RUR_PROGRAM_DIR_BUILT
                                                      "rur.sync' \"$@\" 2>>'" +
                                                          uploadBoxes_ + "'\necho \"ended $?\" >>'" + uploadRuns_ +
                                                          "'\n");
        std::filesystem::permissions(program_ + "rur.sync", std::filesystem::perms::owner_all);
        win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("DefaultLogonName", "Administrator");
    }

    // The program started, logged on by keys (the password typed, Enter), shown active.
    void startLoggedOnByKeys()
    {
        onDialog<Login>([](Login&) {
            type("nav-pw");
            press(Qt::Key_Return);
        });
        ASSERT_TRUE(contact_->Create());
        ASSERT_TRUE(contact_->IsLoggedIn());
        ASSERT_TRUE(contact_->IsSyncEnabled());
        contact_->Show();
        QWidget* main = contact_->GetWidget();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([main] { return testsupport::hasKeys(main); }, kXvfbBoundMs));
    }

    // The addresses of Berlin searched on the search page: the city typed, the search clicked.
    void searchBerlin()
    {
        auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
        ASSERT_NE(search, nullptr);
        ASSERT_NO_FATAL_FAILURE(typeAtEnd(search->tb_search_city, "Berlin"));
        click(search->btn_search_search);
        ASSERT_TRUE(QTest::qWaitFor([search] { return search->GetFoundAddressCount() == kAddresses; }, kXvfbBoundMs));
    }

    // Datei > Adresse(n) übergeben: all found addresses, to Bert.
    void handOverToBert()
    {
        onDialog<GrantAllSingleAdressDialog>([](GrantAllSingleAdressDialog& scope) {
            QWidget* all = scope.rb_all->GetWidget();
            click(all, QPoint(6, all->height() / 2));
            click(scope.btn_ok);
        });
        onDialog<GrantAddressDialog>([](GrantAddressDialog& owner) {
            testsupport::XvfbKeysTest::clickRow(owner.lb_users, "Bert");
            click(owner.btn_ok);
        });
        ASSERT_TRUE(chooseByMouse(MenuCommand::HandOverAddresses));
        ProcessPendingEvents();
    }

    // Datei > Beenden by keys: Alt and the letter of the menu, then the letter of the line.
    void exitByKeys()
    {
        WMenu* bar = contact_->GetMenu();
        QAction* exit = actionOf(MenuCommand::Exit);
        ASSERT_NE(exit, nullptr);
        QAction* file = nullptr;
        for (int i = 0; i < bar->GetItemCount() && !file; ++i)
            if (bar->GetItem(i) && bar->GetItem(i)->FindItem(MenuId(MenuCommand::Exit)))
                file = bar->GetItem(i)->GetAction();
        ASSERT_NE(file, nullptr);
        const QChar menuLetter = keyLetter(file->text());
        const QChar lineLetter = keyLetter(exit->text());
        ASSERT_FALSE(menuLetter.isNull());
        ASSERT_FALSE(lineLetter.isNull());
        press(static_cast<Qt::Key>(menuLetter.toUpper().unicode()), Qt::AltModifier);
        QMenu* menu = openPopup();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, static_cast<Qt::Key>(lineLetter.toUpper().unicode()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !contact_->GetWidget() || !contact_->GetWidget()->isVisible(); },
                                    kXvfbBoundMs));
        ProcessPendingEvents();
        contact_.reset();
    }

    std::string local() const { return program_ + "Database/qortarvo_database.DB"; }

    std::string server_;
    std::string uploadBoxes_;
    std::string uploadRuns_;
};

TEST_F(RefusedHandOverRoadTest, TheServerHoldsTheEditAndWhatTheDatabaseCommittedAfterARunRefusedMidBatch)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedOnByKeys());
    ASSERT_NO_FATAL_FAILURE(searchBerlin());
    const std::string sync = contact_->GetJournalDirectory().back() == '/' ? contact_->GetJournalDirectory()
                                                                            : contact_->GetJournalDirectory() + "/";
    ASSERT_TRUE(journalFiles(sync).empty());

    // The hand-over, its Sync folder made read-only as the 250th file of the run has its name.
    std::atomic<bool> refused{false};
    {
        FolderOpens opens(sync, [&](pid_t, const std::vector<std::string>& appeared) {
            if (!refused && static_cast<std::size_t>(std::count_if(appeared.begin(), appeared.end(), isJournalFile)) >=
                                kPlacedBeforeRefusal) {
                ::chmod(sync.c_str(), 0500);
                refused = true;
            }
            return FolderOpens::Verdict::Allow;
        });
        if (!opens.available())
            GTEST_SKIP() << "no watch of the folder's opens: " << opens.why();
        ShownBoxes boxes;
        {
            const journaltest::ObeyFilePermissions obey;
            ASSERT_NO_FATAL_FAILURE(handOverToBert());
        }
        ASSERT_TRUE(refused) << "the run ended before its 250th journal file";
        ASSERT_EQ(boxes.Shown().size(), 1u) << "one box for the refused run";
        EXPECT_NE(boxes.Shown()[0].text.find(sync), std::string::npos) << boxes.Shown()[0].text;
    }
    ASSERT_EQ(::chmod(sync.c_str(), 0700), 0);
    const std::string handedOver = "select count(*) from address where userid = 7";
    // The files the run left of changes the database does not hold: hand-overs of addresses
    // still the administrator's.
    std::vector<std::string> leftUncommitted;
    const std::regex handOver("where addressid = ([0-9]+)");
    for (const std::string& name : journalFiles(sync)) {
        std::smatch address;
        const std::string statement = testsupport::readFile(sync + name);
        if (std::regex_search(statement, address, handOver) &&
            value("select userid from address where addressid = " + address[1].str()) != "7")
            leftUncommitted.push_back(name);
    }
    const std::string committed = value(handedOver);
    EXPECT_GT(std::stoi(committed), 0);
    EXPECT_LT(std::stoi(committed), kAddresses);

    // The company name of the current address typed anew on the address page, the box left.
    {
        ShownBoxes boxes;
        // The window has the keys again once the box of the run is gone.
        ASSERT_NE(testsupport::keyWindow(), nullptr);
        ASSERT_NO_FATAL_FAILURE(clickTab(PAGE_ADDRESS));
        const int address = contact_->GetAddressId();
        ASSERT_NE(address, 0);
        WControl* company = control(PAGE_ADDRESS, "tb_address_companyname");
        ASSERT_NE(company, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickInto(company));
        press(Qt::Key_A, Qt::ControlModifier);
        type(kEdited);
        press(Qt::Key_Tab);
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        ASSERT_EQ(value("select companyname from address where addressid = " + std::to_string(address)), kEdited);
    }

    // The program ended by keys; the upload its end starts.
    std::vector<std::string> stillLeft;
    for (const std::string& name : journalFiles(sync))
        if (std::find(leftUncommitted.begin(), leftUncommitted.end(), name) != leftUncommitted.end())
            stillLeft.push_back(name);
    // The notice of a take-back of a run the folder refused, in the program's language, which its
    // upload speaks too.
    journal::TakenBack left;
    left.refused = stillLeft.size();
    left.refusedKind = journal::runkind::kHandOver;
    const std::string refusedText = GetUiText(left.refused == 1 ? "contact_takenback_refused_one" : "contact_takenback_refused");
    const std::string notice = refusedText.substr(0, refusedText.find('%'));
    const std::string told = journal::takenBackText(left, [](const std::string& tag) { return GetUiText(tag); });
    ASSERT_NO_FATAL_FAILURE(exitByKeys());
    ASSERT_TRUE(testsupport::waitUntil([this] { return testsupport::readFile(uploadRuns_).find('\n') != std::string::npos; }))
        << "the program's end started no upload";
    EXPECT_EQ(testsupport::readFile(uploadRuns_), "ended 0\n");

    // The server against the local database.
    EXPECT_EQ(journaltest::rows(server_, "select companyname from address where companyname = '" + std::string(kEdited) + "'"),
              std::vector<std::string>{kEdited})
        << "the edit reached the server";
    EXPECT_EQ(journaltest::rows(server_, handedOver), std::vector<std::string>{committed})
        << "the batches the database committed, and no more";
    const char* tables[] = {"select addressid, userid, groupid, companyname, city from address order by addressid",
                            "select personid, addressid, surname from person order by personid"};
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        std::vector<std::string> onServer = journaltest::rows(server_, table);
        std::vector<std::string> committedRows = journaltest::rows(local(), table);
        std::sort(onServer.begin(), onServer.end());
        std::sort(committedRows.begin(), committedRows.end());
        EXPECT_EQ(onServer.size(), committedRows.size());
        std::vector<std::string> differing;
        std::set_symmetric_difference(onServer.begin(), onServer.end(), committedRows.begin(), committedRows.end(),
                                      std::back_inserter(differing));
        EXPECT_TRUE(differing.empty()) << differing.size() << " rows differ, the first: " << differing.front();
    }
    EXPECT_TRUE(journalFiles(sync).empty()) << testing::PrintToString(journalFiles(sync));
    EXPECT_FALSE(std::filesystem::exists(sync + "rejected"));

    // The upload's notice of what it took back, if it shows one: the files of the refused batch
    // that were left.
    const std::string boxes = testsupport::readFile(uploadBoxes_);
    const std::size_t notices = occurrences(boxes, notice);
    EXPECT_LE(notices, 1u) << boxes;
    if (notices == 1) {
        EXPECT_NE(boxes.find(told), std::string::npos) << "the notice counts the " << stillLeft.size()
                                                       << " files it removed:\n"
                                                       << boxes;
    }
}

}  // namespace
