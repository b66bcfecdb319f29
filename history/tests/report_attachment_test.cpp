// The history page's attachments driven through the page: embedding writes name and data in one
// statement and opening restores the same bytes into "Files"; empty files, the administrator-only
// mode and the size limits stop an attach; damaged data and unsafe stored names keep the row as it
// is and write nothing outside "Files"; "Save as" leaves the chosen folder's mode; a new entry
// for a file is written with the file or not at all; and pictures of the page in German and
// English.
#include "report_page_fixture.h"

#include "history/core/attachment_codec.h"
#include "platform/forms/wmessagebox.h"
#include "platform/win/format_message.h"

#include <QPixmap>
#include <QWidget>

#include <sys/stat.h>

#include <filesystem>
#include <random>

using namespace historytest;

namespace {

std::string lastPart(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

class ReportAttachmentTest : public ReportPageTest {
protected:
    std::string makeFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder_.path() + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string files() { return folder_.programDirectory() + "Files"; }
    win::RegistryKey productKey() { return win::RegistryKey(win::Hive::CurrentUser, services_->GetProductKey()); }
};

TEST_F(ReportAttachmentTest, EmbeddedFileIsWrittenInOneStatementAndOpensByteForByte)
{
    std::mt19937 random(7);
    std::string bytes(50000, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    const std::string path = makeFile("Angebot.dat", bytes);
    ASSERT_TRUE(page_->FileAttach(path, 11, 1));
    ASSERT_EQ(services_->written.size(), 1u);
    EXPECT_EQ(services_->written[0].rfind("update report set filename = 'Angebot.dat', attachment = '78DA", 0), 0u);
    EXPECT_EQ(db("select filename from report where reportid = 11"), "Angebot.dat");
    EXPECT_EQ(control<WTextBox>("tb_report_filename")->GetText(), "Angebot.dat");
    EXPECT_TRUE(page_->FindControl("pb_report_file_icon")->IsVisible());

    TestDriver::Click(page_->FindControl("btn_report_file_open"));
    EXPECT_EQ(openedFiles, std::vector<std::string>{files() + "/Angebot.dat"});
    EXPECT_EQ(readFile(files() + "/Angebot.dat"), bytes);

    // The desktop's refusal means no program for the type.
    openResult = false;
    TestDriver::Click(page_->FindControl("btn_report_file_open"));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{text("report_filetype")});
}

TEST_F(ReportAttachmentTest, EmptyFilesAdminModeAndSizeLimitsStopTheAttach)
{
    const std::string empty = makeFile("leer.txt", "");
    EXPECT_FALSE(page_->FileAttach(empty, 11, 1));
    EXPECT_FALSE(page_->FileAttach(empty, 11, 2));
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{text("report_file_zerolen"), text("report_file_zerolen")}));

    productKey().setText("FileAttachSizeWarning", "10");
    productKey().setText("FileAttachSizeError", "20");
    TestDriver::Reset();
    TestDriver::QueueMessageBoxAnswer(IDNO);
    EXPECT_FALSE(page_->FileAttach(makeFile("mittel.txt", std::string(15, 'm')), 11, 1));
    TestDriver::QueueMessageBoxAnswer(IDYES);
    const std::string large = makeFile("gross.txt", std::string(25, 'g'));
    EXPECT_TRUE(page_->FileAttach(large, 11, 1));
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{win::formatMessage(text("report_file_size_warn"), {100}),
                                                        win::formatMessage(text("report_file_size_error"), {400})}));
    // Yes to the size question links the file instead.
    EXPECT_EQ(services_->written, std::vector<std::string>{"update report set filename = '" + large +
                                                           "', attachment = NULL, UserID = 1, datechanged = now() "
                                                           "where reportid = 11"});

    productKey().setText("FileAttachAdminMode", "1");
    services_->LogInAs(3, 2, true);
    services_->written.clear();
    TestDriver::Reset();
    const std::string small = makeFile("klein.txt", "abc");
    EXPECT_FALSE(page_->FileAttach(small, 11, 1));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{text("report_adminmode")});
    EXPECT_TRUE(services_->written.empty());
    EXPECT_TRUE(page_->FileAttach(small, 11, 2));
    EXPECT_EQ(services_->written.size(), 1u);
}

TEST_F(ReportAttachmentTest, AttachDialogShowsEveryFileAndThenTheKindAttachedLast)
{
    const auto filtersShown = [] {
        std::vector<std::string> shown;
        for (const auto& dialog : TestDriver::GetFileDialogs())
            for (const auto& [description, pattern] : dialog.filters)
                shown.push_back(description + " " + pattern);
        return shown;
    };
    // Nothing attached yet: every file is in view, Word documents are one more choice.
    TestDriver::Reset();
    TestDriver::QueueFileDialogAnswer({{makeFile("Angebot.pdf", "%PDF")}, 1});
    page_->RunAttachCommand(historycore::kModeEmbed);
    EXPECT_EQ(filtersShown(), (std::vector<std::string>{text("report_allfiles") + " *.*",
                                                         text("report_wordfiles") + " *.doc"}));
    // After the attach the kind chosen last comes first, every file right after it.
    TestDriver::Reset();
    TestDriver::QueueFileDialogAnswer({});
    page_->RunAttachCommand(historycore::kModeEmbed);
    EXPECT_EQ(filtersShown(), (std::vector<std::string>{".pdf" + text("report_files") + " *.pdf",
                                                         text("report_allfiles") + " *.*",
                                                         text("report_wordfiles") + " *.doc"}));
}

TEST_F(ReportAttachmentTest, DamagedDataAndUnsafeNamesKeepTheRowAndWriteNothingOutsideFiles)
{
    const std::string good = historycore::CompressBytesToHex("geheim");
    const std::pair<std::string, std::string> cases[] = {
        {"Offer.doc", "78DA0000FFFF1234"},
        {"../../x", good},
        {"a/b", good},
    };
    for (const auto& [name, hex] : cases) {
        SCOPED_TRACE(name);
        exec("UPDATE REPORT SET FILENAME = '" + name + "', ATTACHMENT = '" + hex + "' WHERE REPORTID = 11");
        page_->Reload();
        TestDriver::Reset();
        TestDriver::Click(page_->FindControl("btn_report_file_open"));
        EXPECT_EQ(messageTexts().size(), 1u);
        EXPECT_TRUE(openedFiles.empty());
        EXPECT_EQ(db("select filename || '|' || attachment from report where reportid = 11"), name + "|" + hex);
        EXPECT_TRUE(services_->written.empty());
    }
    EXPECT_TRUE(!std::filesystem::exists(files()) || std::filesystem::is_empty(files()));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() + "x"));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() + "program/x"));
    EXPECT_FALSE(std::filesystem::exists(folder_.programDirectory() + "b"));
}

// "Save as" writes the file into the folder the user chose and leaves that folder's mode as it
// is, so whoever shares it keeps the access they have.
TEST_F(ReportAttachmentTest, SaveAsKeepsTheModeOfTheChosenFolder)
{
    ASSERT_TRUE(page_->FileAttach(makeFile("Angebot.doc", "Angebot"), 11, 1));
    for (const unsigned mode : {0755u, 0750u, 02775u}) {
        SCOPED_TRACE(mode);
        const std::string shared = folder_.path() + "ablage" + std::to_string(mode);
        std::filesystem::create_directories(shared);
        ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
        TestDriver::Reset();
        TestDriver::QueueFileDialogAnswer({{shared + "/Angebot.doc"}});
        TestDriver::Click(page_->FindControl("btn_report_file_save"));
        EXPECT_TRUE(messageTexts().empty());
        EXPECT_EQ(readFile(shared + "/Angebot.doc"), "Angebot");
        struct stat info {};
        ASSERT_EQ(::stat(shared.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
}

// A file's name and path are stored as they are, also with a euro sign or an apostrophe of
// either kind: a linked file opens where it lies, an embedded one comes back under its name.
TEST_F(ReportAttachmentTest, NamesAndPathsAreStoredAsTheyAre)
{
    for (const std::string name : {"Übersicht €.txt", "Angebot ’24.txt", "O'Neil.txt", "back\\slash.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = makeFile(name, "Inhalt " + name);
        TestDriver::Reset();
        openedFiles.clear();
        TestDriver::QueueFileDialogAnswer({{path}});
        page_->RunAttachCommand(historycore::kModeLink);
        const std::string where = " from report where reportid = " + std::to_string(page_->GetCurrentReportId());
        EXPECT_EQ(db("select filename" + where), path);
        TestDriver::Click(page_->FindControl("btn_report_file_open"));
        EXPECT_EQ(messageTexts(), std::vector<std::string>{});
        EXPECT_EQ(openedFiles, std::vector<std::string>{path});

        TestDriver::Reset();
        openedFiles.clear();
        TestDriver::QueueFileDialogAnswer({{path}});
        page_->RunAttachCommand(historycore::kModeEmbed);
        const std::string embedded = " from report where reportid = " + std::to_string(page_->GetCurrentReportId());
        EXPECT_EQ(db("select filename" + embedded), name);
        TestDriver::Click(page_->FindControl("btn_report_file_open"));
        EXPECT_EQ(messageTexts(), std::vector<std::string>{});
        EXPECT_EQ(openedFiles, std::vector<std::string>{files() + "/" + name});
        EXPECT_EQ(readFile(files() + "/" + name), "Inhalt " + name);
    }
}

// A name stored by an older Windows program with the whole path it was given opens, and is
// offered for "Save as", under the name after its last backslash.
TEST_F(ReportAttachmentTest, AStoredWindowsPathOpensAndSavesUnderItsName)
{
    const std::string hex = historycore::CompressBytesToHex("alte Daten");
    exec("UPDATE REPORT SET FILENAME = 'C:\\Daten\\Alt.doc', ATTACHMENT = '" + hex + "' WHERE REPORTID = 11");
    page_->Reload();
    ASSERT_EQ(control<WTextBox>("tb_report_filename")->GetText(), "C:\\Daten\\Alt.doc");
    TestDriver::Reset();
    TestDriver::Click(page_->FindControl("btn_report_file_open"));
    EXPECT_EQ(messageTexts(), std::vector<std::string>{});
    EXPECT_EQ(openedFiles, std::vector<std::string>{files() + "/Alt.doc"});
    EXPECT_EQ(readFile(files() + "/Alt.doc"), "alte Daten");

    TestDriver::Reset();
    TestDriver::QueueFileDialogAnswer({{}});
    TestDriver::Click(page_->FindControl("btn_report_file_save"));
    ASSERT_EQ(TestDriver::GetFileDialogs().size(), 1u);
    EXPECT_EQ(lastPart(TestDriver::GetFileDialogs()[0].initialFile), "Alt.doc");
    EXPECT_EQ(TestDriver::GetFileDialogs()[0].filters[0].second, "*.doc");
}

// "Save as" over a file that is there replaces it and leaves its mode as it was, as an export
// does; only the execute bits go, as a restored file is never run by being opened.
TEST_F(ReportAttachmentTest, SaveAsOverAFileKeepsItsMode)
{
    const mode_t oldUmask = ::umask(077);  // the mode comes from the file replaced, not the umask
    ASSERT_TRUE(page_->FileAttach(makeFile("Angebot.doc", "Angebot"), 11, 1));
    const std::pair<unsigned, unsigned> cases[] = {{0644u, 0644u}, {0664u, 0664u}, {0640u, 0640u}, {0755u, 0644u}};
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        const std::string target = folder_.path() + "ablage/Angebot " + std::to_string(before) + ".doc";
        std::filesystem::create_directories(folder_.path() + "ablage");
        std::ofstream(target, std::ios::binary) << "alt";
        ASSERT_EQ(::chmod(target.c_str(), before), 0);
        TestDriver::Reset();
        TestDriver::QueueFileDialogAnswer({{target}});
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::Click(page_->FindControl("btn_report_file_save"));
        EXPECT_EQ(messageTexts(), std::vector<std::string>{win::formatMessage(text("file_replace"), {target})});
        EXPECT_EQ(readFile(target), "Angebot");
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, after);
    }
    // A new file gets the mode of a new file of its folder, as before.
    const std::string fresh = folder_.path() + "ablage/Neu.doc";
    TestDriver::Reset();
    TestDriver::QueueFileDialogAnswer({{fresh}});
    TestDriver::Click(page_->FindControl("btn_report_file_save"));
    EXPECT_EQ(readFile(fresh), "Angebot");
    ::umask(oldUmask);
}

// A file attached while the entry has one already goes into a new entry whose text tells of it.
// The entry, that text and the file are written as one: when the file cannot be stored, no entry
// is left saying it is attached and nothing is journalled; once stored, each statement is
// journalled once.
TEST_F(ReportAttachmentTest, ANewEntryForAFileIsWrittenWithTheFileOrNotAtAll)
{
    ASSERT_TRUE(page_->FileAttach(makeFile("Angebot.doc", "Angebot"), 11, 1));
    services_->journal().setEnabled(true);
    const std::string journal = folder_.programDirectory() + "Sync/";
    const std::string entries = db("select count(*) from report");
    const std::string invoice = makeFile("Rechnung.pdf", "%PDF-1.4 Rechnung");
    exec("CREATE TRIGGER no_room BEFORE UPDATE OF filename ON report WHEN new.filename = 'Rechnung.pdf' "
         "BEGIN SELECT RAISE(ABORT, 'no room'); END");
    TestDriver::Reset();
    TestDriver::QueueFileDialogAnswer({{invoice}});
    page_->RunAttachCommand(historycore::kModeEmbed);
    EXPECT_EQ(db("select count(*) from report"), entries);
    EXPECT_EQ(db("select count(*) from report where reporttext like '%Rechnung.pdf%'"), "0");
    EXPECT_TRUE(journalTexts(journal).empty());
    EXPECT_EQ(page_->GetCurrentReportId(), 11);

    exec("DROP TRIGGER no_room");
    TestDriver::QueueFileDialogAnswer({{invoice}});
    page_->RunAttachCommand(historycore::kModeEmbed);
    const std::int64_t id = page_->GetCurrentReportId();
    ASSERT_NE(id, 11);
    const std::string where = " from report where reportid = " + std::to_string(id);
    EXPECT_EQ(db("select reporttext" + where), text("report_attachnew") + " " + invoice);
    EXPECT_EQ(db("select filename" + where), "Rechnung.pdf");
    EXPECT_EQ(control<WTextBox>("tb_report_info")->GetText(), text("report_attachnew") + " " + invoice);
    const std::vector<std::string> journalled = journalTexts(journal);
    ASSERT_EQ(journalled.size(), 3u);
    EXPECT_EQ(journalled[0].rfind("insert into report (reportid", 0), 0u) << journalled[0];
    EXPECT_EQ(journalled[1].rfind("update report set REPORTTEXT = '" + text("report_attachnew"), 0), 0u)
        << journalled[1];
    EXPECT_EQ(journalled[2].rfind("update report set filename = 'Rechnung.pdf'", 0), 0u) << journalled[2].substr(0, 80);
}

TEST_F(ReportAttachmentTest, PicturesOfThePageWithEntriesAndAnAttachment)
{
    ASSERT_TRUE(page_->FileAttach(makeFile("Angebot Dachstuhl.doc", "Angebot"), 11, 1));
    page_->GotSelected();
    addresstest::pumpUntil([this] { return !control<WLabel>("lbl_report_company_value")->GetText().empty(); });
    for (const auto& [language, suffix] : {std::pair{7, "de"}, std::pair{9, "en"}}) {
        services_->language = language;
        loadTexts(language);
        page_->UpdateLanguageText(language);
        page_->Reload();
        pump();
        EXPECT_EQ(control<WLabel>("lbl_report_attachment")->GetText(), text("report_attachment"));
        const QPixmap picture = page_->GetWidget()->grab();
        EXPECT_TRUE(picture.save(QString::fromStdString(std::string(RUR_TEST_BIN_DIR) + "history_page_" + suffix +
                                                        ".png")));
    }
}
