// Pictures of the four wizard pages and of the conduit's configuration dialog in German and
// English, with every control shown, inside its form, apart from the others and wide enough
// for its caption.
#include "palm_sync_fixture.h"

#include "conduit/morlakon/config_dialog.h"
#include "platform/forms/tests/page_layout_check.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace palmsynctest {
namespace {

using formstest::neededWidth;
using formstest::screenshotFolder;

// Every visible control inside the form and its caption whole; controls apart unless one is a
// frame around the other.
void checkForm(WForm& form, const std::string& where)
{
    const WRect client = form.GetClientRect();
    const std::vector<WControl*> controls = form.GetControls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        WControl* control = controls[i];
        if (!control->IsVisible())
            continue;
        const WRect r = control->GetRect();
        const std::string name = where + " " + control->GetName();
        EXPECT_TRUE(r.width > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= client.width && r.y + r.height <= client.height)
            << name;
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if (!controls[j]->IsVisible() || control->GetName() == "gb_sync" || controls[j]->GetName() == "gb_sync")
                continue;
            const WRect o = controls[j]->GetRect();
            EXPECT_FALSE(r.x < o.x + o.width && o.x < r.x + r.width && r.y < o.y + o.height && o.y < r.y + r.height)
                << name << " and " << controls[j]->GetName();
        }
        QWidget* widget = control->GetWidget();
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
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

void save(QWidget* widget, const std::string& file)
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    const QPixmap picture = widget->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString(screenshotFolder() + file))) << file;
}

TEST_F(PalmSyncTest, PicturesOfTheWizardPagesAndTheConfigurationDialog)
{
    std::filesystem::create_directories(screenshotFolder());
    configureUser(conduittest::kBernd);
    for (const bool german : {true, false}) {
        loadTexts(german ? apptext::DBMessage::kGerman : apptext::DBMessage::kEnglish);
        const std::string suffix = german ? "_de.png" : "_en.png";
        runWizard([&](InstallPalmSync& w) {
            checkForm(w.page1, "p1" + suffix);
            save(w.GetWidget(), "palmsync_p1" + suffix);
            ASSERT_TRUE(press(w, WWizardButton::Next));
            TestDriver::SetText(w.page2.tb_syncpalm_p2_pwd, "dnreb");
            checkForm(w.page2, "p2" + suffix);
            save(w.GetWidget(), "palmsync_p2" + suffix);
            press(w, WWizardButton::Next);
            ASSERT_EQ(w.GetActivePage(), InstallPalmSync::kPageRights);
            checkForm(w.page3, "p3" + suffix);
            save(w.GetWidget(), "palmsync_p3" + suffix);
            press(w, WWizardButton::Cancel);
        });
        runWizard([&](InstallPalmSync& w) {
            TestDriver::Click(w.page1.rb_syncpalm_p1_remove);
            press(w, WWizardButton::Next);
            ASSERT_EQ(w.GetActivePage(), InstallPalmSync::kPageRemove);
            checkForm(w.page4, "p4" + suffix);
            save(w.GetWidget(), "palmsync_p4" + suffix);
            press(w, WWizardButton::Cancel);
        });
        CConduitConfigDlg dialog(german);
        dialog.exportChosen = true;
        dialog.userId = conduittest::kBernd;
        TestDriver::QueueDialogScript([&](WDialog*) {
            ProcessPendingEvents();
            EXPECT_EQ(dialog.cb_user->GetSelectedValue(), "3");
            checkForm(dialog, "config" + suffix);
            save(dialog.GetWidget(), "conduit_config" + suffix);
            dialog.EndDialog(IDCANCEL);
        });
        dialog.Create(nullptr);
    }
}

}  // namespace
}  // namespace palmsynctest
