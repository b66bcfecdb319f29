// A run of the address-book mirror as a user starts it: the main window's menu command opens
// the sync window, "Mirror now" runs the built rur.wabsync over a folder that holds a file it
// cannot read and a card of the program cut short. The run's report and the window tell the
// skipped file, the window names the folder and keeps the counts of the last step, and the
// cut card is written anew in its place instead of beside a second card for the same person.
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wmessagebox.h"
#include "platform/win/registry.h"
#include "tests/support/screenshot_folder.h"
#include "wabsync/control/sync_progress.h"
#include "wabsync/dialog/wab_sync_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <filesystem>

using testsupport::ContactTest;

namespace {

namespace fs = std::filesystem;

constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";
constexpr const char* kCutCard = "0b6c3a52-5b1e-4c1d-9d8e-2f0a7c1e9b31.vcf";
constexpr const char* kForeignFile = "broken.vcf";

class WabSyncRunRoadTest : public ContactTest {
protected:
    void layOutProgramFolder() override
    {
        fs::copy_file(RUR_PROGRAM_DIR_BUILT "rur.wabsync", program_ + "rur.wabsync");
        // One address with one person, 1000, which the administrator reads.
        WTransaction data;
        data.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
        ASSERT_TRUE(data.Connect());
        WQuery insert(&data);
        insert.SetSQL("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, CITY) "
                      "VALUES (1, 1, 1, 'Gr\xc3\xb6\xc3\x9fl GmbH', 'K\xc3\xb6ln')");
        ASSERT_TRUE(insert.Execute());
        insert.SetSQL("INSERT INTO PERSON (PERSONID, ADDRESSID, SURNAME, FIRSTNAME) VALUES (1000, 1, 'Gr\xc3\xb6\xc3\x9fl', '\xc3\x84nne')");
        ASSERT_TRUE(insert.Execute());
    }

    void prepareFolder()
    {
        folder_ = dir_.path() + "addressbook";
        const win::RegistryKey product(win::Hive::LocalMachine, kProductKey);
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, product.path()), win::RegStatus::Ok);
        product.setText("WabSync_Mode", "1");
        product.setText("WabSync_Folder", folder_);
        // A file of another program that is no card, and the program's card of person 1000
        // cut short after its mark.
        fs::remove_all(folder_);
        testsupport::writeFile(folder_ + "/" + kForeignFile, "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Someone\r\nEND:VCARD\r\n");
        testsupport::writeFile(folder_ + "/" + kCutCard,
                               "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:0b6c3a52-5b1e-4c1d-9d8e-2f0a7c1e9b31\r\n"
                               "FN:Gr\xc3\xb6\xc3\x9fl GmbH\\, Gr\xc3\xb6\xc3\x9fl\\, \xc3\x84nne\r\n"
                               "X-RUR-KEYWORD:P1000\r\nX-RUR-ADDR");
    }

    static bool processUntil(const std::function<bool()>& condition)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // The cards of the folder that carry the mark of person 1000.
    std::vector<std::string> cardsOfPerson() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string text = testsupport::readFile(entry.path().string());
            if (text.find("X-RUR-KEYWORD:P1000\r\n") != std::string::npos)
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::string folder_;
};

TEST_F(WabSyncRunRoadTest, ARunTellsTheSkippedFileAndWritesTheCutCardAnew)
{
    for (const int language : {7, 9}) {
        SCOPED_TRACE(language);
        prepareFolder();
        win::RegistryKey(win::Hive::LocalMachine, kProductKey).setNumber("Language", static_cast<std::uint32_t>(language));
        contact_.reset();  // one main window at a time
        contact_ = std::make_unique<Contact>();
        TestDriver::Reset();
        createLoggedIn();

        std::string folderShown, detail, total, message;
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto* window = dynamic_cast<WabSyncForm*>(dialog);
            ASSERT_NE(window, nullptr);
            folderShown = window->lbl_folder_data->GetText();
            TestDriver::Click(window->btn_start);
            const std::string completed = GetUiText("wabsync_sta_sync_completed");
            ASSERT_TRUE(processUntil([&] {
                return window->lbl_syncstatus_data->GetText() == completed && !TestDriver::GetMessageBoxes().empty();
            }));
            detail = window->lbl_progress_detail_data->GetText();
            total = window->lbl_progress_total_data->GetText();
            message = window->lbl_lastmessage->GetText();
            QCoreApplication::processEvents();
            window->GetWidget()->grab().save(QString::fromStdString(testsupport::screenshotFolder() + "wabsync_after_run_" +
                                                                    (language == 7 ? "de" : "en") + ".png"));
            window->EndDialog(0);
        });
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::SyncAddressBook)));

        const std::string note = SkippedFilesNote(1, GetUiText);
        ASSERT_FALSE(note.empty());
        EXPECT_EQ(folderShown, folder_);
        // The last step wrote the four status groups.
        EXPECT_EQ(detail, "   4 / 4");
        EXPECT_EQ(total, "100.0 %");
        EXPECT_NE(message.find(note), std::string::npos) << message;
        const std::vector<TestDriver::MessageBoxRecord> boxes = TestDriver::GetMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, GetUiText("wabsync_synccomplete_ok") + "\n\n" + note);
        EXPECT_EQ(boxes[0].flags & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));

        // The cut card is whole again under its name, and no second card names the person.
        EXPECT_EQ(cardsOfPerson(), std::vector<std::string>{kCutCard});
        const std::string card = testsupport::readFile(folder_ + "/" + kCutCard);
        EXPECT_TRUE(card.ends_with("END:VCARD\r\n")) << card;
        EXPECT_EQ(testsupport::readFile(folder_ + "/" + kForeignFile),
                  "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Someone\r\nEND:VCARD\r\n") << "left as it was";
        EXPECT_TRUE(contact_->Close());
        contact_.reset();
    }
}

}  // namespace
