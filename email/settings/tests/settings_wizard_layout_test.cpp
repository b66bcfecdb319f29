// Pictures of the archive settings wizard's pages 1, 3, 5 and 7 in German and English, with
// every control of the page visible, inside the page, apart from the others and wide enough
// for its caption.
#include "settings_wizard_fixture.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wtextbox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <filesystem>

namespace settingstest {
namespace {

std::string screenshotFolder()
{
    if (const char* folder = std::getenv("RUR_SCREENSHOT_DIR"); folder && *folder)
        return std::string(folder) + "/";
    return std::string(RUR_TEST_BIN_DIR) + "../screenshots/";
}

// The width a one-line caption needs in the widget's font, with the indicator of a check box
// or option button.
int neededWidth(const QAbstractButton* button)
{
    const int text = QFontMetrics(button->font()).horizontalAdvance(QString(button->text()).remove('&'));
    if (button->inherits("QPushButton"))
        return text + 8;
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = button->inherits("QRadioButton");
    const QStyle* style = button->style();
    return text + style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, &option, button) +
           style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, &option, button);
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
                EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(QString(label->text()).remove('&')), label->width())
                    << name;
        } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_FALSE(button->text().isEmpty()) << name;
            EXPECT_LE(neededWidth(button), button->width()) << name;
        }
    }
}

TEST_F(SettingsWizardTest, PicturesOfPagesOneThreeFiveAndSeven)
{
    dialUp.entries = {"Büro (ISDN)", "Zuhause"};
    key().setText("EmailArchive_Activated", "1");
    key().setText("EmailArchive_POP3Username", "archiv@firma-mueller.de");
    key().setText("EmailArchive_POP3Server", "pop.firma-mueller.de");
    key().setText("EmailArchive_POP3Port", "110");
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
            const std::pair<int, WForm*> pages[] = {{emailsettings::kPageActivate, &w.page1},
                                                    {emailsettings::kPageMailbox, &w.page3},
                                                    {emailsettings::kPageDialUp, &w.page5},
                                                    {emailsettings::kPageSenders, &w.page7}};
            for (const auto& [index, page] : pages) {
                while (w.GetActivePage() < index) {
                    if (w.GetActivePage() == emailsettings::kPageMailbox || w.GetActivePage() == emailsettings::kPageDialUp)
                        TestDriver::SetText(w.GetActivePage() == emailsettings::kPageMailbox ? w.page3.tb_password
                                                                                             : w.page5.tb_password,
                                            "geheim");
                    if (w.GetActivePage() == emailsettings::kPageNetwork)
                        TestDriver::Click(w.page4.rb_dfuenetwork);
                    if (!press(w, WWizardButton::Next))
                        break;
                }
                ASSERT_EQ(w.GetActivePage(), index);
                for (int round = 0; round < 3; ++round)
                    QCoreApplication::processEvents();
                const std::string file = "email_settings_p" + std::to_string(index + 1) + suffix;
                checkPage(*page, file);
                const QPixmap picture = w.GetWidget()->grab();
                ASSERT_FALSE(picture.isNull());
                EXPECT_TRUE(picture.save(QString::fromStdString(folder + file))) << file;
            }
        });
    }
}

}  // namespace
}  // namespace settingstest
