// Pictures of the references wizard's pages 1, 2, 5 and 6 with sample data in German and
// English, every control visible, inside its page and apart from the others.
#include "references_wizard_fixture.h"

#include "platform/forms/tests/page_layout_check.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <filesystem>

namespace reftest {
namespace {

using W = EmailArchiveReferencesWizard;

using formstest::checkPage;
using formstest::screenshotFolder;

// Runs the wizard once in German and once in English and takes pages 1, 2, 5 and 6 in a single run
// each time. The script picks the choice on page 1 that leads to page 2, goes back, then picks the
// one that leads to pages 5 and 6. At each stop the page goes through the layout check before the
// window is saved as a PNG named after page and language.
TEST_F(WizardTest, PicturesOfPagesOneTwoFiveAndSix)
{
    ASSERT_TRUE(connection_.ExecuteDirect("UPDATE PERSON SET EMAIL = 'a.main@acme.example', FIRSTNAME = 'Martin' "
                                          "WHERE PERSONID = 1000;"
                                          "UPDATE PERSON SET FIRSTNAME = 'Olga' WHERE PERSONID = 1001;"));
    const std::string folder = screenshotFolder();
    std::filesystem::create_directories(folder);
    for (const int language : {apptext::DBMessage::kGerman, apptext::DBMessage::kEnglish}) {
        // Loaded before run() creates the wizard, so that each pass opens its window with the
        // texts of its own language.
        loadTexts(language);
        const std::string suffix = language == apptext::DBMessage::kGerman ? "_de.png" : "_en.png";
        const auto picture = [&](W& w, WForm& page, int number) {
            // Handling one event can post another, such as a layout or paint request, so a single
            // round could leave some waiting.
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            const std::string file = "email_references_p" + std::to_string(number) + suffix;
            checkPage(page, file);
            const QPixmap shot = w.GetWidget()->grab();
            // Inside a lambda a failed ASSERT leaves just the lambda: this picture is not saved,
            // but the script still goes on to the next page.
            ASSERT_FALSE(shot.isNull());
            EXPECT_TRUE(shot.save(QString::fromStdString(folder + file))) << file;
        };
        run(
            [&](W& w) {
                picture(w, w.page1, 1);
                TestDriver::Click(w.page1.rb_add_addr2person);
                press(w, WWizardButton::Next);
                // In the fixture's order Huber, Mai, Maier, Main, Other, row 3 counted from 0 is
                // Main.
                w.page2.grid_persons->SetCurrentRow(3);
                picture(w, w.page2, 2);
                press(w, WWizardButton::Back);
                TestDriver::Click(w.page1.rb_newperson);
                press(w, WWizardButton::Next);
                w.page5.grid_persons->SetCurrentRow(0);
                picture(w, w.page5, 5);
                press(w, WWizardButton::Next);
                picture(w, w.page6, 6);
                press(w, WWizardButton::Cancel);
            },
            "a.main@acme.example", "from");
    }
}

}  // namespace
}  // namespace reftest
