// Grids share their width among the columns that have no width of their own: each gets what its
// values and title need, the rest of the room is shared; a column given a width or dragged by
// the user keeps it; a value still cut shows whole as a tip; rows follow the grid's font; and
// windows made after the program's font size changed show it, their own fonts moved alike.
#include "demo_form.h"
#include "forms_fixture.h"

#include "platform/forms/wcolumnfit.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wprogramfont.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTableView>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QToolTip>

#include <numeric>
#include <string>

namespace {

using FormsGridFit = FormsTest;

void pump() {
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
}

int sum(const std::vector<int>& widths) { return std::accumulate(widths.begin(), widths.end(), 0); }

TEST(FormsColumnFit, SharesSpareRoomAndCutsOnlyTheWidestColumns) {
    const struct Case {
        std::vector<int> needed;
        int available;
        std::vector<int> expected;
    } cases[] = {
        {{100, 100}, 400, {200, 200}},             // room to spare: shared by need
        {{50, 150}, 400, {100, 300}},
        {{80, 60, 500}, 400, {80, 60, 260}},       // short room: the narrow ones stay whole
        {{300, 60, 500}, 400, {170, 60, 170}},     // two wide ones cut to one width
        {{10, 10}, 100, {50, 50}},
        {{100, 100, 100}, 60, {30, 30, 30}},       // less than the least: each the least
        {{}, 500, {}},
    };
    for (const Case& c : cases) {
        const std::vector<int> widths = FitColumnWidths(c.needed, c.available, 30);
        EXPECT_EQ(widths, c.expected) << c.available;
        if (!c.needed.empty() && c.available >= 30 * static_cast<int>(c.needed.size())) {
            EXPECT_EQ(sum(widths), c.available);
        }
    }
}

class GridFitForm : public FormsGridFit {
protected:
    void SetUp() override {
        FormsGridFit::SetUp();
        ASSERT_TRUE(form.Create());
        form.GetWidget()->resize(900, 400);
        ASSERT_TRUE(grid.Create(&form, 300, {0, 0, 880, 300}));
        grid.SetColumnCount(3);
        const char* titles[] = {"Company", "Phone", "Date"};
        for (int c = 0; c < 3; ++c) grid.SetColumnTitle(c, titles[c]);
        grid.SetRowCount(2);
        grid.SetCell(0, 0, "Holzbau Fink");
        grid.SetCell(0, 1, "+49 89 123456-7890");
        grid.SetCell(0, 2, "16.12.2026 10:45");
        grid.SetCell(1, 0, "A");
        form.Show();
        pump();
    }
    QTableView* table() { return table(grid); }
    static QTableView* table(WGrid& g) { return qobject_cast<QTableView*>(g.GetWidget()); }
    int used() {
        int total = 0;
        for (int c = 0; c < grid.GetColumnCount(); ++c) total += grid.GetColumnWidth(c);
        return total;
    }
    bool anyCut() {
        for (int r = 0; r < grid.GetRowCount(); ++r)
            for (int c = 0; c < grid.GetColumnCount(); ++c)
                if (grid.IsCellCut(r, c)) return true;
        return false;
    }
    DemoForm form;
    WGrid grid;
};

TEST_F(GridFitForm, ColumnsWithoutAWidthFillTheGridAndShowTheirValues) {
    EXPECT_EQ(used(), table()->viewport()->width());
    EXPECT_FALSE(anyCut());
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.GetChosenColumnWidth(c), 0);

    // A wider grid shares the new room.
    grid.SetRect({0, 0, 1200, 300});
    pump();
    EXPECT_EQ(used(), table()->viewport()->width());
}

// A fit measures only a few texts per column with the font, chosen by their characters'
// widths: a value of fewer but wider characters among many longer narrow ones is still shown
// whole, wherever it lies among the rows measured, also when the room is short and the other
// (wider) columns give way.
TEST_F(GridFitForm, TheWidestValueIsShownWholeAlsoWithFewerCharactersThanOthers) {
    for (int wideRow : {0, 7, 150}) {
        SCOPED_TRACE(wideRow);
        WGrid wide;
        ASSERT_TRUE(wide.Create(&form, 303, {0, 0, 880, 300}));
        wide.SetColumnCount(3);
        wide.SetCellSource([wideRow](int row, int column) -> std::string {
            if (column != 0) return std::string(80, 'm');
            return row == wideRow ? "WWWWWWWWWWWWWWWWWWWW" : std::string(30, 'i');
        });
        wide.SetRowCount(300);
        pump();
        EXPECT_FALSE(wide.IsCellCut(wideRow, 0));
        const QString wideText(20, QChar('W'));
        EXPECT_GE(wide.GetColumnWidth(0), QFontMetrics(qobject_cast<QTableView*>(wide.GetWidget())->font())
                                              .horizontalAdvance(wideText));
    }
}

TEST_F(GridFitForm, AGivenOrDraggedWidthIsKeptAndTheOthersShareTheRest) {
    grid.SetColumnWidth(1, 60);  // a stored width: the phone number no longer fits
    pump();
    EXPECT_EQ(grid.GetColumnWidth(1), 60);
    EXPECT_EQ(grid.GetChosenColumnWidth(1), 60);
    EXPECT_EQ(used(), table()->viewport()->width());
    EXPECT_TRUE(grid.IsCellCut(0, 1));

    // The user drags the date column; it keeps that width, the company column takes the rest.
    table()->horizontalHeader()->resizeSection(2, 150);
    pump();
    EXPECT_EQ(grid.GetChosenColumnWidth(2), 150);
    EXPECT_EQ(grid.GetColumnWidth(2), 150);
    EXPECT_EQ(grid.GetChosenColumnWidth(0), 0);
    EXPECT_EQ(used(), table()->viewport()->width());

    // Width 0 gives the column back to the sharing.
    grid.SetColumnWidth(1, 0);
    pump();
    EXPECT_EQ(grid.GetChosenColumnWidth(1), 0);
    EXPECT_FALSE(grid.IsCellCut(0, 1));
}

TEST_F(GridFitForm, ACutValueShowsWholeAsATip) {
    grid.SetColumnWidth(1, 40);
    pump();
    ASSERT_TRUE(grid.IsCellCut(0, 1));
    const auto tipAt = [this](int row, int column) {
        const QRect cell = table()->visualRect(table()->model()->index(row, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(), table()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(table()->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    };
    EXPECT_EQ(tipAt(0, 0), "") << "a value shown whole needs no tip";
    EXPECT_EQ(tipAt(0, 1), "+49 89 123456-7890");
}

TEST_F(GridFitForm, RowsAndColumnsFollowTheFont) {
    // One line of the grid's font per row, not the style's fixed height.
    EXPECT_LE(table()->rowHeight(0), 2 * table()->fontMetrics().height());
    EXPECT_GE(table()->rowHeight(0), table()->fontMetrics().height());
    const int rowBefore = table()->rowHeight(0);
    const int dateBefore = grid.GetColumnWidth(2);
    grid.SetRect({0, 0, 300, 300});  // too narrow: the widest column gives way
    form.SetFont("16.MS Sans Serif");
    pump();
    EXPECT_GT(table()->rowHeight(0), rowBefore);
    EXPECT_GE(table()->rowHeight(0), table()->fontMetrics().height());
    EXPECT_FALSE(grid.IsCellCut(0, 2)) << "the date stays whole, the widest column is cut";
    EXPECT_GT(grid.GetColumnWidth(2), dateBefore / 2);
}

// The font grows and shrinks while the grid holds a million rows (the large font chosen over a
// long result). Every row takes the new font's height at once: the header reports no row
// resized on its own (each such report has the view note the row for a repaint, and resizing
// the rows one by one placed each anew). Once the change returns to the event loop, the grid
// is laid out as a grid filled after the change: the same row heights and places down to the
// last row, scroll range and picture, values whole.
TEST_F(GridFitForm, AFontChangeOnAMillionRowsGivesEveryRowTheNewHeightAtOnce) {
    constexpr int kRows = 1000000;
    const auto source = [](int row, int column) -> std::string {
        if (column == 0) return "Firm " + std::to_string(row);
        if (column == 1) return "089 " + std::to_string(row);
        return "16.12.2026";
    };
    WGrid big, reference;
    for (WGrid* g : {&big, &reference}) {
        ASSERT_TRUE(g->Create(&form, g == &big ? 306 : 307, {0, 0, 880, 300}));
        g->SetColumnCount(3);
        g->SetCellSource(source);
    }
    big.SetRowCount(kRows);
    big.SetCurrentRow(0);
    pump();
    QTableView* view = table(big);
    int rowsResized = 0;
    QObject::connect(view->verticalHeader(), &QHeaderView::sectionResized, view, [&] { ++rowsResized; });
    for (const char* font : {"16.MS Sans Serif", "6.MS Sans Serif"}) {
        SCOPED_TRACE(font);
        const int before = view->rowHeight(0);
        reference.Clear();
        form.SetFont(font);
        pump();
        reference.SetRowCount(kRows);
        reference.SetCurrentRow(0);
        pump();
        EXPECT_EQ(rowsResized, 0) << "rows resized one by one";
        const int height = table(reference)->rowHeight(0);
        EXPECT_NE(height, before);
        EXPECT_GE(height, view->fontMetrics().height());
        for (const int row : {0, 1, kRows / 2, kRows - 1}) {
            EXPECT_EQ(view->rowHeight(row), height) << row;
            EXPECT_EQ(view->rowViewportPosition(row), table(reference)->rowViewportPosition(row)) << row;
        }
        EXPECT_EQ(view->verticalScrollBar()->maximum(), table(reference)->verticalScrollBar()->maximum());
        for (int c = 0; c < 3; ++c) EXPECT_EQ(big.GetColumnWidth(c), reference.GetColumnWidth(c)) << c;
        EXPECT_EQ(view->grab().toImage(), table(reference)->grab().toImage());

        view->scrollToBottom();
        pump();
        EXPECT_EQ(view->rowAt(view->viewport()->height() - 1), kRows - 1) << "the last row shows whole";
        EXPECT_LE(view->visualRect(view->model()->index(kRows - 1, 0)).bottom(), view->viewport()->height());
        for (int c = 0; c < 3; ++c) EXPECT_FALSE(big.IsCellCut(kRows - 1, c)) << c;
        view->scrollToTop();
        pump();
    }
}

// A long result arrives in parts: each part is added at the end while the grid is shown. The
// grid then shows what it shows when the rows come at once: the same widths (a long value in a
// part next to the shown rows widens its column; one far below them, never measured, does not),
// the same scroll range and picture, the same current row.
TEST_F(GridFitForm, RowsAddedInPartsShowAsRowsAddedAtOnce) {
    form.GetWidget()->resize(1800, 400);
    const auto source = [](int row, int column) -> std::string {
        if (column == 0) return row == 30 ? "Holzbau Fink und Söhne, Zimmerei und Dachdeckerei" : "Firm " + std::to_string(row);
        if (column == 1) return row == 5000 ? "+49 89 123456-7890 / +49 171 98765432 (mobile)" : "089 " + std::to_string(row);
        return "16.12.2026";
    };
    WGrid parts, whole;
    for (WGrid* g : {&parts, &whole}) {
        ASSERT_TRUE(g->Create(&form, g == &parts ? 301 : 302, {g == &parts ? 0 : 900, 0, 880, 300}));
        g->SetColumnCount(3);
        g->SetCellSource(source);
    }
    whole.SetRowCount(6000);
    parts.SetRowCount(10);
    for (WGrid* g : {&parts, &whole}) g->SetCurrentRow(0);
    pump();
    const int firstWidth = parts.GetColumnWidth(0);
    for (int rows : {40, 2000, 6000}) {
        parts.SetRowCount(rows);
        pump();
    }
    auto* partsView = qobject_cast<QTableView*>(parts.GetWidget());
    auto* wholeView = qobject_cast<QTableView*>(whole.GetWidget());
    EXPECT_GT(parts.GetColumnWidth(0), firstWidth) << "the long value of row 30 was measured";
    for (int c = 0; c < 3; ++c) EXPECT_EQ(parts.GetColumnWidth(c), whole.GetColumnWidth(c)) << c;
    EXPECT_EQ(partsView->verticalScrollBar()->maximum(), wholeView->verticalScrollBar()->maximum());
    EXPECT_EQ(partsView->grab().toImage(), wholeView->grab().toImage());
    EXPECT_EQ(parts.GetCurrentRow(), 0);

    // Scrolled down to rows of the last part, both show the same rows.
    for (QTableView* view : {partsView, wholeView}) view->scrollTo(view->model()->index(5500, 0));
    pump();
    EXPECT_EQ(partsView->rowAt(0), wholeView->rowAt(0));
    EXPECT_GT(partsView->rowAt(0), 5000);
    EXPECT_EQ(partsView->grab().toImage(), wholeView->grab().toImage());
}

// Counts the paints a widget gets.
struct PaintCount : QObject {
    QWidget* widget;
    int paints = 0;
    explicit PaintCount(QWidget* painted) : widget(painted) { painted->installEventFilter(this); }
    ~PaintCount() override { widget->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget && event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A shown grid filled anew from code (new texts of other widths, more rows than it shows, so
// that its scroll bar appears, and its first row current) paints its rows once, when the code
// returns to the event loop, and already with the widths, scroll bar and selection it keeps:
// the same picture as a grid that was given the rows before it was first shown.
TEST_F(GridFitForm, AGridFilledWhileShownIsPaintedOnceWithItsFinalLayout) {
    const auto source = [](int row, int column) -> std::string {
        if (column == 0) return row == 3 ? "Holzbau Fink und Söhne, Zimmerei und Dachdeckerei" : "Firm " + std::to_string(row);
        if (column == 1) return "089 " + std::to_string(row);
        return "16.12.2026";
    };
    struct Case {
        const char* what;
        int rows;
        int widthOfPhone;  // 0: the column shares the grid's width
    } cases[] = {
        {"many rows, a scroll bar appears", 300, 0},
        {"a few rows", 5, 0},
        {"a stored width given with the rows", 300, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WGrid grid, reference;
        ASSERT_TRUE(grid.Create(&form, 304, {0, 0, 880, 300}));
        ASSERT_TRUE(reference.Create(&form, 305, {0, 0, 880, 300}));
        reference.GetWidget()->hide();
        grid.SetColumnCount(3);
        grid.SetRowCount(1);
        grid.SetCell(0, 0, "A");
        pump();
        PaintCount count(table(grid)->viewport());

        for (WGrid* g : {&grid, &reference}) {
            g->Clear();
            g->SetCellSource(source);
            g->SetColumnCount(3);
            const char* titles[] = {"Company", "Phone", "Date"};
            for (int col = 0; col < 3; ++col) g->SetColumnTitle(col, titles[col]);
            g->SetRowCount(c.rows);
            if (c.widthOfPhone > 0) g->SetColumnWidth(1, c.widthOfPhone);
            g->SetCurrentRow(0);
        }
        pump();
        EXPECT_EQ(count.paints, 1);
        reference.GetWidget()->show();
        pump();
        for (int col = 0; col < 3; ++col) EXPECT_EQ(grid.GetColumnWidth(col), reference.GetColumnWidth(col)) << col;
        EXPECT_FALSE(grid.IsCellCut(3, 0));
        EXPECT_EQ(grid.GetColumnWidth(1), c.widthOfPhone > 0 ? c.widthOfPhone : grid.GetColumnWidth(1));
        EXPECT_EQ(grid.GetCurrentRow(), 0);
        EXPECT_EQ(table(grid)->verticalScrollBar()->isVisible(), c.rows > 10);
        EXPECT_EQ(table(grid)->grab().toImage(), table(reference)->grab().toImage());
    }
}

TEST_F(FormsGridFit, WindowsMadeAfterAFontSizeChoiceShowIt) {
    SetProgramFontSize(10);
    DemoForm large;
    ASSERT_TRUE(large.Create());
    EXPECT_EQ(large.GetFont().GetDescription().pointSize, 10);
    SetProgramFontSize(8);
    DemoForm normal;
    ASSERT_TRUE(normal.Create());
    EXPECT_EQ(normal.GetFont().GetDescription().pointSize, 8);
    EXPECT_GT(large.GetWidget()->width(), normal.GetWidget()->width()) << "dialog units follow the font";
}

}  // namespace
