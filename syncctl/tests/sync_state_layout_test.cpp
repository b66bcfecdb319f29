// The settings dialog and the rights window with the shipped German and English texts: every
// one-line caption fits its control, and a picture of each is written to the tests' pictures
// folder (tests/support/screenshot_folder.h) for a person to look at.
#include "syncctl/sync_state.h"

#include "base/testsupport/services_stand_in.h"
#include "syncctl/server_settings.h"
#include "syncctl/sync_access_rights.h"
#include "base/testsupport/temp_dir.h"
#include "tests/support/screenshot_folder.h"
#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

std::string screenshotFolder()
{
    return testsupport::screenshotFolder();
}

// One-line captions that do not fit their control, by control name.
std::vector<std::string> cutCaptions(WForm& form, const std::vector<std::string>& multiLine)
{
    // Waiting layout and resize events are handled first, since the widths read below could
    // otherwise be out of date.
    QCoreApplication::processEvents();
    std::vector<std::string> cut;
    for (WControl* control : form.GetControls()) {
        // The width is measured as if the text stood on one line, so a caption meant to wrap would
        // be reported although it fits.
        if (std::find(multiLine.begin(), multiLine.end(), control->GetName()) != multiLine.end())
            continue;
        const QWidget* widget = control->GetWidget();
        QString text;
        int room = widget->width();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            text = button->text();
            room -= 8;  // the button's frame
        } else {
            continue;
        }
        // A text exactly as wide as the room still fits: a button 100 pixels wide leaves 92, so 92
        // passes and 93 is reported.
        if (QFontMetrics(widget->font()).horizontalAdvance(text) > room)
            cut.push_back(control->GetName() + ": " + text.toStdString());
    }
    return cut;
}

bool save(QWidget* window, const std::string& name)
{
    std::filesystem::create_directories(screenshotFolder());
    // The name is appended as it is, so the folder has to end with a separator.
    return window->grab().save(QString::fromStdString(screenshotFolder() + name), "PNG");
}

class SyncStateLayout : public ::testing::TestWithParam<int> {};

TEST_P(SyncStateLayout, CaptionsFitAndPicturesAreTaken)
{
    testsupport::TempDir dir;
    testsupport::useSystemFolders(dir);
    EnsureGuiApplication();
    TestDriver::Reset();
    WTransaction messages;
    messages.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
    ASSERT_TRUE(messages.Connect());
    apptext::DBMessage texts;
    texts.SetTransaction(&messages);
    texts.UpdateMessages(GetParam());
    ASSERT_TRUE(texts.IsLoaded());
    // Executing the file counts as needed here, so the window shows its red line of missing rights.
    SetUiTextLookup([&texts](const std::string& tag) {
        // The text under a right's tag tells whether the right is needed, so the execute tag
        // borrows the answer of the read tag instead of a fixed word, which would differ by
        // language.
        return texts.GetMessage(tag == "syncaccessrights_FILE_EXECUTE" ? "syncaccessrights_FILE_READ_DATA" : tag);
    });

    admintest::ServicesStandIn services;
    services.primaryLanguage = GetParam();
    services.programDirectory = dir.path() + "program/";
    std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "rur.filesec", services.programDirectory + "rur.filesec");
    const std::string server = dir.sub("server") + "qortarvo_database.DB";
    testsupport::writeFile(server, "server");
    ASSERT_TRUE(syncctl::writeServerDataSource(server, services.programDirectory));
    // The value counts days, with the time as a fraction: 45000 is 15 March 2023 and .5 is noon,
    // which gives the two texts expected at the end.
    win::RegistryKey(win::Hive::CurrentUser, services.productKey).setText(syncctl::kLastDownloadValue, "45000.5");
    testsupport::writeFile(dir.sub("program/Sync") + "SQL00001.TMP", "update t set a = 1");
    SyncStateHooks hooks;
    hooks.getClientId = [] { return 5; };
    hooks.isClosing = [] { return true; };

    const std::string language = GetParam() == apptext::DBMessage::kGerman ? "de" : "en";
    std::vector<std::string> cutState, cutRights;
    bool stateSaved = false, rightsSaved = false, missingShown = false;
    std::string lastDownload;
    int rows = 0, rowsShown = 0;
    std::set<std::string> answers[2];  // the texts of the columns "required" and "granted"
    std::set<std::string> words;        // "yes" and "no" in the language
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto& state = *static_cast<SyncState*>(dialog);
        cutState = cutCaptions(state, {"lbl_syncstate_serverdb_data"});
        lastDownload = state.lbl_syncstate_lastdownload_data->GetText();
        stateSaved = save(state.GetWidget(), "syncstate_" + language + ".png");
        // Queued before the click further down, because the rights window opens during that click
        // and needs its script waiting.
        TestDriver::QueueDialogScript([&](WDialog* window) {
            auto& rights = *static_cast<SyncAccessRights*>(window);
            cutRights = cutCaptions(rights, {"lbl_explanation", "lbl_filename"});
            missingShown = rights.lbl_missing->IsVisible() &&
                           rights.lbl_missing->GetWidget()->sizeHint().height() <= rights.lbl_missing->GetWidget()->height();
            // Every row of the grid shows whole, below its title row.
            QCoreApplication::processEvents();
            // findChild looks at descendants only, so a grid whose own widget is the table is
            // caught by the cast that follows.
            const auto* table = rights.grid_rights->GetWidget()->findChild<QTableView*>();
            const QTableView* view = table ? table : qobject_cast<const QTableView*>(rights.grid_rights->GetWidget());
            // ... inside the window, with the controls below it.
            const WRect client = rights.GetClientRect();
            for (WControl* control : rights.GetControls()) {
                const WRect r = control->GetRect();
                // A control may end exactly at the edge: in a client area 500 high, y 480 with
                // height 20 passes and height 21 is reported.
                if (r.y + r.height > client.height)
                    cutRights.push_back(control->GetName() + " lies below the window's edge");
            }
            // The names show whole, and the two answer columns speak with the same words.
            words = {GetUiText("syncaccessrights_granted"), GetUiText("syncaccessrights_notgranted")};
            for (int row = 0; row < rights.grid_rights->GetRowCount(); ++row) {
                if (rights.grid_rights->IsCellCut(row, 0))
                    cutRights.push_back("the name of row " + std::to_string(row) + " is cut");
                for (int column : {1, 2})
                    answers[column - 1].insert(rights.grid_rights->GetCell(row, column));
            }
            // Without a table view rows stays 0 and the check for at least 19 rows fails, so a
            // grid that was not found cannot pass unnoticed.
            if (view) {
                rows = view->model()->rowCount();
                for (int row = 0; row < rows; ++row)
                    if (view->rowViewportPosition(row) + view->rowHeight(row) <= view->viewport()->height())
                        ++rowsShown;
            }
            rightsSaved = save(rights.GetWidget(), "syncaccessrights_" + language + ".png");
            rights.EndDialog(0);
        });
        TestDriver::Click(state.btn_syncstate_checkrights);
        state.EndDialog(0);
    });
    RunSyncState(nullptr, services, hooks);
    SetUiTextLookup({});
    // The message after << is evaluated on failure alone, so front() is not called on an empty
    // list.
    EXPECT_TRUE(cutState.empty()) << cutState.front();
    EXPECT_TRUE(cutRights.empty()) << cutRights.front();
    EXPECT_TRUE(stateSaved);
    EXPECT_TRUE(rightsSaved);
    // The last download as the window's language writes it.
    EXPECT_EQ(lastDownload, GetParam() == apptext::DBMessage::kGerman ? " 15.03.2023 12:00" : " 15/03/2023 12:00");
    EXPECT_TRUE(missingShown) << "the red line is shown whole";
    EXPECT_GE(rows, 19);
    EXPECT_EQ(rowsShown, rows) << "rows of the rights grid are hidden";
    // Equal sets mean that both words occur in the column and no other text does; a column with
    // nothing but yes would fail too.
    EXPECT_EQ(answers[0], words);
    EXPECT_EQ(answers[1], words);
}

// The last argument forms the end of each test's name. Names must differ within the suite, so a
// further language needs its own word there, as every value but 7 yields English.
INSTANTIATE_TEST_SUITE_P(Languages, SyncStateLayout,
                         ::testing::Values(apptext::DBMessage::kGerman, apptext::DBMessage::kEnglish),
                         [](const auto& info) { return info.param == 7 ? std::string("German") : std::string("English"); });

}  // namespace
