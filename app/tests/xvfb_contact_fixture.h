// Test support for road tests in real windows on an X server (run under xvfb-run): the key-test
// fixture with the main window shown active and the first address of Berlin current, and a
// user's clicks into boxes and typing at their end, on a page's tab, on an entry of a drop-down
// list and on a row of a grid.
#pragma once

#include "app/login.h"
#include "app/menu_command.h"
#include "app/tests/stored_address.h"
#include "app/tests/xvfb_keys_fixture.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/testdriver.h"
#include "base/ui/ui_text.h"
#include "tools/csvimport/import_csv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace testsupport {

// A bound for the window system to show a window or a menu that a loaded machine cannot reach.
inline constexpr int kXvfbBoundMs = kActivationBoundMs;

class XvfbContactTest : public XvfbKeysTest {
protected:
    // Logs in, shows the main window active and makes the first address of Berlin current.
    void startOnBerlin()
    {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
    }

    // Alpha and Beta (kTwoBerlinAddresses) in place of every address, and the statements `also`
    // after them, then startOnBerlin: Alpha (address 1) is the current record.
    void startOnAlpha(const char* also = "")
    {
        execute(kTwoBerlinAddresses);
        if (*also)
            execute(also);
        startOnBerlin();
        ASSERT_EQ(contact_->GetAddressId(), 1);
    }

    WControl* control(int page, const char* name)
    {
        auto* form = dynamic_cast<WForm*>(contact_->GetContactPage(page));
        return form ? form->FindControl(name) : nullptr;
    }

    // A click into the control at the point given, or else where a user clicks into a box, near
    // its left end; it then has the focus.
    static void clickInto(WControl* control, std::optional<QPoint> at = std::nullopt)
    {
        QWidget* widget = control->GetWidget();
        click(widget, at.value_or(QPoint(4, std::min(widget->height() / 2, 10))));
        ASSERT_TRUE(QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }, kXvfbBoundMs));
    }
    // Clicks into the box and types at its end; the box keeps the focus.
    static void typeAtEnd(WControl* box, const std::string& text)
    {
        clickInto(box);
        press(Qt::Key_End);
        type(text);
    }

    // A click on the page's tab (of the main window, or of the tab control given); the page is
    // then shown.
    void clickTab(int page) { clickTab(contact_->GetTabControl(), page); }
    static void clickTab(WTabControl* control, int page)
    {
        auto* tabs = qobject_cast<QTabWidget*>(control->GetWidget());
        ASSERT_NE(tabs, nullptr);
        click(tabs->tabBar(), tabs->tabBar()->tabRect(page).center());
        ASSERT_TRUE(QTest::qWaitFor([control, page] { return control->GetSelected() == page; }, kXvfbBoundMs));
    }
    // A click on the drop-down list, then its entry chosen with the keys in the list that opens.
    static void clickEntry(WComboBox* combo, int index)
    {
        auto* box = qobject_cast<QComboBox*>(combo->GetWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(index >= 0 && index < box->count()) << index;
        click(box, box->rect().center());
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, kXvfbBoundMs));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window(), kXvfbBoundMs));
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        ProcessPendingEvents();
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, kXvfbBoundMs));
    }
    // The row the grid highlights: its one selected row, -1 when none or several are.
    static int highlightedRow(WGrid* grid)
    {
        auto* table = qobject_cast<QTableView*>(grid->GetWidget());
        if (!table || !table->selectionModel())
            return -1;
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    }
    // A click on the first cell of the grid's row; what the click brings up (a question) has been
    // answered when it returns.
    static void clickRow(WGrid* grid, int row)
    {
        auto* table = qobject_cast<QTableView*>(grid->GetWidget());
        ASSERT_NE(table, nullptr);
        const QModelIndex cell = table->model()->index(row, 0);
        table->scrollTo(cell);
        ProcessPendingEvents();
        click(table->viewport(), table->visualRect(cell).center());
    }
    // The first row of the grid that shows the text in one of its cells; -1 when none does.
    static int rowShowing(WGrid* grid, const std::string& text)
    {
        for (int r = 0; r < grid->GetRowCount(); ++r)
            for (int c = 0; c < grid->GetColumnCount(); ++c)
                if (grid->GetCell(r, c) == text)
                    return r;
        return -1;
    }
    // A click on the first cell of the grid's row that shows the text in one of its cells.
    static void clickRowShowing(WGrid* grid, const std::string& text)
    {
        const int row = rowShowing(grid, text);
        ASSERT_GE(row, 0) << text;
        ASSERT_NO_FATAL_FAILURE(clickRow(grid, row));
        ASSERT_TRUE(QTest::qWaitFor([grid, row] { return grid->GetCurrentRow() == row; }, kXvfbBoundMs)) << text;
    }

    // File > Log on with the mouse; in the login the user is chosen from the list with the
    // mouse and the keys, the password "nav-pw" typed and Enter pressed; then the user is logged on.
    void logOnByMouse(const std::string& user, int userId)
    {
        onDialog<Login>([&](Login& login) {
            auto* names = qobject_cast<QComboBox*>(login.cb_login_username->GetWidget());
            ASSERT_NE(names, nullptr);
            const int index = names->findText(QString::fromStdString(user));
            ASSERT_GE(index, 0) << user;
            clickEntry(login.cb_login_username, index);
            clickInto(login.tb_login_password);
            type("nav-pw");
            press(Qt::Key_Return);
        });
        ASSERT_TRUE(chooseByMouse(MenuCommand::LogOn));
        ProcessPendingEvents();
        ASSERT_EQ(contact_->GetUserId(), userId);
    }

    // The import dialog worked as a user works it: the file chosen, its columns Firma, Strasse,
    // Ort, Name and Vorname assigned to their fields, the import run and the dialog closed.
    static void importAddressColumns(ImportCSV& import, const std::string& csv)
    {
        TestDriver::QueueFileDialogAnswer({{csv}, 1});
        click(import.btn_import_selectfile);
        const std::pair<const char*, const char*> assigned[] = {
            {"Firma", "import_address.companyname"}, {"Strasse", "import_address.street"},
            {"Ort", "import_address.city"},          {"Name", "import_person.surname"},
            {"Vorname", "import_person.firstname"}};
        for (const auto& [column, field] : assigned) {
            clickEntry(import.cb_import_csvfields, import.cb_import_csvfields->FindText(column));
            clickEntry(import.cb_import_qorfields, import.cb_import_qorfields->FindText(GetUiText(field)));
            click(import.btn_import_add);
        }
        click(import.btn_import_execute);
        click(import.btn_import_cancel);
    }
};

}  // namespace testsupport
