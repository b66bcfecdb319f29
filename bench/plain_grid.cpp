// The plain grid of the search benchmark's floor.
#include "bench/plain_grid.h"

#include "bench/page_host.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QString>
#include <QTableView>

#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace pagebench {

// Runs a statement on a read-only SQLite connection and shows the rows in a Qt table view. The
// model copies the cells as text into one flat vector, row after row, and wraps each change in a
// model reset so that the view reads the sizes anew. Filling ends with a repaint, so the painting
// is done when the call returns. The view refers to the model without owning it and therefore has
// to be destroyed first.
class PlainGrid::Model : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // Without columns the division would be by zero; otherwise 12 cells in 3 columns make 4
        // rows. Cells have no children, hence 0 for a valid parent.
        return parent.isValid() || columns_ == 0 ? 0 : static_cast<int>(cells_.size() / static_cast<std::size_t>(columns_));
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // Row 2, column 1 of 3 columns is cell 7.
        return cells_[static_cast<std::size_t>(index.row()) * static_cast<std::size_t>(columns_) +
                      static_cast<std::size_t>(index.column())];
    }
    void fill(sqlite3_stmt* stmt, std::int64_t maxRows)
    {
        beginResetModel();
        cells_.clear();
        columns_ = sqlite3_column_count(stmt);
        std::int64_t rows = 0;
        // The limit is tested before the step, so no row beyond it is fetched.
        while ((maxRows == 0 || rows < maxRows) && sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns_; ++c) {
                // The text is asked for before its length, so the length counts UTF-8 bytes. An
                // SQL NULL becomes an empty string.
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                cells_.push_back(QString::fromUtf8(text ? text : "", sqlite3_column_bytes(stmt, c)));
            }
            ++rows;
        }
        endResetModel();
    }
    void clear()
    {
        beginResetModel();
        // columns_ stays as it is, so the view keeps its columns with 0 rows.
        cells_ = {};
        endResetModel();
    }

private:
    int columns_ = 0;
    std::vector<QString> cells_;
};

PlainGrid::PlainGrid(const std::string& file, int width, int height, int cacheKiB)
    : model_(std::make_unique<Model>())
{
    // The connection cannot create a missing file, so a wrong path ends the program here.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        Fail("plain grid: open " + file);
    if (cacheKiB > 0) {
        // A negative cache_size counts KiB, a positive one would count pages: 2000 becomes
        // "-2000".
        const std::string size = "PRAGMA cache_size = -" + std::to_string(cacheKiB);
        sqlite3_exec(db_, size.c_str(), nullptr, nullptr, nullptr);
    }
    view_ = std::make_unique<QTableView>();
    view_->setModel(model_.get());
    view_->resize(width, height);
    view_->show();
}

PlainGrid::~PlainGrid()
{
    view_.reset();
    model_.reset();
    // Closing needs the statements to be finalized, which Fill() does before it returns.
    sqlite3_close(db_);
}

std::int64_t PlainGrid::Fill(const std::string& sql, std::int64_t maxRows)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        Fail(std::string("plain grid: prepare: ") + sqlite3_errmsg(db_) + "\n" + sql);
    model_->fill(stmt, maxRows);
    sqlite3_finalize(stmt);
    // Pending events, such as layout work after the reset, are handled first; repaint() then
    // paints at once and does not wait for the event loop.
    QCoreApplication::processEvents();
    view_->repaint();
    return model_->rowCount();
}

void PlainGrid::Clear()
{
    model_->clear();
    QCoreApplication::processEvents();
}

std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    // The second field counts resident pages: 5000 pages of 4096 bytes give 20480000. The result
    // is 0 when the file cannot be opened.
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace pagebench
