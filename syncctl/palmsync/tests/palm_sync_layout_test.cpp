// Pictures of the four wizard pages and of the conduit's configuration dialog in German and
// English, with every control shown, inside its form, apart from the others and wide enough
// for its caption.
#include "palm_sync_fixture.h"

#include "conduit/morlakon/config_dialog.h"
#include "platform/forms/tests/page_layout_check.h"
#include "platform/forms/tests/shown_message_box.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <cstdlib>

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
        // Hidden controls are skipped, so a form with none visible passes unchecked: call this
        // while the page is the wizard's current one.
        if (!control->IsVisible())
            continue;
        const WRect r = control->GetRect();
        const std::string name = where + " " + control->GetName();
        EXPECT_TRUE(r.width > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= client.width && r.y + r.height <= client.height)
            << name;
        // Starting at i + 1 tests each pair once. gb_sync is exempt on either side of the pair,
        // since it is the frame drawn around other controls.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if (!controls[j]->IsVisible() || control->GetName() == "gb_sync" || controls[j]->GetName() == "gb_sync")
                continue;
            const WRect o = controls[j]->GetRect();
            // Strict comparisons let controls touch: one from 0 to 10 and one from 10 to 20 pass,
            // because 10 < 10 is false, while a start at 9 would count as an overlap if the rows
            // cross too.
            EXPECT_FALSE(r.x < o.x + o.width && o.x < r.x + r.width && r.y < o.y + o.height && o.y < r.y + r.height)
                << name << " and " << controls[j]->GetName();
        }
        QWidget* widget = control->GetWidget();
        // A wrapping label has a fixed width, so its height is what can run out; a single-line one
        // can only be too narrow. The '&' goes before measuring because it marks the access key
        // and isn't drawn.
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->wordWrap())
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
            else
                EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(QString(label->text()).remove('&')), label->width())
                    << name;
        } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // An empty caption would pass the width check below, so a button whose text was never
            // set has to fail here.
            EXPECT_FALSE(button->text().isEmpty()) << name;
            EXPECT_LE(neededWidth(button), button->width()) << name;
        }
    }
}

// The window's picture under a title bar as a desktop draws it: its caption in bold, cut in
// the middle where the bar, beside the frame's buttons, has no room for it.
void save(QWidget* widget, const std::string& file)
{
    // Handling an event can post new ones, such as a repaint after a new layout, so one round
    // might grab a half-finished window.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    const QPixmap content = widget->grab();
    // A failed ASSERT leaves only this function; the calling script goes on.
    ASSERT_FALSE(content.isNull());
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + 10;
    const QString caption = widget->window()->windowTitle();
    // Asked about an empty caption, MessageBoxCaptionWidth gives the part of the bar that the text
    // can't use. With a content width of 400 and an answer of 100, the caption gets 300.
    const int room = content.width() - MessageBoxCaptionWidth("");
    QPixmap picture(content.width(), content.height() + bar);
    picture.fill(QColor(60, 60, 60));
    {
        // The painter has its own block so that it is finished with the picture before the picture
        // is saved.
        QPainter painter(&picture);
        painter.drawPixmap(0, bar, content);
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawText(QRect(8, 0, room, bar), Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(caption, Qt::ElideMiddle, room));
    }
    EXPECT_TRUE(picture.save(QString::fromStdString(screenshotFolder() + file))) << file;
}

TEST_F(PalmSyncTest, PicturesOfTheWizardPagesAndTheConfigurationDialog)
{
    // QPixmap::save creates no folders, so this must come before the first picture.
    std::filesystem::create_directories(screenshotFolder());
    configureUser(conduittest::kBernd);
    for (const bool german : {true, false}) {
        // The texts are switched before the wizard is built, since the pages fetch theirs when
        // they are created.
        loadTexts(german ? apptext::DBMessage::kGerman : apptext::DBMessage::kEnglish);
        const std::string suffix = german ? "_de.png" : "_en.png";
        // Each page's title is the wizard's caption while it is current.
        std::vector<std::string> titles;
        runWizard([&](InstallPalmSync& w) {
            titles.push_back(w.GetText());
            checkForm(w.page1, "p1" + suffix);
            save(w.GetWidget(), "palmsync_p1" + suffix);
            ASSERT_TRUE(press(w, WWizardButton::Next));
            // Only the password is entered: page 2 must come up with kBernd already picked, or
            // Next would not reach the rights page.
            TestDriver::SetText(w.page2.tb_syncpalm_p2_pwd, "dnreb");
            titles.push_back(w.GetText());
            checkForm(w.page2, "p2" + suffix);
            save(w.GetWidget(), "palmsync_p2" + suffix);
            press(w, WWizardButton::Next);
            ASSERT_EQ(w.GetActivePage(), InstallPalmSync::kPageRights);
            titles.push_back(w.GetText());
            checkForm(w.page3, "p3" + suffix);
            save(w.GetWidget(), "palmsync_p3" + suffix);
            // Cancel keeps this run to pictures: nothing is installed.
            press(w, WWizardButton::Cancel);
        });
        // The removal page is reached only from page 1, so it takes a second wizard.
        runWizard([&](InstallPalmSync& w) {
            TestDriver::Click(w.page1.rb_syncpalm_p1_remove);
            press(w, WWizardButton::Next);
            ASSERT_EQ(w.GetActivePage(), InstallPalmSync::kPageRemove);
            titles.push_back(w.GetText());
            checkForm(w.page4, "p4" + suffix);
            save(w.GetWidget(), "palmsync_p4" + suffix);
            press(w, WWizardButton::Cancel);
        });
        // Pages 2 and 3 share a caption. A script cut short by a failed ASSERT also shows up here,
        // as its titles are missing.
        EXPECT_EQ(titles, (std::vector<std::string>{text("syncpalm_caption"), text("syncpalm_caption_install"),
                                                    text("syncpalm_caption_install"), text("syncpalm_caption_remove")}));
        // This dialog takes its language from the constructor argument, and its choices must be
        // set before Create shows them.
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

// Unlike the picture test, this one presses Finish, so the install step really runs, once per
// language, the second time over what the first left.
TEST_F(PalmSyncTest, TheWizardsMessageBoxIsWideEnoughForItsCaption)
{
    // The box is shown, as to a user, and answered once it is there.
    ::setenv("RUR_UNATTENDED", "0", 1);
    configureUser(conduittest::kBernd);
    for (const bool german : {true, false}) {
        loadTexts(german ? apptext::DBMessage::kGerman : apptext::DBMessage::kEnglish);
        std::string caption;
        // Declared anew in each round: if no box appears, the caption stays empty and the
        // comparison below fails instead of passing on the previous round's values.
        int width = 0;
        QObject answerer;
        runWizard([&](InstallPalmSync& w) {
            toRights(w, conduittest::kBernd, "dnreb");
            // The answer is arranged before the press, because the box comes up during it. Caption
            // and width are copied out while the box is still there.
            formstest::AnswerNextShownMessageBox(answerer, [&](QMessageBox& box) {
                caption = box.windowTitle().toStdString();
                width = box.width();
                save(&box, std::string("palmsync_box_") + (german ? "de" : "en") + ".png");
            });
            press(w, WWizardButton::Finish);
        });
        EXPECT_EQ(caption, text("syncpalm_caption_install"));
        EXPECT_GE(width, MessageBoxCaptionWidth(caption)) << caption;
    }
    ::setenv("RUR_UNATTENDED", "1", 1);
}

}  // namespace
}  // namespace palmsynctest
