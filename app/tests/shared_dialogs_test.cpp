// The shared dialogs and services of the main window: message boxes and the modal counter,
// the file dialog's extension and file type, the registry key tree deletion, the About box,
// the guarded help call, the popup list and the clipboard.
#include "app/about_box.h"
#include "app/contact.h"
#include "app/hregistrykey.h"
#include "app/html_help.h"
#include "app/tests/contact_fixture.h"
#include "base/journal/upload_start.h"
#include "base/text/db_message.h"
#include "base/ui/hfiledialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/modal_host.h"
#include "base/ui/ui_text.h"
#include "email/archive/archive_summary.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/tests/shown_message_box.h"
#include "platform/forms/wclipboard.h"
#include "platform/forms/wcontrol.h"
#include "platform/win/format_message.h"
#include "tests/support/screenshot_folder.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

using testsupport::ContactTest;

namespace {

// Drives the main window's shared helpers through the fixture's window and compares what they
// return, and what the test driver recorded, with fixed expectations. Unattended boxes and file
// dialogs take answers queued beforehand, so each answer stands in front of the call that uses it.
// Tests that set RUR_UNATTENDED to 0 open real Qt boxes, which are answered from inside their own
// event loop. The system-modal mode, the text lookup and the help viewer live outside the test
// object and are shared by the tests, so they are put back after each one.
class SharedDialogsTest : public ContactTest {
protected:
    void TearDown() override
    {
        // These resets also run when an ASSERT has left a test early and skipped the resets at its
        // end. Without them a later test could call a lookup whose captured text table no longer
        // exists.
        HMessageBox::SetSystemModal(false);
        SetUiTextLookup({});
        SetHelpViewer({});
        ContactTest::TearDown();
    }
};

}  // namespace

// Seven calls are made and four boxes are expected: a call without a caption or without a text
// leaves no record. The flags recorded for the four show how the mode and the kind of box combine.
TEST_F(SharedDialogsTest, MessageBoxStylesFollowTheSystemModalMode)
{
    // Starts the record of boxes afresh, so that the count of 4 below covers this test's calls
    // alone.
    TestDriver::Reset();
    EXPECT_TRUE(HMessageBox::Message(nullptr, "caption", "plain"));
    EXPECT_TRUE(HMessageBox::Message(nullptr, nullptr, "no caption: nothing shown"));
    HMessageBox::SetSystemModal(true);
    EXPECT_TRUE(HMessageBox::Message(nullptr, "caption", "during progress"));
    EXPECT_TRUE(HMessageBox::Error(nullptr, "caption", "failed during progress"));
    // A missing text counts as a failure and gives false, whereas a missing caption above still
    // gives true although nothing is shown.
    EXPECT_FALSE(HMessageBox::Message(nullptr, "caption", nullptr));
    HMessageBox::SetSystemModal(false);
    // Without a caption the question is not shown and the result is IDCANCEL, even though MB_YESNO
    // offers no Cancel button. A caller must therefore expect IDCANCEL from a yes/no question too.
    EXPECT_EQ(HMessageBox::Ask(nullptr, MB_YESNO, nullptr, "no caption"), IDCANCEL);
    // Queued only now, directly before the one question that is really put.
    TestDriver::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(HMessageBox::Ask(nullptr, MB_YESNO | MB_ICONQUESTION, "caption", "question"), IDNO);

    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "plain");
    EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONINFORMATION);
    // During a progress window a box stays system-modal, and its icon still tells its kind.
    EXPECT_EQ(boxes[1].text, "during progress");
    EXPECT_EQ(boxes[1].flags, MB_SYSTEMMODAL | MB_ICONINFORMATION | MB_OK);
    EXPECT_EQ(boxes[2].text, "failed during progress");
    // 0x1010 is MB_SYSTEMMODAL (0x1000) with MB_ICONERROR (0x10); MB_OK adds nothing because it is
    // 0.
    EXPECT_EQ(boxes[2].flags, 0x1010u);
    EXPECT_EQ(boxes[3].flags, MB_YESNO | MB_ICONQUESTION);
    // The boxes counted in the main window, which made itself their host.
    EXPECT_EQ(GetModalHost(), contact_.get());
    // The count is back at zero after all the calls, those that showed nothing included; a
    // leftover would make the window look as if a dialog were still open.
    EXPECT_EQ(contact_->GetModalCount(), 0);
}

// Shows each kind of box in both languages with the texts of the program's message database, saves
// a picture of it and compares the icon that Qt really set. The wording is only pictured; the icon
// is what is checked.
TEST_F(SharedDialogsTest, RealBoxesShowTheIconOfTheirKindAlsoDuringAProgressWindow)
{
    WTransaction messages;
    messages.SetDatabaseFile(program_ + "Database/Message.DB");
    ASSERT_TRUE(messages.Connect());
    // A real box, looked at and closed as a person would once it is open.
    ::setenv("RUR_UNATTENDED", "0", 1);
    for (const int language : {apptext::DBMessage::kGerman, apptext::DBMessage::kEnglish}) {
        const std::string suffix = language == apptext::DBMessage::kGerman ? "_de" : "_en";
        apptext::DBMessage texts;
        texts.SetTransaction(&messages);
        texts.UpdateMessages(language);
        ASSERT_TRUE(texts.IsLoaded());
        // The lookup holds a reference to this round's table, so it is valid only until the round
        // ends. The next round replaces it before asking for a text, and it is cleared after the
        // loop.
        SetUiTextLookup([&texts](const std::string& tag) { return texts.GetMessage(tag); });
        const std::string caption = GetUiText("contact_caption");
        // The question of a way out of a record with a text that cannot be stored.
        const auto askLeave = [&](const std::string& question) {
            // The reason and the advice are both derived from EACCES, so the box reads as it would
            // when the journal folder denies writing.
            const std::string why = win::formatMessage(
                GetUiText("contact_journalfailed"),
                {"/home/anna/rur/Sync/", journal::journalFailureReason(EACCES, GetUiText),
                 journal::journalFailureAdvice(EACCES, GetUiText)});
            // MB_DEFBUTTON3 makes the third button, Cancel, the default, so that a hasty Enter
            // keeps the user in the record. The function at the end gives each button its own
            // caption by its id: Yes tries again, No discards, and the remaining one stays.
            HMessageBox::Ask(nullptr, MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3, caption,
                             why + "\r\n\r\n" + question, [](int id) {
                                 return GetUiText(id == IDYES  ? "contact_leave_tryagain"
                                                  : id == IDNO ? "contact_leave_discard"
                                                               : "contact_leave_stay");
                             });
        };
        struct Case {
            const char* picture;
            std::function<void()> show;
            QMessageBox::Icon icon;
        };
        // The entries refer to this round's caption and askLeave, so the table is built anew for
        // each language. The plain question passes no icon flag and still expects the question
        // icon, which Ask has to supply itself.
        const Case cases[] = {
            {"msgbox_success", [&] { HMessageBox::Message(nullptr, caption, win::formatMessage(GetUiText("import_resultsucc"), {5})); },
             QMessageBox::Information},
            {"msgbox_error", [&] { HMessageBox::Error(nullptr, caption, GetUiText("search_expol_filewriteerror")); },
             QMessageBox::Critical},
            {"msgbox_question", [&] { HMessageBox::Ask(nullptr, MB_YESNO, caption, GetUiText("wabsync_query_deleteall")); },
             QMessageBox::Question},
            {"msgbox_mailfile_refused",
             [&] {
                 HMessageBox::Message(nullptr, GetUiText("emaildownload_caption"),
                                      win::formatMessage(GetUiText("emaildownload_filenotread"),
                                                         {"/home/anna/Downloads/Angebot März.eml",
                                                          win::formatMessage(GetUiText("file_toolarge"), {100})}));
             },
             QMessageBox::Information},
            {"msgbox_mail_summary",
             [&] {
                 // Filled by hand so that the summary has several things to tell at once: two new
                 // mails, 65 already archived and one lost attachment with the folder it belongs
                 // to.
                 emailarchive::ArchiveReport report;
                 report.source = emailarchive::ArchiveSource::Download;
                 report.mails.resize(2);
                 report.alreadyArchived = 65;
                 report.attachmentsLost = 1;
                 report.downloadFolder = "/home/anna/rur/download";
                 HMessageBox::Message(nullptr, GetUiText("emaildownload_caption"),
                                      emailarchive::ArchiveSummaryText(report, {}, [](const std::string& tag) {
                                          return GetUiText(tag);
                                      }));
             },
             QMessageBox::Information},
            {"msgbox_mailfile_attachmentlost",
             [&] {
                 HMessageBox::Message(nullptr, GetUiText("emaildownload_caption"),
                                      win::formatMessage(GetUiText("emaildownload_attachmentlost_file"),
                                                         {"/home/anna/Downloads/Angebot März.eml",
                                                          "Preisliste €.pdf, Lageplan.png", "/home/anna/rur/download"}));
             },
             QMessageBox::Information},
            {"msgbox_csvfile_refused",
             [&] {
                 // The explicit MB_ICONERROR takes the place of the information icon that Message
                 // uses by default, hence Critical is expected here.
                 HMessageBox::Message(nullptr, caption,
                                      GetUiText("import_csvopenerror") + "\r\n/home/anna/Adressen/Kunden 2026.csv\r\n\r\n" +
                                          GetUiText("file_notafile"),
                                      MB_ICONERROR);
             },
             QMessageBox::Critical},
            {"msgbox_leave_question", [&] { askLeave(GetUiText("contact_leave_question")); }, QMessageBox::Warning},
            {"msgbox_leave_question_several",
             [&] { askLeave(win::formatMessage(GetUiText("contact_leave_question_several"), {std::string("2")})); },
             QMessageBox::Warning},
        };
        // A progress window runs, as while an import or export ends.
        HMessageBox::SetSystemModal(true);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.picture + suffix);
            // Starts as NoIcon, which no case expects, so a box that never appeared fails the
            // comparison below.
            QMessageBox::Icon shown = QMessageBox::NoIcon;
            QObject answerer;
            // Has to be arranged before the box is shown, because the call that shows it returns
            // only when the box is closed. The icon and the picture are taken while it is still
            // open.
            formstest::AnswerNextShownMessageBox(answerer, [&](QMessageBox& box) {
                shown = box.icon();
                box.grab().save(QString::fromStdString(testsupport::screenshotFolder() + c.picture + suffix + ".png"));
            });
            c.show();
            EXPECT_EQ(shown, c.icon);
        }
        HMessageBox::SetSystemModal(false);
    }
    ::setenv("RUR_UNATTENDED", "1", 1);
    SetUiTextLookup({});
}

// Checks the button captions twice for each language: on the buttons of the real box and in the
// test driver's record of it.
TEST_F(SharedDialogsTest, MessageBoxButtonsSpeakTheProgramsLanguage)
{
    WTransaction messages;
    messages.SetDatabaseFile(program_ + "Database/Message.DB");
    ASSERT_TRUE(messages.Connect());
    struct Case {
        int language;
        std::vector<std::string> captions;  // Yes, No, Cancel
    };
    // The ampersand marks the shortcut letter and is part of the button's text, so it belongs to
    // the comparison.
    const Case cases[] = {
        {apptext::DBMessage::kGerman, {"&Ja", "&Nein", "Abbrechen"}},
        {apptext::DBMessage::kEnglish, {"&Yes", "&No", "Cancel"}},
    };
    // A real box, answered as a person would once it is open.
    ::setenv("RUR_UNATTENDED", "0", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        apptext::DBMessage texts;
        texts.SetTransaction(&messages);
        texts.UpdateMessages(c.language);
        ASSERT_TRUE(texts.IsLoaded());
        SetUiTextLookup([&texts](const std::string& tag) { return texts.GetMessage(tag); });

        std::vector<std::string> shown;
        QObject answerer;
        // Looks for a visible message box among the top-level windows and, as long as there is
        // none, posts itself again. It refers to itself and to the locals around it, so it must
        // not outlive this round; the timers are bound to answerer, and Qt drops them when that
        // object is destroyed.
        std::function<void()> answer = [&] {
            QMessageBox* box = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* candidate = qobject_cast<QMessageBox*>(window); candidate && candidate->isVisible())
                    box = candidate;
            }
            if (!box) {
                QTimer::singleShot(0, &answerer, answer);
                return;
            }
            // A button that is missing is noted as an empty caption, so the test reports a
            // difference in the list instead of calling through a null pointer.
            for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                shown.push_back(box->button(button) ? box->button(button)->text().toStdString() : "");
            // Clicking closes the box and lets Ask return IDNO, so the captions have to be read
            // before this.
            box->button(QMessageBox::No)->click();
        };
        // Started before Ask, since Ask blocks until the box is answered; the timer fires in the
        // event loop that the box runs.
        QTimer::singleShot(0, &answerer, answer);
        EXPECT_EQ(HMessageBox::Ask(nullptr, MB_YESNOCANCEL | MB_ICONQUESTION, "rur.rorov", "Save?"), IDNO);
        EXPECT_EQ(shown, c.captions);
        // A real box is recorded as well. The check for an empty record protects the call of
        // back() on the next line.
        ASSERT_FALSE(TestDriver::GetMessageBoxes().empty());
        EXPECT_EQ(TestDriver::GetMessageBoxes().back().buttons, c.captions);
    }
    ::setenv("RUR_UNATTENDED", "1", 1);
    SetUiTextLookup({});
}

// The extension is added only if OFN_EXPLORER is set and the chosen name has none: "search"
// becomes "search.stc", "search.old" stays as it is, and without the flag "search" stays bare.
TEST_F(SharedDialogsTest, FileDialogAddsTheDefaultExtensionOnlyInExplorerStyle)
{
    struct Case {
        unsigned flags;
        std::string chosen;
        std::string expected;
    };
    const Case cases[] = {
        {OFN_EXPLORER, "/tmp/saved/search", "/tmp/saved/search.stc"},
        {OFN_EXPLORER, "/tmp/saved/search.old", "/tmp/saved/search.old"},
        {0, "/tmp/saved/search", "/tmp/saved/search"},
    };
    for (const Case& c : cases) {
        HFileDialog dialog;
        // The overwrite flag is set in all the cases, so OFN_EXPLORER is the only flag that
        // differs between them.
        dialog.SetFlags(c.flags | OFN_OVERWRITEPROMPT);
        dialog.SetFilters({{"Saved searches", "*.stc"}, {"All files", "*.*"}});
        dialog.DefaultExtension = "stc";
        // The second value is the chosen file type, counted from 1, so 1 means "Saved searches".
        TestDriver::QueueFileDialogAnswer({{c.chosen}, 1});
        ASSERT_TRUE(dialog.SaveFile());
        EXPECT_EQ(dialog.GetFileName(), c.expected);
        EXPECT_EQ(dialog.GetFilterIndex(), 1);
    }
}

// One dialog object is opened twice. The file type follows the last choice even when the dialog is
// cancelled: it goes from 2 back to 1 although the second call returns false.
TEST_F(SharedDialogsTest, FileDialogKeepsTheLastChosenFileType)
{
    HFileDialog dialog;
    dialog.SetFilters({{"CSV files", "*.csv"}, {"Text files", "*.txt"}});
    TestDriver::QueueFileDialogAnswer({{"/tmp/a.txt"}, 2});
    ASSERT_TRUE(dialog.OpenFile());
    EXPECT_EQ(dialog.GetFilterIndex(), 2);
    TestDriver::QueueFileDialogAnswer({{}, 1});  // back to the first type, then cancelled
    EXPECT_FALSE(dialog.OpenFile());
    EXPECT_EQ(dialog.GetFilterIndex(), 1);
    // The cancelled dialog must release the modal count just as the confirmed one does.
    EXPECT_EQ(contact_->GetModalCount(), 0);
}

// The keys form branches of different depth, with C three levels below Grid, and A also holds a
// value. Deleting Grid thus has to descend and remove keys that are not empty, while the neighbour
// Other must survive.
TEST_F(SharedDialogsTest, DeleteKeyTreeRemovesEveryLevelBelowTheNamedKey)
{
    const auto hive = win::Hive::CurrentUser;
    for (const char* path : {"Software\\T\\Grid\\A\\B\\C", "Software\\T\\Grid\\A\\D",
                             "Software\\T\\Grid\\E", "Software\\T\\Other"})
        ASSERT_EQ(win::regCreateKey(hive, path), win::RegStatus::Ok);
    ASSERT_EQ(win::regSetValue(hive, "Software\\T\\Grid\\A", "Width", win::RegValue::ofNumber(3)),
              win::RegStatus::Ok);

    HRegistryKey key;
    ASSERT_TRUE(key.Open(hive, "Software\\T", KEY_READ_WRITE));
    // The name is taken relative to the opened key, and a key that does not exist is reported as
    // false.
    EXPECT_FALSE(key.DeleteKeyTree("Missing"));
    EXPECT_TRUE(key.DeleteKeyTree("Grid"));
    EXPECT_FALSE(win::regKeyExists(hive, "Software\\T\\Grid"));
    EXPECT_TRUE(win::regKeyExists(hive, "Software\\T\\Other"));

    // The path is remembered also when the key cannot be opened.
    HRegistryKey missing;
    EXPECT_FALSE(missing.Open(hive, "Software\\Nowhere", KEY_READ));
    EXPECT_EQ(missing.GetOpenedPath(), "Software\\Nowhere");
}

// Builds a small database whose version is 7 and reads the open box from a dialog script. The
// values are copied into locals, so they can be checked after Create has returned.
TEST_F(SharedDialogsTest, AboutBoxShowsTheDatabaseVersionAndIsAPopupWhileOpen)
{
    const std::string file = dir_.path() + "about.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE CONFIGINFO (TAGNAME TEXT, NUMVAL INTEGER);"
                           "INSERT INTO CONFIGINFO VALUES ('DBVERSION', 7);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the transaction opens the same file, so that this connection holds nothing on
    // it any more.
    sqlite3_close(db);
    WTransaction transaction;
    transaction.SetName("Contact::transaction_1");
    transaction.SetDatabaseFile(file);
    ASSERT_TRUE(transaction.Connect());
    // Only the version text has a place for a number, and %1!d! filled with 7 gives
    // "Datenbankversion 7". Every other tag comes back as "text of" and its name, which shows the
    // test which tag a control asked for.
    SetUiTextLookup([](const std::string& tag) {
        if (tag == "about_dbversion")
            return std::string("Datenbankversion %1!d!");
        return "text of " + tag;
    });

    std::string version, caption, productName;
    bool registered = false;
    int versionRoom = 0, versionWidth = 0;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        version = dialog->FindControl("lbl_about_dbversion")->GetText();
        const QWidget* label = dialog->FindControl("lbl_about_dbversion")->GetWidget();
        // The room inside the label is compared with the width of the text in the label's own
        // font, so a version that would be cut off is found without looking at a picture.
        versionRoom = label->contentsRect().width();
        versionWidth = label->fontMetrics().horizontalAdvance(QString::fromStdString(version));
        productName = dialog->FindControl("lbl_about_productname")->GetText();
        caption = dialog->GetText();
        const auto& popups = contact_->GetPopups();
        // The box must be the one registered popup while it is open; after Create the list must be
        // empty again.
        registered = popups.size() == 1 && popups[0] == dialog;
        // OK ends the dialog, and Create returns 1 for it. Without this click the modal call would
        // not come back.
        TestDriver::Click(dialog->FindControl("cb_OK"));
    });
    AboutBox about;
    EXPECT_EQ(about.Create(contact_.get()), 1);
    EXPECT_EQ(version, "Datenbankversion 7");
    EXPECT_LE(versionWidth, versionRoom) << "the version is cut";
    EXPECT_EQ(productName, "text of about_productname");
    EXPECT_EQ(caption, "text of about_caption");
    EXPECT_TRUE(registered);
    EXPECT_TRUE(contact_->GetPopups().empty());
}

TEST_F(SharedDialogsTest, AboutBoxOpensCentredOverItsOwner)
{
    class Owner : public WForm {
    public:
        Owner() { SetFormResource({"Owner", {30, 20, 240, 150}}); }
    };
    Owner owner;
    ASSERT_TRUE(owner.Create());
    // Moved away from the place in its form resource, so that the box has to be centred on where
    // the owner really is.
    owner.GetWidget()->move(50, 70);
    // Lets the move take effect before the frame is measured; otherwise the centre could be that
    // of the old place.
    ProcessPendingEvents();
    const QPoint ownerCentre = owner.GetWidget()->frameGeometry().center();
    QPoint centre;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        centre = dialog->GetWidget()->frameGeometry().center();
        dialog->EndDialog(1);
    });
    AboutBox about;
    EXPECT_EQ(about.Create(&owner), 1);
    // Centres are whole pixels and odd sizes round, so a difference of one pixel on each axis is
    // allowed, 2 in the sum.
    EXPECT_LE((centre - ownerCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();
}

// A viewer that merely returns false still counts as a call that went through and gives 1. Only an
// exception gives 0, and it must not leave the guarded call.
TEST_F(SharedDialogsTest, HelpCallReportsOnlyAnExceptionAsFailure)
{
    SetHelpViewer([](WWindow*, const std::string&, int, std::uintptr_t) { return false; });
    EXPECT_EQ(ShowHtmlHelpGuarded(nullptr, "/tmp/help.html", 0, 0), 1);
    SetHelpViewer([](WWindow*, const std::string&, int, std::uintptr_t) -> bool {
        throw std::runtime_error("viewer crashed");
    });
    EXPECT_EQ(ShowHtmlHelpGuarded(nullptr, "/tmp/help.html", 0, 0), 0);
    SetHelpViewer({});
    EXPECT_EQ(ShowHtmlHelpGuarded(nullptr, "/tmp/help.html", 0, 0), 1);  // unattended: named only
}

TEST_F(SharedDialogsTest, PopupListAndClipboardAndMainThread)
{
    WForm a, b;
    // A null popup is ignored and must not become an entry, as the empty list on the next line
    // shows.
    contact_->RegisterPopup(nullptr);
    EXPECT_TRUE(contact_->GetPopups().empty());
    contact_->RegisterPopup(&a);
    contact_->RegisterPopup(&b);
    contact_->RegisterPopup(&a);
    // The list keeps duplicates in the order of registration: a, b, a. Unregistering removes just
    // the first a, which leaves b, a.
    contact_->UnregisterPopup(&a);
    EXPECT_EQ(contact_->GetPopups(), (std::vector<WForm*>{&b, &a}));

    EXPECT_TRUE(contact_->SetClipboardText("Muster GmbH\r\nHauptstra\u00dfe 1"));
    EXPECT_EQ(GetClipboardText(), "Muster GmbH\r\nHauptstra\u00dfe 1");

    EXPECT_TRUE(contact_->IsMainThread());
    // Starts as true, so the expectation holds only if the other thread really wrote its answer;
    // join makes sure that it has done so before the value is read.
    bool otherThread = true;
    std::thread([&] { otherThread = contact_->IsMainThread(); }).join();
    EXPECT_FALSE(otherThread);

    const std::string log = logAfterEnd();
    // The text searched for ends at the first line break of the clipboard text, so only its first
    // line is checked in the log.
    EXPECT_NE(log.find(" - 4 - Contact::SetClipboardText - Text = Muster GmbH\r\n"), std::string::npos);
}

TEST_F(SharedDialogsTest, TheDesktopOpenerFindsNoProgramWhereTheDesktopRegistersNone)
{
    // A desktop register of programs that knows the file's type but no program for it.
    const std::string bin = dir_.path() + "bin/";
    std::filesystem::create_directories(bin);
    // The script appends its arguments to a file beside itself, answers the question for the file
    // type with application/pdf, and prints nothing for any other question. It exits with 0 either
    // way, so the missing program shows only in the empty answer.
    testsupport::writeFile(bin + "xdg-mime", "#!/bin/sh\necho \"$*\" >> \"$0.asked\"\n"
                                             "[ \"$2\" = filetype ] && echo application/pdf\nexit 0\n");
    std::filesystem::permissions(bin + "xdg-mime", std::filesystem::perms::owner_all);
    const std::string path = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    ::setenv("RUR_UNATTENDED", "0", 1);  // somebody is there: the desktop is asked
    // Both results are kept and checked later, so that PATH and the unattended mode are restored
    // before the first expectation.
    const bool opened = OpenDocument(program_ + "manual.pdf");
    const int helpResult = ShowHtmlHelpGuarded(nullptr, program_ + "manual.pdf", 0, 0);
    ::setenv("RUR_UNATTENDED", "1", 1);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(opened);
    const std::string asked = testsupport::readFile(bin + "xdg-mime.asked");
    // The question for the default program must have been asked with the type from the first
    // answer, which proves that the failure comes from that step and not from an earlier one.
    EXPECT_NE(asked.find("query default application/pdf"), std::string::npos) << asked;
    // The help viewer fails as its guard expects, so that the caller's fallback runs.
    EXPECT_EQ(helpResult, 0);
}
