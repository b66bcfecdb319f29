// Controls driven as a user would: focus events, text changes, masked input, text limits,
// combo picks against selections made by code, check boxes, context menus, the default button.
#include "demo_form.h"
#include "forms_fixture.h"

#include "platform/forms/testdriver.h"
#include "platform/forms/wclipboard.h"
#include "platform/forms/wdatecontrols.h"
#include "platform/forms/wfiledialog.h"
#include "platform/forms/wfilepath.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlanguageid.h"
#include "platform/forms/wmask.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtimer.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QMimeData>
#include <QDropEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QAction>
#include <QMenu>

#include <functional>
#include <tuple>

namespace {

using FormsControls = FormsTest;

WEventHandler counter(std::vector<int>& log, int mark, bool result = false) {
    return [&log, mark, result](WObject*, WObject*, WEventData*) {
        log.push_back(mark);
        return result;
    };
}

TEST(FormsMask, GivesBackOnlyTheTypedDigits) {
    struct Case {
        std::string mask, input, shown, extracted;
    };
    const std::vector<Case> cases = {
        {"##\\/##", "1205", "12/05", "1205"},
        {"##\\/##", "12/05", "12/05", "1205"},
        {"##\\/##", "120", "12/0 ", "120"},
        {"##\\/##", "", "  /  ", ""},
        {"##\\/##", "1a2b0c5d9", "12/05", "1205"},
        {"##.##.####", "04.05.2023", "04.05.2023", "04052023"},
        {"##/##/####", "0305", "03/05/    ", "0305"},
        {"##:##", "0930", "09:30", "0930"},
    };
    for (const auto& c : cases) {
        std::string shown = MaskFormat(c.mask, c.input);
        EXPECT_EQ(shown, c.shown) << c.mask << " " << c.input;
        EXPECT_EQ(MaskExtractInput(c.mask, shown), c.extracted) << c.mask << " " << c.input;
    }
    EXPECT_EQ(MaskPlaceCount("##\\/##"), 4);
    EXPECT_EQ(MaskPlaceCount("\\#"), 0);
}

// A box whose parts have fixed places is read by them: an unfilled place stays where it is.
TEST(FormsMask, PlacesKeepWhereEachDigitStands) {
    struct Case {
        std::string mask, shown, places, inPlace;
    };
    const std::vector<Case> cases = {
        {"##:##", "1_:_5", "1  5", "1 : 5"},   {"##:##", "10:5_", "105 ", "10:5 "},
        {"##:##", "10:05", "1005", "10:05"},   {"##:##", "__:__", "    ", "  :  "},
        {"##\\/##", "_1/99", " 199", " 1/99"}, {"##:##", "", "    ", "  :  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskPlaces(c.mask, c.shown), c.places) << c.mask << " " << c.shown;
        EXPECT_EQ(MaskShownInPlace(c.mask, c.shown), c.inPlace) << c.mask << " " << c.shown;
    }
}

// A "/" in a mask is the language's date separator; an escaped one stays a slash.
TEST(FormsMask, DateSeparatorIsTheLanguages) {
    EXPECT_EQ(MaskWithDateSeparator("##/##/####", '.'), "##\\.##\\.####");
    EXPECT_EQ(MaskWithDateSeparator("##/##/####", '/'), "##\\/##\\/####");
    EXPECT_EQ(MaskWithDateSeparator("##\\/##", '.'), "##\\/##");
    EXPECT_EQ(MaskWithDateSeparator("##:##", '.'), "##:##");
    EXPECT_EQ(MaskFormat(MaskWithDateSeparator("##/##/####", '.'), "14031975", '_'), "14.03.1975");
}

// A paste into a date mask takes a date written whole as the date it is; other masks and other
// texts go in as the mask takes them.
TEST(FormsMask, APasteIntoADateMaskTakesTheDateItIs) {
    EXPECT_EQ(MaskPastedDate("##/##/####", "2012-10-20"), "20102012");
    EXPECT_EQ(MaskPastedDate("##/##/####", "20.10.2012"), "20102012");
    EXPECT_EQ(MaskPastedDate("##/##/####", "20102012"), std::nullopt);
    EXPECT_EQ(MaskPastedDate("##/##/####", "Tel. 030 1234"), std::nullopt);
    EXPECT_EQ(MaskPastedDate("##\\/##", "2012-10-20"), std::nullopt);
    EXPECT_EQ(MaskPastedDate("##:##", "2012-10-20"), std::nullopt);
    EXPECT_EQ(MaskPastedDate("", "2012-10-20"), std::nullopt);
}

// Each type of a file dialog names its patterns once; the extension a name gets is the one the
// filter writes.
TEST(FormsFileFilter, NamesItsPatternOnceAndWritesItsExtension) {
    EXPECT_EQ(FileFilterName("CSV-Dateien (*.csv)", "*.csv"), "CSV-Dateien (*.csv)");
    EXPECT_EQ(FileFilterName("CSV files", "*.csv"), "CSV files (*.csv)");
    EXPECT_EQ(FileFilterName("Pictures (*.png *.jpg)", "*.png;*.jpg"), "Pictures (*.png *.jpg)");
    EXPECT_EQ(FileFilterName("Pictures", "*.png;*.jpg"), "Pictures (*.png *.jpg)");
    EXPECT_EQ(FileFilterName("", "*.ini"), "(*.ini)");
    // Patterns named at the end of a description give way to the filter's own.
    EXPECT_EQ(FileFilterName("Datenbanken (*.db)", "qortarvo_database.db"), "Datenbanken (qortarvo_database.db)");
    EXPECT_EQ(FileFilterName("Text (Tab getrennt)", "*.txt"), "Text (Tab getrennt) (*.txt)");
    EXPECT_EQ(FileFilterExtension("*.csv"), "csv");
    EXPECT_EQ(FileFilterExtension("*.CSV"), "CSV");
    EXPECT_EQ(FileFilterExtension("*.*"), "");
    EXPECT_EQ(FileFilterExtension("*"), "");
    EXPECT_EQ(FileFilterExtension("*.png;*.jpg"), "");

    WFileDialog dialog;
    dialog.SetFilters({{"CSV", "*.csv"}, {"All", "*.*"}});
    dialog.SetDefaultExtension("CSV");
    for (const auto& [index, chosen, saved] : std::vector<std::tuple<int, std::string, std::string>>{
             {1, "/tmp/liste", "/tmp/liste.csv"}, {2, "/tmp/liste", "/tmp/liste.CSV"}, {1, "/tmp/a.txt", "/tmp/a.txt"}}) {
        TestDriver::QueueFileDialogAnswer({{chosen}, index});
        dialog.SetFilterIndex(1);
        ASSERT_TRUE(dialog.SaveFile());
        EXPECT_EQ(dialog.GetFileName(), saved) << chosen << " " << index;
    }
}

namespace {

// A form with the date controls: a masked date box (mask "##/##/####"), a month calendar and a
// date box with a drop-down calendar, the Qt widgets of the first two at hand.
struct DateControls {
    DemoForm form;
    WMaskedTextBox masked;
    WMonthCalendar calendar;
    WDatePicker box;
    QLineEdit* edit = nullptr;
    QCalendarWidget* widget = nullptr;
    void Create() {
        ASSERT_TRUE(form.Create());
        ASSERT_TRUE(masked.Create(&form, 900, WRect{0, 200, 60, 12}));
        masked.SetMask("##/##/####");
        ASSERT_TRUE(calendar.Create(&form, 142, {0, 30, 200, 160}));
        ASSERT_TRUE(box.Create(&form, 143, {0, 0, 100, 20}));
        edit = qobject_cast<QLineEdit*>(masked.GetWidget());
        ASSERT_NE(edit, nullptr);
        widget = qobject_cast<QCalendarWidget*>(calendar.GetWidget());
        ASSERT_NE(widget, nullptr);
    }
};

}  // namespace

// A masked date box shows the separator of the language Qt speaks and follows a switch; its
// text stays the typed digits.
TEST_F(FormsControls, MaskedDateBoxFollowsTheLanguagesSeparator) {
    DateControls date;
    ASSERT_NO_FATAL_FAILURE(date.Create());
    WMaskedTextBox& box = date.masked;
    QLineEdit* edit = date.edit;
    box.SetText("14031975");
    for (const auto& [language, shown] : std::vector<std::pair<int, std::string>>{
             {7, "14.03.1975"}, {9, "14/03/1975"}, {7, "14.03.1975"}}) {
        SetToolkitLanguage(language);
        EXPECT_EQ(edit->displayText().toStdString(), shown);
        EXPECT_EQ(box.GetText(), "14031975");
    }
    SetToolkitLanguage(9);
}

// A date copied year first and pasted into a date box, by Ctrl+V or dropped, is the date it is,
// in place of what the box held; a paste of another text goes in as the mask takes it.
TEST_F(FormsControls, ADatePastedYearFirstIntoADateBoxIsTheDateItIs) {
    DateControls date;
    ASSERT_NO_FATAL_FAILURE(date.Create());
    WMaskedTextBox& box = date.masked;
    QLineEdit* edit = date.edit;
    SetToolkitLanguage(7);
    int changes = 0;
    box.AddEventHandler(WEvent::TextChanged, &date.form, [&changes](WObject*, WObject*, WEventData*) {
        ++changes;
        return false;
    });
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "Ctrl+V");
        box.SetText("01011990");
        changes = 0;
        if (dropped) {
            QMimeData mime;
            mime.setText(QStringLiteral("2012-10-20"));
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &enter);
            ASSERT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &drop);
        } else {
            ASSERT_EQ(SetClipboardText("2012-10-20"), WClipboardResult::Done);
            edit->setCursorPosition(3);
            QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
            QCoreApplication::sendEvent(edit, &paste);
        }
        EXPECT_EQ(box.GetText(), "20102012");
        EXPECT_EQ(edit->displayText().toStdString(), "20.10.2012");
        EXPECT_TRUE(edit->isModified());
        EXPECT_GT(changes, 0);
    }
    box.SetText("");
    ASSERT_EQ(SetClipboardText("0305"), WClipboardResult::Done);
    edit->setCursorPosition(0);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
    QCoreApplication::sendEvent(edit, &paste);
    EXPECT_EQ(box.GetText(), "0305");
    SetToolkitLanguage(9);
}

TEST_F(FormsControls, MaskedBoxShowsThroughTheMaskAndReturnsDigits) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    auto* box = form.tb_valid;
    box->SetText("1205");
    EXPECT_EQ(box->GetText(), "1205");
    EXPECT_EQ(box->GetShownText(), "12/05");
    box->SetText("3");
    EXPECT_EQ(box->GetText(), "3");
    EXPECT_EQ(box->GetShownText(), "3 /  ");
    // Typed by a user, key by key: the literal is skipped, letters are refused.
    box->SetText("");
    auto* edit = qobject_cast<QLineEdit*>(box->GetWidget());
    ASSERT_NE(edit, nullptr);
    edit->setCursorPosition(0);
    for (char key : std::string("1x205")) {
        QKeyEvent typed(QEvent::KeyPress, key == 'x' ? Qt::Key_X : Qt::Key_0 + (key - '0'), Qt::NoModifier,
                        QString(QChar(key)));
        QCoreApplication::sendEvent(edit, &typed);
    }
    EXPECT_EQ(box->GetText(), "1205");
    EXPECT_EQ(box->GetShownText(), "12/05");
}

TEST_F(FormsControls, FocusAndTextEventsReachTheControlsHandlers) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    std::vector<int> log;
    form.tb_name->AddEventHandler(WEvent::GotFocus, &form, counter(log, 4));
    form.tb_name->AddEventHandler(WEvent::LostFocus, &form, counter(log, 5));
    form.tb_name->AddEventHandler(WEvent::TextChanged, &form, counter(log, 21));
    form.tb_city->AddEventHandler(WEvent::GotFocus, &form, counter(log, 104));

    TestDriver::FocusIn(form.tb_name);
    TestDriver::SetText(form.tb_name, "Müller & Söhne");
    TestDriver::FocusIn(form.tb_city);  // moves the focus: name loses it first
    EXPECT_EQ(log, (std::vector<int>{4, 21, 5, 104}));
    EXPECT_EQ(form.tb_name->GetText(), "Müller & Söhne");

    // The limit of 20 characters holds for text set by code too.
    form.tb_name->SetText(std::string(30, 'x'));
    EXPECT_EQ(form.tb_name->GetText(), std::string(20, 'x'));
}

TEST_F(FormsControls, MultiLineTextUsesCrLfAndItsLimit) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    form.tb_info->SetText("first\r\nsecond");
    EXPECT_EQ(form.tb_info->GetText(), "first\r\nsecond");
    form.tb_info->SetTextLimit(8);
    form.tb_info->SetText("0123456789");
    EXPECT_EQ(form.tb_info->GetText(), "01234567");
}

TEST_F(FormsControls, AWrappingBoxHandsOutItsTextAsTyped) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    WTextBox info;
    ASSERT_TRUE(info.Create(&form, 300, {0, 0, 90, 200}, WStyle::MultiLine));
    const std::string typed = "alpha beta gamma delta epsilon zeta eta theta\r\nshort";
    info.SetText(typed);
    ProcessPendingEvents();
    ASSERT_GT(static_cast<QPlainTextEdit*>(info.GetWidget())->document()->firstBlock().layout()->lineCount(), 1);
    EXPECT_EQ(info.GetText(), typed);
    // Wrap marks in a text saved by an old edit box are no line breaks; a break typed inside a
    // paragraph is one.
    info.SetText("alpha beta \r\r\ngamma\r\nshort");
    EXPECT_EQ(info.GetText(), "alpha beta gamma\r\nshort");
    static_cast<QPlainTextEdit*>(info.GetWidget())->setPlainText(QStringLiteral("one") + QChar::LineSeparator + "two");
    EXPECT_EQ(info.GetText(), "one\r\ntwo");
}

TEST_F(FormsControls, ComboRaisesSelectionChangedOnlyForTheUsersPick) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    auto* combo = form.cb_country;
    combo->AddItem("DE", "1");
    combo->AddItem("AT", "2");
    combo->AddItem("CH", "3");
    std::vector<int> log;
    combo->AddEventHandler(WEvent::SelectionChanged, &form, counter(log, 41));

    EXPECT_EQ(combo->GetSelected(), -1);
    EXPECT_TRUE(combo->SelectValue("2"));
    EXPECT_EQ(combo->GetText(), "AT");
    EXPECT_FALSE(combo->SelectValue("9"));
    EXPECT_EQ(combo->GetSelected(), -1);
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(TestDriver::PickComboEntry(combo, 2));
    EXPECT_EQ(log, std::vector<int>{41});
    EXPECT_EQ(combo->GetSelectedValue(), "3");
    EXPECT_EQ(combo->GetItemData(2), 3);
    EXPECT_EQ(combo->FindText("de"), 0);
    combo->InsertItem(0, " ");
    EXPECT_EQ(combo->GetItemText(0), " ");
    EXPECT_EQ(combo->GetText(), "CH");  // the selection stays on its entry
}

// Sorted list and combo boxes keep their entries in the language's order of texts: Ä with A,
// ß as ss, an accented letter right after its base letter.
TEST_F(FormsControls, SortedListsKeepTheLanguagesOrder) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    WListBox list;
    ASSERT_TRUE(list.Create(&form, 130, {0, 0, 100, 100}, WStyle::Sorted));
    WComboBox combo;
    ASSERT_TRUE(combo.Create(&form, 131, {0, 0, 100, 20}, WStyle::Sorted));
    const std::vector<std::string> added = {"Zoë", "Ärzte", "Weiß", "Zahn", "Özkan", "Müller", "Weiss", "Muller"};
    const std::vector<std::string> expected = {"Ärzte", "Muller", "Müller", "Özkan", "Weiss", "Weiß", "Zahn", "Zoë"};
    for (const std::string& text : added) {
        list.AddItem(text);
        combo.AddItem(text);
    }
    std::vector<std::string> listed, offered;
    for (int i = 0; i < list.GetCount(); ++i)
        listed.push_back(list.GetItemText(i));
    for (int i = 0; i < combo.GetCount(); ++i)
        offered.push_back(combo.GetItemText(i));
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(offered, expected);
}

TEST_F(FormsControls, CheckBoxClickTogglesAndRaisesClickButSetCheckedDoesNot) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    std::vector<int> log;
    form.ch_private->AddEventHandler(WEvent::Click, &form, counter(log, 30));
    form.ch_private->SetChecked(true);
    EXPECT_TRUE(log.empty());
    TestDriver::Click(form.ch_private);
    EXPECT_FALSE(form.ch_private->GetChecked());
    EXPECT_EQ(log, std::vector<int>{30});
    form.ch_private->Disable();
    TestDriver::Click(form.ch_private);
    EXPECT_EQ(log, std::vector<int>{30});
}

TEST_F(FormsControls, ContextMenuOpensOnlyWhenNoHandlerTakesTheEvent) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    WPopupMenu menu;
    ASSERT_TRUE(menu.Create({WMenuEntry::Item(1, 10000, "Edit &List"), WMenuEntry::Item(1, 10001, "&Rename Field")}));
    form.lbl_name->SetContextMenu(&menu);
    bool take = true;
    form.lbl_name->AddEventHandler(WEvent::ContextMenu, &form, [&](WObject*, WObject*, WEventData*) { return take; });
    int inits = 0;
    menu.AddEventHandler(WEvent::PopupMenuInit, &form, [&](WObject*, WObject*, WEventData*) { return ++inits, false; });

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(20, 20));
    QCoreApplication::sendEvent(form.lbl_name->GetWidget(), &event);
    EXPECT_FALSE(menu.IsOpen());
    take = false;
    QCoreApplication::sendEvent(form.lbl_name->GetWidget(), &event);
    EXPECT_TRUE(menu.IsOpen());
    EXPECT_EQ(inits, 1);
    menu.GetQMenu()->hide();

    // A chosen item of a context menu reaches the form as a command when no one takes it.
    std::vector<int> commands;
    EXPECT_EQ(menu.GetOwnerForm(), &form);  // attached to a control of the form
    form.AddEventHandler(WEvent::Command, &form, [&](WObject*, WObject*, WEventData* d) {
        commands.push_back(static_cast<WCommandEventData*>(d)->id);
        return true;
    });
    menu.FindItem(10001)->GetAction()->trigger();
    EXPECT_EQ(commands, std::vector<int>{10001});
}

TEST_F(FormsControls, EnterInASingleLineBoxClicksTheDefaultButton) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    std::vector<int> log;
    form.btn_ok->AddEventHandler(WEvent::Click, &form, counter(log, 120));
    form.tb_name->AddEventHandler(WEvent::KeyDown, &form, [&](WObject*, WObject*, WEventData* d) {
        log.push_back(static_cast<WKeyEventData*>(d)->key);
        return false;
    });
    TestDriver::PressKey(form.tb_name, 13);
    EXPECT_EQ(log, (std::vector<int>{13, 120}));
}

TEST_F(FormsControls, GridMovesItsFollowerBeforeTheSelectHandlers) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    WGrid grid;
    ASSERT_TRUE(grid.Create(&form, 300, {0, 0, 200, 100}));
    grid.SetColumnCount(2);
    grid.SetColumnTitle(0, "Company");
    grid.SetColumnTitle(1, "City");
    grid.SetRowCount(3);
    for (int r = 0; r < 3; ++r) grid.SetCell(r, 0, "row" + std::to_string(r));
    std::vector<int> followed, selected;
    grid.SetRowFollower([&](int row) { followed.push_back(row); });
    grid.AddEventHandler(WEvent::Select, &form, [&](WObject*, WObject*, WEventData* d) {
        selected.push_back(static_cast<WMouseEventData*>(d)->row);
        EXPECT_EQ(followed.back(), selected.back());  // the follower ran first
        return false;
    });
    EXPECT_TRUE(grid.SetCurrentRow(2));
    EXPECT_TRUE(grid.SetCurrentRow(2));
    EXPECT_FALSE(grid.SetCurrentRow(3));
    EXPECT_EQ(selected, (std::vector<int>{2, 2}));
    EXPECT_EQ(grid.GetCell(2, 0), "row2");
    EXPECT_EQ(grid.GetColumnTitle(1), "City");
    grid.SetColumnWidth(1, 77);
    EXPECT_EQ(grid.GetColumnWidth(1), 77);
    grid.SetSortIndicator(1, false);
    EXPECT_EQ(grid.GetSortColumn(), 1);
}

TEST_F(FormsControls, TimerTicksUntilStopped) {
    WTimer timer;
    int ticks = 0;
    timer.AddEventHandler(WEvent::Timer, &timer, [&](WObject*, WObject*, WEventData*) {
        if (++ticks == 3) timer.Stop();
        return false;
    });
    timer.Start(1);
    EXPECT_TRUE(timer.IsRunning());
    for (int i = 0; i < 200 && timer.IsRunning(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.IsRunning());
}

TEST(FormsFilePath, SplitsIntoDirectoryNameAndExtension) {
    struct Case {
        std::string path, directory, name, extension;
    };
    const std::vector<Case> cases = {
        {"/home/u/Files/offer.final.pdf", "/home/u/Files/", "offer.final", ".pdf"},
        {"report.doc", "", "report", ".doc"},
        {"/tmp/dir/", "/tmp/dir/", "", ""},
        {"/tmp/.hidden", "/tmp/", ".hidden", ""},
        {"/tmp/noext", "/tmp/", "noext", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        WFilePath path(c.path);
        EXPECT_EQ(path.GetDirectory(), c.directory) << c.path;
        EXPECT_EQ(path.GetFileName(), c.name) << c.path;
        EXPECT_EQ(path.GetExtension(), c.extension) << c.path;
        EXPECT_EQ(path.GetDriveAndDirectory() + path.GetFileNameAndExtension(), c.path);
    }
}

TEST(FormsLanguage, PrimaryIdComesFromTheLocale) {
    struct Case {
        const char* locale;
        int primary;
    };
    for (const auto& c : std::vector<Case>{{"de_DE.UTF-8", 7}, {"de", 7}, {"de_AT", 7}, {"en_GB.UTF-8", 9},
                                           {"C", 9}, {"dek", 9}, {"", 9}, {nullptr, 9}})
        EXPECT_EQ(PrimaryLanguageOfLocale(c.locale), c.primary) << (c.locale ? c.locale : "null");
    WLanguageID german = WLanguageID::FromPrimary(7);
    EXPECT_EQ(german.GetId(), 0x0407);
    EXPECT_EQ(german.GetPrimaryLanguage(), 7);
    EXPECT_EQ(german.GetSubLanguage(), 1);

    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "de_CH.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(WLanguageID::SystemDefault().GetPrimaryLanguage(), 7);
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(WLanguageID::SystemDefault().GetPrimaryLanguage(), 9);
}

TEST(FormsMessageBoxStyle, ButtonsAndDefaultsFollowTheWindowsFlags) {
    EXPECT_EQ(MessageBoxButtons(MB_YESNOCANCEL | MB_ICONWARNING), (std::vector<int>{IDYES, IDNO, IDCANCEL}));
    EXPECT_EQ(MessageBoxButtons(MB_ABORTRETRYIGNORE), (std::vector<int>{IDABORT, IDRETRY, IDIGNORE}));
    EXPECT_EQ(MessageBoxButtons(0x1010), std::vector<int>{IDOK});
    EXPECT_EQ(MessageBoxDefaultButton(MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
}

}  // namespace

namespace {

// A list box of five names with "Bert" (row 1) selected by the program, on a shown form; each
// SelectionChanged is logged with the row current then and whether that row is highlighted.
struct PickedList {
    DemoForm form;
    WListBox list;
    std::vector<std::pair<int, bool>> picks;

    PickedList() {
        form.Create();
        list.Create(&form, 140, {0, 0, 120, 400});
        for (const char* name : {"Anna", "Bert", "Carl", "Dora", "Emil"})
            list.AddItem(name);
        list.SetSelected(1);
        list.AddEventHandler(WEvent::SelectionChanged, &form, [this](WObject*, WObject*, WEventData*) {
            picks.emplace_back(list.GetSelected(), highlighted() == list.GetSelected());
            return false;
        });
        form.Show();
    }
    QListWidget* widget() const { return qobject_cast<QListWidget*>(list.GetWidget()); }
    int highlighted() const {
        const auto rows = widget()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    }
    void mouse(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, widget()->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
            QCoreApplication::sendEvent(widget()->viewport(), &event);
        }
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QCoreApplication::sendEvent(widget(), &press);
    }
};

}  // namespace

// Every move of the current row the user makes, by mouse or keys, is reported once, with the
// new row highlighted; what the program selects is not reported, and no click or key leaves a
// current row that is not highlighted.
TEST_F(FormsControls, ListBoxReportsEveryMoveTheUserMakesOnce) {
    struct Case {
        const char* name;
        std::function<void(PickedList&)> act;
        std::vector<std::pair<int, bool>> picks;
        int current;
    };
    const std::vector<Case> cases = {
        {"click on another row", [](PickedList& l) { TestDriver::ClickListRow(&l.list, 3); }, {{3, true}}, 3},
        {"click on the current row", [](PickedList& l) { TestDriver::ClickListRow(&l.list, 1); }, {{1, true}}, 1},
        {"Down", [](PickedList& l) { TestDriver::PressKey(&l.list, 40); }, {{2, true}}, 2},
        {"Up", [](PickedList& l) { TestDriver::PressKey(&l.list, 38); }, {{0, true}}, 0},
        {"End", [](PickedList& l) { TestDriver::PressKey(&l.list, 35); }, {{4, true}}, 4},
        {"Home", [](PickedList& l) { TestDriver::PressKey(&l.list, 36); }, {{0, true}}, 0},
        {"Page Down", [](PickedList& l) { TestDriver::PressKey(&l.list, 34); }, {{4, true}}, 4},
        {"a typed letter", [](PickedList& l) { TestDriver::TypeText(&l.list, "d"); }, {{3, true}}, 3},
        {"Up at the top", [](PickedList& l) { l.list.SetSelected(0); TestDriver::PressKey(&l.list, 38); }, {}, 0},
        {"selected by the program", [](PickedList& l) { l.list.SetSelected(4); }, {}, 4},
        {"a click beside the entries", [](PickedList& l) { l.mouse({10, 390}); }, {}, 1},
        {"Ctrl and a click on the current row",
         [](PickedList& l) {
             l.mouse(QRectF(l.widget()->visualItemRect(l.widget()->item(1))).center(), Qt::ControlModifier);
         },
         {{1, true}}, 1},
        {"Ctrl+Space", [](PickedList& l) { l.key(Qt::Key_Space, Qt::ControlModifier); }, {}, 1},
        {"the Tab key into a list without a current row, then Down",
         [](PickedList& l) {
             l.list.SetSelected(-1);
             l.widget()->setFocus(Qt::TabFocusReason);
             EXPECT_EQ(l.list.GetSelected(), -1);
             TestDriver::PressKey(&l.list, 40);
         },
         {{0, true}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickedList l;
        c.act(l);
        EXPECT_EQ(l.picks, c.picks);
        EXPECT_EQ(l.list.GetSelected(), c.current);
        EXPECT_EQ(l.highlighted(), c.current);
    }
}

// A handler that puts the highlight back (a question answered No) leaves it there, whether the
// move came from a click or a key.
TEST_F(FormsControls, ListBoxHandlerCanPutTheHighlightBack) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "key" : "click");
        PickedList l;
        l.list.AddEventHandler(WEvent::SelectionChanged, &l.form, [&l](WObject*, WObject*, WEventData*) {
            l.list.SetSelected(1);
            return false;
        });
        if (byKey)
            TestDriver::PressKey(&l.list, 35);
        else
            TestDriver::ClickListRow(&l.list, 4);
        ProcessPendingEvents();
        EXPECT_EQ(l.picks.size(), 1u);
        EXPECT_EQ(l.list.GetSelected(), 1);
        EXPECT_EQ(l.highlighted(), 1);
    }
}

// Both date controls hold only the dates one may enter, at their edges too: an impossible date or
// one outside 01.01.0001 to 31.12.9999 is not set, and the calendar takes no typed date.
TEST_F(FormsControls, DateControlsHoldOnlyTheDatesOneMayEnter) {
    DateControls controls;
    ASSERT_NO_FATAL_FAILURE(controls.Create());
    WMonthCalendar& calendar = controls.calendar;
    WDatePicker& box = controls.box;
    QCalendarWidget* widget = controls.widget;
    EXPECT_FALSE(widget->isDateEditEnabled());
    struct Case {
        WDate date;
        bool set;
    };
    const Case cases[] = {
        {{2026, 12, 24}, true}, {{1, 1, 1}, true},       {{9999, 12, 31}, true},  {{-4714, 11, 25}, false},
        {{0, 3, 5}, false},     {{10000, 1, 1}, false},  {{2026, 0, 24}, false},  {{2023, 2, 29}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" + std::to_string(c.date.day));
        ASSERT_TRUE(calendar.SetDate({2000, 6, 15}));
        ASSERT_TRUE(box.SetDate({2000, 6, 15}));
        EXPECT_EQ(calendar.SetDate(c.date), c.set);
        EXPECT_EQ(box.SetDate(c.date), c.set);
        const WDate held = c.set ? c.date : WDate{2000, 6, 15};
        EXPECT_EQ(calendar.GetDate(), held);
        EXPECT_EQ(box.GetDate(), held);
    }
    // Past either edge the calendar's own controls cannot go.
    widget->setSelectedDate(QDate(-4714, 11, 25));
    EXPECT_EQ(calendar.GetDate(), (WDate{1, 1, 1}));
    widget->setSelectedDate(QDate(10000, 1, 1));
    EXPECT_EQ(calendar.GetDate(), (WDate{9999, 12, 31}));
}

// A calendar's page turned (as its month arrows, year box and month menu turn it) takes the chosen
// day with it: the same day, or the month's last, and the change is reported once. The date box's
// drop-down calendar follows the same rule, so the box holds the day shown chosen.
TEST_F(FormsControls, ATurnedCalendarPageTakesTheChosenDayWithIt) {
    DateControls date;
    ASSERT_NO_FATAL_FAILURE(date.Create());
    auto* edit = qobject_cast<QDateEdit*>(date.box.GetWidget());
    ASSERT_NE(edit, nullptr);
    QCalendarWidget* dropDown = edit->calendarWidget();
    ASSERT_NE(dropDown, nullptr);
    int reported = 0;
    date.calendar.AddEventHandler(WEvent::SelectionChanged, &date.form, [&reported](WObject*, WObject*, WEventData*) {
        ++reported;
        return false;
    });
    struct Case {
        WDate chosen;
        int year, month;
        WDate taken;
    };
    const Case cases[] = {
        {{2026, 8, 31}, 1999, 8, {1999, 8, 31}},   // a year typed into the year box
        {{2024, 1, 31}, 2024, 2, {2024, 2, 29}},   // the month's last day
        {{2024, 1, 31}, 2023, 2, {2023, 2, 28}},
        {{2026, 8, 15}, 9999, 12, {9999, 12, 15}},
        {{2026, 8, 31}, 1, 1, {1, 1, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        ASSERT_TRUE(date.calendar.SetDate(c.chosen));
        ASSERT_TRUE(date.box.SetDate(c.chosen));
        reported = 0;
        date.widget->setCurrentPage(c.year, c.month);
        dropDown->setSelectedDate(QDate(c.chosen.year, c.chosen.month, c.chosen.day));
        dropDown->setCurrentPage(c.year, c.month);
        EXPECT_EQ(date.calendar.GetDate(), c.taken);
        EXPECT_EQ(reported, 1);
        EXPECT_EQ(date.box.GetDate(), c.taken);
    }
}

// The other controls a user chooses in report the keys' choices as they report clicks: a combo
// box's arrow keys, End and a typed letter, a check box's Space, a date box's arrow key.
TEST_F(FormsControls, CombosCheckAndDateBoxesReportTheKeysChoices) {
    DemoForm form;
    ASSERT_TRUE(form.Create());
    WDatePicker date;
    ASSERT_TRUE(date.Create(&form, 141, {0, 0, 100, 20}));
    date.SetDate({2024, 3, 1});
    for (const char* text : {"A", "CH", "D"})
        form.cb_country->AddItem(text, text);
    form.cb_country->SetSelected(0);
    form.Show();
    std::vector<int> log;
    form.cb_country->AddEventHandler(WEvent::SelectionChanged, &form, counter(log, 1));
    form.ch_private->AddEventHandler(WEvent::Click, &form, counter(log, 2));
    date.AddEventHandler(WEvent::SelectionChanged, &form, counter(log, 3));
    TestDriver::PressKey(form.cb_country, 40);
    EXPECT_EQ(form.cb_country->GetText(), "CH");
    TestDriver::PressKey(form.cb_country, 35);
    EXPECT_EQ(form.cb_country->GetText(), "D");
    TestDriver::TypeText(form.cb_country, "a");
    EXPECT_EQ(form.cb_country->GetText(), "A");
    TestDriver::PressKey(form.ch_private, 32);
    EXPECT_TRUE(form.ch_private->GetChecked());
    TestDriver::PressKey(&date, 38);
    EXPECT_NE(date.GetDate().day, 1);
    EXPECT_EQ(log, (std::vector<int>{1, 1, 1, 2, 3}));
}
