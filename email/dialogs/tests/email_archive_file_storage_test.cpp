// The attachment folder dialog offscreen: the current setting shown, the final "/" added, blanks
// only switching storing off and deleting the folder value, Cancel after Browse storing nothing,
// a setting that cannot be written keeping the dialog open; pictures in German and English.
#include "email/dialogs/email_archive_file_storage.h"

#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "email/dialogs/tests/dialog_test_support.h"
#include "email/store/tests/email_store_fixture.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wtextbox.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

namespace {

// Runs the real dialog modally against the store fixture and checks both what the user sees and
// what reaches the registry. Each test hands run a script that acts as the user once the dialog is
// shown; run returns the dialog's end value. Texts come from the built message database and are
// loaded in SetUp, before a dialog is made, because the dialog reads them while it is being
// created.
class FileStorageDialogTest : public emailtest::EmailStoreTest {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        TestDriver::Reset();
        EmailStoreTest::SetUp();
        loadTexts(apptext::DBMessage::kEnglish);
    }
    void loadTexts(int language) { texts_.Load(language); }
    // Runs the dialog with the script; the dialog's end value.
    int run(const std::function<void(EmailArchiveFileStorage*)>& script)
    {
        EmailArchiveFileStorage dialog(*services_);
        // The script is queued before Create because Create is modal and returns only when the
        // dialog has ended. For the same reason each script must end the dialog itself, by OK,
        // Cancel or EndDialog. Capturing script by reference is enough, since it has run by the
        // time this function returns.
        TestDriver::QueueDialogScript([&](WDialog* shown) { script(static_cast<EmailArchiveFileStorage*>(shown)); });
        return dialog.Create(nullptr);
    }
    // Reads the registry directly, past the Email class, so that a deleted value (nullopt) can be
    // told from an empty one.
    std::optional<std::string> value(const std::string& name)
    {
        return win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").text(name);
    }

    emailtest::BuiltUiTexts texts_;
};

TEST_F(FileStorageDialogTest, OkStoresTheTypedFolderWithItsSeparator)
{
    struct Case {
        std::string typed;
        std::string stored;  // empty: storing off
    } cases[] = {
        {"/srv/anhang", "/srv/anhang/"},
        {"/srv/anhang/", "/srv/anhang/"},
        {"  /srv/mit blank  ", "/srv/mit blank/"},
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from a stored folder. This gives the box a known text to show, and the
        // two cases that switch storing off must then remove a value that really exists.
        ASSERT_TRUE(emailstore::Email::SetAttachmentPath("/vorher/"));
        std::string shown;
        EXPECT_EQ(run([&](EmailArchiveFileStorage* d) {
                      shown = d->tb_directory->GetText();
                      TestDriver::SetText(d->tb_directory, c.typed);
                      TestDriver::Click(d->btn_ok);
                  }),
                  1);
        EXPECT_EQ(shown, "/vorher/");
        EXPECT_EQ(emailstore::Email::GetAttachmentPath(), c.stored);
        EXPECT_EQ(value("EmailArchive_SaveAttachments"), c.stored.empty() ? "0" : "1");
        // With storing off the switch reads "0" and the path value is gone altogether; for "
        // /srv/mit blank  " the switch reads "1" and the path is "/srv/mit blank/".
        EXPECT_EQ(value("EmailArchive_AttachmentPath"), c.stored.empty() ? std::nullopt : std::optional(c.stored));
    }
}

TEST_F(FileStorageDialogTest, BrowseFillsTheBoxAndCancelStoresNothing)
{
    ASSERT_TRUE(emailstore::Email::SetAttachmentPath("/vorher/"));
    std::vector<std::string> seen;
    EXPECT_EQ(run([&](EmailArchiveFileStorage* d) {
                  // The answer has to be queued before the click, because the picker opens and
                  // closes within the click handler.
                  TestDriver::QueueFileDialogAnswer({{"/gewaehlt/ordner"}});
                  TestDriver::Click(d->btn_browse);
                  seen.push_back(d->tb_directory->GetText());
                  TestDriver::QueueFileDialogAnswer({{}});  // the picker cancelled
                  TestDriver::Click(d->btn_browse);
                  seen.push_back(d->tb_directory->GetText());
                  TestDriver::Click(d->btn_cancel);
              }),
              0);
    // The second entry equals the first: the cancelled picker kept the folder chosen before. That
    // folder has no final "/", as the separator is added only on OK.
    EXPECT_EQ(seen, (std::vector<std::string>{"/gewaehlt/ordner", "/gewaehlt/ordner"}));
    EXPECT_EQ(emailstore::Email::GetAttachmentPath(), "/vorher/");
}

TEST_F(FileStorageDialogTest, ASettingThatCannotBeWrittenKeepsTheDialogOpen)
{
    bool stillOpen = false;
    run([&](EmailArchiveFileStorage* d) {
        TestDriver::SetText(d->tb_directory, "/neu");
        // Without the main window's services the setting has nowhere to go.
        emailstore::Email::ResetProcessState();
        TestDriver::Click(d->btn_ok);
        // This is looked at inside the script, since after run the dialog object no longer exists.
        // EndDialog then closes the dialog that the failed OK left open; without it the modal run
        // would not return.
        stillOpen = d->GetWidget() && d->GetWidget()->isVisible();
        d->EndDialog(0);
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::GetMessageBoxes()[0].text, texts_.Get("emailarchive_filestorage_failsave"));
}

TEST_F(FileStorageDialogTest, PicturesInBothLanguagesShowEveryControlApart)
{
    ASSERT_TRUE(emailstore::Email::SetAttachmentPath("/srv/rur/anhaenge/"));
    for (const int language : {apptext::DBMessage::kGerman, apptext::DBMessage::kEnglish}) {
        // The texts are switched before run, as the dialog fetches them once, in its Create
        // handler. Each language thus gets a fresh dialog and a picture of its own.
        loadTexts(language);
        const std::string file = language == apptext::DBMessage::kGerman ? "email_attachment_folder_de.png"
                                                                : "email_attachment_folder_en.png";
        run([&](EmailArchiveFileStorage* d) {
            EXPECT_EQ(d->GetText(), texts_.Get("emailarchive_filestorage_caption"));
            EXPECT_EQ(d->btn_browse->GetText(), texts_.Get("emailarchive_filestorage_browse"));
            emailtest::CheckControlsAndSavePicture(d, file);
            d->EndDialog(0);
        });
    }
}

}  // namespace
