// The grid holding a large result, at 100,000 and 1,000,000 rows, each case beside its floor: a
// plain QTableView over a minimal model of the same texts in a plain window, its rows of one
// height, nothing of the program's layers. Each case's time runs until the view is laid out and
// painted (offscreen):
//   FontChange  the window's font changes between 8 and 10 points (the large font of the
//               display menu and back); the floor sets the font and the rows' height for it.
//   ColumnFit   the grid becomes narrower or wider and shares its width among its columns anew;
//               the floor sizes its columns to their contents (as many rows measured).
//   NewOrder    the result is shown again in another order (a sorted search): the rows, the
//               sort arrow and the first row current; the floor resets its model.
//   Selection   the last row becomes current and then the first again.
//
//   build/test-bin/rur_grid_bench [--benchmark_filter=FontChange] [--benchmark_repetitions=N]
#include "platform/forms/wapplication.h"
#include "platform/forms/wform.h"
#include "platform/forms/wgrid.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kColumns = 3;
constexpr int kWidth = 900;
constexpr int kHeight = 500;
// The rows the grid measures for a column fit beyond those it shows; the floor measures as many.
constexpr int kMeasuredRows = 200;
const char* const kFonts[] = {"10.MS Sans Serif", "8.MS Sans Serif"};
const int kPointSizes[] = {10, 8};

// The text of a cell of the result, in the given order (true: reversed).
std::string cellText(int rows, bool reversed, int row, int column)
{
    const int record = reversed ? rows - 1 - row : row;
    switch (column) {
    case 0:
        return "Holzbau Fink " + std::to_string(record);
    case 1:
        return "+49 89 " + std::to_string(100000 + record);
    default:
        return "16.12.2026";
    }
}

void settle(QWidget* view)
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    view->repaint();
}

void setUp()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("RUR_UNATTENDED", "1", 1);
    EnsureGuiApplication();
}

// The program's grid on a window of its own.
struct GridHost {
    WForm window;
    WGrid grid;
    int rows;
    bool reversed = false;

    explicit GridHost(int rowCount) : rows(rowCount)
    {
        setUp();
        window.SetFormResource({"Grid", {0, 0, 620, 340}, kFonts[1], false, true});
        if (!window.Create() || !grid.Create(&window, 300, {0, 0, kWidth, kHeight})) {
            std::fprintf(stderr, "the grid was not created\n");
            std::exit(1);
        }
        window.GetWidget()->resize(kWidth + 20, kHeight + 20);
        show(false);
        grid.SetCurrentRow(0);
        settle(view());
    }
    QWidget* view() const { return grid.GetWidget(); }
    // The result shown anew, as a search shows it: the rows from the result, the sort arrow.
    void show(bool reverse)
    {
        reversed = reverse;
        grid.Clear();
        const int count = rows;
        grid.SetCellSource([count, reverse](int row, int column) { return cellText(count, reverse, row, column); });
        grid.SetColumnCount(kColumns);
        const char* titles[] = {"Company", "Phone", "Date"};
        for (int c = 0; c < kColumns; ++c)
            grid.SetColumnTitle(c, titles[c]);
        grid.SetSortIndicator(0, !reverse);
        grid.SetRowCount(rows);
    }
};

// The floor: a minimal model of the same texts in a plain QTableView.
class PlainModel : public QAbstractTableModel {
public:
    explicit PlainModel(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return QString::fromStdString(cellText(rows_, reversed_, index.row(), index.column()));
    }
    void reorder(bool reversed)
    {
        beginResetModel();
        reversed_ = reversed;
        endResetModel();
    }

private:
    int rows_;
    bool reversed_ = false;
};

struct PlainHost {
    QWidget window;
    PlainModel model;
    QTableView* view;

    explicit PlainHost(int rows) : model(rows)
    {
        setUp();
        view = new QTableView(&window);
        view->setModel(&model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setSortIndicatorShown(true);
        view->setWordWrap(false);
        setPointSize(kPointSizes[1]);
        view->setGeometry(0, 0, kWidth, kHeight);
        window.resize(kWidth + 20, kHeight + 20);
        window.show();
        view->setCurrentIndex(model.index(0, 0));
        settle(view);
    }
    // The font and rows one line of it high.
    void setPointSize(int points)
    {
        QFont font = window.font();
        font.setPointSize(points);
        window.setFont(font);
        view->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    }
};

void atBothSizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("rows")->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000);
}

void BM_FontChange_Grid(benchmark::State& state)
{
    GridHost host(static_cast<int>(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        host.window.SetFont(kFonts[turn++ % 2]);
        settle(host.view());
    }
}
BENCHMARK(BM_FontChange_Grid)->Apply(atBothSizes);

void BM_FontChange_Floor(benchmark::State& state)
{
    PlainHost host(static_cast<int>(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        host.setPointSize(kPointSizes[turn++ % 2]);
        settle(host.view);
    }
}
BENCHMARK(BM_FontChange_Floor)->Apply(atBothSizes);

void BM_ColumnFit_Grid(benchmark::State& state)
{
    GridHost host(static_cast<int>(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        host.grid.SetRect({0, 0, turn++ % 2 ? kWidth : kWidth / 2, kHeight});
        settle(host.view());
    }
}
BENCHMARK(BM_ColumnFit_Grid)->Apply(atBothSizes);

void BM_ColumnFit_Floor(benchmark::State& state)
{
    PlainHost host(static_cast<int>(state.range(0)));
    host.view->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);
    int turn = 0;
    for (auto _ : state) {
        host.view->resize(turn++ % 2 ? kWidth : kWidth / 2, kHeight);
        host.view->resizeColumnsToContents();
        settle(host.view);
    }
}
BENCHMARK(BM_ColumnFit_Floor)->Apply(atBothSizes);

void BM_NewOrder_Grid(benchmark::State& state)
{
    GridHost host(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        host.show(!host.reversed);
        host.grid.SetCurrentRow(0);
        settle(host.view());
    }
}
BENCHMARK(BM_NewOrder_Grid)->Apply(atBothSizes);

void BM_NewOrder_Floor(benchmark::State& state)
{
    PlainHost host(static_cast<int>(state.range(0)));
    bool reversed = false;
    for (auto _ : state) {
        reversed = !reversed;
        host.model.reorder(reversed);
        host.view->horizontalHeader()->setSortIndicator(0, reversed ? Qt::DescendingOrder : Qt::AscendingOrder);
        host.view->setCurrentIndex(host.model.index(0, 0));
        settle(host.view);
    }
}
BENCHMARK(BM_NewOrder_Floor)->Apply(atBothSizes);

void BM_Selection_Grid(benchmark::State& state)
{
    GridHost host(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        host.grid.SetCurrentRow(host.rows - 1);
        settle(host.view());
        host.grid.SetCurrentRow(0);
        settle(host.view());
    }
}
BENCHMARK(BM_Selection_Grid)->Apply(atBothSizes);

void BM_Selection_Floor(benchmark::State& state)
{
    PlainHost host(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        host.view->setCurrentIndex(host.model.index(host.model.rowCount() - 1, 0));
        settle(host.view);
        host.view->setCurrentIndex(host.model.index(0, 0));
        settle(host.view);
    }
}
BENCHMARK(BM_Selection_Floor)->Apply(atBothSizes);

}  // namespace

BENCHMARK_MAIN();
