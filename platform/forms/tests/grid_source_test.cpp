// A grid backed by a source of cell texts reads a row of the source once for what it shows:
// painting its rows again and fitting its columns answer from the texts it holds, and it reads
// no row beyond those it shows and measures. Rows it dropped and texts the source changed (a
// refresh) are read again.
#include "demo_form.h"
#include "forms_fixture.h"

#include "platform/forms/wgrid.h"

#include <QCoreApplication>
#include <QTableView>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

void pump() {
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
}

class GridSourceForm : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        ASSERT_TRUE(form.Create());
        form.GetWidget()->resize(900, 400);
        ASSERT_TRUE(grid.Create(&form, 300, {0, 0, 880, 300}));
        grid.SetColumnCount(3);
        form.Show();
        pump();
    }
    QTableView* view() { return qobject_cast<QTableView*>(grid.GetWidget()); }
    DemoForm form;
    WGrid grid;
};

TEST_F(GridSourceForm, EachCellShownOrMeasuredIsReadFromTheSourceOnce) {
    std::map<std::pair<int, int>, int> reads;  // (row, column) -> reads
    grid.SetCellSource([&reads](int row, int column) {
        ++reads[{row, column}];
        return "Row " + std::to_string(row) + ", column " + std::to_string(column);
    });
    grid.SetRowCount(10000);
    grid.SetCurrentRow(0);
    pump();
    // Painted again (a window over it moved away) and its texts asked for as the user sees them.
    view()->viewport()->repaint();
    EXPECT_EQ(grid.GetCell(2, 1), "Row 2, column 1");
    pump();

    ASSERT_TRUE(reads.count({0, 0}));
    int lastRowRead = 0;
    for (const auto& [cell, count] : reads) {
        EXPECT_EQ(count, 1) << "row " << cell.first << ", column " << cell.second;
        lastRowRead = std::max(lastRowRead, cell.first);
    }
    EXPECT_LT(lastRowRead, 400) << "only the rows shown and those the fit measures are read";
}

TEST_F(GridSourceForm, TextsTheSourceChangedAreShownAfterARefillOrARefresh) {
    std::vector<std::string> names = {"Anna", "Bert", "Carl"};
    grid.SetCellSource([&names](int row, int) { return names[static_cast<std::size_t>(row)]; });
    grid.SetRowCount(3);
    pump();
    EXPECT_EQ(grid.GetCell(1, 0), "Bert");

    // A new list: the grid is emptied and grows again with the source's new rows.
    names = {"Dora", "Emil"};
    grid.SetRowCount(0);
    grid.SetRowCount(2);
    pump();
    EXPECT_EQ(grid.GetCell(0, 0), "Dora");
    EXPECT_EQ(grid.GetCell(1, 0), "Emil");

    // The same rows in a new order.
    std::swap(names[0], names[1]);
    grid.RefreshCells();
    pump();
    EXPECT_EQ(grid.GetCell(0, 0), "Emil");
    EXPECT_EQ(view()->model()->index(1, 0).data().toString().toStdString(), "Dora");
}

}  // namespace
