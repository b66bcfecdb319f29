// Pictures of the archive settings wizard's pages 1, 3, 5 and 7 in German and English, with
// every control of the page visible, inside the page, apart from the others and wide enough
// for its caption; and the network page of a machine without dial-up entries.
#include "settings_wizard_fixture.h"

#include "platform/forms/tests/page_layout_check.h"
#include "platform/forms/wtextbox.h"

#include <QCoreApplication>
#include <QPixmap>

#include <filesystem>

namespace settingstest {
namespace {

using formstest::checkPage;
using formstest::screenshotFolder;

// Walks the real wizard through its pages in both languages, checks the layout of chosen pages and
// saves a picture of each. The registry values and dial-up entries set first fill the controls,
// and each run then moves forward with Next, typing or clicking only what a page needs before it
// lets go. The texts must be loaded before run, which builds the wizard.
TEST_F(SettingsWizardTest, PicturesOfPagesOneThreeFiveAndSeven)
{
    dialUp.entries = {"Büro (ISDN)", "Zuhause"};
    key().setText("EmailArchive_Activated", "1");
    key().setText("EmailArchive_POP3Username", "archiv@firma-mueller.de");
    key().setText("EmailArchive_POP3Server", "pop.firma-mueller.de");
    key().setText("EmailArchive_POP3Port", "110");
    // Only the beginning of "Büro (ISDN)"; the page selects the first entry that starts with the
    // stored text.
    key().setText("EmailArchive_RASConnection", "Büro");
    key().setText("EmailArchive_RASUsername", "mueller");
    key().setText("EmailArchive_SenderCount", "3");
    key().setText("EmailArchive_SenderAddress_00", "chef@firma-mueller.de");
    key().setText("EmailArchive_SenderAddress_01", "buchhaltung@firma-mueller.de");
    key().setText("EmailArchive_SenderAddress_02", "info@lieferant.example");
    const std::string folder = screenshotFolder();
    std::filesystem::create_directories(folder);
    for (const int language : {apptext::DBMessage::kGerman, apptext::DBMessage::kEnglish}) {
        loadTexts(language);
        const std::string suffix = language == apptext::DBMessage::kGerman ? "_de.png" : "_en.png";
        run([&](EmailArchiveSettingsWizard& w) {
            // In rising order, because the loop below only ever presses Next and one wizard serves
            // all four pages.
            const std::pair<int, WForm*> pages[] = {{emailsettings::kPageActivate, &w.page1},
                                                    {emailsettings::kPageMailbox, &w.page3},
                                                    {emailsettings::kPageDialUp, &w.page5},
                                                    {emailsettings::kPageSenders, &w.page7}};
            for (const auto& [index, page] : pages) {
                while (w.GetActivePage() < index) {
                    // No password is stored, and both pages count as incomplete without one, so it
                    // is typed before Next.
                    if (w.GetActivePage() == emailsettings::kPageMailbox || w.GetActivePage() == emailsettings::kPageDialUp)
                        TestDriver::SetText(w.GetActivePage() == emailsettings::kPageMailbox ? w.page3.tb_password
                                                                                             : w.page5.tb_password,
                                            "geheim");
                    // With the existing network the dial-up page would be passed over and index 4
                    // never reached.
                    if (w.GetActivePage() == emailsettings::kPageNetwork)
                        TestDriver::Click(w.page4.rb_dfuenetwork);
                    // A button that cannot be pressed ends the loop; the assertion after it then
                    // reports the page that was missed.
                    if (!press(w, WWizardButton::Next))
                        break;
                }
                ASSERT_EQ(w.GetActivePage(), index);
                // Handling an event can post further ones, so several rounds run before the page
                // is measured and grabbed.
                for (int round = 0; round < 3; ++round)
                    QCoreApplication::processEvents();
                // Page indexes start at 0 but file names at 1: kPageSenders is 6 and gives
                // "email_settings_p7_de.png".
                const std::string file = "email_settings_p" + std::to_string(index + 1) + suffix;
                checkPage(*page, file);
                const QPixmap picture = w.GetWidget()->grab();
                ASSERT_FALSE(picture.isNull());
                // Folder and file name are joined as they are, so the folder text has to end in a
                // separator.
                EXPECT_TRUE(picture.save(QString::fromStdString(folder + file))) << file;
            }
        });
    }
}

// The network page of a machine without dial-up entries: dial-up disabled, the reason beneath it.
TEST_F(SettingsWizardTest, PictureOfTheNetworkPageWithoutDialUpEntries)
{
    // Without entries the option for dial-up must be disabled, which is the state this picture
    // shows.
    dialUp.entries.clear();
    key().setText("EmailArchive_Activated", "1");
    key().setText("EmailArchive_POP3Username", "archiv@firma-mueller.de");
    key().setText("EmailArchive_POP3Server", "pop.firma-mueller.de");
    key().setText("EmailArchive_POP3Port", "110");
    key().setText("EmailArchive_POP3Password", "geheim");
    const std::string folder = screenshotFolder();
    std::filesystem::create_directories(folder);
    for (const int language : {apptext::DBMessage::kGerman, apptext::DBMessage::kEnglish}) {
        loadTexts(language);
        const std::string file = std::string("email_settings_p4_nodialup") +
                                 (language == apptext::DBMessage::kGerman ? "_de.png" : "_en.png");
        run([&](EmailArchiveSettingsWizard& w) {
            // Stops at the network page itself; one more Next would pass on to the sender page.
            while (w.GetActivePage() < emailsettings::kPageNetwork) {
                if (w.GetActivePage() == emailsettings::kPageMailbox)
                    TestDriver::SetText(w.page3.tb_password, "geheim");
                if (!press(w, WWizardButton::Next))
                    break;
            }
            ASSERT_EQ(w.GetActivePage(), emailsettings::kPageNetwork);
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            // Checked before the picture, so that a saved file does show the disabled option.
            EXPECT_FALSE(w.page4.rb_dfuenetwork->IsEnabled());
            checkPage(w.page4, file);
            const QPixmap picture = w.GetWidget()->grab();
            ASSERT_FALSE(picture.isNull());
            EXPECT_TRUE(picture.save(QString::fromStdString(folder + file))) << file;
        });
    }
}

}  // namespace
}  // namespace settingstest
