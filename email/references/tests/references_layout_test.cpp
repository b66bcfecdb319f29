// Pictures of the references wizard's pages 1, 2, 5 and 6 with sample data in German and
// English, every control visible, inside its page and apart from the others.
#include "references_wizard_fixture.h"

#include "platform/forms/wcontrol.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

namespace reftest {
namespace {

using W = EmailArchiveReferencesWizard;

std::string screenshotFolder()
{
    if (const char* folder = std::getenv("RUR_SCREENSHOT_DIR"); folder && *folder)
        return std::string(folder) + "/";
    return std::string(RUR_TEST_BIN_DIR) + "../screenshots/";
}

int neededWidth(const QAbstractButton* button)
{
    const int text = QFontMetrics(button->font()).horizontalAdvance(QString(button->text()).remove('&'));
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle* style = button->style();
    return text + style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, button) +
           style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, button);
}

// Every control of the page shown, inside the page, apart from the others, its caption whole.
void checkPage(WForm& page, const std::string& where)
{
    const WRect client = page.GetClientRect();
    const std::vector<WControl*> controls = page.GetControls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        WControl* control = controls[i];
        const WRect r = control->GetRect();
        const std::string name = where + " " + control->GetName();
        EXPECT_TRUE(control->IsVisible()) << name;
        EXPECT_TRUE(r.width > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= client.width &&
                    r.y + r.height <= client.height)
            << name;
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const WRect o = controls[j]->GetRect();
            EXPECT_FALSE(r.x < o.x + o.width && o.x < r.x + r.width && r.y < o.y + o.height && o.y < r.y + r.height)
                << name << " and " << controls[j]->GetName();
        }
        QWidget* widget = control->GetWidget();
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_FALSE(label->text().isEmpty()) << name;
            if (label->wordWrap())
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
            else
                EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width()) << name;
        } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_FALSE(button->text().isEmpty()) << name;
            EXPECT_LE(neededWidth(button), button->width()) << name;
        }
    }
}

TEST_F(WizardTest, PicturesOfPagesOneTwoFiveAndSix)
{
    ASSERT_TRUE(connection_.ExecuteDirect("UPDATE PERSON SET EMAIL = 'a.main@acme.example', FIRSTNAME = 'Martin' "
                                          "WHERE PERSONID = 1000;"
                                          "UPDATE PERSON SET FIRSTNAME = 'Olga' WHERE PERSONID = 1001;"));
    const std::string folder = screenshotFolder();
    std::filesystem::create_directories(folder);
    for (const int language : {apptext::DBMessage::kGerman, apptext::DBMessage::kEnglish}) {
        loadTexts(language);
        const std::string suffix = language == apptext::DBMessage::kGerman ? "_de.png" : "_en.png";
        const auto picture = [&](W& w, WForm& page, int number) {
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            const std::string file = "email_references_p" + std::to_string(number) + suffix;
            checkPage(page, file);
            const QPixmap shot = w.GetWidget()->grab();
            ASSERT_FALSE(shot.isNull());
            EXPECT_TRUE(shot.save(QString::fromStdString(folder + file))) << file;
        };
        run(
            [&](W& w) {
                picture(w, w.page1, 1);
                TestDriver::Click(w.page1.rb_add_addr2person);
                press(w, WWizardButton::Next);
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
