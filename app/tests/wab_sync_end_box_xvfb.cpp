// The end of an address-book mirror run as a user sees it, in a real window on an X server:
// File's command opens the sync window, a click on "Mirror now" runs the built rur.wabsync, and
// when the end box opens over the window, the window's status, progress and last message
// already show the run's end, in German and English. The box is a real window, answered with a
// click once it has the keys. After "Delete all" the window says that the entries were deleted.
// Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/xvfb_keys_fixture.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/win/registry.h"
#include "tests/support/screenshot_folder.h"
#include "wabsync/dialog/wab_sync_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using testsupport::kActivationBoundMs;
using testsupport::XvfbKeysTest;

namespace {

namespace fs = std::filesystem;

constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";

// What the sync window shows at the moment a box opens over it; the box is then answered with a
// click on its button once it has the keys, after the screen is saved.
class EndBoxWatch : public QObject {
public:
    struct Labels {
        std::string status;
        std::string total;
        std::string detail;
        std::string message;
    };
    static Labels shownBy(WabSyncForm& window)
    {
        return {window.lbl_syncstatus_data->GetText(), window.lbl_progress_total_data->GetText(),
                window.lbl_progress_detail_data->GetText(), window.lbl_lastmessage->GetText()};
    }

    EndBoxWatch(WabSyncForm& window, std::string picture) : window_(window), picture_(std::move(picture))
    {
        qApp->installEventFilter(this);
    }
    ~EndBoxWatch() override { qApp->removeEventFilter(this); }

    int boxes() const { return boxes_; }
    bool answered() const { return answered_ > 0; }
    int answers() const { return answered_; }
    const Labels& atOpening() const { return atOpening_; }
    const std::string& boxText() const { return boxText_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show && box->isWindow()) {
            ++boxes_;
            boxText_ = box->text().toStdString();
            atOpening_ = shownBy(window_);
            box_ = box;
            QTimer::singleShot(0, this, [this] { answer(); });
        }
        return false;
    }

private:
    void answer()
    {
        if (!box_)
            return;
        if (!testsupport::hasKeys(box_)) {
            QTimer::singleShot(0, this, [this] { answer(); });
            return;
        }
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QString::fromStdString(testsupport::screenshotFolder() + picture_ + ".png"));
        // A question is answered Yes, a box with one button by that button.
        QAbstractButton* ok = box_->button(QMessageBox::Yes) ? box_->button(QMessageBox::Yes) : box_->buttons().front();
        QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
        ++answered_;
    }

    WabSyncForm& window_;
    std::string picture_;
    QPointer<QMessageBox> box_;
    Labels atOpening_;
    std::string boxText_;
    int boxes_ = 0;
    int answered_ = 0;
};

class WabSyncEndBoxTest : public XvfbKeysTest, public ::testing::WithParamInterface<int> {
protected:
    void layOutProgramFolder() override
    {
        fs::copy_file(RUR_PROGRAM_DIR_BUILT "rur.wabsync", program_ + "rur.wabsync");
        execute("insert into address (addressid, userid, groupid, companyname, city) values (1, 1, 1, 'Fink', 'Bonn');"
                "insert into person (personid, addressid, surname, firstname) values (1000, 1, 'Fink', 'Eva')");
        const win::RegistryKey product(win::Hive::LocalMachine, kProductKey);
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, product.path()), win::RegStatus::Ok);
        product.setText("WabSync_Mode", "1");
        product.setText("WabSync_Folder", dir_.path() + "addressbook");
        product.setNumber("Language", static_cast<std::uint32_t>(GetParam()));
    }

    void TearDown() override
    {
        XvfbKeysTest::TearDown();
        if (hadUnattended_)
            ::setenv("RUR_UNATTENDED", unattended_.c_str(), 1);
    }

    // Boxes are shown as real windows from here on.
    void showBoxes()
    {
        const char* value = std::getenv("RUR_UNATTENDED");
        hadUnattended_ = value != nullptr;
        unattended_ = value ? value : "";
        ::setenv("RUR_UNATTENDED", "0", 1);
    }

    bool hadUnattended_ = false;
    std::string unattended_;
};

TEST_P(WabSyncEndBoxTest, TheWindowShowsTheEndOfTheRunWhenItsBoxOpens)
{
    const std::string language = GetParam() == 7 ? "de" : "en";
    ASSERT_NO_FATAL_FAILURE(start());
    showBoxes();
    const std::string completed = GetUiText("wabsync_sta_sync_completed");
    EndBoxWatch::Labels atOpening;
    EndBoxWatch::Labels atEnd;
    int boxes = 0;
    std::string boxText;
    onDialog<WabSyncForm>([&](WabSyncForm& window) {
        EndBoxWatch watch(window, "wabsync_end_box_" + language);
        click(window.btn_start);
        ASSERT_TRUE(QTest::qWaitFor([&watch] { return watch.answered(); }, testsupport::kHangBoundMs))
            << "no end box";
        atOpening = watch.atOpening();
        ProcessPendingEvents();
        atEnd = EndBoxWatch::shownBy(window);
        boxes = watch.boxes();
        boxText = watch.boxText();
        click(window.btn_close);
    });
    // Settings > Synchronisation > Address Book, with the mouse.
    QMenu* settings = openMenuOf(MenuCommand::SyncAddressBook);
    ASSERT_NE(settings, nullptr);
    QAction* command = actionOf(MenuCommand::SyncAddressBook);
    QAction* popup = nullptr;
    for (QAction* line : settings->actions())
        if (line->menu() && line->menu()->actions().contains(command))
            popup = line;
    ASSERT_NE(popup, nullptr);
    clickItem(settings, popup);
    QMenu* synchronisation = popup->menu();
    ASSERT_TRUE(QTest::qWaitFor([synchronisation] { return synchronisation->isVisible(); }, kActivationBoundMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(synchronisation, kActivationBoundMs));
    clickItem(synchronisation, command);
    ProcessPendingEvents();

    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(boxText, GetUiText("wabsync_synccomplete_ok"));
    EXPECT_EQ(atOpening.status, completed);
    EXPECT_EQ(atOpening.total, "100.0 %");
    // Nothing the window shows changes after the box: it showed the end already.
    EXPECT_EQ(atOpening.status, atEnd.status);
    EXPECT_EQ(atOpening.total, atEnd.total);
    EXPECT_EQ(atOpening.detail, atEnd.detail);
    EXPECT_EQ(atOpening.message, atEnd.message);
}

// A mirror run, then "Delete all" answered Yes: when the delete run's end box opens, the window
// says that the entries were deleted, not that a mirror run completed, and it says so still when
// the window is opened again.
TEST_P(WabSyncEndBoxTest, AfterTheEntriesAreDeletedTheWindowSaysSo)
{
    const std::string language = GetParam() == 7 ? "de" : "en";
    ASSERT_NO_FATAL_FAILURE(start());
    showBoxes();
    EndBoxWatch::Labels mirrored, deleted;
    std::string deleteBox;
    onDialog<WabSyncForm>([&](WabSyncForm& window) {
        {
            EndBoxWatch watch(window, "wabsync_mirror_end_" + language);
            click(window.btn_start);
            ASSERT_TRUE(QTest::qWaitFor([&watch] { return watch.answers() == 1; }, testsupport::kHangBoundMs))
                << "no end box of the mirror run";
            mirrored = watch.atOpening();
        }
        ProcessPendingEvents();
        EndBoxWatch watch(window, "wabsync_delete_end_" + language);
        click(window.btn_deleteall);
        // The question, answered Yes, then the end box of the delete run.
        ASSERT_TRUE(QTest::qWaitFor([&watch] { return watch.answers() == 2; }, testsupport::kHangBoundMs))
            << "no end box of the delete run";
        deleted = watch.atOpening();
        deleteBox = watch.boxText();
        ProcessPendingEvents();
        // The window as the user reads it once the box is answered.
        window.GetWidget()->grab().save(
            QString::fromStdString(testsupport::screenshotFolder() + "wabsync_after_delete_" + language + ".png"));
        click(window.btn_close);
    });
    ASSERT_TRUE(choose(MenuCommand::SyncAddressBook));
    ProcessPendingEvents();
    std::string reopened;
    onDialog<WabSyncForm>([&](WabSyncForm& window) {
        reopened = window.lbl_syncstatus_data->GetText();
        click(window.btn_close);
    });
    ASSERT_TRUE(choose(MenuCommand::SyncAddressBook));
    ProcessPendingEvents();

    EXPECT_EQ(mirrored.status, GetUiText("wabsync_sta_sync_completed"));
    EXPECT_EQ(deleteBox, GetUiText("wabsync_syncdelete_ok"));
    EXPECT_EQ(deleted.status, GetUiText("wabsync_sta_delete_completed"));
    EXPECT_EQ(deleted.message, GetUiText("wabsync_lm_deletewabok"));
    EXPECT_EQ(deleted.total, "100.0 %");
    EXPECT_EQ(reopened, GetUiText("wabsync_sta_delete_completed"));
}

INSTANTIATE_TEST_SUITE_P(Languages, WabSyncEndBoxTest, ::testing::Values(7, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 7 ? "German" : "English");
                         });

}  // namespace
